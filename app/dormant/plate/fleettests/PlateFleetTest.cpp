// The licence-plate pages over the facade, the real library and the
// simulated licence-plate camera: each record read, edited, saved and read
// back, with every byte a page does not own arriving on the camera as read.
#include "CLPRAutoConrolGateWidget.h"
#include "CLPRBlackListOpertionWidget.h"
#include "CLPRBlackWhiteListImportOrExportWidget.h"
#include "CLPREntryExitSetWidget.h"
#include "CLPRLedShowConfigWidget.h"
#include "CLPRLedShowWidget.h"
#include "CLPRPlateAreaSetDialog.h"
#include "CLPRRealPlayConfigWidget.h"
#include "CLprBlackWhiteListConfigWidget.h"
#include "CLprConfigDialog.h"
#include "CLprFunctionExchange.h"
#include "CMessageBox.h"
#include "DevSimFleet.h"
#include "FancyMessageBox.h"
#include "FleetFacade.h"
#include "LprRecords.h"
#include "PlateListFile.h"
#include "SimulatedGrid.h"
#include "ui_CLPRAutoConrolGateWidget.h"
#include "ui_CLPRBlackListOpertionWidget.h"
#include "ui_CLPRBlackWhiteListImportOrExportWidget.h"
#include "ui_CLPREntryExitSetWidget.h"
#include "ui_CLPRLedShowConfigWidget.h"
#include "ui_CLPRLedShowWidget.h"
#include "ui_CLPRPlateAreaSetDialog.h"
#include "ui_CLPRRealPlayConfigWidget.h"
#include "ui_CLprBlackWhiteListConfigWidget.h"
#include "ui_CLprConfigDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr char Address[] = "127.0.0.31"; // "Demo LPR Camera"
// 2000 plus the configuration type, 72 for the plate detection record; the camera keeps that
// record under 2072.
constexpr int PlateCheckCommand = 2000 + 72;
// Base to which a function code is added: the gate record, code 6, is kept under 3106.
constexpr int FunctionCommand = 3100;

// Returns a copy, so it shows the camera as it is at the moment of the call; the tests call it
// again after each save. An address not found in the fleet gives a default device.
devsim::Device camera()
{
    devsim::Device out;
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(Address))
            out = d;
    return out;
}

// Gives each test a grid of its own with the one camera added, and a started facade. The simulated
// fleet is a shared instance, so records saved by one test would still be there in the next if
// SetUp() did not clear them.
class PlateFleetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_live = std::make_unique<SimulatedGrid>();
        // A failed assertion here skips the rest of SetUp() and the test body, but TearDown()
        // still runs.
        ASSERT_TRUE(m_live->addDevice(Address, 34567, "Demo LPR Camera", 10000));
        // Every test starts from the camera as it left the factory.
        devsim::Fleet::instance().update(camera().id, [](devsim::Device &d) { d.configs.clear(); });
        fleetfacade::start();
    }
    void TearDown() override
    {
        fleetfacade::detach();
        m_live.reset();
        fleetfacade::stop();
    }
    long device() const { return m_live->deviceId(); }
    static CGlobalLogic *facade() { return CGlobalLogic::Instance(); }

    // Reads or writes a record through an exchange; the answer's result, or
    // 0 when none came.
    static int exchange(CLprFunctionExchange &x, bool write, void *record, int length)
    {
        // The spy is connected before the request goes out, so that an answer cannot slip by
        // unseen. The caller's buffer is lent to the library meanwhile and must outlive the
        // answer.
        QSignalSpy spy(&x, write ? &CLprFunctionExchange::writeAnswered : &CLprFunctionExchange::readAnswered);
        if (!(write ? x.write(record, length) : x.read(record, length)))
            return 0;
        // A refused request, 8 seconds without an answer and a result of 0 look the same to the
        // caller, which is why the tests compare the result with "greater than 0".
        if (!SimulatedGrid::waitFor([&] { return !spy.isEmpty(); }, 8000))
            return 0;
        return spy.at(0).at(0).toInt();
    }

    std::unique_ptr<SimulatedGrid> m_live;
};

