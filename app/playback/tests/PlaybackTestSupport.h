/*
 * SetUp puts answering and recording lambdas into process-wide hooks for the scripted library, the
 * model services, the playback dialogs, the desktop opener and the message box. Lambdas that
 * capture the fixture read devices, chosenPath, dialogAnswer and questionAnswer at call time, so a
 * test may change these between steps. TearDown puts the model, dialog, opener and message box
 * hooks back before the fixture goes. A test that needs channel trees calls addDevice, then
 * loadTree, and then checkChannels.
 */
#pragma once

// The playback page's parts over the real facade and a scripted library:
// scripted devices (their names, groups and channel trees), the library's
// calls recorded, the file chooser and dialogs answered, the desktop opener
// recorded, toasts read from the single toast.
#include "CMessageBox.h"
#include "CModelManager.h"
#include "DesktopOpener.h"
#include "FacadeTestSupport.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "PlaybackDialogs.h"

#include <QDialog>
#include <QLabel>
#include <QMap>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QUrl>

#include <functional>
#include <ostream>

// Stands in the global namespace beside QDateTime because GoogleTest finds PrintTo by
// argument-dependent lookup when it prints a failed value.
inline void PrintTo(const QDateTime &time, std::ostream *os)
{
    *os << time.toString("yyyy-MM-dd hh:mm:ss").toStdString();
}

// The quotes make an empty text or a trailing space visible in a failure message.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace playbacktest {

class PlaybackFixture : public facadetest::FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        // An unknown id gives -2 and leaves out untouched. Asking contains first matters because
        // operator[] on this map would insert an empty device.
        script().handlers.GetDeviceInfo = [this](int id, Halvo_DeviceInfo *out) {
            if (!devices.contains(id))
                return -2;
            *out = devices[id];
            return 1;
        };
        // count comes in as the room in out and goes back as the number written, so with room for
        // 1 and two devices in the group the second is dropped.
        script().handlers.GetLocalDeviceList = [this](int group, Halvo_DeviceInfo *out, int *count) {
            int n = 0;
            for (const Halvo_DeviceInfo &d : devices)
                if (d.GroupID == group && n < *count)
                    out[n++] = d;
            *count = n;
            return 1;
        };
        script().handlers.GetGroupList = [](Halvo_DeviceGroupInfo *out, int *count) {
            if (*count < 1)
                return 1;
            out[0] = Halvo_DeviceGroupInfo{};
            out[0].ID = 1;
            *count = 1;
            return 1;
        };
        DeviceModelServices models = DeviceModelServices::standard();
        // Looks the handler up at call time, so a test that replaces GetDeviceInfo in the script
        // changes the model's answer too.
        models.getDeviceInfo = [this](long id, Halvo_DeviceInfo *out) {
            return script().handlers.GetDeviceInfo(int(id), out);
        };
        models.getGroupInfo = [](long id, Halvo_DeviceGroupInfo *out) {
            *out = Halvo_DeviceGroupInfo{};
            out->ID = int(id);
            return 1;
        };
        CModelManager::setServices(models);
        PlaybackDialogs dialogs;
        dialogs.openFileName = [this](QWidget *, const QString &, const QString &, const QString &filter) {
            chooserFilters << filter;
            return chosenPath;
        };
        // Without an answer the dialog counts as rejected, since 0 is QDialog::Rejected.
        dialogs.exec = [this](QDialog &dialog) { return dialogAnswer ? dialogAnswer(dialog) : 0; };
        setPlaybackDialogs(dialogs);
        DesktopOpener::setOpener([this](const QUrl &url) {
            opened << url.toLocalFile();
            return true;
        });
        CMessageBox::setExecHook([this](CMessageBox &box) {
            questions << box.textLabel()->text();
            return questionAnswer;
        });
        // The toast is one shared object, so a text left by an earlier test could satisfy a check
        // in this one.
        FancyMessageBox::Instance()->setText(QString());
    }

    void TearDown() override
    {
        // These hooks hold this, so they must go before the fixture is destroyed.
        CMessageBox::setExecHook(nullptr);
        DesktopOpener::setOpener(nullptr);
        resetPlaybackDialogs();
        CModelManager::UnInstance();
        CModelManager::setServices(DeviceModelServices::standard());
        FacadeFixture::TearDown();
    }

    void addDevice(int id, const char *name, int channels)
    {
        Halvo_DeviceInfo d{};
        d.ID = id;
        d.GroupID = 1;
        FixedText::write(d.Name, name);
        d.AnalogChan = channels;
        devices[id] = d;
    }

    // Builds the channel trees afresh from the scripted devices, as the
    // facade announces them.
    void loadTree()
    {
        CModelManager::UnInstance();
        // The new instance must exist before the signals below, because Qt does not replay a
        // signal to a later listener.
        CModelManager::Instance();
        Halvo_DeviceGroupInfo group{};
        group.ID = 1;
        emit facade()->groupAdded(group);
        for (const Halvo_DeviceInfo &d : devices)
            emit facade()->deviceAdded(d);
    }

    // Checks a device's channels in the record-search channel tree.
    static void checkChannels(long device, int first, int count)
    {
        QStandardItem *item = CModelManager::Instance()->findItem(1, device);
        // ASSERT_TRUE leaves this helper but not the calling test, which runs on.
        ASSERT_TRUE(item) << "device " << device << " is not in the tree";
        for (int k = first; k < first + count && k < item->rowCount(); ++k)
            item->child(k)->setCheckState(Qt::Checked);
    }

    static QString toast() { return FancyMessageBox::Instance()->text(); }
    static void clearToast() { FancyMessageBox::Instance()->setText(QString()); }

    // The scripted library's calls of that name since the test began, as
    // "Name a,b,c" with records shown by their address.
    QStringList calls(const QByteArray &name) const
    {
        QStringList out;
        for (const auto &c : script().callsTo(name)) {
            QStringList args;
            for (const QVariant &a : c.args)
                args << a.toString();
            out << QString::fromLatin1(name) + " " + args.join(',');
        }
        return out;
    }

    // A device record file as a search finds it.
    static Halvo_RecordInfo record(int device, int channel, int type, const QDateTime &begin, int seconds,
                                   int sizeKB = 1024, bool deviceFile = true, const char *name = nullptr)
    {
        Halvo_RecordInfo r{};
        r.DeviceID = device;
        r.Channel = channel;
        r.IsDeviceFile = deviceFile ? 1 : 0;
        r.Source[0] = type;
        r.Source[2] = sizeKB;
        r.StartTime = begin.toSecsSinceEpoch();
        r.EndTime = r.StartTime + seconds;
        // Channel 1 at 10:00:00 is named ch1_100000.h264. The date is left out, so records of one
        // channel at the same time of day share a name.
        FixedText::write(r.FileName, name ? QString::fromUtf8(name)
                                          : QString("ch%1_%2.h264").arg(channel).arg(begin.toString("hhmmss")));
        return r;
    }

    QMap<int, Halvo_DeviceInfo> devices;
    QString chosenPath;
    QStringList chooserFilters;
    std::function<int(QDialog &)> dialogAnswer;
    QStringList opened;
    QStringList questions;
    // The cancel question takes 0 as yes, while -1 stands for a closed box.
    int questionAnswer = 0;
};

} // namespace playbacktest
