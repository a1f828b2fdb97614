// The record file list: its rows, texts and buttons per record kind, play
// actions, failed searches, and downloads by file and by time with their
// progress, cancel, conversion and the folder opened.
#include "CDownloadByTimeDialog.h"
#include "CDownloadByTimeFinishedDialog.h"
#include "CItemProcessbarDelegate.h"
#include "CMainIni.h"
#include "CPlaybackRecordList.h"
#include "CSkinManager.h"
#include "PlaybackTestSupport.h"
#include "RecordKinds.h"
#include "ResultText.h"
#include "SettingsKeys.h"
#include "ui_CDownloadByTimeDialog.h"
#include "ui_CDownloadByTimeFinishedDialog.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

using playbacktest::PlaybackFixture;

namespace {

// Built in local time: the epoch seconds depend on the machine's zone, but the shown text 10:00:00
// does not.
const QDateTime Ten(QDate(2026, 3, 4), QTime(10, 0, 0));

// Runs a real record list without a window around it and drives it through its slots, as the page
// and the library's reports would. Device 7, "NVR", is the known device; other ids have no name to
// show.
class RecordList : public PlaybackFixture
{
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        addDevice(7, "NVR", 4);
        list = std::make_unique<CPlaybackRecordList>(256, nullptr);
        list->resize(900, 200);
    }
    void TearDown() override
    {
        // The list goes first, while the hooks and the facade that it may still use are in place.
        list.reset();
        PlaybackFixture::TearDown();
    }

    QString text(int row, int column) const { return list->model()->item(row, column)->text(); }
    // A row keeps its state in item roles of column 0, so other columns are not asked here.
    QVariant data(int row, int role) const { return list->model()->item(row, 0)->data(role); }
    QStringList look(int row) const
    {
        QStringList out;
        for (QToolButton *b : list->rowButtons(row))
            out << b->property("skinIcon").toString() + " " + b->toolTip();
        return out;
    }
    // Hands the record over as a successful search result, code 0, and returns the last row. This
    // relies on the list appending new records.
    int add(const Halvo_RecordInfo &r)
    {
        list->onRecordSearched(r.DeviceID, r.Channel, r, 0);
        return list->model()->rowCount() - 1;
    }

    std::unique_ptr<CPlaybackRecordList> list;
};

} // namespace

TEST(RecordTexts, LengthAndSizeTexts)
{
    // The values sit on both sides of each unit change. Smaller units are cut, not rounded: 3725
    // is one hour, two minutes and five seconds, and the five seconds vanish.
    const struct
    {
        uint32_t seconds;
        const char *length;
    } lengths[] = {{0, "0Seconds"},     {59, "59Seconds"},        {60, "1Minutes"},
                   {3599, "59Minutes"}, {3600, "1Hours0Minutes"}, {3725, "1Hours2Minutes"}};
    for (const auto &c : lengths)
        EXPECT_EQ(RecordKinds::lengthText(c.seconds), c.length) << c.seconds;
    // A unit changes just above 1024, not at it: 1024 stays in KB, while 1025 / 1024 is shown as
    // 1.0MB. Size 0 means unknown and gives an empty text.
    const struct
    {
        int kb;
        const char *size;
    } sizes[] = {{0, ""}, {1, "1KB"}, {1024, "1024KB"}, {1025, "1.0MB"}, {1536, "1.5MB"}, {1048577, "1.0GB"}};
    for (const auto &c : sizes)
        EXPECT_EQ(RecordKinds::sizeText(c.kb), c.size) << c.kb;
}

TEST(RecordTexts, TheFileNameLimitCountsBytes)
{
    // The field needs one byte for its terminator, so 107 bytes fit and 108 do not. U+00E9 takes
    // two bytes in UTF-8, which is why 54 characters already fail.
    const struct
    {
        QString path;
        bool fits;
    } cases[] = {
        {QString(107, 'a'), true},
        {QString(108, 'a'), false},          // the library's entry would cut it to 107
        {QString(53, QChar(0x00E9)), true},  // 106 bytes of UTF-8
        {QString(54, QChar(0x00E9)), false}, // 54 characters, 108 bytes
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RecordKinds::fitsFileName(c.path), c.fits) << c.path.size();
        if (c.fits) {
            char entryField[RecordKinds::FileNameBytes];
            // A written length equal to the UTF-8 size shows that nothing was cut, so fitsFileName
            // and FixedText::write agree on the limit.
            EXPECT_EQ(FixedText::write(entryField, c.path), size_t(c.path.toUtf8().size())) << "fits whole";
        }
    }
}