// Takes four function codes through the same round: read the factory record, write an edited one,
// look at the bytes on the camera itself, then read them back. Checking the camera between write
// and read keeps two opposite errors in the client's two directions from cancelling out.
TEST_F(PlateFleetTest, FunctionRecordsTravelToTheCameraAndBack)
{
    struct Case
    {
        int code;
        QByteArray factory; // what a camera fresh from the factory answers
        QByteArray edited;
    };
    // Laid out as LprEntryExitSetRecord: the mode in byte 0, the name from byte 1, and zeros up to
    // byte 24.
    QByteArray entryExit(25, '\0');
    entryExit[0] = 1;
    std::memcpy(entryExit.data() + 1, "Gate 2", 6);
    QByteArray factoryEntryExit(25, '\0');
    std::memcpy(factoryEntryExit.data() + 1, "LPR Camera", 10);
    // The lengths are given because the records contain zero bytes: without a length, QByteArray
    // would stop at the first zero, and "\x00\x01" would come out empty.
    const Case cases[] = {
        {LPRAutoControlGateConfig, QByteArray("\x01\x00", 2), QByteArray("\x00\x01", 2)},
        {LPRBlackWhiteListMode, QByteArray("\x00\x00\x01\x01\x01\x02\x01\x01", 8),
         QByteArray("\x00\x01\x05\x03\x01\x00\x02\x02", 8)},
        {LPRLedShowConfig, QByteArray("\x00\x01\x05\x00\x64\x00\x00\x00", 8),
         QByteArray("\x01\x02\x0a\x00\x39\x30\x00\x00", 8)},
        {LPREntryExitSetConfig, factoryEntryExit, entryExit},
    };
    for (const Case &c : cases) {
        CLprFunctionExchange x(c.code, nullptr);
        x.setDeviceChannel(device(), 0);
        // Filled with a value other than zero, so a byte the read leaves unset shows up in the
        // comparison with the factory record.
        QByteArray record(c.factory.size(), '\x5a');
        ASSERT_GT(exchange(x, false, record.data(), int(record.size())), 0) << c.code;
        EXPECT_EQ(record, c.factory) << c.code;
        QByteArray edited = c.edited;
        ASSERT_GT(exchange(x, true, edited.data(), int(edited.size())), 0) << c.code;
        // Configurations are keyed by command and channel, here 3100 plus the code and channel 0.
        EXPECT_EQ(camera().configs.value({FunctionCommand + c.code, 0}), c.edited) << c.code << ": kept as sent";
        // Wiped first, so the second read has to bring the bytes again for the comparison to hold.
        record.fill('\0');
        ASSERT_GT(exchange(x, false, record.data(), int(record.size())), 0) << c.code;
        EXPECT_EQ(record, c.edited) << c.code << ": read back";
    }
    // A read answer of the wrong size fails and leaves the record alone.
    CLprFunctionExchange gate(LPRAutoControlGateConfig, nullptr);
    gate.setDeviceChannel(device(), 0);
    // The gate record has 2 bytes and this asks for 4. The fill value shows afterwards whether
    // anything was copied into the buffer.
    QByteArray wide(4, '\x33');
    EXPECT_LE(exchange(gate, false, wide.data(), int(wide.size())), 0);
    EXPECT_EQ(wide, QByteArray(4, '\x33'));
}

