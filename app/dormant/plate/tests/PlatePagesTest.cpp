// The licence-plate record pages on the offscreen platform over a scripted
// library: gate control, entry and exit, the list work modes and the list
// import and export page.
#include "CLPRAutoConrolGateWidget.h"
#include "CLPRBlackListOpertionWidget.h"
#include "CLPRBlackWhiteListImportOrExportWidget.h"
#include "CLPREntryExitSetWidget.h"
#include "CLprBlackWhiteListConfigWidget.h"
#include "CMessageBox.h"
#include "PlateTestSupport.h"
#include "ui_CLPRAutoConrolGateWidget.h"
#include "ui_CLPRBlackListOpertionWidget.h"
#include "ui_CLPRBlackWhiteListImportOrExportWidget.h"
#include "ui_CLPREntryExitSetWidget.h"
#include "ui_CLprBlackWhiteListConfigWidget.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the licence-plate pages without a camera and checks them from both ends, the widgets and
// the bytes sent. A page's calls reach the scripted library through CGlobalLogic. That library
// records the request and copies a scripted record into a read's buffer, but reports no outcome.
// The test plays the answer by emitting the facade's signal, lets the events run with settle(),
// and then looks at the widgets, the toast and the recorded requests. The script and the facade
// are shared by the whole process, so the fixtures set them up and take them down around each
// test.
class PlatePagesTest : public ::testing::Test
{
protected:
    void SetUp() override { platetest::start(); }
    void TearDown() override
    {
        // The hook is held by CMessageBox, not by the test, and may capture a test's locals by
        // reference, so it must not outlive the test.
        CMessageBox::setExecHook(nullptr);
        platetest::stop();
    }
    // Shows the page for device 3, channel 0 and answers its read with
    // the record.
    template <class Page> void showWith(Page &page, int code, const QByteArray &record, int result = 1)
    {
        // fakeGet copies the record when the page asks, not when the answer arrives, so the bytes
        // must be in the script before the page is shown.
        platetest::script().records[{3, 0, code}] = record;
        page.setDeviceChannel(3, 0);
        page.show();
        answerRead(code, result);
    }
    // Emits the one signal that belongs to the code. The signal carries no data, only the result,
    // since the bytes are already in the reader's buffer. The defaults match showWith(); another
    // device number plays a different camera. A code without a case emits nothing and only runs
    // the events.
    static void answerRead(int code, int result, long device = 3, int channel = 0)
    {
        CGlobalLogic *f = CGlobalLogic::Instance();
        switch (code) {
        case LPRAutoControlGateConfig:
            emit f->updateGetDeviceConfigByFunction_LPRAutoControlGateConfig(device, channel, code, result);
            break;
        case LPREntryExitSetConfig:
            emit f->updateGetDeviceConfigByFunction_LPREntryExitSetConfig(device, channel, code, result);
            break;
        case LPRBlackWhiteListMode:
            emit f->updateGetDeviceConfigByFunction_LPRBlackWhiteListMode(device, channel, code, result);
            break;
        }
        platetest::settle();
    }
    // Filters the writes out of the request log in the order sent, so last() is the newest. The
    // bytes were copied when the page called, so later edits on the page do not change them.
    static QList<platetest::Request> writes()
    {
        QList<platetest::Request> out;
        for (const platetest::Request &r : platetest::script().requests)
            if (r.write)
                out << r;
        return out;
    }
};