// The buttons depend on source, size and kind. Device records offer a download, and also a time
// download unless the size is 0. A local regular file offers its folder, a local motion file
// nothing. Without a size the last column ends in the joining space, as in "59Seconds ".
TEST_F(RecordList, RowsCarryTheirTextsAndButtonsByKind)
{
    const struct
    {
        const char *name;
        Halvo_RecordInfo record;
        int source;
        const char *type;
        const char *length;
        QStringList buttons;
    } cases[] = {
        {"device file",
         record(7, 1, 3, Ten, 3725, 1536),
         1,
         "Regular",
         "1Hours2Minutes 1.5MB",
         {"/icons/download.png Download", "/icons/TimeDownload.png Time Download"}},
        {"device file without size",
         record(7, 0, 1, Ten, 59, 0),
         1,
         "IOAlarm",
         "59Seconds ",
         {"/icons/download.png Download"}},
        {"local regular",
         record(7, 2, 3, Ten, 60, 1024, false),
         0,
         "Regular",
         "1Minutes 1024KB",
         {"/icons/flag.png Go to File"}},
        {"local motion", record(7, 2, 2, Ten, 60, 1025, false), 0, "MotionAlarm", "1Minutes 1.0MB", {}},
        {"manual",
         record(7, 3, 4, Ten, 3600, 1048577),
         1,
         "Manual",
         "1Hours0Minutes 1.0GB",
         {"/icons/download.png Download", "/icons/TimeDownload.png Time Download"}},
        {"unknown kind",
         record(7, 3, 9, Ten, 1, 1),
         1,
         "",
         "1Seconds 1KB",
         {"/icons/download.png Download", "/icons/TimeDownload.png Time Download"}},
    };
    for (const auto &c : cases) {
        // The argument runs opposite to SourceRole: a device search, source 1, passes 0. It is set
        // before the row arrives so that row and search agree.
        list->onGetRecordSource(c.source ? 0 : 1);
        const int row = add(c.record);
        EXPECT_EQ(text(row, 0), "NVR") << c.name;
        // Records count channels from 0 and the table from 1, so channel 1 reads Channel2.
        EXPECT_EQ(text(row, 1), QString("Channel%1").arg(c.record.Channel + 1)) << c.name;
        EXPECT_EQ(text(row, 2), c.type) << c.name;
        EXPECT_EQ(text(row, 3), "2026-03-04,10:00:00") << c.name;
        EXPECT_EQ(text(row, 5), c.length) << c.name;
        EXPECT_EQ(look(row), c.buttons) << c.name;
        EXPECT_EQ(data(row, CPlaybackRecordList::SourceRole).toInt(), c.source) << c.name;
        // The record is rebuilt from the row, so a field the row failed to store would be lost for
        // playing and downloading.
        const Halvo_RecordInfo back = list->recordOf(row);
        EXPECT_EQ(back.StartTime, c.record.StartTime) << c.name;
        EXPECT_EQ(back.Source[0], c.record.Source[0]) << c.name;
        EXPECT_EQ(FixedText::read(back.FileName), FixedText::read(c.record.FileName)) << c.name;
    }
}

TEST_F(RecordList, RecordTimesStaySixtyFourBitWhenRebuilt)
{
    // This date lies past January 2038, where seconds since 1970 no longer fit a signed 32-bit
    // number, so a narrowed time would come back wrong.
    const QDateTime late(QDate(2040, 1, 2), QTime(3, 4, 5));
    const int row = add(record(7, 0, 3, late, 90));
    const Halvo_RecordInfo back = list->recordOf(row);
    EXPECT_EQ(back.StartTime, late.toSecsSinceEpoch());
    EXPECT_EQ(back.EndTime, late.toSecsSinceEpoch() + 90);
    EXPECT_EQ(text(row, 3), "2040-01-02,03:04:05");
}

