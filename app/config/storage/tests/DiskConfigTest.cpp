// The disk management page and its partition dialog on the fake host: the
// table as the device's disks fill it, the operations and the requests they
// send, the partition dialog's checks, and the save answers.
#include "CDiskConfig.h"
#include "CDiskPartitionWidget.h"
#include "CMessageBox.h"
#include "ConfigPageHarness.h"
#include "RecordBytes.h"
#include "FancyMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <functional>

namespace {

// These tests drive the disk page with records built byte by byte, so a layout or wording change
// in the page shows up here first. A test builds a record with disks(), loads it with openWith(),
// picks a row with select(), and presses a button found by its text. The harness host keeps the
// reads, writes and reboots; lastSave() picks the saved record out of them, and forget() must come
// between setup and the action under test so that older traffic is not counted. Questions go to
// the message box hook, and settle() lets pending work finish before results are compared.
constexpr int Function = 30;
constexpr int Type = 36;
// Eight disks of 648 bytes after an 8 byte head end at 5192, where the 32 byte operation request
// begins.
constexpr int Length = 5224;

// Each disk has an 8 byte head of its own, then four entries of 160 bytes: 8 + 4 * 160 = 648. Disk
// 1, partition 1 is at 8 + 648 + 8 + 160 = 824.
size_t partAt(int disk, int part)
{
    return 8 + 648 * size_t(disk) + 8 + 160 * size_t(part);
}

// Sizes are in megabytes. As the table test shows, type 0 is read/write, 1 read only, 3 redundant
// and 4 snapshot, and status 0 is normal.
struct Part
{
    int type, total, free, status;
};

// Disks of the given partitions; disk i has the number numbers[i].
QByteArray disks(const QList<QList<Part>> &list, QList<int> numbers = {}, char snapshot = 1, char operations = 1)
{
    QByteArray r(Length, '\0');
    r[0] = snapshot;
    r[1] = operations;
    put32(r, 4, int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        // A disk without an entry in numbers gets its own position as its number.
        put32(r, 8 + 648 * size_t(i), numbers.value(i, i));
        put32(r, 8 + 648 * size_t(i) + 4, int(list[i].size()));
        for (int j = 0; j < list[i].size(); ++j) {
            const Part &p = list[i][j];
            put32(r, partAt(i, j), p.type);
            put32(r, partAt(i, j) + 8, p.total);
            put32(r, partAt(i, j) + 12, p.free);
            put32(r, partAt(i, j) + 16, p.status);
        }
    }
    r[5220] = char(0x77); // past the request: never touched
    return r;
}

class DiskConfigTest : public confharness::ConfigPageHarness
{
protected:
    // The harness must be set up before the hook is installed, and TearDown undoes both in the
    // opposite order.
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        CMessageBox::setExecHook([this](CMessageBox &box) {
            questions.append(box.textLabel()->text());
            return answer;
        });
    }
    void TearDown() override
    {
        CMessageBox::setExecHook(nullptr);
        ConfigPageHarness::TearDown();
    }
    // The record has to be on the host before the page opens, since opening is what reads it. A
    // page still visible from an earlier round is left first, so that the new record is read.
    // Disks belong to the device as a whole, hence channel -1.
    CDiskConfig *openWith(const QByteArray &r)
    {
        host().setRecord(1, -1, Type, r);
        if (QWidget *shown = window().page(Function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        bind(1, -1);
        page = qobject_cast<CDiskConfig *>(open(Function));
        return page;
    }
    // Looked up on each call, so it follows whichever page openWith() set last.
    QAbstractItemModel *model() { return page->findChild<QTableView *>("tableViewDisk")->model(); }
    QStringList row(int r)
    {
        QStringList out;
        for (int c = 0; c < model()->columnCount(); ++c)
            out << model()->index(r, c).data().toString();
        return out;
    }
    // Finds the row by its first column but clicks the third, so the page has to work from the row
    // and not from the clicked cell.
    void select(const QString &no)
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->index(r, 0).data().toString() == no) {
                page->onClickedTableViewDisk(model()->index(r, 2));
                return;
            }
        ADD_FAILURE() << "no row " << no.toStdString();
    }
    // The buttons carry the style sheet's object name; they are found by text.
    QToolButton *button(const char *text)
    {
        for (QToolButton *b : page->findChildren<QToolButton *>())
            if (b->text() == QLatin1String(text))
                return b;
        ADD_FAILURE() << "no button " << text;
        static QToolButton none;
        return &none;
    }
    // Later writes replace earlier ones, and an empty result means that no disk record went out
    // since the last forget().
    QByteArray lastSave()
    {
        QByteArray saved;
        for (const auto &w : host().writes())
            if (w.type == Type)
                saved = w.record;
        return saved;
    }
    // Runs the partition dialog the next operation opens with act.
    void onDialog(std::function<void(CDiskPartitionWidget &)> act)
    {
        QTimer::singleShot(0, [act] {
            if (auto *d = qobject_cast<CDiskPartitionWidget *>(QApplication::activeModalWidget()))
                act(*d);
        });
    }