// The record is two bytes, entry first and exit second. A read takes 2 as on, but a ticked box is
// sent as 1.
TEST_F(PlatePagesTest, GatePageShowsAndSendsBothSwitches)
{
    CLPRAutoConrolGateWidget page;
    Ui::CLPRAutoConrolGateWidget *f = page.form();
    showWith(page, LPRAutoControlGateConfig, QByteArray("\x02\x00", 2));
    EXPECT_EQ(platetest::toast(), "Get Auto Control Gate Config Success");
    EXPECT_TRUE(f->checkBoxEntryEnable->isChecked()) << "any value but 0 is on";
    EXPECT_FALSE(f->checkBoxExitEnable->isChecked());
    struct Case
    {
        bool entry, exit;
        // The length is given explicitly because a QByteArray made from a literal alone would end
        // at the first zero byte.
        QByteArray sent;
    } const cases[] = {{false, false, QByteArray("\x00\x00", 2)},
                       {true, true, QByteArray("\x01\x01", 2)},
                       {false, true, QByteArray("\x00\x01", 2)}};
    for (const Case &c : cases) {
        f->checkBoxEntryEnable->setChecked(c.entry);
        f->checkBoxExitEnable->setChecked(c.exit);
        f->toolButtonApply->click();
        // Guards last() against an empty list. Earlier writes stay in the log, so it is the record
        // check that shows a new write: each case sends bytes that differ from the case before.
        ASSERT_FALSE(writes().isEmpty());
        EXPECT_EQ(writes().last().record, c.sent);
        EXPECT_EQ(writes().last().code, LPRAutoControlGateConfig);
        emit CGlobalLogic::Instance()->updateSetDeviceConfigByFunction_LPRAutoControlGateConfig(
            3, 0, LPRAutoControlGateConfig, 1);
        platetest::settle();
        EXPECT_EQ(platetest::toast(), "Set Auto Control Gate Config Success");
    }
    // A failed read, and another camera's good one, leave the boxes alone.
    page.hide();
    // Both switches are off in this record while the exit box is still ticked from the last case,
    // so an answer wrongly taken would show as a cleared box.
    platetest::script().records[{3, 0, LPRAutoControlGateConfig}] = QByteArray("\x00\x00", 2);
    // Qt ignores show() on a widget that is already visible, hence the hide() before it.
    page.show();
    answerRead(LPRAutoControlGateConfig, 1, 4, 0);
    EXPECT_TRUE(f->checkBoxExitEnable->isChecked()) << "another camera's answer";
    answerRead(LPRAutoControlGateConfig, 0);
    EXPECT_EQ(platetest::toast(), "Get Auto Control Gate Config Failed");
    EXPECT_TRUE(f->checkBoxExitEnable->isChecked());
}

// The record is 25 bytes: one for the camera mode and 24 for the name. A name read from the camera
// may fill all 24, but a name sent keeps the last byte for a NUL.
TEST_F(PlatePagesTest, EntryExitPageKeepsTheNameInsideItsField)
{
    {
        // This page is neither shown nor given an answer, yet Apply must send a full record: mode
        // 1 and an empty name padded with zeros.
        CLPREntryExitSetWidget fresh;
        fresh.setDeviceChannel(3, 0);
        fresh.form()->comboBoxCameraMode->setCurrentIndex(1);
        fresh.form()->toolButtonApply->click();
        ASSERT_EQ(writes().size(), 1);
        EXPECT_EQ(writes().last().record, QByteArray(1, '\x01') + QByteArray(24, '\0'));
    }
    CLPREntryExitSetWidget page;
    Ui::CLPREntryExitSetWidget *f = page.form();
    // Fills mode and name with no terminator anywhere, so a reader that looked for a NUL would run
    // past the record.
    QByteArray noNul(25, 'N');
    noNul[0] = char(-1);
    showWith(page, LPREntryExitSetConfig, noNul);
    EXPECT_EQ(f->comboBoxCameraMode->currentIndex(), -1) << "mode 255 has no item";
    EXPECT_EQ(f->lineEditCameraName->text(), QString(24, QLatin1Char('N'))) << "a name without NUL ends with its field";

    struct Case
    {
        // A name is cut to 23 bytes of UTF-8, and only between characters. Thirty x become 23 and
        // a NUL. Ten characters of three bytes make 30; seven of them take 21, an eighth would end
        // at 24, so it is dropped whole and three zeros follow.
        QString name;
        QByteArray field; // the 24 bytes sent
    } const cases[] = {
        {"Gate 1", QByteArray("Gate 1") + QByteArray(18, '\0')},
        {QString(30, 'x'), QByteArray(23, 'x') + QByteArray(1, '\0')},
        {QString::fromUtf8("京京京京京京京京京京"), QString::fromUtf8("京京京京京京京").toUtf8() + QByteArray(3, '\0')},
        {QString(), QByteArray(24, '\0')},
    };
    for (const Case &c : cases) {
        // Picks a real mode again, because the 255 read above left the box without a selection.
        f->comboBoxCameraMode->setCurrentIndex(0);
        f->lineEditCameraName->setText(c.name);
        f->toolButtonApply->click();
        emit CGlobalLogic::Instance()->updateSetDeviceConfigByFunction_LPREntryExitSetConfig(3, 0,
                                                                                             LPREntryExitSetConfig, 1);
        platetest::settle();
        // Stops the test here if the size is wrong, since at(0) needs a byte to read.
        ASSERT_EQ(writes().last().record.size(), 25);
        EXPECT_EQ(writes().last().record.at(0), 0);
        EXPECT_EQ(writes().last().record.mid(1), c.field) << qPrintable(c.name);
    }
}

