/*
 * Owns the item models behind the device pages and answers lookups by device, group and channel.
 * Instance() builds the singleton from the services set beforehand and then connects it to the
 * facade. Device rows are found through m_index, a hash from id to persistent indexes that
 * findItem prunes as it goes; group and channel rows are found by scanning. Check marks in model 1
 * spread down from groups and devices and up from channels through itemChanged. A separate thread
 * loops over statusPass, which reads device lists through the services and asks for status by
 * emitting signals, without touching a model.
 */
#include "CModelManager.h"

#include "CGlobalLogic.h"
#include "CMyThread.h"
#include "CSkinManager.h"
#include "DevicesLog.h"

#include <QDebug>
#include <QMetaMethod>

int CModelManager::searchedDevicesNum = 0;
int CModelManager::allDevicesNum = 0;
int CModelManager::onlineDevicesNum = 0;
CModelManager *CModelManager::s_instance = nullptr;

namespace {
// The constructor copies these services, so setServices changes the next instance and leaves a
// living one as it is.
DeviceModelServices &nextServices()
{
    static DeviceModelServices services = DeviceModelServices::standard();
    return services;
}

// Capacities of the lists in statusPass: one pass covers at most 128 groups and 512 devices in
// each.
constexpr int GroupBufferCount = 128;
constexpr int DeviceBufferCount = 512;
} // namespace

CModelManager *CModelManager::Instance()
{
    if (!s_instance) {
        s_instance = new CModelManager(nextServices());
        // s_instance is set before this call, so a nested Instance() returns this object instead
        // of building a second one.
        s_instance->connectFacade(CGlobalLogic::Instance());
    }
    return s_instance;
}

void CModelManager::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void CModelManager::setServices(const DeviceModelServices &services)
{
    nextServices() = services;
}

CModelManager::CModelManager(const DeviceModelServices &services) : m_services(services)
{
    // Queued signals can carry these structs only once their types are registered by name.
    qRegisterMetaType<Halvo_LogInfo>("Halvo_LogInfo");
    qRegisterMetaType<Halvo_DeviceInfo>("Halvo_DeviceInfo");
    qRegisterMetaType<Halvo_DeviceGroupInfo>("Halvo_DeviceGroupInfo");
    qRegisterMetaType<Halvo_LanDeviceInfo>("Halvo_LanDeviceInfo");
    buildModels();
    // Must follow buildModels, as the model pointers are null before it. Only model 1 gets its
    // check marks propagated.
    connect(m_models[1], &QStandardItemModel::itemChanged, this, &CModelManager::onTreeItemChanged);
    m_thread = new CMyThread(this);
    m_thread->setCallback(&CModelManager::statusThreadProc, this);
}

CModelManager::~CModelManager()
{
    stopStatusThread();
    // The loop reads this object: it must have ended before the models go.
    m_thread->waitFinished();
    delete m_thread;
    m_thread = nullptr;
}

void CModelManager::buildModels()
{
    for (auto &model : m_models)
        model = new QStandardItemModel(this);
    const QString cloud = m_services.cloudName ? m_services.cloudName() : tr("CloudID");
    QStringList search{QString(), tr("Name"), cloud, tr("IP/Port")};
    // Tests for any bit besides the lowest: 1 gives 0 and no vendor column, 3 gives 2 and adds
    // one. The group column is therefore column 4 without it and column 5 with it.
    if (m_services.vendorCap() & ~1)
        search << tr("Vendor");
    search << tr("Group");
    m_models[5]->setHorizontalHeaderLabels(search);
    m_models[6]->setHorizontalHeaderLabels({QString(), tr("Name"), cloud, tr("IP/Port"), tr("Version"), tr("Group"),
                                            tr("Connect"), tr("Disk Status"), tr("Record Status"), tr("Connections"),
                                            tr("Operation")});
    m_models[8]->setHorizontalHeaderLabels(
        {tr("No."), tr("Processing Status"), tr("Alarm Type"), tr("Time"), tr("Device"), tr("Channel")});
    m_models[10]->setHorizontalHeaderLabels({tr("Plan Name"), tr("Plan Description"), tr("Operation")});
    m_models[11]->setHorizontalHeaderLabels({QString(), tr("Device Name"), tr("Device Status"), tr("Device Type"),
                                             tr("Group"), tr("Upgrade Progress"), tr("Result")});
}

QIcon CModelManager::icon(const char *name) const
{
    const QString key = QString::fromLatin1(name);
    auto it = m_icons.find(key);
    if (it == m_icons.end())
        it = m_icons.insert(key, QIcon(CSkinManager::skinPath() + key));
    return *it;
}

