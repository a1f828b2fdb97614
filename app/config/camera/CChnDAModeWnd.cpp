/*
 * Shows one channel's label and a switch whose icon is picked from m_state while painting. A click
 * flips the state and then signals the channel number, so a receiver that reads state() gets the
 * new value; setDAStatus sets the state without a signal.
 */
#include "CChnDAModeWnd.h"

#include "ui_CChnDAModeWnd.h"

#include "CSkinManager.h"

CChnDAModeWnd::CChnDAModeWnd(QWidget *parent, int channel)
    : QWidget(parent), ui(std::make_unique<Ui::CChnDAModeWnd>()), m_channel(channel)
{
    ui->setupUi(this);
    ui->label->clear();
    ui->frame->hide();
    ui->btnDAChange->setStyleSheet(QStringLiteral("QToolButton{background:rgba(0,0,0,0);}"));
    ui->btnDAChange->setIconSize(QSize(40, 16));
}

CChnDAModeWnd::~CChnDAModeWnd() = default;

void CChnDAModeWnd::setSwitchVisible(bool visible)
{
    ui->frame->setVisible(visible);
}

bool CChnDAModeWnd::switchVisible() const
{
    // isHidden tells the frame's own setting; isVisible would also be false while the page itself
    // is not on screen.
    return !ui->frame->isHidden();
}

void CChnDAModeWnd::setChannelText(const QString &text)
{
    ui->label->setText(text);
}

QString CChnDAModeWnd::channelText() const
{
    return ui->label->text();
}

void CChnDAModeWnd::on_btnDAChange_clicked()
{
    m_state = !m_state;
    emit updateChannelMode(m_channel);
}

void CChnDAModeWnd::setDAStatus(bool state)
{
    m_state = state;
}

void CChnDAModeWnd::paintEvent(QPaintEvent *event)
{
    if (!ui->frame->isHidden())
        ui->btnDAChange->setIcon(
            QIcon(QStringLiteral("%1/icons/%2.png")
                      .arg(CSkinManager::skinPath(), m_state ? QStringLiteral("toD") : QStringLiteral("toA"))));
    QWidget::paintEvent(event);
}