// The record has two halves of four bytes, black then white: kind, work mode, match bits and
// length. Kind 0 marks the black half and kind 1 the white one; a half with another kind is not
// shown.
TEST_F(PlatePagesTest, ListModePageShowsEachHalfOnlyWhenItIsMarked)
{
    CLprBlackWhiteListConfigWidget page;
    Ui::CLprBlackWhiteListConfigWidget *f = page.form();
    EXPECT_FALSE(f->checkBoxPlainCharBlack->isChecked());
    // The lengths belong to the plain-character match, so they stay disabled until that box is
    // ticked.
    for (QRadioButton *b : {f->radioButtonMisunderstandingLength1Black, f->radioButtonMisunderstandingLength3White})
        EXPECT_FALSE(b->isEnabled());
    // Black: always work, similar + plain, length 4 (shown as 1); white is
    // not marked (kind 0) and stays as it was.
    showWith(page, LPRBlackWhiteListMode, QByteArray("\x00\x02\xfc\x04\x00\x01\x01\x02", 8));
    EXPECT_EQ(platetest::toast(), "Get Black White List Mode Config Success");
    EXPECT_TRUE(f->radioButtonAlwaysWorkBlack->isChecked());
    EXPECT_FALSE(f->checkBoxExactBlack->isChecked());
    EXPECT_TRUE(f->checkBoxSimilarCharBlack->isChecked());
    EXPECT_TRUE(f->checkBoxPlainCharBlack->isChecked());
    EXPECT_TRUE(f->radioButtonMisunderstandingLength1Black->isChecked());
    EXPECT_TRUE(f->radioButtonMisunderstandingLength2Black->isEnabled()) << "plain char enables the lengths";
    EXPECT_FALSE(f->radioButtonOfflineWorkWhite->isChecked());
    // The white match byte is 1, which ticks this box once the half is marked, as the second
    // record shows. A clear box therefore means that the half was skipped.
    EXPECT_FALSE(f->checkBoxExactWhite->isChecked());

    // A work mode of 3 keeps the buttons; the mode byte goes back as read.
    page.hide();
    // Black now has kind 5 and is ignored; white has kind 1 and is shown, with a work mode of 3
    // that no button stands for.
    platetest::script().records[{3, 0, LPRBlackWhiteListMode}] = QByteArray("\x05\x00\x00\x00\x01\x03\x01\x03", 8);
    page.show();
    answerRead(LPRBlackWhiteListMode, 1);
    EXPECT_TRUE(f->radioButtonAlwaysWorkBlack->isChecked()) << "black half not marked";
    EXPECT_FALSE(f->radioButtonCloseWhite->isChecked());
    EXPECT_TRUE(f->checkBoxExactWhite->isChecked());
    f->toolButtonApply->click();
    ASSERT_EQ(writes().size(), 1);
    // The black half is built from the buttons, not from the 05 00 00 00 just read: kind 0, always
    // work 2, similar and plain 0c, and length 1, where the first read had 4. White goes back as
    // it was read, mode 3 included.
    EXPECT_EQ(writes().last().record, QByteArray("\x00\x02\x0c\x01\x01\x03\x01\x03", 8));
    emit CGlobalLogic::Instance()->updateSetDeviceConfigByFunction_LPRBlackWhiteListMode(3, 0, LPRBlackWhiteListMode,
                                                                                         0);
    platetest::settle();
    // The text is still that of the read before it.
    EXPECT_EQ(platetest::toast(), "Get Black White List Mode Config Success") << "a failed write shows no toast";
}