QStandardItemModel *CModelManager::getModel(unsigned index) const
{
    // A negative int passed as index wraps to a huge unsigned value and so also yields null.
    return index < unsigned(ModelCount) ? m_models[index] : nullptr;
}

// An item has a valid index only once it sits in a model, so call this after inserting the row; an
// earlier call records nothing. An id may gather several entries.
void CModelManager::indexTreeItem(int model, long id, QStandardItem *item)
{
    if (item && item->model())
        m_index[model][id].append(QPersistentModelIndex(item->index()));
}

void CModelManager::indexRowItem(int model, long id, QStandardItem *item)
{
    indexTreeItem(model, id, item);
}

// A missing Kind also reads as 0, so a top-level row without that role counts as a group.
static bool isGroupRow(const QModelIndex &index)
{
    return index.isValid() && !index.parent().isValid() && index.data(DeviceRole::Kind).toInt() == 0;
}

// Serves the trees 0 to 4 and the lists 6 and 11; other models give null. A hit is checked again
// against the live row, since an index entry may outlive its row or the row's id may have changed.
QStandardItem *CModelManager::findItem(int model, long id) const
{
    const bool tree = model >= 0 && model < TreeCount;
    if (!tree && model != 6 && model != 11)
        return nullptr;
    QStandardItemModel *m = m_models[model];
    auto it = m_index[model].find(id);
    if (it == m_index[model].end())
        return nullptr;
    // A reference into the hash, so removing entries here prunes the stored list.
    QList<QPersistentModelIndex> &list = *it;
    // The counter moves only past entries that stay: with a dead entry at 0 and a live one at 1,
    // the removal shifts the live one to 0, where it is looked at next.
    for (int i = 0; i < list.size();) {
        const QModelIndex index = list[i];
        if (!index.isValid()) {
            list.removeAt(i); // its row is gone
            continue;
        }
        ++i;
        if (index.column() != 0 || index.data(DeviceRole::Id).toInt() != id)
            continue;
        // A device in a tree lies directly under a group row, and in a list at top level; this
        // keeps a channel or group with the same number from passing as the device.
        if (tree ? isGroupRow(index.parent()) : !index.parent().isValid())
            return m->itemFromIndex(index);
    }
    // Drops the empty id from the hash; the list reference is dead after this.
    if (list.isEmpty())
        m_index[model].erase(it);
    return nullptr;
}

// Unlike findItem, returns every matching top-level entry in whatever column and prunes nothing.
// The model number is not checked and must lie within 0 to 11.
QList<QStandardItem *> CModelManager::rowItems(int model, long id) const
{
    QList<QStandardItem *> items;
    auto it = m_index[model].find(id);
    if (it == m_index[model].end())
        return items;
    for (const QPersistentModelIndex &index : *it)
        if (index.isValid() && !index.parent().isValid() && index.data(DeviceRole::Id).toInt() == id)
            items << m_models[model]->itemFromIndex(index);
    return items;
}

QStandardItem *CModelManager::findGroupItem(int model, long groupId) const
{
    if (model < 0 || model >= TreeCount)
        return nullptr;
    QStandardItemModel *m = m_models[model];
    for (int r = 0; r < m->rowCount(); ++r) {
        QStandardItem *item = m->item(r);
        if (item && item->data(DeviceRole::Kind).toInt() == 0 && item->data(DeviceRole::Id).toInt() == groupId)
            return item;
    }
    return nullptr;
}

QStandardItem *CModelManager::findChildItem(int model, long deviceId, int id, int kind) const
{
    QStandardItem *device = findItem(model, deviceId);
    if (!device)
        return nullptr;
    // A single-camera device without child rows stands for its own channel, so it is returned
    // whatever id and kind were asked for.
    if (!device->hasChildren() && device->data(DeviceRole::Camera).toInt() == 1)
        return device;
    for (int r = 0; r < device->rowCount(); ++r) {
        QStandardItem *child = device->child(r);
        if (child && child->data(DeviceRole::Kind).toInt() == kind && child->data(DeviceRole::Id).toInt() == id)
            return child;
    }
    return nullptr;
}

