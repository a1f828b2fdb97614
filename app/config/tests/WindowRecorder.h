/*
 * Turns the signals of a CDeviceConfigWidget into lines of text, so a test can compare what was
 * emitted, and in which order, with plain strings. The constructor connects a lambda to each
 * signal it records, and each lambda formats its arguments and appends one line to the shared
 * list. A test then either takes the whole list, which empties it, or filters it by prefix, which
 * leaves it as it was. Buffers are not copied; at most their pointer or first byte shows in the
 * line.
 */
#pragma once

#include "CDeviceConfigWidget.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The window's signals to the pages, as short lines in the order they came.
class WindowRecorder : public QObject
{
public:
    // Signals emitted before construction are not recorded. The recorder is the context object of
    // each connection, so destroying it, or the window, ends them.
    explicit WindowRecorder(CDeviceConfigWidget &w)
    {
        using W = CDeviceConfigWidget;
        // Type, device/channel and result, for example "updateConfig 5 1/0 r0". The suffix "
        // empty" is added only when the result is 0 and the buffer exists and starts with a zero
        // byte; the pointer is tested first because it may be null.
        connect(&w, &W::updateConfig, this, [this](int t, long d, int c, char *p, int r) {
            add(QStringLiteral("updateConfig %1 %2/%3 r%4%5")
                    .arg(t)
                    .arg(d)
                    .arg(c)
                    .arg(r)
                    .arg(p && !*p && !r ? " empty" : ""));
        });
        connect(&w, &W::notifyUpdateConfigResult, this,
                [this](int t, int r) { add(QStringLiteral("readNotice %1 r%2").arg(t).arg(r)); });
        connect(&w, &W::notifySaveConfigResult, this,
                [this](int t, int r) { add(QStringLiteral("saveNotice %1 r%2").arg(t).arg(r)); });
        connect(&w, &W::getSeviceWifiDevices, this, [this](char *) { add(QStringLiteral("wifi")); });
        // Device and channel are left out of this line and of several below, so these lines cannot
        // tell two devices apart.
        connect(&w, &W::updateUserManagerInfo, this,
                [this](long, int, int t, char *, int r) { add(QStringLiteral("userInfo %1 r%2").arg(t).arg(r)); });
        connect(&w, &W::updateUserManagerResult, this,
                [this](long, int, int t, int r) { add(QStringLiteral("userResult %1 r%2").arg(t).arg(r)); });
        connect(&w, &W::updateDigRemoteChannelConfig, this, [this](long d, int c, int t, char *, int r) {
            add(QStringLiteral("remoteChannel %1 %2/%3 r%4").arg(t).arg(d).arg(c).arg(r));
        });
        connect(&w, &W::updateDigRemoteChannelSearchDevice, this, [this](long, int c, int t, char *, int r, int n) {
            add(QStringLiteral("remoteSearch %1 ch%2 r%3 n%4").arg(t).arg(c).arg(r).arg(n));
        });
        connect(&w, &W::updateDeviceExportConfig, this,
                [this](long, int, int t, char *, int r) { add(QStringLiteral("export %1 r%2").arg(t).arg(r)); });
        connect(&w, &W::updateDeviceImportConfigResult, this,
                [this](long, int, int t, int r) { add(QStringLiteral("import %1 r%2").arg(t).arg(r)); });
        // Only whether the buffer pointer is null is noted, as in "ddns 7 r0 null"; its content is
        // never read.
        connect(&w, &W::updateDDNSStatus, this, [this](long, int, int t, char *p, int r) {
            add(QStringLiteral("ddns %1 r%2%3").arg(t).arg(r).arg(p ? "" : " null"));
        });
        connect(&w, &W::updateNetPMSClearPhoneInfoNum, this,
                [this](int r) { add(QStringLiteral("pmsClear r%1").arg(r)); });
        connect(&w, &W::updateNetEmailTestResult, this,
                [this](long, int, int r) { add(QStringLiteral("emailTest r%1").arg(r)); });
        connect(&w, &W::updateDigitalChannelModifyDeviceIP, this,
                [this](long, int, int t, int r) { add(QStringLiteral("modifyIP %1 r%2").arg(t).arg(r)); });
        connect(&w, &W::updateSaveOpertionStorageInfoResult, this,
                [this](long, int, int t, int r) { add(QStringLiteral("storage %1 r%2").arg(t).arg(r)); });
        connect(&w, &W::updateCapturePic, this, [this](const QString &f) { add(QStringLiteral("picture ") + f); });
        connect(&w, &W::updateRuleCapturePic, this,
                [this](const QString &f, int i) { add(QStringLiteral("rulePicture %1 %2").arg(f).arg(i)); });
        connect(&w, &W::deviceChanged, this,
                [this](long d, int c) { add(QStringLiteral("deviceChanged %1/%2").arg(d).arg(c)); });
    }

    // Hands over the lines so far and starts afresh, so the next call holds only what came after
    // this one.
    QStringList take()
    {
        QStringList out = lines;
        lines.clear();
        return out;
    }
    // The lines that start with prefix.
    QStringList only(const QString &prefix) const
    {
        // The list stays untouched. The match is on plain text, so "updateConfig 1" also finds
        // "updateConfig 12 ..."; end the prefix with a space to pin the type.
        QStringList out;
        for (const QString &l : lines)
            if (l.startsWith(prefix))
                out.append(l);
        return out;
    }

    QStringList lines;

private:
    void add(const QString &line) { lines.append(line); }
};