// Exact excludes similar and plain, which may be ticked together, and one of the three must stay
// ticked in a list.
TEST_F(PlatePagesTest, ListModeClickRulesKeepExactAndTheOthersApart)
{
    CLprBlackWhiteListConfigWidget page;
    Ui::CLprBlackWhiteListConfigWidget *f = page.form();
    // Uses click() and not setChecked(), because only a click emits clicked(), the way a user's
    // action does.
    const auto click = [&](int id) {
        page.buttonOf(id)->click();
        platetest::settle();
    };
    click(16); // exact (white)
    EXPECT_TRUE(f->checkBoxExactWhite->isChecked());
    // Qt unticks a check box before it reports the click, so the page has to tick it again.
    click(16);
    EXPECT_TRUE(f->checkBoxExactWhite->isChecked()) << "a click cannot uncheck exact";
    click(18); // similar
    EXPECT_FALSE(f->checkBoxExactWhite->isChecked());
    EXPECT_TRUE(f->checkBoxSimilarCharWhite->isChecked());
    click(18);
    EXPECT_TRUE(f->checkBoxSimilarCharWhite->isChecked()) << "the only one of the three stays";
    // Plain joins similar here, so the next click on similar may untick it: plain is left to keep
    // the list from having none.
    click(19); // plain
    click(18);
    EXPECT_FALSE(f->checkBoxSimilarCharWhite->isChecked());
    EXPECT_TRUE(f->checkBoxPlainCharWhite->isChecked());
    click(16);
    EXPECT_FALSE(f->checkBoxPlainCharWhite->isChecked());
    // Choosing exact cleared plain, and the lengths are disabled along with it.
    EXPECT_FALSE(f->radioButtonMisunderstandingLength2White->isEnabled());
    click(0); // offline (black)
    click(1); // always
    EXPECT_FALSE(f->radioButtonOfflineWorkBlack->isChecked());
    EXPECT_TRUE(f->radioButtonAlwaysWorkBlack->isChecked());
    EXPECT_FALSE(f->checkBoxExactBlack->isChecked()) << "the lists are apart";
}

// Adds what the import and export page needs from outside: an application folder for the
// templates, a folder for the user's files, and a chooser that answers in place of the file
// dialog. A test sets m_choice before it clicks a browse button and can look in m_asked for what
// was asked.
class ListFilesTest : public PlatePagesTest
{
protected:
    void SetUp() override
    {
        PlatePagesTest::SetUp();
        qputenv("TORVIN_APP_DIR", m_app.path().toLocal8Bit());
        // The chooser is static and captures this fixture, so TearDown() has to remove it before
        // the fixture is gone.
        CLPRBlackWhiteListImportOrExportWidget::setChooser(
            [this](QWidget *, bool folder, const QString &filter, const QString &) {
                m_asked << (folder ? QStringLiteral("folder") : filter);
                // Read at the time of the call, so a test can change the answer between clicks; an
                // empty string is a cancelled dialog.
                return m_choice;
            });
    }
    void TearDown() override
    {
        CLPRBlackWhiteListImportOrExportWidget::setChooser(nullptr);
        qunsetenv("TORVIN_APP_DIR");
        PlatePagesTest::TearDown();
    }
    // Returns the whole log without looking at the write flag, so an empty list means that nothing
    // at all was sent.
    QList<platetest::Request> reads() const { return platetest::script().requests; }
    QTemporaryDir m_app, m_files;
    QString m_choice;
    QStringList m_asked;
};