    CDiskConfig *page = nullptr;
    QStringList questions;
    int answer = 0; // 0: "Yes"
};

TEST_F(DiskConfigTest, KeepsTheBytesItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    confharness::PageCase c = confharness::PageCase::forFunction(Function, Type, Length);
    c.channel = -1;
    // Only the 32 byte request belongs to the page; the disk list before it must go back as read
    // whatever its content.
    c.ownedFields = [](int) { return confharness::Fields{{5192, 32}}; };
    for (uint32_t seed : {5u, 17u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

TEST_F(DiskConfigTest, SizesAndTimesAsTheTableShowsThem)
{
    // Gigabytes start at 1024 MB and are rounded to two decimals: 1907729 / 1024 = 1863.017, shown
    // as 1863.02GB. Negative sizes stay in megabytes.
    const struct
    {
        int megabytes;
        const char *shown;
    } sizes[] = {{0, "0MB"},       {1023, "1023MB"},       {1024, "1.00GB"},
                 {1536, "1.50GB"}, {1907729, "1863.02GB"}, {-5, "-5MB"}};
    for (const auto &k : sizes)
        EXPECT_EQ(CDiskConfig::sizeText(k.megabytes), k.shown) << k.megabytes;

    // The words are year, month, day, one that is not shown, hour, minute, second and another that
    // is not shown. The values are printed without a calendar check, so 30 February passes through
    // as it is.
    const struct
    {
        int words[8];
        const char *shown;
    } times[] = {{{0, 0, 0, 0, 0, 0, 0, 0}, "0000-00-00 00:00:00"},
                 {{2019, 3, 7, 9, 8, 5, 9, 9}, "2019-03-07 08:05:09"},
                 {{2019, 2, 30, 0, 1, 2, 3, 0}, "2019-02-30 01:02:03"},
                 {{2026, 12, 31, 0, 23, 59, 59, 0}, "2026-12-31 23:59:59"}};
    for (const auto &k : times) {
        QByteArray t(32, '\0');
        std::memcpy(t.data(), k.words, 32);
        EXPECT_EQ(CDiskConfig::timeText(ConfigRecord(t.data(), 32)), k.shown);
    }
}

TEST_F(DiskConfigTest, TheTableListsTheDevicesPartitionsWithASummaryRow)
{
    // The type 5 entry gets no row and is left out of the sums. The total is 2048 + 1024 + 1023 +
    // 3 + 500 = 4598 MB, or 4.49GB; the free space is 1024 + 1000 + 0 + 1 + 500 = 2525 MB, or
    // 2.47GB.
    QByteArray r = disks({{{0, 2048, 1024, 0}, {4, 1024, 1000, 0}, {5, 99999, 99999, 0}},
                          {{1, 1023, 0, 2}, {2, 3, 1, 0}, {3, 500, 500, 0}}},
                         {0, 2});
    const int start[8] = {2019, 3, 7, 0, 8, 5, 9, 0};
    std::memcpy(r.data() + partAt(0, 0) + 24, start, 32);
    openWith(r);
    ASSERT_EQ(model()->rowCount(), 6);
    EXPECT_EQ(row(0), QStringList({"All", "--", "", "4.49GB", "2.47GB", "", ""}));
    EXPECT_EQ(row(1), QStringList({"1-1", "Read/Wirte", "Normal", "2.00GB", "1.00GB", "2019-03-07 08:05:09",
                                   "0000-00-00 00:00:00"}));
    EXPECT_EQ(row(2).mid(0, 5), QStringList({"1-2", "Snapshot", "Normal", "1.00GB", "1000MB"}));
    // The label uses the disk's number plus one, so number 2 reads as 3, although this is the
    // second disk in the record.
    EXPECT_EQ(row(3).mid(0, 5), QStringList({"3-1", "Read Only", "Error", "1023MB", "0MB"}));
    EXPECT_EQ(row(4).mid(0, 2), QStringList({"3-2", "Unknow"}));
    EXPECT_EQ(row(5).mid(0, 2), QStringList({"3-3", "Redundant"}));
    // The roles hold zero-based positions in the record, not the displayed numbers. Requests are
    // built from positions, so the two must not be mixed.
    EXPECT_EQ(model()->index(3, 0).data(CDiskConfig::DiskIndexRole).toInt(), 1);
    EXPECT_EQ(model()->index(3, 0).data(CDiskConfig::PartitionIndexRole).toInt(), 0);
    EXPECT_TRUE(button("Snapshot Disk")->isVisibleTo(page));

    // No disks: the summary alone; counts past the record's room are cut
    // to it.
    openWith(disks({}, {}, 0, 0));
    ASSERT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(row(0).mid(3, 2), QStringList({"0MB", "0MB"}));
    EXPECT_FALSE(button("Snapshot Disk")->isVisibleTo(page));
    EXPECT_FALSE(button("Format")->isEnabled());
    EXPECT_TRUE(button("Cancel")->isEnabled());

    QByteArray huge = disks({{{0, 1, 1, 0}}});
    // Claims 1000 disks, and the loop claims 1000 partitions on each of the eight that fit. Taken
    // at face value, these counts would lead the page past the end of the record.
    put32(huge, 4, 1000);
    for (int i = 0; i < 8; ++i)
        put32(huge, 8 + 648 * size_t(i) + 4, 1000);
    openWith(huge);
    EXPECT_EQ(model()->rowCount(), 1 + 8 * 4) << "eight disks of four entries each";
    // Row 0 is the summary, so row 32 is the fourth entry of the eighth disk. Its number is 0 and
    // the label therefore starts with 1.
    EXPECT_EQ(row(32).first(), "1-4") << "the zeroed disks beyond the first are disk number 0";
}

TEST_F(DiskConfigTest, OperationsAskFirstAndSendTheirRequest)
{
    // Action 0 changes the type, 1 recovers and 3 formats. newType carries the wanted type for
    // action 0 and stays 0 for the others.
    const struct
    {
        const char *button;
        const char *question;
        int action, newType;
    } cases[] = {
        {"R/W Disk", "This Operation will Set the Storage Equipment As Work Disk ,can be read or written", 0, 0},
        {"Snapshot Disk",
         "This Operation will Set the Storage Equipment As Snapshot Disk, and Store Snapshot Only, Are You Sure to "
         "Execute?",
         0, 4},
        {"Read Only Disk",
         "This Operation will Set the Storage Equipment Read Only, All the Video Record will not be Covered, Are You "
         "Sure to Execute?",
         0, 1},
        {"Redundant Disk",
         "This Operation will Set the Storage Equipment As Redundant Disk, and Store Redundancy Only, Are You Sure to "
         "Execute?",
         0, 3},
        {"Format",
         "This Operation Will Clear All Video Record In the Storage Equipment, Click OK to Continue, Click Cancel to "
         "Suspend",
         3, 0},
        {"Recover", "Are You Sure to Execute?", 1, 0},
    };
    // Numbers 4 and 6 make the labels 5-1, 7-1 and 7-2. Row 7-2 is disk position 1 and partition
    // position 1, so a request built from the label would be caught.
    QByteArray r = disks({{{0, 4096, 0, 0}}, {{0, 4096, 0, 0}, {3, 2048, 0, 0}}}, {4, 6});
    put32(r, 5216, 12345); // an earlier request's leftovers are cleared
    for (const auto &k : cases) {
        SCOPED_TRACE(k.button);
        openWith(r);
        host().forget();
        questions.clear();
        // Plants a known toast, so that the message checked next must come from this click and not
        // from the previous case.
        FancyMessageBox::showMessage("-");
        button(k.button)->click();
        EXPECT_EQ(lastToast(), "Please select a storage!");
        // The summary row is no storage: the operation must stop before it asks anything.
        select("All");
        button(k.button)->click();
        EXPECT_TRUE(questions.isEmpty());
        select("7-2");
        answer = 1; // "No"
        button(k.button)->click();
        settle();
        EXPECT_EQ(questions, QStringList({k.question}));
        EXPECT_TRUE(lastSave().isEmpty());
        answer = 0;
        button(k.button)->click();
        settle();
        const QByteArray saved = lastSave();
        ASSERT_EQ(saved.size(), Length);
        // Four words are set: action, disk position, partition position and new type. All 32 bytes
        // are compared, so what an earlier request left in the later words has to be zero.
        const QByteArray expected = [&] {
            QByteArray e(32, '\0');
            put32(e, 0, k.action);
            put32(e, 4, 1);
            put32(e, 8, 1);
            put32(e, 12, k.newType);
            return e;
        }();
        EXPECT_EQ(saved.mid(5192, 32).toHex(), expected.toHex());
        EXPECT_EQ(saved.left(5192), r.left(5192));
    }
}

TEST_F(DiskConfigTest, PartitionChecksTheDiskThenSendsTheDialogsSizes)
{
    // A read-only partition anywhere on the disk refuses it.
    openWith(disks({{{0, 4096, 0, 0}, {1, 4096, 0, 0}}}));
    select("1-1");
    host().forget();
    button("Partition")->click();
    EXPECT_EQ(lastToast(), "Just read the disk can not be partitioned");
    EXPECT_TRUE(lastSave().isEmpty());

    // The dialog gets sums per kind. The read/write 2000 and the redundant 1000 make a record size
    // of 3000, the snapshot partition gives 1000, and the disk is 4000.
    openWith(disks({{{0, 1, 1, 0}}, {{0, 2000, 0, 0}, {3, 1000, 0, 0}, {4, 1000, 0, 0}}}));
    select("2-2");
    int seenRecord = 0, seenPicture = 0, seenDisk = 0;
    onDialog([&](CDiskPartitionWidget &d) {
        seenRecord = d.recordSize();
        seenPicture = d.pictureSize();
        seenDisk = d.diskSize();
        d.findChild<QLineEdit *>("lineEditPicturePartition")->setText("1500");
        d.onBtnOK();
    });
    host().forget();
    button("Partition")->click();
    settle();
    EXPECT_EQ(seenRecord, 3000);
    EXPECT_EQ(seenPicture, 1000);
    EXPECT_EQ(seenDisk, 4000);
    EXPECT_EQ(questions.last(), "Are You Sure to Execute?");
    const QByteArray saved = lastSave();
    ASSERT_EQ(saved.size(), Length);
    // Partition is action 2 on disk position 1. The partition word stays 0 although row 2-2 was
    // selected, since the whole disk is divided. The sizes follow at 16 and 20: 4000 - 1500 = 2500
    // for records and 1500 for pictures.
    QByteArray expected(32, '\0');
    put32(expected, 0, 2);
    put32(expected, 4, 1);
    put32(expected, 16, 2500);
    put32(expected, 20, 1500);
    EXPECT_EQ(saved.mid(5192, 32).toHex(), expected.toHex());

    // A cancelled dialog sends nothing.
    onDialog([](CDiskPartitionWidget &d) { d.onBtnCancel(); });
    host().forget();
    questions.clear();
    button("Partition")->click();
    settle();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(lastSave().isEmpty());
}

TEST_F(DiskConfigTest, ThePartitionDialogsChecks)
{
    // Both parts must reach 1024 MB. Of 3000, typing 1976 leaves exactly 1024 and is accepted,
    // while 1977 leaves 1023 and is refused. Values above the disk are cut to it, negative ones
    // become 0, and text that is no number counts as 0 but stays in the field.
    const struct
    {
        const char *edit; // "rec" or "pic"
        const char *typed;
        const char *record, *picture; // the edits' texts afterwards
        const char *onOk;             // the toast, or "" when accepted
    } cases[] = {
        {"rec", "2500", "2500", "500", "Snap partition size can not be less than 1G"},
        {"pic", "5000", "0", "3000", "Record partition size can not be less than 1G"},
        {"rec", "-5", "0", "3000", "Record partition size can not be less than 1G"},
        {"pic", "-5", "3000", "0", "Snap partition size can not be less than 1G"},
        {"pic", "abc", "3000", "abc", "Snap partition size can not be less than 1G"},
        {"rec", "1976", "1976", "1024", ""},
        {"rec", "1977", "1977", "1023", "Snap partition size can not be less than 1G"},
        {"pic", "1977", "1023", "1977", "Record partition size can not be less than 1G"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.edit) + " " + k.typed);
        CDiskPartitionWidget d;
        d.setSizes(2000, 1000, 3000);
        d.show();
        QLineEdit *rec = d.findChild<QLineEdit *>("lineEditRecordPartition");
        QLineEdit *pic = d.findChild<QLineEdit *>("lineEditPicturePartition");
        EXPECT_EQ(rec->text(), "2000");
        EXPECT_EQ(pic->text(), "1000");
        QLineEdit *target = std::strcmp(k.edit, "rec") == 0 ? rec : pic;
        target->clear();
        // Typed key by key, so the other field is recomputed after each digit as it would be for a
        // user.
        QTest::keyClicks(target, k.typed);
        EXPECT_EQ(rec->text(), k.record);
        EXPECT_EQ(pic->text(), k.picture);
        // Whatever is typed, the two parts add up to the disk size.
        EXPECT_EQ(d.recordSize() + d.pictureSize(), 3000);
        FancyMessageBox::showMessage("-");
        d.onBtnOK();
        if (*k.onOk) {
            EXPECT_EQ(lastToast(), k.onOk);
            // Rejected is also a dialog's initial result, so here it means that OK did not accept
            // the dialog.
            EXPECT_EQ(d.result(), QDialog::Rejected);
        } else {
            EXPECT_EQ(lastToast(), "-");
            EXPECT_EQ(d.result(), QDialog::Accepted);
        }
    }
}

TEST_F(DiskConfigTest, SaveAnswersAreReportedAndARestartWaitsForTheUsersYes)
{
    // Result 1 is success and -100 asks for a restart, with the question worded by the action of
    // the last request: 2 partition, 3 format, 0 set type. Yes reboots and skips the re-read,
    // while No re-reads and leaves the device running. Answers for another device or type are
    // ignored.
    const struct
    {
        const char *name;
        long device;
        int type, result, action, answer;
        const char *toast;    // nullptr: none
        const char *question; // nullptr: none
        bool rereads, reboots;
    } cases[] = {
        {"success", 1, 36, 1, 0, 0, "Save success", nullptr, true, false},
        {"result 0 is no success", 1, 36, 0, 0, 0, "Save config failed!", nullptr, false, false},
        {"partition, restart: Yes", 1, 36, -100, 2, 0, nullptr,
         "Partition success,Need to reboot! [device 1] Whether to restart immediately?", false, true},
        {"format, restart: No", 1, 36, -100, 3, 1, nullptr,
         "Format has finished! [device 1] Whether to restart immediately?", true, false},
        {"set type, restart: Yes", 1, 36, -100, 0, 0, nullptr,
         "Save success! [device 1] Whether to restart immediately?", false, true},
        {"no power", 1, 36, -15, 0, 0, "No power", nullptr, false, false},
        {"timeout", 1, 36, -4, 0, 0, "Timeout", nullptr, false, false},
        {"other failure", 1, 36, -7, 0, 0, "Save config failed!", nullptr, false, false},
        {"another device", 2, 36, 1, 0, 0, nullptr, nullptr, false, false},
        {"another type", 1, 37, 1, 0, 0, nullptr, nullptr, false, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray r = disks({{{0, 4096, 0, 0}}});
        // The page takes the action from its own record, so it is planted in the request area
        // before the load.
        put32(r, 5192, k.action);
        openWith(r);
        host().forget();
        questions.clear();
        answer = k.answer;
        FancyMessageBox::showMessage("-");
        // Another channel of the current device is still this page's answer.
        page->onUpdateSaveOpertionStorageInfoResult(k.device, 3, k.type, k.result);
        settle();
        EXPECT_EQ(lastToast(), k.toast ? k.toast : "-");
        EXPECT_EQ(questions, k.question ? QStringList({k.question}) : QStringList());
        // Only reads of the disk record count; forget() above has dropped the one made by opening
        // the page.
        int reads = 0;
        for (const auto &read : host().reads())
            reads += read.type == Type ? 1 : 0;
        EXPECT_EQ(reads > 0, k.rereads);
        EXPECT_EQ(host().reboots().contains(1), k.reboots);
    }
}

} // namespace