// Changes two fields in the dialog, saves, and compares the whole stored record with the one read
// before. The plate area is a 156-byte part at offset 24 of the 2736-byte record, so the checks
// cover the changed fields, the line that the dialog derives itself, and the bytes around and
// inside the area that must come back as read.
TEST_F(PlateFleetTest, PlateAreaDialogSavesOnlyWhatItOwns)
{
    QTemporaryDir dir;
    CLPRPlateAreaSetDialog dialog;
    dialog.setDeviceChannel(device(), 0);
    dialog.show();
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return dialog.readSucceeded(); }, 8000));
    // A deep copy, taken before the edits, so it still holds what the camera sent whatever the
    // dialog later does to its own record.
    const QByteArray before(dialog.deviceRecord(), PlateCheckRecordSize);
    EXPECT_EQ(dialog.form()->lineEditMaxWidth->text(), "160");
    EXPECT_EQ(dialog.form()->labellabelLicensePlatePrefixShow->text(), QString::fromUtf8("京A"));

    dialog.form()->lineEditMaxWidth->setText("200");
    dialog.form()->comboBoxVehicleSizeType->setItemChecked(1, true);
    dialog.form()->toolButtonOK->click();
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !dialog.isVisible(); }, 8000)) << "closes on success";

    const QByteArray stored = camera().configs.value({PlateCheckCommand, 0});
    ASSERT_EQ(stored.size(), PlateCheckRecordSize);
    LprPlateAreaRecord read, saved;
    // Copied out into real structs, since the byte array holds plain bytes; the offset is that of
    // the plate area within the larger record.
    std::memcpy(&read, before.constData() + PlateAreaOffset, sizeof read);
    std::memcpy(&saved, stored.constData() + PlateAreaOffset, sizeof saved);
    EXPECT_EQ(saved.maxPlateWidth, 200);
    // Item 1 of the box stands for bit 1, value 2. Comparing with the old mask or'ed with 2 also
    // shows that the bits already set were kept.
    EXPECT_EQ(saved.vehicleSizeMask, read.vehicleSizeMask | 2);
    // The line lies across the area at its second end's height.
    EXPECT_EQ(saved.lineX1, read.areaLeft);
    EXPECT_EQ(saved.lineX2, read.areaLeft + read.areaWidth);
    EXPECT_EQ(saved.lineY1, read.lineY2);
    // The 16 bytes are the four 32-bit fields areaLeft, areaTop, areaWidth and areaHeight. They
    // must match to the unit although the user did not touch the area.
    EXPECT_EQ(0, std::memcmp(&saved.areaLeft, &read.areaLeft, 16)) << "area units round-trip exactly";
    EXPECT_EQ(stored.left(PlateAreaOffset), before.left(PlateAreaOffset)) << "bytes before the plate area";
    // The plate area ends at 24 + 156 = 180; from there to the end of the record nothing may
    // differ.
    EXPECT_EQ(stored.mid(PlateAreaOffset + 156), before.mid(PlateAreaOffset + 156)) << "bytes after it";
    // Offsets 48, 152 and 11 within the area are the fields unused48, unused152 and unused11 of
    // LprPlateAreaRecord, which have no place in the form.
    EXPECT_EQ(stored.mid(PlateAreaOffset + 48, 96), before.mid(PlateAreaOffset + 48, 96)) << "unused middle";
    EXPECT_EQ(stored.mid(PlateAreaOffset + 152, 4), before.mid(PlateAreaOffset + 152, 4));
    EXPECT_EQ(stored.at(PlateAreaOffset + 11), before.at(PlateAreaOffset + 11));

    // A new dialog starts with a form of its own, so the values it shows must have come from the
    // camera and not from the first dialog.
    CLPRPlateAreaSetDialog again;
    again.setDeviceChannel(device(), 0);
    again.show();
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return again.readSucceeded(); }, 8000));
    EXPECT_EQ(again.form()->lineEditMaxWidth->text(), "200");
    EXPECT_TRUE(again.form()->comboBoxVehicleSizeType->isItemChecked(1));
}

// Opens a page on the camera and waits for its read.
template <class Page> std::unique_ptr<Page> opened(long device)
{
    auto page = std::make_unique<Page>();
    page->setDeviceChannel(device, 0);
    page->show();
    // The wait ends with a bad answer as well as a good one, so callers go on to check the form or
    // the toast.
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !page->exchange()->readPending(); }, 8000));
    return page;
}