QString CModelManager::channelDisplayName(long deviceId, int channel) const
{
    // Channels count from 0 but are shown from 1: channel 0 reads as the word for channel followed
    // by 1.
    const QString fallback = QStringLiteral("%1%2").arg(tr("Channel")).arg(channel + 1);
    Halvo_DeviceInfo device{};
    if (m_services.deviceInfo(deviceId, &device) < 0 || device.DeviceType == 2)
        return fallback;
    QStandardItem *row = findItem(1, deviceId);
    // A channel's number is its row under the device. With 4 analog and 2 digital channels 0 to 5
    // are accepted, and the row count guards against rows not yet there.
    if (!row || channel < 0 || channel >= device.AnalogChan + device.DigitalChan || channel >= row->rowCount())
        return fallback;
    return row->child(channel)->text();
}

// Analog channels count as online without a look at the tree; digital ones take the Online role of
// their row. With 4 analog and 2 digital channels, 3 gives 1, 4 reads row 4, and 6 gives 0. An
// unknown device gives 0.
int CModelManager::isChannelOnline(long deviceId, int channel) const
{
    Halvo_DeviceInfo device{};
    if (m_services.deviceInfo(deviceId, &device) < 0)
        return 0;
    if (device.DeviceType == 2)
        return 1;
    if (channel >= 0 && channel < device.AnalogChan)
        return 1;
    QStandardItem *row = findItem(1, deviceId);
    if (!row || channel < 0 || channel >= device.AnalogChan + device.DigitalChan || channel >= row->rowCount())
        return 0;
    return row->child(channel)->data(DeviceRole::Online).toInt();
}

int CModelManager::instanceChannelOnline(long deviceId, int channel)
{
    return s_instance ? s_instance->isChannelOnline(deviceId, channel) : 1;
}

int CModelManager::requestDecoderStatus(long deviceId)
{
    // Zero-filled by the trailing parentheses. Once emitted, the buffer belongs to whoever answers
    // the signal, so exactly one party may free it.
    char *buffer = new char[DecoderStatusBufferSize]();
    if (isSignalConnected(QMetaMethod::fromSignal(&CModelManager::getDecoderStatus)))
        emit getDecoderStatus(deviceId, buffer);
    else
        delete[] buffer; // nobody would answer and free it
    return 1;
}

void CModelManager::requestChannelNames(long deviceId)
{
    char *buffer = new char[ChannelNameBufferSize]();
    if (isSignalConnected(QMetaMethod::fromSignal(&CModelManager::getChannelName)))
        emit getChannelName(deviceId, buffer);
    else
        delete[] buffer;
}

// A delta of 0 resets the counter instead of leaving it: from 5, a delta of -1 gives 4 and 0 gives
// 0. The signal goes out even for an unknown counter.
void CModelManager::changeDevicesNum(int counter, int delta)
{
    int *value = counter == SearchedCounter ? &searchedDevicesNum
                 : counter == AllCounter    ? &allDevicesNum
                 : counter == OnlineCounter ? &onlineDevicesNum
                                            : nullptr;
    if (value)
        *value = delta == 0 ? 0 : *value + delta;
    emit updateAllDevicesNum();
}

// Row -1 clears the whole model; other rows out of range are ignored.
void CModelManager::removeModelRows(QStandardItemModel *model, int row)
{
    if (!model)
        return;
    if (row == -1) {
        // One removal for all rows: views and proxies hear one signal.
        if (model->rowCount() > 0)
            model->removeRows(0, model->rowCount());
    } else if (row >= 0 && row < model->rowCount()) {
        model->removeRow(row);
    }
}

void CModelManager::removeChildRows(QStandardItem *item, int row)
{
    if (!item)
        return;
    if (row == -1) {
        if (item->rowCount() > 0)
            item->removeRows(0, item->rowCount());
    } else if (row >= 0 && row < item->rowCount()) {
        item->removeRow(row);
    }
}

// Sums up the item and its siblings; an item without a parent answers with its own state. Checked,
// checked, unchecked ends at the third child with a partial result.
Qt::CheckState CModelManager::childCheckState(QStandardItem *item)
{
    QStandardItem *parent = item->parent();
    if (!parent)
        return item->checkState();
    bool checked = false;
    bool unchecked = false;
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem *child = parent->child(r);
        if (!child)
            continue;
        switch (child->checkState()) {
        case Qt::PartiallyChecked:
            return Qt::PartiallyChecked;
        case Qt::Checked:
            checked = true;
            break;
        case Qt::Unchecked:
            unchecked = true;
            break;
        }
        if (checked && unchecked)
            return Qt::PartiallyChecked;
    }
    return unchecked ? Qt::Unchecked : Qt::Checked;
}