TEST_F(ListFilesTest, EmptyPathsSendNothingAndBrowsingKeepsAChoiceUntilReplaced)
{
    CLPRBlackWhiteListImportOrExportWidget page;
    Ui::CLPRBlackWhiteListImportOrExportWidget *f = page.form();
    page.setDeviceChannel(3, 0);
    // The page is not shown in this test, so isVisible() would be false for any button; isHidden()
    // tells that this one was hidden on purpose.
    EXPECT_TRUE(f->toolButtonApply->isHidden());
    EXPECT_FALSE(f->lineEditImportPathWhite->isEnabled());
    f->toolButtonImportWhite->click();
    EXPECT_EQ(platetest::toast(), "Please select a file.");
    for (QToolButton *b : {f->toolButtonExportBlack, f->toolButtonExportModelWhite}) {
        // Both buttons give the same text, so the toast is emptied first to keep the earlier one
        // from passing for the later.
        FancyMessageBox::showMessage(QString());
        b->click();
        EXPECT_EQ(platetest::toast(), "Please select a path.");
    }
    EXPECT_TRUE(reads().isEmpty());

    m_choice = "D:/lists";
    f->toolButtonExportBrowseWhite->click();
    f->toolButtonExportBrowseBlack->click();
    // From here the chooser answers like a cancelled dialog.
    m_choice.clear();
    f->toolButtonExportBrowseBlack->click();
    EXPECT_EQ(f->lineEditExportPathBlack->text(), "D:/lists") << "a cancelled dialog keeps the path";
    m_choice = "x.csv";
    f->toolButtonImportBrowseBlack->click();
    EXPECT_EQ(m_asked.last(), "Black List(*.csv)");
    f->toolButtonExportWhite->click();
    f->toolButtonExportBlack->click();
    ASSERT_EQ(reads().size(), 2);
    // The user picks only a folder; the page adds the file name of the list.
    EXPECT_EQ(reads().at(0).text, "D:/lists/WhiteList.csv");
    EXPECT_EQ(reads().at(0).extra, 5) << "the operation value rides beside the (empty) record";
    EXPECT_EQ(reads().at(0).length, 0);
    EXPECT_EQ(reads().at(1).text, "D:/lists/BlackList.csv");
    // The black operations lie 6 above the white ones: export is 5 for white and 5 + 6 = 11 for
    // black.
    EXPECT_EQ(reads().at(1).extra, 11);
}

TEST_F(ListFilesTest, ImportChecksTheFileAndReportsWhatItSkips)
{
    const QString path = m_files.filePath("list.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Plate,Begin Time,End Time,List\n"
               "\xe4\xba\xac"
               "A12345,2026-01-01,2026-12-31,White\n"
               "BAD;PLATE,2026-01-01,2026-12-31,White\n"
               "\xe6\xb2\xaa"
               "B1,2026-13-01,2026-12-31,White\n"
               "\xe6\xb2\xaa"
               "B2,2026-01-01,2026-12-31,Black\n");
    // Closing flushes the text to disk, so that the page reads the whole file.
    file.close();
    CLPRBlackWhiteListImportOrExportWidget page;
    page.setDeviceChannel(3, 0);
    m_choice = path;
    page.form()->toolButtonImportBrowseWhite->click();
    page.form()->toolButtonImportWhite->click();
    // Bad entries do not hold back the import while a good one remains.
    ASSERT_EQ(reads().size(), 1);
    EXPECT_EQ(reads().at(0).extra, 4);
    EXPECT_EQ(reads().at(0).text, path.toLocal8Bit());
    ASSERT_EQ(page.skipped().size(), 3);
    EXPECT_TRUE(page.skipped().at(0).startsWith("line 3"));
    // Another page's seek, or another camera's answer, is not this import's.
    CGlobalLogic *g = CGlobalLogic::Instance();
    // The second argument of this signal is the operation, not a channel: 9 is the black seek,
    // while this page waits for 4, the white import. The next signal has the right operation but
    // comes from device 4.
    emit g->updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig(3, 9, 7, 0);
    emit g->updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig(4, 4, 7, 1);
    platetest::settle();
    EXPECT_FALSE(platetest::toast().startsWith("Import "));
    emit g->updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig(3, 4, 7, 1);
    platetest::settle();
    EXPECT_TRUE(platetest::toast().startsWith("Import White ListSuccess (3 entries skipped: line 3"))
        << qPrintable(platetest::toast());

    // A file without one good entry is not offered: it would empty the list.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The page still holds the path chosen above, so rewriting the file is enough and no new
    // browsing is needed.
    file.write("x,y,z,w\n");
    file.close();
    page.form()->toolButtonImportWhite->click();
    // The count is still that of the first import, and the failure is reported without an answer
    // from the library.
    EXPECT_EQ(reads().size(), 1);
    EXPECT_EQ(platetest::toast(), "Import White ListFailed");
}