// Saves the page and waits for the camera's answer.
template <class Page> void saved(Page &page)
{
    page.form()->toolButtonApply->click();
    // Checked right after the click: if no request had been started, the wait below would succeed
    // at once and the save would seem done.
    EXPECT_TRUE(page.exchange()->writePending());
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !page.exchange()->writePending(); }, 8000));
}

// Takes three pages through the same steps: open, check the factory values, edit, save, compare
// the camera's bytes, and open a second page to see the values come back. Each block closes its
// pages before the next one starts.
TEST_F(PlateFleetTest, RecordPagesReadEditSaveAndReadBack)
{
    {
        auto page = opened<CLPRAutoConrolGateWidget>(device());
        // The message box is a shared instance holding the latest toast, so it is read before
        // another request can replace the text.
        EXPECT_EQ(FancyMessageBox::Instance()->text(), "Get Auto Control Gate Config Success");
        EXPECT_TRUE(page->form()->checkBoxEntryEnable->isChecked());
        EXPECT_FALSE(page->form()->checkBoxExitEnable->isChecked());
        page->form()->checkBoxEntryEnable->setChecked(false);
        page->form()->checkBoxExitEnable->setChecked(true);
        saved(*page);
        EXPECT_EQ(FancyMessageBox::Instance()->text(), "Set Auto Control Gate Config Success");
        EXPECT_EQ(camera().configs.value({FunctionCommand + LPRAutoControlGateConfig, 0}), QByteArray("\x00\x01", 2));
        auto again = opened<CLPRAutoConrolGateWidget>(device());
        EXPECT_FALSE(again->form()->checkBoxEntryEnable->isChecked());
        EXPECT_TRUE(again->form()->checkBoxExitEnable->isChecked());
    }
    {
        auto page = opened<CLPREntryExitSetWidget>(device());
        EXPECT_EQ(page->form()->lineEditCameraName->text(), "LPR Camera");
        EXPECT_EQ(page->form()->comboBoxCameraMode->currentIndex(), 0);
        page->form()->comboBoxCameraMode->setCurrentIndex(1);
        page->form()->lineEditCameraName->setText(QString::fromUtf8("北门出口"));
        saved(*page);
        // The name is four characters of three UTF-8 bytes each, so 12 bytes follow the mode byte
        // and the remaining 12 must be zero.
        QByteArray expected(25, '\0');
        expected[0] = 1;
        const QByteArray name = QString::fromUtf8("北门出口").toUtf8();
        std::memcpy(expected.data() + 1, name.constData(), size_t(name.size()));
        EXPECT_EQ(camera().configs.value({FunctionCommand + LPREntryExitSetConfig, 0}), expected);
        auto again = opened<CLPREntryExitSetWidget>(device());
        EXPECT_EQ(again->form()->comboBoxCameraMode->currentIndex(), 1);
        EXPECT_EQ(again->form()->lineEditCameraName->text(), QString::fromUtf8("北门出口"));
    }
    {
        auto page = opened<CLprBlackWhiteListConfigWidget>(device());
        Ui::CLprBlackWhiteListConfigWidget *f = page->form();
        EXPECT_TRUE(f->radioButtonAlwaysWorkWhite->isChecked());
        EXPECT_TRUE(f->radioButtonCloseBlack->isChecked());
        EXPECT_TRUE(f->checkBoxExactBlack->isChecked());
        // Three clicks on two halves of one record: one for the black list, two for the white, so
        // a mix-up of the halves would show in the bytes.
        page->buttonOf(0)->click();  // black: offline work
        page->buttonOf(19)->click(); // white: plain char
        page->buttonOf(15)->click(); // white: length 3
        saved(*page);
        // Against the factory record only three bytes differ: byte 1 goes from 0 to 1, byte 6 from
        // 1 to 8 and byte 7 from 1 to 3. Byte 6 is 8 and not 9, since plain char takes the place
        // of exact match, as the unchecked exact box below confirms.
        EXPECT_EQ(camera().configs.value({FunctionCommand + LPRBlackWhiteListMode, 0}),
                  QByteArray("\x00\x01\x01\x01\x01\x02\x08\x03", 8));
        auto again = opened<CLprBlackWhiteListConfigWidget>(device());
        EXPECT_TRUE(again->form()->radioButtonOfflineWorkBlack->isChecked());
        EXPECT_TRUE(again->form()->checkBoxPlainCharWhite->isChecked());
        EXPECT_FALSE(again->form()->checkBoxExactWhite->isChecked());
        EXPECT_TRUE(again->form()->radioButtonMisunderstandingLength3White->isChecked());
    }
}

