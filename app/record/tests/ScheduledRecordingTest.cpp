// End to end: a schedule applied on the local record settings page makes the
// library record the live window it names, into the chosen drive, and index
// the file in the storage store.
#include "RecordFleet.h"

#include "CRecordSettings.h"
#include "media/DiskSpace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimeEdit>
#include <QToolButton>

namespace {

class ScheduledRecording : public RecordFleet
{
protected:
    void SetUp() override
    {
        // The library's own disk check sees the same room as the page.
        DiskSpace::set([](const QString &, DiskSpace::Space &out) {
            out.totalBytes = int64_t(100) << 30;
            out.freeBytes = int64_t(50) << 30;
            return true;
        });
        RecordFleet::SetUp();
    }
    void TearDown() override
    {
        RecordFleet::TearDown();
        DiskSpace::set(nullptr);
    }
    void apply(CRecordSettings &page)
    {
        page.applyButton()->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !page.isSaving() && page.isEnabled(); }, 10000));
        SimulatedGrid::waitFor([] { return false; }, 50);
    }
};

TEST_F(ScheduledRecording, ThePlanOfWindowOneRecordsTheChannelShownThereAndIndexesTheFile)
{
    const QString drive = addDrive("rec", 100, 50);
    live->makeGrid(1, 640, 480);
    live->open(0, 0, "Demo DVR:1");
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return live->isPlaying(0); }, 10000));

    CRecordSettings page;
    page.show();
    page.driveBoxes().value(drive)->setChecked(true);
    page.windowBox()->setCurrentIndex(page.windowBox()->findData(0)); // window "1"
    page.enableBox()->setChecked(true);
    page.startEdit()->setTime(QTime(0, 0, 0));
    page.endEdit()->setTime(QTime(23, 59, 59));
    apply(page);
    ASSERT_EQ(toast(), "Success!");
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return facade->isRecording(0); }, 15000)) << "started at a check";
    SimulatedGrid::waitFor([] { return false; }, 2000);

    page.enableBox()->setChecked(false);
    apply(page);
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !facade->isRecording(0); }, 15000)) << "stopped at a check";

    QStringList files;
    QDirIterator it(drive, {"*.avi"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    const QString storage = CDataCenter::Instance()->UserFolder() + "/storage.db";
    QString indexed;
    // The index is written by the library's own thread once the file is closed.
    SimulatedGrid::waitFor(
        [&] {
            indexed = run("sqlite3", {storage, "SELECT Wnd,DevID,Channel,FileDriver,FilePath FROM ManualRecord"});
            return !indexed.isEmpty();
        },
        15000);
    EXPECT_TRUE(indexed.startsWith(QStringLiteral("0|%1|0|").arg(dvr))) << indexed.toStdString();
    EXPECT_TRUE(indexed.contains(QFileInfo(files.first()).fileName())) << indexed.toStdString();
}

} // namespace
