#pragma once

#include "HalvoClient.h"

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>

// A live window that plays a device channel, or one that waits in
// preview.xml to be reopened.
struct PreviewWindowInfo
{
    uint32_t deviceId = 0;
    int32_t channel = 0;
    int32_t windowIndex = 0; // 0 to 255 live windows; / 64 is the live page
    int32_t stream = 0;
    bool record = false;
    bool audio = false;

    bool operator==(const PreviewWindowInfo &o) const
    {
        return deviceId == o.deviceId && channel == o.channel && windowIndex == o.windowIndex && stream == o.stream &&
               record == o.record && audio == o.audio;
    }
};

// A window closed because its device disconnected.
struct LostWindowInfo
{
    uint32_t deviceId = 0;
    int32_t channel = 0;
    int32_t windowIndex = 0;
    int32_t stream = 0;
};

// What the shared state keeps of a device of the tree.
struct DeviceItemInfo
{
    int32_t vendor = 0;
    int32_t deviceId = 0;
    bool talking = false;
};

// The main window and its live pages, as preview.xml and the tour start
// need them. GUI thread.
class ILivePageHost
{
public:
    virtual ~ILivePageHost() = default;
    // Selects a function page of the main window; the main window checks the
    // user's right itself.
    virtual void selectFunction(int pageId) = 0;
    // Sets the window count of a live page made by the page factory; false
    // when the factory has no such page.
    virtual bool setPageWindowCount(int pageId, int count) = 0;
    // Runs the tour trigger of a live page; false when there is no such page.
    virtual bool triggerTour(int pageId) = 0;
};

// State that pages and services share without knowing each other: the alarm
// sound folder, the playing, pending and lost windows, the devices of the
// tree and the talk device, and the live-page snapshot that preview.xml is
// written from. GUI thread only.
class CGlobalData
{
public:
    static constexpr int LivePageCount = 4;
    static constexpr int WindowsPerPage = 64;
    static constexpr int FirstLivePageId = 2;

    static CGlobalData *Instance();
    static void UnInstance();

    QString getSoundPath() const { return m_soundPath; }
    void setSoundPath(const QString &path) { m_soundPath = path; }
    bool isResumePreview() const { return m_resumePreview; }
    void setResumePreview(bool on) { m_resumePreview = on; }

    // The snapshot of the four live pages; other page indexes are ignored.
    void setLivePageOpen(int page, bool open);
    bool isLivePageOpen(int page) const;
    void setLivePageWndCount(int page, int count);
    int getLivePageWndCount(int page) const;

    // Playing windows, in the order they were started. Removals take out the
    // first match only.
    void addPlayingWindow(uint32_t device, int channel, int window, int stream, bool record, bool audio);
    void appendPlayingWindow(const PreviewWindowInfo &info);
    void removePlayingWindow(int window);
    void removePlayingChannel(uint32_t device, int channel);
    bool removePlayingRecord(const PreviewWindowInfo &info);
    bool findPlayingChannel(uint32_t device, int channel, PreviewWindowInfo &out) const;
    QList<PreviewWindowInfo> getPlayingWindows() const { return m_playing; }
    int playingWindowCount() const { return int(m_playing.size()); }

    // Windows of the previous run, in the order of preview.xml.
    void addPendingWindow(uint32_t device, int channel, int window, int stream, bool record, bool audio);
    bool takePendingWindow(uint32_t device, int channel, int &window, int &stream);
    QList<PreviewWindowInfo> getPendingWindows() const { return m_pending; }

    // Windows closed by a disconnect, in the order of the disconnects.
    void addLostWindow(const LostWindowInfo &info);
    bool findLostWindow(uint32_t device, int channel, int &window, int &stream) const;
    void removeLostWindow(uint32_t device, int channel);
    QList<LostWindowInfo> getLostWindows() const { return m_lost; }

    // Devices of the tree; the first record entered for an id stays.
    void addDeviceItem(const DeviceItemInfo &item);
    void removeDeviceItem(int device);
    DeviceItemInfo *getDeviceItem(int device);
    int getTalkDevice() const { return m_talkDevice; }
    void setTalkDevice(int device) { m_talkDevice = device; }

    // Where the export list reads device records: the facade's device read
    // (above 0 on success). Without one no device is exported.
    using DeviceSource = std::function<int(int device, Halvo_DeviceInfo *out)>;
    void setDeviceSource(DeviceSource source) { m_deviceSource = std::move(source); }

    // Writes the device export list; true when the file was written.
    bool exportDevices(const QString &filePath) const;

    // preview.xml in a user folder.
    static QString previewFile(const QString &userFolder);
    static void savePreview(const QString &userFolder);
    static void loadPreview(const QString &userFolder, ILivePageHost &host);
    static void startTour(ILivePageHost &host);
    // Has the main window select the pages that start-up opens.
    static void selectStartPages(ILivePageHost &host);

private:
    CGlobalData() = default;

    QString m_soundPath;
    bool m_resumePreview = false;
    bool m_pageOpen[LivePageCount] = {};
    int m_pageWndCount[LivePageCount] = {};
    QList<PreviewWindowInfo> m_playing;
    QList<PreviewWindowInfo> m_pending;
    QMap<int, DeviceItemInfo> m_devices;
    int m_talkDevice = -1;
    QList<LostWindowInfo> m_lost;
    DeviceSource m_deviceSource;
};