TEST_F(RecordList, AFailedSearchShowsTheTextOfItsCode)
{
    // For -1 the toast joins device name and channel, counted from 1. Device 99 is unknown, so its
    // name part is empty. Code -4 has no text of its own here and takes the general one.
    const struct
    {
        long device;
        int result;
        QString toast;
    } cases[] = {
        {7, -25, "Function does not support"},
        {7, -1, "NVRchannel:1no record file"},
        {99, -1, "channel:1no record file"},
        {7, -4, ResultText::general(-4)},
    };
    for (const auto &c : cases) {
        clearToast();
        list->onRecordSearched(c.device, 0, Halvo_RecordInfo{}, c.result);
        EXPECT_EQ(toast(), c.toast) << c.result;
        // Guards the -4 case: were the general text empty, it would equal the cleared toast and
        // the check above would pass without a message.
        EXPECT_FALSE(toast().isEmpty()) << c.result;
        EXPECT_EQ(list->model()->rowCount(), 0);
    }
}

TEST_F(RecordList, DoubleClickPlaysAMotionRecordAsAlarmRecordThePlayActionByFile)
{
    add(record(7, 0, 2, Ten, 60));
    add(record(7, 1, 3, Ten, 60));
    QSignalSpy alarm(list.get(), &CPlaybackRecordList::playAlarmRecord);
    QSignalSpy byFile(list.get(), &CPlaybackRecordList::playRecords);
    list->onDoubleClickedRow(list->model()->index(0, 2));
    list->onDoubleClickedRow(list->model()->index(1, 2));
    // One signal of each kind after two double clicks: the motion row went to the alarm path and
    // the regular row to the file path.
    EXPECT_EQ(alarm.size(), 1);
    EXPECT_EQ(byFile.size(), 1);
    // The play action works on the selected rows, not on the row last clicked.
    list->view()->selectRow(0);
    list->onPlayRecord(0);
    ASSERT_EQ(byFile.size(), 2) << "the play action plays even a motion record by file";
    EXPECT_EQ(byFile.last()[0].value<QList<Halvo_RecordInfo>>().first().Source[0], 2);

    list->view()->clearSelection();
    QSignalSpy stopped(list.get(), &CPlaybackRecordList::playbackStoped);
    list->onPlayRecord(0);
    EXPECT_EQ(toast(), "Please select a record file!");
    // With nothing selected the list also reports playback as stopped, so a listener is not left
    // waiting for a start.
    EXPECT_EQ(stopped.size(), 1);
}

// Walks one download through its states: started, busy without a handle, running with a handle,
// cancel asked, cancel sent, ended. The stop call is a request; the row and the busy flag change
// back when the library's state report arrives.
TEST_F(RecordList, AFileDownloadRunsIsCancelledAfterTheQuestionAndEndsOnTheLibrarysReport)
{
    const Halvo_RecordInfo r = record(7, 1, 3, Ten, 600, 2048, true, "nvr_ch1.h264");
    const int row = add(r);
    script().setResult("StartDownloadRecordFile", 1);
    list->onOpenFile(row);
    ASSERT_EQ(calls("StartDownloadRecordFile").size(), 1);
    EXPECT_TRUE(list->isBusy());
    EXPECT_EQ(look(row).first(), "/icons/delete.png Cancel Download");
    bool downloading = false;
    // The answer comes back through the argument, which is taken by reference.
    list->onIsDownloading(downloading);
    EXPECT_TRUE(downloading);

    // Pressed again before any progress: the busy toast, no question.
    list->onOpenFile(row);
    EXPECT_EQ(toast(), "the record is downloading, please wait a moment");
    EXPECT_TRUE(questions.isEmpty());

    // The first progress report brings the handle 41, which the stop call below needs; that is why
    // a cancel before it could only show the busy toast. Progress counts in thousandths, so 300 is
    // 30 percent.
    list->onUpdateDownloadFilesPos(7, 1, 41, "nvr_ch1.h264", "/dl/nvr_ch1.h264", 300);
    EXPECT_EQ(data(row, CPlaybackRecordList::ProgressRole).toInt(), 300);
    // The length column keeps its own copy of the progress for painting, and both copies must move
    // together.
    EXPECT_EQ(list->model()->item(row, 5)->data(Qt::UserRole).toInt(), 300) << "the painted cell";
    // Another device's file of the same name is another row's business.
    list->onUpdateDownloadFilesPos(8, 1, 42, "nvr_ch1.h264", "/dl/other.h264", 900);
    EXPECT_EQ(data(row, CPlaybackRecordList::ProgressRole).toInt(), 300);

    questionAnswer = -1; // closed: not a yes
    list->onOpenFile(row);
    EXPECT_EQ(questions, QStringList{"Sure to cancel download?"});
    EXPECT_TRUE(calls("StopDownloadRecordFile").isEmpty());
    questionAnswer = 0;
    list->onOpenFile(row);
    EXPECT_EQ(calls("StopDownloadRecordFile"), QStringList{"StopDownloadRecordFile 41"});
    EXPECT_EQ(data(row, CPlaybackRecordList::ProgressRole).toInt(), 300) << "the row waits for the report";

    // Reports find their download by device, channel and file name. Here the device alone differs,
    // and that must be enough to ignore it.
    list->onUpdateDownloadFileState(8, 1, "nvr_ch1.h264", -2);
    EXPECT_TRUE(list->isBusy()) << "a report of another device";
    list->onUpdateDownloadFileState(7, 1, "nvr_ch1.h264", -2);
    EXPECT_FALSE(list->isBusy());
    EXPECT_EQ(data(row, CPlaybackRecordList::ProgressRole).toInt(), 0);
    EXPECT_EQ(look(row).first(), "/icons/download.png Download");
}

