// The client settings page over the real library: the snapshot, download
// and alarm-record folders it shows are the library's, Apply hands the
// chosen ones to it and Default with Apply brings back the user's folders.
#include "CMainIni.h"
#include "CSysBaseConfig.h"
#include "DefaultUser.h"
#include "FixedText.h"
#include "FleetFacade.h"
#include "HalvoClient.h"
#include "SimulatedGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks that the settings form and the library agree on three folders, by reading the library
// directly and comparing it with the form's fields. The test takes a snapshot of the folders,
// picks new ones through a seam, applies them, then goes back to the defaults. Picks and defaults
// change the form first, and Apply carries them to the library. The configuration root, the
// library, the facade and the seams have to be in place before the form is built.
struct LibraryFolders
{
    QString capture, download, alarmRecord;
};

LibraryFolders libraryFolders()
{
    // Zeroed buffers leave defined bytes to read even where a call writes nothing.
    char capture[256] = {}, download[256] = {}, alarm[HALVO_RECORD_PATH_SIZE] = {};
    Halvo_Client_GetCapturePath(capture, int(sizeof capture));
    Halvo_Client_GetDownloadPath(download, int(sizeof download));
    Halvo_Client_AlarmRecordPath(alarm, 0);
    return {FixedText::read(capture), FixedText::read(download), FixedText::read(alarm)};
}

} // namespace

TEST(SettingsFolderFleet, TheFoldersAreTheLibrarysAndGoBackToIt)
{
    qputenv("TZ", "UTC");
    QTemporaryDir xdg, chosenRoot;
    // Set before the library and the form exist, so settings kept under the XDG configuration root
    // go to a temporary folder.
    qputenv("XDG_CONFIG_HOME", xdg.path().toUtf8());
    auto live = std::make_unique<SimulatedGrid>();
    // The login of the user whose folders these are comes with the device.
    ASSERT_TRUE(live->addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
    fleetfacade::start();
    QString chosen;
    CSysBaseConfig::Seams seams;
    // The lambda holds a reference to chosen, so one seam serves all three pickers as long as
    // chosen is set before each slot runs.
    seams.chooseFolder = [&](QWidget *, const QString &) { return chosen; };
    // Answering no keeps Apply from restarting the test program.
    seams.confirmRestart = [] { return false; };
    seams.restart = [] {};
    seams.program = QCoreApplication::applicationFilePath();
    CSysBaseConfig::setSeams(seams);
    {
        CSysBaseConfig form;
        form.show();
        const LibraryFolders before = libraryFolders();
        EXPECT_EQ(form.findChild<QLineEdit *>("lineEditPicturePath")->text(), before.capture);
        EXPECT_EQ(form.findChild<QLineEdit *>("lineEditDownloadPath")->text(), before.download);
        EXPECT_EQ(form.findChild<QLineEdit *>("lineEditAlarmRecordPath")->text(), before.alarmRecord);

        const QString pictures = chosenRoot.filePath("pictures"), downloads = chosenRoot.filePath("downloads"),
                      alarms = chosenRoot.filePath("alarms");
        chosen = pictures;
        form.onOpenFilePath();
        chosen = downloads;
        form.onOpenDownloadFilePath();
        chosen = alarms;
        form.onAlarmRecordFilePath();
        form.findChild<QLineEdit *>("lineEditAutoCapture")->setText("60");
        form.onApply();
        const LibraryFolders applied = libraryFolders();
        EXPECT_EQ(applied.capture, pictures);
        EXPECT_EQ(applied.download, downloads);
        EXPECT_EQ(applied.alarmRecord, alarms);

        form.onSettingDefault();
        EXPECT_EQ(libraryFolders().download, downloads) << "a default folder waits for Apply";
        form.onApply();
        // The expected defaults are built from the default user's name and not from the first
        // snapshot, so a wrong starting folder cannot confirm itself.
        const QString user = CMainIni::userFolder(QString::fromLatin1(DefaultUser::kName));
        const LibraryFolders defaults = libraryFolders();
        EXPECT_EQ(defaults.capture, user + "/pictures");
        EXPECT_EQ(defaults.download, user + "/downloads");
        EXPECT_EQ(defaults.alarmRecord, user + "/AlarmRecord");
    }
    CSysBaseConfig::setSeams({});
    // The facade lets go of the library while it still exists, and is stopped after the library is
    // gone.
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