static void setDescendants(QStandardItem *item, Qt::CheckState state)
{
    for (int r = 0; r < item->rowCount(); ++r) {
        QStandardItem *child = item->child(r);
        if (!child)
            continue;
        setDescendants(child, state);
        if (child->isCheckable())
            child->setCheckState(state);
    }
}

void CModelManager::onTreeItemChanged(QStandardItem *item)
{
    // Only checkable items take part. Setting a state the item already holds raises no
    // itemChanged, which keeps these nested calls from repeating.
    if (!item || !item->isCheckable())
        return;
    if (item->data(DeviceRole::Kind).toInt() != 2) {
        // A partial mark on a group or device is treated as unchecked when pushed down.
        const Qt::CheckState state = item->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
        setDescendants(item, state);
        item->setCheckState(state);
    } else {
        onTreeCheckChildChanged(item);
    }
}

void CModelManager::onTreeCheckChildChanged(QStandardItem *item)
{
    const Qt::CheckState state = childCheckState(item);
    QStandardItem *parent = item->parent();
    if (!parent)
        return;
    if (state == Qt::PartiallyChecked) {
        // Mixed children show as partial only on a parent that allows three states; another parent
        // keeps its mark.
        if (parent->isCheckable() && parent->isUserTristate())
            parent->setCheckState(Qt::PartiallyChecked);
    } else if (parent->isCheckable()) {
        parent->setCheckState(state);
    }
}

// ----- device-status thread

void CModelManager::startStatusThread()
{
    if (m_thread->isRunning())
        return;
    // Cleared before the start, or a thread started again after a stop would leave its loop at the
    // first test.
    m_stop = false;
    m_thread->start(QThread::InheritPriority);
}

bool CModelManager::stopStatusThread()
{
    {
        // Changing the flag under the lock keeps the wake-up from falling between the loop's test
        // of it and its wait, which would cost a full pause.
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stop = true;
    }
    // The pause wakes at once, so the loop ends right after the request it
    // is making.
    m_stopCv.notify_all();
    return m_thread->waitFinished(QDeadlineTimer(10));
}

bool CModelManager::isStatusThreadRunning() const
{
    return m_thread->isRunning();
}

// The argument is the manager given to setCallback. The first pass runs at once and the pause
// follows it; the lock is taken only for the pause, so a stop request need not wait for a pass.
int32_t CModelManager::statusThreadProc(void *argument)
{
    auto *self = static_cast<CModelManager *>(argument);
    while (!self->m_stop) {
        self->statusPass();
        std::unique_lock<std::mutex> lock(self->m_stopMutex);
        // The predicate ends the pause early on a stop and sends the thread back to waiting after
        // a spurious wake-up.
        self->m_stopCv.wait_for(lock, std::chrono::milliseconds(StatusPauseMs), [self] { return self->m_stop.load(); });
    }
    qCDebug(lcDevices) << "JudgeDeviceStatus Thread Exit";
    return 0;
}

void CModelManager::statusPass()
{
    if (!m_services.getGroupList || !m_services.getLocalDeviceList)
        return;
    std::vector<Halvo_DeviceGroupInfo> groups(GroupBufferCount);
    // Goes in as the buffer's capacity and is read back as the number of groups; the clamp below
    // keeps the loop inside the buffer whatever comes back.
    int groupCount = GroupBufferCount;
    m_services.getGroupList(groups.data(), &groupCount);
    groupCount = std::clamp(groupCount, 0, GroupBufferCount);
    std::vector<Halvo_DeviceInfo> devices(DeviceBufferCount);
    for (int g = 0; g < groupCount && !m_stop; ++g) {
        int count = DeviceBufferCount;
        m_services.getLocalDeviceList(groups[g].ID, devices.data(), &count);
        count = std::clamp(count, 0, DeviceBufferCount);
        // The stop flag is tested before each device, so a stop takes effect between two devices
        // and not only between passes.
        for (int d = 0; d < count && !m_stop; ++d) {
            const Halvo_DeviceInfo &device = devices[d];
            // Devices without a positive login handle are not asked.
            if (device.LoginHandle <= 0)
                continue;
            // The requests are independent: a device of type 2 with 4 digital channels is asked
            // for decoder status but not for channel names.
            if (device.DigitalChan > 0)
                requestDecoderStatus(device.ID);
            if (device.DeviceType != 2)
                requestChannelNames(device.ID);
            if (m_services.getOemDeviceStatusInfo)
                m_services.getOemDeviceStatusInfo(device.ID);
        }
    }
}