TEST_F(RecordList, AFinishedFileDownloadOpensItsFolderAndConvertsWhenAsked)
{
    // Format 0 keeps the h264 file, format 1 converts it to AVI after the download.
    for (int format : {0, 1}) {
        CMainIni::setPlaybackDownFormat(format);
        list->onClearRecordList();
        const int row = add(record(7, 0, 3, Ten, 60, 512, true, "f.h264"));
        script().setResult("StartDownloadRecordFile", 1);
        list->onOpenFile(row);
        // Position 1000 means complete. It changes the button at once, but the list stays busy
        // until the state report below.
        list->onUpdateDownloadFilesPos(7, 0, 5, "f.h264", "/dl/yard/f.h264", 1000);
        EXPECT_EQ(look(row).first(), "/icons/flag.png Go to File") << format;
        EXPECT_TRUE(list->isBusy()) << "until the library ends the download";
        list->onUpdateDownloadFileState(7, 0, "f.h264", -2);
        EXPECT_FALSE(list->isBusy());
        EXPECT_EQ(look(row).first(), "/icons/flag.png Go to File") << "a finished row keeps its look";
        // Recorded calls pile up over both passes. The count still equals format, because the
        // first pass converts nothing.
        const QStringList conversions = calls("ChangedRecordFormatFromH264ToAVI");
        EXPECT_EQ(conversions.size(), format) << format;
        EXPECT_EQ(data(row, CPlaybackRecordList::LocalPathRole).toString(),
                  format ? "/dl/yard/f.avi" : "/dl/yard/f.h264");
        opened.clear();
        list->onOpenFile(row);
        // The folder is opened, not the file: /dl/yard/f.h264 gives /dl/yard.
        EXPECT_EQ(opened, QStringList{"/dl/yard"}) << format;
    }
}

TEST_F(RecordList, TheBusyFlagFollowsTheDownloadNotTheRows)
{
    const int row = add(record(7, 0, 3, Ten, 60, 512, true, "gone.h264"));
    script().setResult("StartDownloadRecordFile", 1);
    list->onOpenFile(row);
    ASSERT_TRUE(list->isBusy());
    // The report that follows finds no row, yet it must still free the list; a flag tied to the
    // row would block later downloads for good.
    list->onClearRecordList(); // a new search emptied the list meanwhile
    list->onUpdateDownloadFileState(7, 0, "gone.h264", -2);
    EXPECT_FALSE(list->isBusy()) << "its download ended";

    const int again = add(record(7, 0, 3, Ten, 60, 512, true, "gone.h264"));
    list->onOpenFile(again);
    // The count includes the first download, so 2 means that exactly one more was started.
    EXPECT_EQ(calls("StartDownloadRecordFile").size(), 2) << "a new download may start";
}

TEST_F(RecordList, ARefusedDownloadTellsTheUserAndFreesTheList)
{
    const int row = add(record(7, 0, 3, Ten, 60, 512, true, "busy.h264"));
    script().setResult("StartDownloadRecordFile", 1);
    list->onOpenFile(row);
    // State -1 is a refusal after the start call itself had succeeded, so the list must undo a
    // busy flag it has already set.
    list->onUpdateDownloadFileState(7, 0, "busy.h264", -1);
    EXPECT_FALSE(list->isBusy());
    EXPECT_EQ(toast(), "The current channel is being downloaded, please waiting!");
    EXPECT_EQ(data(row, CPlaybackRecordList::FileStateRole).toInt(), -1);
}