// Imports a file of good and bad lines into the white list, exports it again and expects the three
// good entries in file order. It then declines an overwrite, exports the empty black list, and
// searches the imported entries by plate and by date. The later steps depend on the import having
// filled the camera.
TEST_F(PlateFleetTest, ListImportThenExportKeepsExactlyTheGoodEntries)
{
    struct Line
    {
        const char *text;
        bool kept;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows, so the
    // "A" of the plate would become part of "\xac". The kept lines also show what is allowed:
    // spaces around a field, "white" in small letters, and a period that begins and ends on the
    // same day.
    const Line lines[] = {
        {"Plate,Begin Time,End Time,List", false},
        {"\xe4\xba\xac"
         "A12345,2026-01-01,2026-12-31,White",
         true},
        {"\xe6\xb2\xaa"
         "B00001 , 2026-02-01 , 2026-02-28 , white",
         true},
        {"AB12345,2025-06-01,2025-06-01,White", true},
        {"\xe4\xba\xac"
         "A12345,2026-01-01,2026-12-31,White",
         false},                                                     // given twice
        {"TOOLONGPLATE12345678,2026-01-01,2026-12-31,White", false}, // 20 bytes
        {"A1\x01"
         "2,2026-01-01,2026-12-31,White",
         false},                                      // control character
        {"A1\"2,2026-01-01,2026-12-31,White", false}, // quote
        {"../../etc,2026-01-01,2026-12-31,White", false},
        {"AB1,2026-02-30,2026-12-31,White", false}, // no such day
        {"AB2,2026-12-31,2026-01-01,White", false}, // ends before it begins
        {"AB3,2026-01-01 00:00,2026-12-31,White", false},
        {"AB4,2026-01-01,2026-12-31,Black", false}, // the other list
        {"AB5,2026-01-01,2026-12-31", false},
        {"AB6,2026-01-01,2026-12-31,White,extra", false},
        {",2026-01-01,2026-12-31,White", false},
        {"\xff\xfe"
         "A,2026-01-01,2026-12-31,White",
         false}, // not UTF-8
    };
    QTemporaryDir dir;
    QByteArray csv;
    QList<PlateListFile::Entry> good;
    for (const Line &l : lines) {
        csv += QByteArray(l.text) + "\r\n";
        if (l.kept) {
            // The expected entries are built here from the source lines, without the parser under
            // test. Trimming is needed for the line with spaces around its commas.
            const QStringList f = QString::fromUtf8(l.text).split(QLatin1Char(','));
            good.append({f.at(0).trimmed(), QDate::fromString(f.at(1).trimmed(), "yyyy-MM-dd"),
                         QDate::fromString(f.at(2).trimmed(), "yyyy-MM-dd")});
        }
    }
    const QString source = dir.filePath("import.csv");
    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write(csv);
    in.close();
    // Snapshots taken before the import, to show later that it changed neither the black list nor
    // the list mode.
    const QByteArray blackBefore = camera().configs.value({3121, -1});
    const QByteArray modeBefore = camera().configs.value({FunctionCommand + LPRBlackWhiteListMode, 0});

    // The chooser stands in for the file dialog and captures this variable by reference, so
    // assigning a new path here steers the next Browse click.
    QString choice = source;
    CLPRBlackWhiteListImportOrExportWidget::setChooser(
        [&](QWidget *, bool, const QString &, const QString &) { return choice; });
    CLPRBlackWhiteListImportOrExportWidget page;
    page.setDeviceChannel(device(), 0);
    // The page shows each answer as its toast.
    const auto answered = [](const char *start) {
        return SimulatedGrid::waitFor([&] { return FancyMessageBox::Instance()->text().startsWith(start); }, 8000);
    };
    // Clears the toast, so text left from an earlier request cannot satisfy the first wait.
    FancyMessageBox::showMessage(QString());
    page.form()->toolButtonImportBrowseWhite->click();
    page.form()->toolButtonImportWhite->click();
    ASSERT_TRUE(answered("Import White ListSuccess (13 entries skipped"))
        << qPrintable(FancyMessageBox::Instance()->text());
    EXPECT_EQ(page.skipped().size(), 13);
    EXPECT_EQ(camera().configs.value({3121, -1}), blackBefore) << "the other list is not touched";
    EXPECT_EQ(camera().configs.value({FunctionCommand + LPRBlackWhiteListMode, 0}), modeBefore);

    // For an export the choice is a folder; the page adds the file name itself, WhiteList.csv or
    // BlackList.csv.
    choice = dir.filePath("out");
    QDir(dir.path()).mkdir("out");
    page.form()->toolButtonExportBrowseWhite->click();
    page.form()->toolButtonExportWhite->click();
    ASSERT_TRUE(answered("Export White ListSuccess"));
    QFile out(dir.filePath("out/WhiteList.csv"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Reading the export with the import's own parser shows that the file can be imported again:
    // no line is rejected, and the header is not reported as one.
    const PlateListFile::Parsed back = PlateListFile::parse(out.readAll(), PlateListFile::White);
    EXPECT_TRUE(back.rejected.isEmpty());
    EXPECT_EQ(back.entries, good) << "exactly the good entries, in file order";
    out.close();

    // Exporting again asks first; declined, the file stays as it is.
    QFile::resize(dir.filePath("out/WhiteList.csv"), 3);
    // The hook answers the question in place of the user, and is removed right after the click so
    // that later message boxes are not answered by it. The file was cut to 3 bytes before, so a
    // rewrite would show in its size.
    CMessageBox::setExecHook([](CMessageBox &) { return 1; });
    page.form()->toolButtonExportWhite->click();
    CMessageBox::setExecHook(nullptr);
    EXPECT_EQ(QFileInfo(dir.filePath("out/WhiteList.csv")).size(), 3);

    // The black list exported empty: a file with its header only.
    choice = dir.filePath("out");
    page.form()->toolButtonExportBrowseBlack->click();
    page.form()->toolButtonExportBlack->click();
    ASSERT_TRUE(answered("Export Black ListSuccess"));
    QFile black(dir.filePath("out/BlackList.csv"));
    ASSERT_TRUE(black.open(QIODevice::ReadOnly));
    EXPECT_TRUE(PlateListFile::parse(black.readAll(), PlateListFile::Black).entries.isEmpty());
    // The chooser refers to a local variable of this test and must not remain set after it.
    CLPRBlackWhiteListImportOrExportWidget::setChooser(nullptr);

    // The imported list is searched by plate and by a span of dates.
    CLPRBlackListOpertionWidget seek;
    seek.setDeviceChannel(device(), 0);
    // Waits for the search to be answered, then collects the plates from the first column, so each
    // search below is compared as a whole list and an extra row fails too.
    const auto found = [&]() {
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !seek.exchange()->readPending(); }, 8000));
        QStringList plates;
        for (int r = 0; r < seek.model()->rowCount(); ++r)
            plates << seek.model()->item(r, 0)->text();
        return plates;
    };
    seek.form()->lineEditPlate->setText(QString::fromUtf8("沪B00001"));
    seek.form()->toolButtonSeek->click();
    EXPECT_EQ(found(), QStringList{QString::fromUtf8("沪B00001")});
    EXPECT_EQ(seek.model()->item(0, 2)->text(), "2026-02-28");
    EXPECT_EQ(FancyMessageBox::Instance()->text(), "SeekWhite ListSuccess");
    seek.form()->comboBoxSeekMode->setCurrentIndex(1);
    // On 1 and 2 March only the entry valid for all of 2026 applies: the second plate's period
    // ended on 28 February, and the third one's was a single day in 2025.
    seek.form()->dateEditBegin->setDate(QDate(2026, 3, 1));
    seek.form()->dateEditEnd->setDate(QDate(2026, 3, 2));
    seek.form()->toolButtonSeek->click();
    EXPECT_EQ(found(), QStringList{QString::fromUtf8("京A12345")});
    seek.form()->comboBoxBlackWhiteList->setCurrentIndex(1);
    seek.form()->toolButtonSeek->click();
    EXPECT_TRUE(found().isEmpty()) << "the black list is empty";
}

