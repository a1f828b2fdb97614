/*
 * Turns clicks, double clicks and menu choices on the device tree into request signals for the
 * host. The view reports a row, the slot stores it in m_current and reads its roles into a device
 * id and a channel; double clicks and menu choices then meet in onDeviceOperation, which acts on a
 * numeric code. Kind 0 rows are groups, 1 devices and 2 channels. On a channel row Owner is the
 * device id and Id the channel; on a device row an Owner above 0 means connected. The codes given
 * out in buildMenu must match the cases in onDeviceOperation.
 */
#include "CDeviceTree.h"

#include "CDeviceTreeDelegate.h"
#include "CDeviceTreeView.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "DeviceFormRules.h"
#include "FilterWidget.h"
#include "FixedText.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

using namespace DeviceRole;

namespace {
bool vendorIn(int vendor, std::initializer_list<int> vendors)
{
    return std::find(vendors.begin(), vendors.end(), vendor) != vendors.end();
}
} // namespace

CDeviceTree::CDeviceTree(QWidget *parent, int mode, CModelManager *models)
    : QFrame(parent), m_models(models ? models : CModelManager::Instance()), m_mode(mode)
{
    setObjectName(QStringLiteral("DeviceTreeFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 3);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    m_filter = new FilterWidget(this, 1);
    m_filter->setEditHeight(25);
    top->addWidget(m_filter);
    layout->addLayout(top);

    m_view = new CDeviceTreeView(this, mode, m_models);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setIndentation(15);
    m_view->setItemDelegate(new CDeviceTreeDelegate(m_view, this));
    // Modes 1 and 2 show model 1, whose check marks CDeviceTreeWidget::getCheckedChannels reads;
    // the other modes show model 0.
    QStandardItemModel *model = m_models->getModel(mode == 1 || mode == 2 ? 1 : 0);
    m_view->setModel(model);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAutoExpandDelay(800);
    m_view->setAnimated(true);
    m_view->setHeaderHidden(true);
    // Expands just the rows present now, so the model must be set first; onRowsInsert opens the
    // parents of later rows.
    m_view->expandAll();
    // The view's built-in drag is off; a drag is reported through the dragStart signal instead.
    m_view->setDragDropMode(QAbstractItemView::NoDragDrop);
    layout->addWidget(m_view);

    connect(m_view, &CDeviceTreeView::leftClicked, this, &CDeviceTree::onLeftClicked);
    connect(m_view, &CDeviceTreeView::rightClicked, this, &CDeviceTree::onRightClicked);
    connect(m_view, &CDeviceTreeView::checkChanged, this, &CDeviceTree::onCheckChanged);
    connect(m_view, &QTreeView::doubleClicked, this, &CDeviceTree::onDoubleClicked);
    connect(model, &QAbstractItemModel::rowsInserted, this, &CDeviceTree::onRowsInsert);
    connect(m_filter, &FilterWidget::filterChanged, this, &CDeviceTree::onFliterChanged);
    connect(m_view, &CDeviceTreeView::dragStart, this, &CDeviceTree::dragStart);
    // The configuration request goes to the active main window through the facade.
    if (CGlobalLogic *logic = m_models->facade())
        connect(this, &CDeviceTree::config, logic, &CGlobalLogic::config);
}

void CDeviceTree::selectDevice(long deviceId)
{
    m_view->selectDevice(deviceId);
}

// Moves the highlight without a leftClicked, so unlike selectDevice it does not lead to
// channelClicked; null leaves the current row as it is.
void CDeviceTree::setCurrentItem(QStandardItem *item)
{
    if (item)
        m_view->setCurrentIndex(item->index());
}

// Modes 1, 2 and 9 pass Owner and Id on as a recording request. The others send channelClicked:
// channel 3 of device 12 gives (12, 3), and a connected device 12 gives (12, 0) if Camera is 1,
// else (12, -1). A device that is not connected, a group or an invalid index gives device 0.
void CDeviceTree::onLeftClicked(const QModelIndex &index)
{
    m_current = index;
    if (m_mode == 1) {
        emit GetRecordDevice(index.data(Owner).toInt(), index.data(Id).toInt());
        return;
    }
    if (m_mode == 2 || m_mode == 9) {
        emit GetRecordLocal(index.data(Owner).toInt(), index.data(Id).toInt());
        return;
    }
    long device = 0;
    int channel = -1;
    const int kind = index.data(Kind).toInt();
    if (index.isValid() && kind == 2) {
        device = index.data(Owner).toInt();
        channel = index.data(Id).toInt();
    } else if (index.isValid() && kind == 1) {
        channel = index.data(Camera).toInt() == 1 ? 0 : -1;
        device = index.data(Owner).toInt() > 0 ? index.data(Id).toInt() : 0;
    }
    emit channelClicked(device, channel);
}

// Mode 9 asks for code 14, mode 7 starts a stream even if one is playing, and mode 0 toggles, so a
// playing row is stopped. A channel must be online; a device row needs Camera 1 and stands for
// channel 0. In mode 0, idle channel 3 of device 12 with LoginType 2 ends as realPlay(12, 3, 1,
// Triggered_DoubleClick).
void CDeviceTree::onDoubleClicked(const QModelIndex &index)
{
    m_current = index;
    if (m_mode != 0 && m_mode != 7 && m_mode != 9)
        return;
    const int kind = index.data(Kind).toInt();
    if (m_mode == 0 && kind != 1 && kind != 2)
        return;
    long device = 0;
    int channel = 0;
    if (kind == 2) {
        device = index.data(Owner).toInt();
        channel = index.data(Id).toInt();
        if (index.data(Online).toInt() == 0)
            return;
    } else if (kind == 1) {
        device = index.data(Id).toInt();
        if (index.data(Camera).toInt() != 1)
            return;
        if ((m_mode == 0 || m_mode == 9) && index.data(Owner).toInt() <= 0)
            return;
    }
    int operation = 14;
    if (m_mode != 9) {
        if (index.data(Playing).toInt() == 0 || m_mode == 7) {
            Halvo_DeviceInfo d{};
            const bool read = m_models->services().deviceInfo(device, &d) > 0;
            // LoginType 2 and 4 start with the extra stream (1); other types, and a device whose
            // record cannot be read, get the main stream (0).
            operation = read && (d.LoginType == 2 || d.LoginType == 4) ? 1 : 0;
        } else {
            operation = 2;
        }
    }
    onDeviceOperation(operation, device, channel, Triggered_DoubleClick);
}

// The menu is a child of this panel, so a caller that does not delete it keeps it alive until the
// panel goes. Modes other than 0 and 7 get an empty menu; in mode 7 just the two stream entries
// can appear, unticked.
QMenu *CDeviceTree::buildMenu(const QModelIndex &index)
{
    auto *menu = new QMenu(this);
    auto add = [menu](const QString &text, int code, bool checkable = false, bool checked = false) {
        QAction *action = menu->addAction(text);
        action->setData(code);
        action->setCheckable(checkable);
        action->setChecked(checked);
    };
    if (m_mode != 0 && m_mode != 7)
        return menu;
    const int kind = index.data(Kind).toInt();
    const int camera = index.data(Camera).toInt();
    const bool connected = index.data(Owner).toInt() > 0;
    if (kind == 0) {
        if (m_mode == 0) {
            if (index.data(Id).toInt() != 0)
                add(tr("Remove"), 10);
            add(tr("Sync all device System Time"), 13);
            add(tr("Auto Realplay Main Stream"), 15);
            add(tr("Auto Realplay Sub Stream"), 16);
        }
        return menu;
    }
    const bool playable = kind == 2 || (kind == 1 && camera == 1 && connected);
    if (playable && index.data(Online).toInt() > 0) {
        const int stream = index.data(Stream).toInt();
        const bool live = m_mode == 0;
        add(tr("Main Stream"), 0, true, live && stream == 0);
        add(tr("Extra Stream"), 1, true, live && stream == 1);
        // Stream 2 stands for nothing playing, so there is nothing to close.
        if (live && stream != 2)
            add(tr("Close"), 2);
    }
    if (kind != 1 || m_mode != 0)
        return menu;
    const long device = index.data(Id).toInt();
    int vendor = 0;
    bool talking = false;
    // vendor starts at 0, which is in the lists below; known must be tested with it, or a failed
    // lookup would pass as vendor 0.
    const bool known = m_models->services().deviceItem(int(device), &vendor, &talking);
    if (playable && index.data(Online).toInt() > 0 && known && vendorIn(vendor, {0, 8, 9, 3, 10})) {
        add(tr("Reboot Device"), 8);
        add(tr("Sync The System Time"), 9);
        add(tr("Talk"), 11, true, talking);
        add(tr("Config"), 12);
    }
    // Excludes the block above, where a device row needs Camera 1, so Reboot, Config and the like
    // do not appear twice.
    if (camera != 1 && connected) {
        add(tr("OpenAll By Main Stream"), 3);
        add(tr("OpenAll By Sub Stream"), 4);
        add(tr("CloseAll Channels"), 5);
        add(tr("Reboot Device"), 8);
        add(tr("Sync The System Time"), 9);
        if (known && vendorIn(vendor, {0, 8, 9, 10}))
            add(tr("Talk"), 11, true, talking);
        add(tr("Config"), 12);
    }
    if (camera == 0 || camera == 1)
        add(connected ? tr("Logout") : tr("Login"), connected ? 18 : 17);
    return menu;
}

void CDeviceTree::onRightClicked(const QModelIndex &index)
{
    m_current = index;
    if (m_mode != 0 && m_mode != 7)
        return;
    QMenu *menu = buildMenu(index);
    connect(menu, &QMenu::triggered, this, &CDeviceTree::onCommand);
    // exec runs its own event loop and onCommand is called from within it, so m_current must
    // already hold the row.
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

void CDeviceTree::onCommand(QAction *action)
{
    if (!action || !m_current.isValid())
        return;
    const int kind = m_current.data(Kind).toInt();
    if (m_mode == 0 && (kind < 0 || kind > 2))
        return;
    // On a group row Id is the group's id, and codes 10, 13, 15 and 16 rely on that: syncing group
    // 4 calls onDeviceOperation(13, 4, 0, Triggered_Menu).
    long device = m_current.data(Id).toInt();
    int channel = 0;
    if (kind == 2) {
        device = m_current.data(Owner).toInt();
        channel = m_current.data(Id).toInt();
    }
    onDeviceOperation(action->data().toInt(), device, channel, Triggered_Menu);
}

// id is a device id or, for codes 10, 13, 15 and 16, a group id. Some codes carry the stream: 4
// gives playDevice(id, 1) and 16 gives autoRealPlayByGroup(id, 1). Codes without a case do
// nothing.
void CDeviceTree::onDeviceOperation(int nType, long id, int channel, Triggered_Source emSource)
{
    switch (nType) {
    case 0:
    case 1:
        emit realPlay(id, channel, nType, emSource);
        break;
    case 2:
        emit stopRealPlay(id, channel);
        break;
    case 3:
    case 4:
        emit playDevice(id, nType - 3);
        break;
    case 5:
        emit stopDevice(id);
        break;
    case 8:
        emit rebootDevice(id);
        break;
    case 9:
        emit synDeviceTime(id);
        break;
    case 10:
        emit removeGroup(id);
        break;
    case 11:
        emit talk(id);
        break;
    case 12: {
        Halvo_DeviceInfo d{};
        const DeviceModelServices &s = m_models->services();
        // The read is tested first because d.Vendor counts only after it succeeds; a failed read
        // goes to config as well.
        if (s.deviceInfo(id, &d) <= 0 || vendorIn(d.Vendor, {0, 8, 9})) {
            emit config(id);
        } else if (d.LoginType == 0 || d.LoginType == 6) {
            // The address comes from the device list (typed, imported or
            // searched): only a plain IPv4 address or host name becomes the
            // host of the URL, so no text of the record can add a path, a
            // user part or another scheme.
            const QString url = DeviceFormRules::webPageUrl(FixedText::read(d.Address));
            if (url.isEmpty()) {
                if (s.toast)
                    s.toast(tr("Device Not Support"));
            } else if (s.openBrowser) {
                s.openBrowser(url);
            }
        } else if (s.toast) {
            s.toast(tr("Device Not Support"));
        }
        break;
    }
    case 13:
        emit syncDeviceTimeByGroup(id);
        break;
    case 14: {
        QString name;
        // Mode 9 alone looks up a name, using channel as the row number under the device in model
        // 0. A device missing there sends nothing; a channel out of range sends an empty name.
        if (m_mode == 9) {
            QStandardItem *row = m_models->findItem(0, id);
            if (!row)
                return;
            if (channel >= 0 && channel < row->rowCount())
                name = row->child(channel)->text();
        }
        emit addDeviceToSelvane(id, channel, name);
        break;
    }
    case 15:
    case 16:
        emit autoRealPlayByGroup(id, nType - 15);
        break;
    case 17:
        emit loginDevice(id);
        break;
    case 18:
        emit logoutDevice(id);
        break;
    default:
        break;
    }
}

void CDeviceTree::onCheckChanged(const QModelIndex &index)
{
    m_current = index;
}

void CDeviceTree::onRowsInsert(const QModelIndex &parent, int, int)
{
    m_view->expand(parent);
}

// Tests the Key of each device, with case; groups are not hidden and channels are not tested.
// Empty text matches every device, so clearing the box brings them back, except that modes 3 and 8
// hide vendors other than 0, 8 and 9 whatever the text. Hiding is view state, so the shared model
// stays unchanged.
void CDeviceTree::onFliterChanged(const QString &text)
{
    auto *model = qobject_cast<QStandardItemModel *>(m_view->model());
    if (!model)
        return;
    for (int g = 0; g < model->rowCount(); ++g) {
        QStandardItem *group = model->item(g);
        if (!group || group->data(Kind).toInt() != 0)
            continue;
        for (int r = 0; r < group->rowCount(); ++r) {
            QStandardItem *child = group->child(r);
            Halvo_DeviceInfo d{};
            m_models->services().deviceInfo(child->data(Id).toInt(), &d);
            const bool hidden = !child->data(Key).toString().contains(text, Qt::CaseSensitive) ||
                                ((m_mode == 3 || m_mode == 8) && !vendorIn(d.Vendor, {0, 8, 9}));
            m_view->setRowHidden(r, group->index(), hidden);
        }
    }
}
