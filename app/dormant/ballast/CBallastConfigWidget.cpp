/*
 * Puts a device tree beside a ballast panel and steers the panel through two signals, one carrying
 * the chosen device and channel, the other switching status polling on or off. A channel click in
 * the tree enters onBindDeviceChannel(), which remembers the pair and passes it on. The page's own
 * show and hide events drive the polling signal.
 */
#include "CBallastConfigWidget.h"

#include "CBallastSetWidget.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// The plain device tree, without the view list and its buttons.
constexpr int PlainTree = 8;

bool servesBallast(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9;
}

} // namespace

CBallastConfigWidget::CBallastConfigWidget(QWidget *parent) : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_BallastConfigWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(10);

    m_tree = new CDeviceTreeWidget(this, PlainTree);
    m_tree->setMinimumSize(180, 200);
    m_tree->setMaximumSize(180, 600);
    m_tree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_tree->setStyleSheet(QStringLiteral("background-color: rgba(0,0,0,0);color:rgb(255,255,255);"));
    layout->addWidget(m_tree);
    connect(m_tree, &CDeviceTreeWidget::channelClicked, this, &CBallastConfigWidget::onBindDeviceChannel);

    m_set = new CBallastSetWidget(this);
    m_set->setObjectName(QStringLiteral("BallastSet"));
    m_set->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &CBallastConfigWidget::deviceChanged, m_set, &CBallastSetWidget::deviceChanged);
    connect(this, &CBallastConfigWidget::updateBallastThreadStatus, m_set,
            &CBallastSetWidget::updateBallastStatusThread);
    layout->addWidget(m_set);
}

// Clicking the bound channel again still emits deviceChanged, so the panel reads the device anew.
// The device check runs only for a changed pair with a channel other than -1: if the device
// information can't be had, or its vendor is not 0, 8 or 9, polling is told to stop before the
// panel hears of the device.
void CBallastConfigWidget::onBindDeviceChannel(long device, int channel)
{
    if (device != m_device || channel != m_channel) {
        m_device = device;
        m_channel = channel;
        if (channel != -1) {
            Halvo_DeviceInfo info{};
            if (CGlobalLogic::Instance()->getDeviceInfo(int(device), &info) <= 0 || !servesBallast(info.Vendor))
                emit updateBallastThreadStatus(false);
        }
    }
    emit deviceChanged(m_device, m_channel);
}

void CBallastConfigWidget::onBallastSetBtnClicked() {}

bool CBallastConfigWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(this);
        painter.setBrush(QColor(50, 68, 65));
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 0, 0);
        break;
    }
    case QEvent::Show:
        if (m_device > 0)
            emit updateBallastThreadStatus(true);
        break;
    case QEvent::Hide:
        emit updateBallastThreadStatus(false);
        break;
    default:
        break;
    }
    // Show, Hide and Paint are passed on as well, since the base class dispatches them to handlers
    // such as showEvent().
    return CDropWidget::event(event);
}

void CBallastConfigWidget::showEvent(QShowEvent *event)
{
    emit updateBallastThreadStatus(true);
    CDropWidget::showEvent(event);
}
