#pragma once

// A scripted library behind the facade for the licence-plate pages: it
// keeps the requests of configuration by function, fills a read's record
// from the records a test put there, and lets the test answer as the
// library would, for any device, channel and code.
#include "CGlobalLogic.h"
#include "FancyMessageBox.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMap>
#include <tuple>

#include <cstdlib>
#include <cstring>

namespace platetest {

struct Request
{
    bool write = false;
    int device = 0, channel = 0, code = 0, length = 0, extra = 0;
    QByteArray record;
    QByteArray text;
};

struct Script
{
    QList<Request> requests;
    // (device, channel, code) -> what a read copies into the record.
    QMap<std::tuple<int, int, int>, QByteArray> records;
    void *lastRecord = nullptr;
    int queued = 1; // what the library returns at once
    // Live-view window -> (device, channel); devices the library knows.
    QMap<int, QPair<int, int>> windows;
    QMap<int, QByteArray> deviceNames;
    QList<QPair<int, int>> captures; // (device, channel) asked for a snapshot
};

inline Script &script()
{
    static Script s;
    return s;
}

inline int fakeGet(int device, int channel, int code, void *record, int length, int extra, const char *name)
{
    Request r{false, device, channel, code, length, extra, QByteArray(), name ? QByteArray(name) : QByteArray()};
    script().requests << r;
    script().lastRecord = record;
    const QByteArray kept = script().records.value({device, channel, code});
    if (record && !kept.isEmpty())
        std::memcpy(record, kept.constData(), size_t(std::min(length, int(kept.size()))));
    return script().queued;
}

inline int fakeSet(int device, int channel, int code, const void *record, int length, int extra, const char *name)
{
    Request r{true,
              device,
              channel,
              code,
              length,
              extra,
              QByteArray(static_cast<const char *>(record), length),
              name ? QByteArray(name) : QByteArray()};
    script().requests << r;
    return script().queued;
}

inline int fakeWindow(int window, int *device, int *channel)
{
    if (!script().windows.contains(window))
        return -37;
    *device = script().windows.value(window).first;
    *channel = script().windows.value(window).second;
    return 1;
}

inline int fakeDeviceInfo(int device, Halvo_DeviceInfo *out)
{
    if (!script().deviceNames.contains(device))
        return 0;
    const QByteArray name = script().deviceNames.value(device);
    std::memcpy(out->Name, name.constData(), size_t(std::min<qsizetype>(name.size(), 63)));
    return 1;
}

inline int fakeCapture(int device, int channel, int, const char *, int)
{
    script().captures.append({device, channel});
    return 1;
}

// Starts the facade over the scripted library.
inline CGlobalLogic *start()
{
    qputenv("TZ", "UTC");
    script() = Script();
    FacadeEnvironment env = FacadeEnvironment::standard();
    env.api = HalvoApi();
    env.api.GetDeviceConfigByFunction = &fakeGet;
    env.api.SetDeviceConfigByFunction = &fakeSet;
    env.api.GetWndChannelInfo = &fakeWindow;
    env.api.GetDeviceInfo = &fakeDeviceInfo;
    env.api.CaptureByChannel = &fakeCapture;
    env.addLog = [](const Halvo_LogInfo &) {};
    env.setLogSavingDays = [](int) {};
    env.toast = [](const QString &) {};
    CGlobalLogic::setEnvironment(env);
    return CGlobalLogic::Instance();
}

inline void stop()
{
    CGlobalLogic::UnInstance();
    CGlobalLogic::resetEnvironment();
}

inline QString toast()
{
    return FancyMessageBox::Instance()->text();
}

inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace platetest