TEST_F(RecordList, ARecordOfProviderSevenDoesNotDownload)
{
    Halvo_RecordInfo r = record(7, 0, 3, Ten, 60);
    // Source[3] is the one field that differs from an ordinary record, so it alone stops the
    // download before the library is called.
    r.Source[3] = 7;
    const int row = add(r);
    list->onOpenFile(row);
    EXPECT_TRUE(calls("StartDownloadRecordFile").isEmpty());
    EXPECT_FALSE(list->isBusy());
}

// Follows a time download from the span dialog through progress to the finished row, then tries
// the choices of the finished dialog. TimeStateRole goes from 1, running, to 2, finished.
TEST_F(RecordList, ATimeDownloadAsksTheSpanStepsItsIconAndOpensItsFolder)
{
    const Halvo_RecordInfo r = record(7, 2, 3, Ten, 1600, 900, true, "span.h264");
    const int row = add(r);
    // The dialog answers with the second quarter of the record.
    dialogAnswer = [](QDialog &dialog) {
        // The hook serves whatever dialog is run, so one of another class is answered with 0, a
        // rejection.
        auto *d = qobject_cast<CDownloadByTimeDialog *>(&dialog);
        if (!d)
            return 0;
        d->form()->beginEdit->setDateTime(Ten.addSecs(400));
        d->form()->endEdit->setDateTime(Ten.addSecs(800));
        // onOK runs the dialog's own check of the span, so the result is the dialog's verdict and
        // not one set by the test.
        d->onOK();
        return d->result();
    };
    Halvo_DownloadByTimeInfo sent{};
    // Copies the span during the call, since the pointer need not stay valid after it.
    script().handlers.DownloadByTime = [&sent](const Halvo_DownloadByTimeInfo *span, int, int) {
        sent = *span;
        return 1;
    };
    list->onTimeDownloadBtnClicked(row);
    EXPECT_EQ(sent.DeviceID, 7);
    EXPECT_EQ(sent.Channel, 2);
    EXPECT_EQ(sent.BeginTime, r.StartTime + 400);
    EXPECT_EQ(sent.EndTime, r.StartTime + 800);
    EXPECT_EQ(FixedText::read(sent.FileName), "span.h264");
    EXPECT_TRUE(list->isBusy());
    EXPECT_EQ(data(row, CPlaybackRecordList::TimeStateRole).toInt(), 1);

    // A quarter of the record: the sixteen icons run four times as fast.
    const QToolButton *timeButton = list->rowButtons(row).at(1);
    // The position refers to the whole record, 1600 seconds, but 400 were asked for, so an icon
    // lasts 1000 / 64, about 15.6 steps. The values fit rounding up: 15 * 64 / 1000 = 0.96 gives
    // icon 1, 16 gives 1.02 and icon 2. From 250 on the number is held at 16.
    const struct
    {
        int pos;
        int icon;
    } steps[] = {{1, 1}, {15, 1}, {16, 2}, {100, 7}, {249, 16}, {250, 16}, {999, 16}};
    for (const auto &s : steps) {
        list->onDownloadByTimePosChanged(7, 2, 3, "/dl/span_x.h264", "span.h264", s.pos);
        EXPECT_EQ(timeButton->property("skinIcon").toString(), QString("/icons/TimeDownload%1.png").arg(s.icon))
            << s.pos;
        EXPECT_EQ(timeButton->toolTip(), "Time Download") << "the tooltip stays";
    }
    list->onTimeDownloadBtnClicked(row);
    EXPECT_EQ(toast(), "the record is downloading, please wait a moment");

    // A finished row keeps just the file's name, span_x.h264, so the folder to open comes from the
    // library's download path.
    script().handlers.GetDownloadPath = [](char *buffer, int length) {
        FixedText::write(buffer, size_t(length), QByteArray("/dl"));
        return 1;
    };
    // Unlike a download by file, position 1000 already frees the list here, without waiting for a
    // state report.
    list->onDownloadByTimePosChanged(7, 2, 3, "/dl/span_x.h264", "span.h264", 1000);
    EXPECT_EQ(timeButton->property("skinIcon").toString(), "/icons/flag.png");
    EXPECT_EQ(data(row, CPlaybackRecordList::TimeNameRole).toString(), "span_x.h264");
    EXPECT_FALSE(list->isBusy());
    list->onDownloadByTimeState(7, 2, "span.h264", -2);
    EXPECT_EQ(data(row, CPlaybackRecordList::TimeStateRole).toInt(), 2) << "a report never changes a finished row";

    // 0 closes the dialog without a button, 1 opens the folder, 2 downloads again and 3 cancels.
    // requests counts the first download too, so 1 means no new one.
    const struct
    {
        int choice;
        QStringList opened;
        int requests;
    } choices[] = {{0, {}, 1}, {3, {}, 1}, {1, {"/dl"}, 1}, {2, {}, 2}};
    for (const auto &c : choices) {
        opened.clear();
        // first copies the previous answer before the assignment replaces it. Choice 2 needs this:
        // the span dialog that follows is not a finished dialog and falls through to the answer
        // that picks the second quarter.
        dialogAnswer = [&c, first = dialogAnswer](QDialog &dialog) {
            auto *finished = qobject_cast<CDownloadByTimeFinishedDialog *>(&dialog);
            if (!finished)
                return first(dialog);
            // The index is the choice, and the null entry for 0 is never clicked.
            QToolButton *buttons[] = {nullptr, finished->form()->openFileButton, finished->form()->continueButton,
                                      finished->form()->cancelButton};
            if (c.choice)
                buttons[c.choice]->click();
            // The return value is 0 for each choice, so the list has to learn the choice from the
            // click.
            return 0;
        };
        const int before = int(calls("DownloadByTime").size());
        list->onTimeDownloadBtnClicked(row);
        EXPECT_EQ(opened, c.opened) << "choice " << c.choice;
        EXPECT_EQ(int(calls("DownloadByTime").size()) - before, c.requests - 1) << "choice " << c.choice;
        // Choice 2 has started a new download; this report completes it and leaves the row
        // finished and the list free.
        if (c.choice == 2)
            list->onDownloadByTimePosChanged(7, 2, 3, "/dl/span_x.h264", "span.h264", 1000);
    }
}