// Plants values in the LED record that the entry side of the page does not show, edits three lines
// there, and checks that the planted bytes return to the camera unchanged. It then reopens the
// same dialog, and ends with the separate one-line page of code 8.
TEST_F(PlateFleetTest, LedPagesInTheDialogKeepWhatTheyDoNotShow)
{
    // A camera whose LED record carries bytes the page never shows: the
    // reserved bytes and the exit plans.
    QByteArray factory(CLPRLedShowConfigWidget::RecordSize, '\0');
    // Bytes 1 to 3 get the distinct values 0x71, 0x72 and 0x73, so a cleared or swapped byte would
    // be noticed.
    for (int i = 1; i < 4; ++i)
        factory[i] = char(0x70 + i);
    const int exitBusy = CLPRLedShowConfigWidget::planOffset(1, true);
    factory[exitBusy] = 1;
    factory[exitBusy + 2] = 2;
    factory[exitBusy + 3] = CLPRLedShowConfigWidget::VehPeriod;
    // Stored on the camera before the dialog opens, so that the page's first read already brings
    // this record.
    devsim::Fleet::instance().update(camera().id, [&](devsim::Device &d) {
        d.configs.insert({FunctionCommand + LPRLedSetConfig, 0}, factory);
    });

    CLprConfigDialog dialog;
    dialog.setDeviceChannel(device(), 0);
    dialog.show();
    dialog.form()->tabWidgetLPRConfig->setCurrentIndex(2);
    CLPRLedShowConfigWidget *led = dialog.ledPage();
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !led->exchange()->readPending(); }, 8000));
    EXPECT_EQ(FancyMessageBox::Instance()->text(), "Get Led Set Config Success");
    led->box(0, CLPRLedShowConfigWidget::VehLeft)->click();
    led->box(1, CLPRLedShowConfigWidget::Custom)->click();
    led->customText(1)->setText(QString::fromUtf8("欢迎光临"));
    led->box(2, CLPRLedShowConfigWidget::PlateCode)->click();
    saved(*led);
    EXPECT_EQ(FancyMessageBox::Instance()->text(), "Set Led Set Config Success");
    const QByteArray stored = camera().configs.value({FunctionCommand + LPRLedSetConfig, 0});
    ASSERT_EQ(stored.size(), CLPRLedShowConfigWidget::RecordSize);
    EXPECT_EQ(stored.mid(1, 3), factory.mid(1, 3));
    // Without a length, mid() runs to the end of the record, so this compares everything from the
    // first exit plan onwards.
    EXPECT_EQ(stored.mid(CLPRLedShowConfigWidget::planOffset(1, false)),
              factory.mid(CLPRLedShowConfigWidget::planOffset(1, false)))
        << "the exit plans as the camera had them";
    const int idle = CLPRLedShowConfigWidget::planOffset(0, false);
    EXPECT_EQ(stored.mid(idle, 4), QByteArray("\x01\x00\x01\x01", 4));
    // The second line's entry starts one EntrySize further on, and its text 4 bytes into the
    // entry. The 13 bytes are 12 of UTF-8 text and the closing zero.
    EXPECT_EQ(stored.mid(idle + CLPRLedShowConfigWidget::EntrySize + 4, 13),
              QString::fromUtf8("欢迎光临").toUtf8() + '\0');

    // Read back by a second use of the dialog.
    dialog.close();
    // The same dialog object is used again, so this also shows that closing and showing it starts
    // a new read.
    dialog.setDeviceChannel(device(), 0);
    dialog.show();
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !led->exchange()->readPending(); }, 8000));
    EXPECT_TRUE(led->box(0, CLPRLedShowConfigWidget::VehLeft)->isChecked());
    EXPECT_EQ(led->customText(1)->text(), QString::fromUtf8("欢迎光临"));
    EXPECT_TRUE(led->box(2, CLPRLedShowConfigWidget::PlateCode)->isChecked());
    // Switches to the exit side, where the box must reflect the exit plan planted at the start,
    // even though the entry side was saved in between.
    led->onBtnRadioOut();
    EXPECT_TRUE(led->box(3, CLPRLedShowConfigWidget::VehPeriod)->isChecked());

    // The one-line show settings of code 8.
    auto show = opened<CLPRLedShowWidget>(device());
    EXPECT_EQ(show->form()->lineEditData->text(), "100");
    EXPECT_EQ(show->form()->comboBoxLineNo->currentIndex(), 0);
    show->form()->comboBoxShowType->setCurrentIndex(1);
    show->form()->lineEditData->setText("25");
    saved(*show);
    EXPECT_EQ(camera().configs.value({FunctionCommand + LPRLedShowConfig, 0}),
              QByteArray("\x01\x01\x05\x00\x19\x00\x00\x00", 8));
    auto again = opened<CLPRLedShowWidget>(device());
    // The unit beside the value follows the show type: type 1 is an amount to pay, so the reopened
    // page must show a currency.
    EXPECT_EQ(again->form()->labelData2->text(), "yuan");
    EXPECT_EQ(again->form()->lineEditData->text(), "25");
}

