#pragma once

#include "DeviceModelServices.h"
#include "HalvoMetaTypes.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStandardItemModel>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class CGlobalLogic;
class CMyThread;

// Item data roles of the device models, counted from Qt::UserRole.
namespace DeviceRole {
constexpr int role(int n)
{
    return Qt::UserRole + n;
}
constexpr int Key = role(2);      // group text, device name, key text
constexpr int Id = role(3);       // group, device or channel id
constexpr int Kind = role(4);     // 0 group, 1 device, 2 channel
constexpr int Camera = role(5);   // single-camera device
constexpr int Owner = role(6);    // connected flag on devices, owning device on channels
constexpr int Type = role(7);     // device type
constexpr int Tree = role(8);     // tree index
constexpr int Vendor = role(14);  // vendor id
constexpr int Status = role(16);  // last status value
constexpr int Group = role(20);   // group id
constexpr int Playing = role(21); // playing flag
constexpr int Online = role(25);  // channel online (1) or without source (0)
constexpr int Stream = role(31);  // stream being played, 2 when none
constexpr int FishEye = role(45);
constexpr int FishEyeMode = role(46);
} // namespace DeviceRole

// The item models through which every page sees the devices, kept in step
// with the library's events. A singleton without parent; it, its models and
// every slot live on the GUI thread. Its device-status thread reads device
// lists through the services and never touches a model.
class CModelManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int ModelCount = 12;
    static constexpr int TreeCount = 5;
    static constexpr int ChannelNameBufferSize = 4096;
    static constexpr int ChannelNameSize = 64;
    static constexpr int DecoderStatusBufferSize = 13696;
    static constexpr int DecoderStatusEntrySize = 214;
    static constexpr int DecoderStatusTextOffset = 164;
    static constexpr int MaxBufferChannels = 64;
    static constexpr int StatusPauseMs = 30000;

    enum Counter
    {
        SearchedCounter = 0,
        AllCounter = 1,
        OnlineCounter = 2
    };

    static int searchedDevicesNum;
    static int allDevicesNum;
    static int onlineDevicesNum;

    static CModelManager *Instance();
    static void UnInstance();
    // The services of the next instance (the program binds the facade's).
    static void setServices(const DeviceModelServices &services);

    explicit CModelManager(const DeviceModelServices &services);
    ~CModelManager() override;

    const DeviceModelServices &services() const { return m_services; }
    // Whether the device list shows the device's status block cleared: it
    // went offline and has not answered a status query since.
    bool isStatusCleared(long device) const { return m_clearedStatus.contains(device); }
    // Connects the facade's event signals to the slots; the program's
    // instance is connected to the facade's instance when it is made.
    void connectFacade(CGlobalLogic *logic);
    // Null once the facade is released (it goes before this at the end).
    CGlobalLogic *facade() const;

    QStandardItemModel *getModel(unsigned index) const;
    QStandardItem *findItem(int model, long id) const;
    QStandardItem *findGroupItem(int model, long groupId) const;
    QStandardItem *findChildItem(int model, long deviceId, int id, int kind) const;
    QString channelDisplayName(long deviceId, int channel) const;
    int isChannelOnline(long deviceId, int channel) const;
    // isChannelOnline of the program's instance, 1 before it exists: the
    // facade's channel check (its environment's isChannelOnline). GUI thread.
    static int instanceChannelOnline(long deviceId, int channel);
    int requestDecoderStatus(long deviceId);
    void changeDevicesNum(int counter, int delta);
    void removeModelRows(QStandardItemModel *model, int row);
    void removeChildRows(QStandardItem *item, int row);
    int unprocessedAlarmNum() const { return m_unprocessedAlarms; }
    // The skin picture of the given name ("/icons/..."), loaded once.
    QIcon icon(const char *name) const;

    void startStatusThread();
    // Asks the loop to stop and waits at most 10 ms; the destructor waits
    // for its end.
    bool stopStatusThread();
    bool isStatusThreadRunning() const;
    // One pass of the status loop (the thread runs it every 30 s).
    void statusPass();

    // The channel-tree check state of a group's children.
    static Qt::CheckState childCheckState(QStandardItem *item);

signals:
    void updateUnprocessedAlarmNum(int rows, int unprocessed);
    void getChannelName(long device, char *names);
    void getDecoderStatus(long device, char *status);
    void removeDevice(long device);
    void updateOemDeviceStatusInfo(long device);
    void updateAllDevicesNum();

public slots:
    void onTreeItemChanged(QStandardItem *item);
    void onTreeCheckChildChanged(QStandardItem *item);
    void onGroupAdded(Halvo_DeviceGroupInfo group);
    void onGroupRemoved(long groupId);
    void onDeviceAdded(Halvo_DeviceInfo device);
    void onDeviceRemoved(Halvo_DeviceInfo device);
    void onUpdateDeviceInfo(Halvo_DeviceInfo device);
    void onDeviceConnected(long deviceId);
    void onDeviceDisconnected(long deviceId);
    void onDeviceStatusChanged(long deviceId, int status);
    void onRealPlayStarted(long deviceId, int channel, int stream);
    void onRealPlayStoped(long deviceId, int channel);
    void onUpdateChannelName(long deviceId, char *names, int result);
    void onUpdateDecoderStatus(long deviceId, char *status, int result);
    void onUpdateFishEyeEnable(long deviceId, bool enabled, int mode, int result);
    void onUpdateOemDeviceStatusInfo(long deviceId);
    void onOutputModeConfigChanged(long deviceId, int channel);
    void onDeviceSearched(Halvo_LanDeviceInfo info, int ipv6);
    void onStartSearchDevice();
    void onViewProjectAdded(int id, QString name);
    void onAlarmInfo(Halvo_LogInfo alarm);
    void onProcessSatusChanged(int row, bool processed);
    void onClearList();

private:
    static int32_t statusThreadProc(void *argument);
    void buildModels();
    QString groupText(long groupId, bool fallback) const;
    void requestChannelNames(long deviceId);
    void setPlayState(long deviceId, int channel, bool playing, int stream);
    void indexTreeItem(int model, long id, QStandardItem *item);
    void indexRowItem(int model, long id, QStandardItem *item);
    QList<QStandardItem *> rowItems(int model, long id) const;
    QStandardItem *newDeviceRow(const Halvo_DeviceInfo &device, int tree) const;
    void appendChannelRows(QStandardItem *deviceRow, const Halvo_DeviceInfo &device, int tree, bool connected);
    void addDeviceListRow(const Halvo_DeviceInfo &device);
    void addUpgradeRow(const Halvo_DeviceInfo &device);
    void showStatusBlock(QStandardItem *column0, const DeviceStatusSummary &summary);
    void setAlarmProcessed(QStandardItem *item, bool processed);

    DeviceModelServices m_services;
    QPointer<CGlobalLogic> m_facade;
    std::array<QStandardItemModel *, ModelCount> m_models{};
    // Device rows by id: trees 0 to 4 (rows under a group) and the device and
    // batch-upgrade lists, so an event does not walk every row.
    mutable std::array<QHash<long, QList<QPersistentModelIndex>>, ModelCount> m_index;
    QSet<long> m_clearedStatus;
    mutable QHash<QString, QIcon> m_icons;
    int m_unprocessedAlarms = 0;
    QStringList m_alarmTypes;
    QStringList m_alarmStates;

    CMyThread *m_thread = nullptr;
    std::atomic<bool> m_stop{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopCv;

    static CModelManager *s_instance;
};