TEST_F(RecordList, TheTimeIconOfARecordWithoutSpanDividesByNothing)
{
    Halvo_RecordInfo r = record(7, 0, 3, Ten, 0, 64, true, "still.h264");
    const int row = add(r);
    // Accepts without calling onOK, because the dialog's own check refuses a span whose begin
    // equals its end.
    dialogAnswer = [](QDialog &) { return int(QDialog::Accepted); };
    script().setResult("DownloadByTime", 1);
    list->onTimeDownloadBtnClicked(row);
    // Begin equals end, so the ratio of record to span would divide by zero. The icons then run at
    // plain speed: 500 * 16 / 1000 = 8.
    list->onDownloadByTimePosChanged(7, 0, 3, "/dl/still.h264", "still.h264", 500);
    const QToolButton *timeButton = list->rowButtons(row).at(1);
    EXPECT_EQ(timeButton->property("skinIcon").toString(), "/icons/TimeDownload8.png");
}

TEST_F(RecordList, ATimeDownloadRefusedReturnsTheRowToItsStart)
{
    const int row = add(record(7, 0, 3, Ten, 60, 64, true, "x.h264"));
    dialogAnswer = [](QDialog &) { return int(QDialog::Accepted); };
    script().setResult("DownloadByTime", 1);
    list->onTimeDownloadBtnClicked(row);
    // The start call returned 1, so the refusal comes as a report. TimeStateRole must fall back to
    // 0, or the row would look as if it were still running.
    list->onDownloadByTimeState(7, 0, "x.h264", -1);
    EXPECT_FALSE(list->isBusy());
    EXPECT_EQ(data(row, CPlaybackRecordList::TimeStateRole).toInt(), 0);
    EXPECT_EQ(look(row).at(1), "/icons/TimeDownload.png Download");
    EXPECT_EQ(toast(), "The current channel is being downloaded, please waiting!");
}