// Plays the camera in a grid window and gives the panel just that window's index, from which it
// has to find the device. Light and gate are then operated, and a second panel reads the light
// settings back.
TEST_F(PlateFleetTest, LivePanelFollowsItsWindowAndDrivesTheCamera)
{
    m_live->makeGrid(1, 320, 240);
    m_live->open(0, 0, QStringLiteral("Demo LPR Camera"));
    // The panel takes its device from the window, so the picture must be playing before the index
    // is set.
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return m_live->isPlaying(0); }, 10000));
    CLPRRealPlayConfigWidget panel;
    panel.setWindowIndex(0);
    EXPECT_EQ(panel.device(), device());
    EXPECT_EQ(panel.form()->groupBoxIP->title(), "Demo LPR Camera");
    // The factory light record is all zero: "Close", level 1.
    panel.form()->comboBoxLightMode->setCurrentIndex(1);
    panel.form()->comboBoxLightLevel->setCurrentIndex(4);
    panel.form()->toolButtonOpenGate->click();
    ASSERT_TRUE(SimulatedGrid::waitFor(
        [] { return FancyMessageBox::Instance()->text() == QLatin1String("Open Gate Config Success"); }, 8000));
    // Level index 4 is stored as 5, since levels count from 1. The wait above is for the gate's
    // answer alone; by then the light record with both changes is expected on the camera too.
    EXPECT_EQ(camera().configs.value({FunctionCommand + LPRLightControl, 0}), QByteArray("\x01\x05\x00\x00", 4));
    EXPECT_EQ(camera().configs.value({FunctionCommand + LPROpenGateConfig, 0}),
              QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
    CLPRRealPlayConfigWidget again;
    again.setWindowIndex(0);
    // Waits for the level to appear; the mode is in the same record, so the next check needs no
    // wait of its own.
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return again.form()->comboBoxLightLevel->currentText() == "5"; }, 8000));
    EXPECT_EQ(again.form()->comboBoxLightMode->currentText(), "Open");
}

} // namespace
