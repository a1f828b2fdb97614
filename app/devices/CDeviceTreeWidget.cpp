/*
 * Stacks the device tree and a list of views under two title buttons and passes the tree's
 * requests on to the host page. List actions work through m_currentView, which a click or right
 * click sets and onViewCommand reads to remove that view. Checked channels are not tracked as they
 * change but read from model 1 when onGetSelectedChannels asks for them. The list shows model 7,
 * so removing a row there updates it.
 */
#include "CDeviceTreeWidget.h"

#include "CDeviceTree.h"
#include "CModelManager.h"
#include "CMyListView.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSignalMapper>
#include <QToolButton>
#include <QVBoxLayout>

using namespace DeviceRole;

CDeviceTreeWidget::CDeviceTreeWidget(QWidget *parent, int mode, CModelManager *models)
    : QFrame(parent), m_models(models ? models : CModelManager::Instance()), m_mode(mode)
{
    setObjectName(QStringLiteral("DeviceTreeWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto titleButton = [this](const QString &text) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("DeviceTreeTitleButton"));
        button->setText(text);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(25);
        return button;
    };
    m_devicesButton = titleButton(tr("Devices"));
    m_tree = new CDeviceTree(this, mode, m_models);
    m_tree->setObjectName(QStringLiteral("DeviceProjectTable"));
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_viewButton = titleButton(tr("View"));
    m_viewList = new CMyListView(this);
    m_viewList->setObjectName(QStringLiteral("ViewProjectTable"));
    m_viewList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_viewList->setModel(m_models->getModel(7));
    m_viewList->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    // The tree starts visible and the list hidden; the title buttons swap the two, so one shows at
    // a time.
    m_viewList->hide();
    layout->addWidget(m_devicesButton);
    layout->addWidget(m_tree);
    layout->addWidget(m_viewButton);
    layout->addWidget(m_viewList);

    m_removeAction = new QAction(tr("Remove"), this);
    m_mapper = new QSignalMapper(this);
    connect(m_removeAction, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
    // Maps the remove action to 0, the one command onViewCommand accepts.
    m_mapper->setMapping(m_removeAction, 0);
    connect(m_mapper, &QSignalMapper::mappedInt, this, &CDeviceTreeWidget::onViewCommand);

    connect(m_devicesButton, &QToolButton::clicked, this, [this] {
        m_tree->show();
        m_viewList->hide();
    });
    connect(m_viewButton, &QToolButton::clicked, this, [this] {
        m_tree->hide();
        m_viewList->show();
    });

    // Signal-to-signal links hand the arguments on unchanged. The tree's config is not among them,
    // because CDeviceTree connects it to the facade itself.
    connect(m_tree, &CDeviceTree::realPlay, this, &CDeviceTreeWidget::realPlay);
    connect(m_tree, &CDeviceTree::stopRealPlay, this, &CDeviceTreeWidget::stopRealPlay);
    connect(m_tree, &CDeviceTree::playDevice, this, &CDeviceTreeWidget::playDevice);
    connect(m_tree, &CDeviceTree::stopDevice, this, &CDeviceTreeWidget::stopDevice);
    connect(m_tree, &CDeviceTree::rebootDevice, this, &CDeviceTreeWidget::rebootDevice);
    connect(m_tree, &CDeviceTree::synDeviceTime, this, &CDeviceTreeWidget::synDeviceTime);
    connect(m_tree, &CDeviceTree::devAlarmOut, this, &CDeviceTreeWidget::devAlarmOut);
    connect(m_tree, &CDeviceTree::syncDeviceTimeByGroup, this, &CDeviceTreeWidget::syncDeviceTimeByGroup);
    connect(m_tree, &CDeviceTree::talk, this, &CDeviceTreeWidget::talk);
    connect(m_tree, &CDeviceTree::removeGroup, this, &CDeviceTreeWidget::removeGroup);
    connect(m_tree, &CDeviceTree::doubleClickedChannel, this, &CDeviceTreeWidget::doubleClickedChannel);
    connect(m_tree, &CDeviceTree::channelClicked, this, &CDeviceTreeWidget::channelClicked);
    connect(m_tree, &CDeviceTree::clearSourcetable, this, &CDeviceTreeWidget::clearSourcetable);
    connect(m_tree, &CDeviceTree::addDeviceToSelvane, this, &CDeviceTreeWidget::addDeviceToSelvane);
    connect(m_tree, &CDeviceTree::dragStart, this, &CDeviceTreeWidget::dragStart);
    connect(m_tree, &CDeviceTree::autoRealPlayByGroup, this, &CDeviceTreeWidget::autoRealPlayByGroup);
    connect(m_tree, &CDeviceTree::loginDevice, this, &CDeviceTreeWidget::loginDevice);
    connect(m_tree, &CDeviceTree::logoutDevice, this, &CDeviceTreeWidget::logoutDevice);
    connect(m_tree, &CDeviceTree::changedCheck, this, &CDeviceTreeWidget::onChangedCheck);

    connect(m_viewList, &QAbstractItemView::doubleClicked, this, &CDeviceTreeWidget::onViewRowDoubleClicked);
    connect(m_viewList, &QAbstractItemView::clicked, this, &CDeviceTreeWidget::onViewRowClicked);
    connect(m_viewList, &CMyListView::rightClicked, this, &CDeviceTreeWidget::onViewRightClicked);

    // Without the title buttons there is no switching to the list, so these modes show the tree
    // alone.
    if (mode != 0 && mode != 7) {
        m_devicesButton->hide();
        m_viewButton->hide();
        m_viewList->hide();
    }
}

// Walks model 1 in row order and returns pairs of device id and channel. The channel number is the
// row's position under its device, so the rows must stay in channel order. With device 7 unchecked
// and its rows 1 and 3 checked, the result is (7, 1) and (7, 3).
QList<CheckedChannel> CDeviceTreeWidget::getCheckedChannels() const
{
    QList<CheckedChannel> channels;
    QStandardItemModel *model = m_models->getModel(1);
    for (int g = 0; g < model->rowCount(); ++g) {
        QStandardItem *group = model->item(g);
        if (!group || group->data(Kind).toInt() != 0)
            continue;
        for (int d = 0; d < group->rowCount(); ++d) {
            QStandardItem *device = group->child(d);
            const long id = device->data(Id).toInt();
            // A checked device stands for all its channels, whatever their own marks say. With
            // Camera 1 it yields channel 0 without needing child rows; otherwise a device without
            // rows adds nothing.
            if (device->checkState() == Qt::Checked) {
                if (device->data(Camera).toInt() == 1)
                    channels << CheckedChannel(id, 0);
                else
                    for (int k = 0; k < device->rowCount(); ++k)
                        channels << CheckedChannel(id, k);
            } else {
                for (int k = 0; k < device->rowCount(); ++k)
                    if (device->child(k)->checkState() == Qt::Checked)
                        channels << CheckedChannel(id, k);
            }
        }
    }
    return channels;
}

void CDeviceTreeWidget::selectDevice(long lDeviceID)
{
    m_tree->selectDevice(lDeviceID);
}

// Sends one channelSelected per channel and then a single noticeHasSelectedChannels(true), which
// marks the end of the batch. With nothing checked neither goes out, and the user gets a toast if
// that service is set.
void CDeviceTreeWidget::onGetSelectedChannels()
{
    const QList<CheckedChannel> channels = getCheckedChannels();
    for (const CheckedChannel &c : channels)
        emit channelSelected(c.first, c.second);
    if (!channels.isEmpty())
        emit noticeHasSelectedChannels(true);
    else if (m_models->services().toast)
        m_models->services().toast(tr("Select Some Channels Please!"));
}

void CDeviceTreeWidget::onChangedCheck(const QModelIndex &) {}

void CDeviceTreeWidget::onChangeDeviceTreeStatue(int) {}

void CDeviceTreeWidget::onViewRowDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // role(1) holds the id of the view, the same value onViewCommand hands to removeViewProject.
    emit doubleClickedView(index.data(role(1)).toInt());
    m_currentView = index;
}

void CDeviceTreeWidget::onViewRowClicked(const QModelIndex &index)
{
    if (index.isValid())
        m_currentView = index;
}

void CDeviceTreeWidget::onViewRightClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Must be set before exec, since onViewCommand runs while exec is still waiting.
    m_currentView = index;
    QMenu menu(this);
    // The action belongs to this widget, so destroying the local menu leaves it usable for the
    // next one.
    menu.addAction(m_removeAction);
    menu.exec(QCursor::pos());
}

void CDeviceTreeWidget::onViewCommand(int command)
{
    if (!m_currentView.isValid() || command != 0)
        return;
    const DeviceModelServices &s = m_models->services();
    // An unset service counts as -1. The row goes only after a result above 0, so a view that
    // could not be removed stays listed.
    const int result = s.removeViewProject ? s.removeViewProject(m_currentView.data(role(1)).toInt()) : -1;
    if (result > 0)
        m_models->getModel(7)->removeRow(m_currentView.row());
}

// Highlights the channel's row without causing a channelClicked, so a selection made by the host
// does not echo back to it. A channel that is not found changes nothing.
void CDeviceTreeWidget::onSelectDeviceChannel(long device, int channel)
{
    if (QStandardItem *item = m_models->findChildItem(0, device, channel, 2))
        m_tree->setCurrentItem(item);
}

void CDeviceTreeWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
}