TEST(DownloadByTimeDialog, ASpanMustShrinkInsideTheRecordAndBeginBeforeEnd)
{
    Halvo_RecordInfo r{};
    r.StartTime = Ten.toSecsSinceEpoch();
    r.EndTime = r.StartTime + 600;
    CDownloadByTimeDialog dialog(&r, nullptr);
    EXPECT_EQ(dialog.beginDateTime(), Ten);
    EXPECT_EQ(dialog.endDateTime(), Ten.addSecs(600));
    // The edits are bounded by the record, so a time outside is pulled to the nearest end instead
    // of being refused.
    dialog.form()->beginEdit->setDateTime(Ten.addSecs(-100));
    EXPECT_EQ(dialog.beginDateTime(), Ten) << "not before the record";
    dialog.form()->endEdit->setDateTime(Ten.addSecs(900));
    EXPECT_EQ(dialog.endDateTime(), Ten.addSecs(600)) << "not after it";

    Halvo_RecordInfo still = r;
    still.EndTime = still.StartTime;
    CDownloadByTimeDialog empty(&still, nullptr);
    // This test runs without the fixture, so it has to clear the shared toast itself.
    FancyMessageBox::Instance()->setText(QString());
    empty.onOK();
    // Rejected is also the result of a dialog that was never closed, so the toast below is what
    // shows that the check ran.
    EXPECT_EQ(empty.result(), int(QDialog::Rejected));
    EXPECT_EQ(FancyMessageBox::Instance()->text(), "Begin time must be earlier end time.");
}

namespace {

// Relative luminance from 0 for black to 1 for white. The channels are made linear first, because
// contrast ratios are defined on light and not on stored colour values.
double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The contrast of a cell's text as drawn: the most frequent colour is the
// background, the colour farthest from it in luminance the text.
double drawnContrast(const QImage &cell)
{
    // Smoothed glyph edges give shades between text and background, so the farthest colour comes
    // closest to the real text colour.
    QHash<QRgb, int> counts;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            ++counts[cell.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), background = it.key();
    const double b = luminance(background);
    // 1 is the lowest possible ratio, and it stays the result for a cell of one colour, where no
    // text was drawn. Black on white would give 1.05 / 0.05 = 21.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double t = luminance(it.key());
        best = std::max(best, (std::max(b, t) + 0.05) / (std::min(b, t) + 0.05));
    }
    return best;
}

} // namespace

TEST_F(RecordList, EveryColumnOfAnUnselectedRowIsReadableOnTheSkin)
{
    // Palette and style sheet belong to the whole application, so they are put back at the end for
    // the tests that follow.
    const QPalette before = QApplication::palette();
    CSkinManager::loadSkin();
    CSkinManager::applyToApplication();
    Halvo_RecordInfo r{};
    r.DeviceID = 7;
    r.StartTime = Ten.toSecsSinceEpoch();
    r.EndTime = r.StartTime + 600;
    r.Source[2] = 2048;
    add(r);
    // The view must be shown and its events handled before the grab, or the cells might not be
    // laid out yet.
    list->show();
    QApplication::processEvents();
    QTableView *view = list->view();
    view->clearSelection();
    const QImage shot = view->viewport()->grab().toImage();
    // Compares the length column, where progress is painted, with the column before it. visualRect
    // and the grab both use viewport coordinates, so the cell can be cut out directly.
    for (int column : {int(CPlaybackRecordList::LengthColumn) - 1, int(CPlaybackRecordList::LengthColumn)}) {
        SCOPED_TRACE(list->model()->horizontalHeaderItem(column)->text().toStdString());
        const QRect cell = view->visualRect(list->model()->index(0, column));
        ASSERT_FALSE(cell.isEmpty());
        // 4.5 is the usual WCAG minimum for text of normal size.
        EXPECT_GE(drawnContrast(shot.copy(cell)), 4.5);
    }
    qApp->setStyleSheet(QString());
    QApplication::setPalette(before);
}

TEST(ProgressPainter, TheLabelOverTheBar)
{
    // Progress is in thousandths and the percentage is cut: 11 / 10 gives 1%, while 5 / 10 gives
    // 0, which is not shown. 1500 is held at 100%, and a negative progress reads as none.
    const struct
    {
        int progress;
        const char *label;
    } cases[] = {{0, "1Minutes"},          {5, "1Minutes"},          {11, "1Minutes(1%)"},
                 {1000, "1Minutes(100%)"}, {1500, "1Minutes(100%)"}, {-1000, "1Minutes"}};
    for (const auto &c : cases)
        EXPECT_EQ(CItemProcessbarDelegate::label("1Minutes", c.progress), c.label) << c.progress;
}