TEST_F(ListFilesTest, ExportAsksBeforeReplacingAndTemplatesNeverReplace)
{
    QDir(m_app.path()).mkdir("PlateModel");
    // Only the white template is put in the application folder, which is why the black one fails
    // further down.
    QFile model(m_app.filePath("PlateModel/WhiteList.csv"));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write("template");
    model.close();
    CLPRBlackWhiteListImportOrExportWidget page;
    page.setDeviceChannel(3, 0);
    m_choice = m_files.path();
    page.form()->toolButtonExportBrowseWhite->click();
    page.form()->toolButtonExportBrowseBlack->click();

    page.form()->toolButtonExportModelWhite->click();
    EXPECT_EQ(platetest::toast(), "Export model success.");
    QFile copied(m_files.filePath("WhiteList.csv"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "template");
    copied.close();
    page.form()->toolButtonExportModelWhite->click();
    EXPECT_EQ(platetest::toast(), "Export model failed.") << "an existing file is not replaced";
    page.form()->toolButtonExportModelBlack->click();
    EXPECT_EQ(platetest::toast(), "Export model failed.") << "no black template";

    int asked = 0;
    // Replaces the dialog's exec(), and the number returned is the button pressed: 1 declines and
    // 0 goes ahead.
    CMessageBox::setExecHook([&](CMessageBox &) {
        ++asked;
        return 1; // "No"
    });
    // The question comes up because the template copied above already has the name that the white
    // export would write, WhiteList.csv in the same folder.
    page.form()->toolButtonExportWhite->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(reads().isEmpty()) << "declined: nothing sent";
    CMessageBox::setExecHook([&](CMessageBox &) { return 0; });
    page.form()->toolButtonExportWhite->click();
    EXPECT_EQ(reads().size(), 1);
    // The failed black template left no BlackList.csv behind, so this export has nothing to
    // replace.
    page.form()->toolButtonExportBlack->click();
    EXPECT_EQ(reads().size(), 2) << "no file there: no question";
}

// Needs no fixture, as answerText() is static and works from its two numbers. Operations from 6 on
// are the black list's: 9 is 6 + 3, a seek, and 11 is 6 + 5, an export. 12 lies past the last one,
// so only the result is named.
TEST(ListAnswerText, NamesOperationListAndResult)
{
    struct Case
    {
        int operation, result;
        const char *text;
    } const cases[] = {{9, 0, "SeekBlack ListFailed"},
                       {4, 0, "Import White ListFailed"},
                       {11, 1, "Export Black ListSuccess"},
                       {0, 1, "AddWhite ListSuccess"},
                       {12, 1, "Success"}};
    for (const Case &c : cases)
        EXPECT_EQ(CLPRBlackWhiteListImportOrExportWidget::answerText(c.operation, c.result), c.text) << c.operation;
}

TEST_F(PlatePagesTest, SeekSendsItsKeyInTheFirstEntryOfAClearedBlock)
{
    CLPRBlackListOpertionWidget page;
    Ui::CLPRBlackListOpertionWidget *f = page.form();
    page.setDeviceChannel(3, 0);
    // The page must really be shown, because isVisible() is false for a child of a hidden window.
    page.show();
    EXPECT_TRUE(f->lineEditPlate->isVisible());
    EXPECT_FALSE(f->dateEditBegin->isVisible());
    EXPECT_EQ(f->labelPlate->text(), "Plate");
    EXPECT_EQ(f->dateEditEnd->date(), f->dateEditBegin->date().addDays(1));
    EXPECT_EQ(f->dateEditBegin->date(), QDate::currentDate());

    f->toolButtonSeek->click();
    EXPECT_EQ(platetest::toast(), "Empty Plate Code");
    EXPECT_TRUE(platetest::script().requests.isEmpty());
    EXPECT_EQ(page.model()->columnCount(), 3) << "the table stays as it was";

    struct Case
    {
        int list, mode;
        QString plate;
        int operation;
    } const cases[] = {{0, 0, QString::fromUtf8("京A12345"), 3}, {1, 1, QString(), 9}};
    for (const Case &c : cases) {
        f->comboBoxBlackWhiteList->setCurrentIndex(c.list);
        f->comboBoxSeekMode->setCurrentIndex(c.mode);
        f->lineEditPlate->setText(c.plate);
        // The dates are set in plate mode too, where the zeros expected after the plate show that
        // they are not sent.
        f->dateEditBegin->setDate(QDate(2026, 3, 4));
        f->dateEditEnd->setDate(QDate(2026, 5, 6));
        f->toolButtonSeek->click();
        ASSERT_FALSE(platetest::script().requests.isEmpty());
        const platetest::Request r = platetest::script().requests.last();
        EXPECT_EQ(r.code, LPRBlackWhiteImportExportConfig);
        EXPECT_EQ(r.extra, c.operation);
        // The block is 20 bytes of plate followed by 34800 more, and its full size is passed even
        // though only the first entry is filled.
        EXPECT_EQ(r.length, 34820);
        // The table is emptied when the seek is sent, before an answer arrives.
        EXPECT_EQ(page.model()->columnCount(), 0) << "cleared, header labels included";
        // No record is scripted for this code, so fakeGet leaves the block alone and it still
        // holds what the page wrote.
        const QByteArray &b = page.seekBlock();
        if (c.mode == 0) {
            // The plate takes 3 + 6 = 9 bytes in UTF-8, and the remaining 11 of its field must be
            // zero.
            EXPECT_EQ(b.left(20), c.plate.toUtf8() + QByteArray(20 - c.plate.toUtf8().size(), '\0'));
            EXPECT_EQ(b.mid(20), QByteArray(34800, '\0'));
        } else {
            EXPECT_EQ(b.left(20), QByteArray(20, '\0'));
            // The begin date starts after the 20 bytes of plate and the end date 24 bytes later,
            // at 44; from 68 on all is zero. The length of 11 takes in the NUL after the ten
            // characters.
            EXPECT_EQ(b.mid(20, 11), QByteArray("2026-03-04\0", 11));
            EXPECT_EQ(b.mid(44, 11), QByteArray("2026-05-06\0", 11));
            EXPECT_EQ(b.mid(68), QByteArray(34820 - 68, '\0'));
        }
        emit CGlobalLogic::Instance()->updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig(
            3, c.operation, LPRBlackWhiteImportExportConfig, 0);
        platetest::settle();
        EXPECT_EQ(platetest::toast(), c.operation == 3 ? "SeekWhite ListFailed" : "SeekBlack ListFailed");
    }
    f->comboBoxSeekMode->setCurrentIndex(0);
    // Twenty letters would fill the plate field and leave no room for its NUL.
    f->lineEditPlate->setText(QString(20, QLatin1Char('A')));
    // The two seeks above are still in the log, so the count is compared with this one and not
    // with zero.
    const int before = int(platetest::script().requests.size());
    f->toolButtonSeek->click();
    EXPECT_EQ(platetest::script().requests.size(), before) << "a plate that does not fit is not sought";
}

} // namespace
