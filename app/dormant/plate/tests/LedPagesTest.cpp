// The LED screen pages and the licence-plate configuration dialog on the
// offscreen platform over a scripted library.
#include "CLPRLedShowConfigWidget.h"
#include "CLPRLedShowWidget.h"
#include "CLprConfigDialog.h"
#include "CLprLedScreenLabel.h"
#include "PlateTestSupport.h"
#include "ui_CLPRLedShowConfigWidget.h"
#include "ui_CLPRLedShowWidget.h"
#include "ui_CLprConfigDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Led = CLPRLedShowConfigWidget;

// Builds one plan entry: byte 0 is 1, byte 2 the screen line counted from 1, byte 3 the item, and
// the text starts at byte 4. The entry keeps its size while the text fits; one longer than
// EntrySize - 4 would make it grow.
QByteArray entry(int line, int item, const QByteArray &text = QByteArray())
{
    QByteArray e(Led::EntrySize, '\0');
    e[0] = 1;
    e[2] = char(line);
    e[3] = char(item);
    e.replace(4, text.size(), text);
    return e;
}

class LedPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { platetest::start(); }
    void TearDown() override { platetest::stop(); }
    QList<platetest::Request> writes() const
    {
        QList<platetest::Request> out;
        for (const platetest::Request &r : platetest::script().requests)
            if (r.write)
                out << r;
        return out;
    }
    // A record with two plans of each direction filled in and marks in its
    // reserved bytes.
    static QByteArray ledRecord()
    {
        QByteArray r(Led::RecordSize, '\0');
        r[0] = 1;
        r[1] = 'r';
        r[2] = 's';
        r[3] = 'v';
        r.replace(Led::planOffset(0, false), Led::EntrySize, entry(1, Led::Time));
        r.replace(Led::planOffset(0, false) + Led::EntrySize, Led::EntrySize, entry(2, Led::Custom, "Hello"));
        r.replace(Led::planOffset(0, false) + 2 * Led::EntrySize, Led::EntrySize, entry(1, 9)); // no such item
        r.replace(Led::planOffset(0, true), Led::EntrySize, entry(2, Led::Welcome));
        r.replace(Led::planOffset(1, true), Led::EntrySize, entry(1, Led::VehPay));
        return r;
    }
};

TEST_F(LedPagesTest, ShowsWhatEachPlanOffersForTheDirection)
{
    Led page;
    struct Case
    {
        int direction, row, item;
        bool shown;
    } const cases[] = {{0, 0, Led::VehLeft, true},  {0, 2, Led::Welcome, true},   {0, 2, Led::VehPay, false},
                       {1, 1, Led::VehLeft, false}, {1, 3, Led::Welcome, false},  {1, 3, Led::VehPay, true},
                       {1, 2, Led::VehTime, true},  {1, 2, Led::VehPeriod, true}, {1, 0, Led::Custom, true}};
    for (const Case &c : cases) {
        if (c.direction == 0)
            page.onBtnRadioIn();
        else
            page.onBtnRadioOut();
        // The page is not shown in this test, so isVisible() would be false for each box;
        // isHidden() tells which ones the page itself has hidden.
        EXPECT_EQ(!page.box(c.row, c.item)->isHidden(), c.shown) << c.direction << "/" << c.row << "/" << c.item;
    }
    EXPECT_TRUE(page.customText(2)->isHidden()) << "busy plans hold no custom text";
    EXPECT_TRUE(page.form()->toolButtonCancel->isHidden());
}

TEST_F(LedPagesTest, ReadShowsThePlansAndApplyRewritesOnlyThisDirection)
{
    Led page;
    // The record has to be in place before the answer below is emitted, because the signal carries
    // device, channel, code and result but not the bytes.
    platetest::script().records[{3, 0, LPRLedSetConfig}] = ledRecord();
    page.setDeviceChannel(3, 0);
    page.show();
    emit CGlobalLogic::Instance()->updateGetDeviceConfigByFunction_LPRLedSetConfig(3, 0, LPRLedSetConfig, 1);
    platetest::settle();
    EXPECT_EQ(platetest::toast(), "Get Led Set Config Success");
    EXPECT_TRUE(page.form()->checkBoxAudio->isChecked());
    EXPECT_TRUE(page.box(0, Led::Time)->isChecked());
    EXPECT_TRUE(page.box(1, Led::Custom)->isChecked());
    EXPECT_EQ(page.customText(1)->text(), "Hello");
    EXPECT_TRUE(page.box(3, Led::Welcome)->isChecked());
    EXPECT_EQ(page.idleScreen()->secondLine(), "Hello");
    EXPECT_EQ(page.busyScreen()->secondLine(), "Welcome to Korvel");
    EXPECT_TRUE(page.idleScreen()->scrolling());

    // Time moves to the second line; custom stays on both lines once set.
    page.box(1, Led::Time)->click();
    EXPECT_FALSE(page.box(0, Led::Time)->isChecked());
    page.box(0, Led::Custom)->click();
    EXPECT_TRUE(page.box(1, Led::Custom)->isChecked());
    page.customText(0)->setText(QString(70, QChar(0x4eac))); // 210 bytes, more than the field holds
    page.box(3, Led::Welcome)->click();                      // unchecks the only busy item
    page.form()->toolButtonApply->click();
    ASSERT_EQ(writes().size(), 1);
    const QByteArray sent = writes().last().record;
    ASSERT_EQ(sent.size(), Led::RecordSize);
    EXPECT_EQ(sent.mid(1, 3), "rsv") << "reserved bytes as read";
    const int idle = Led::planOffset(0, false);
    EXPECT_EQ(sent.mid(idle, 4), entry(2, Led::Time).left(4));
    EXPECT_EQ(sent.mid(idle + Led::EntrySize, 4), entry(1, Led::Custom).left(4));
    // Each character takes 3 bytes in UTF-8, so 39 of them make 117 bytes and a 40th would need
    // 120, one more than the 119 available.
    const QByteArray custom = sent.mid(idle + Led::EntrySize + 4, Led::CustomWidth);
    EXPECT_EQ(custom.indexOf('\0'), 117) << "cut at a character boundary inside 119 bytes";
    EXPECT_EQ(sent.mid(idle + 2 * Led::EntrySize + 4, 5), "Hello");
    // Three of the eight entries are in use, so the other five must be zero; the entry with item 9
    // that was read is not carried over.
    EXPECT_EQ(sent.mid(idle + 3 * Led::EntrySize, 5 * Led::EntrySize), QByteArray(5 * Led::EntrySize, '\0'));
    EXPECT_EQ(sent.mid(Led::planOffset(0, true), 8 * Led::EntrySize), QByteArray(8 * Led::EntrySize, '\0'))
        << "fewer items: the rest of the plan zero";
    const QByteArray read = ledRecord();
    EXPECT_EQ(sent.mid(Led::planOffset(1, false)), read.mid(Led::planOffset(1, false))) << "exit plans as read";

    // A box checked but hidden in this direction is not written.
    page.onBtnRadioOut();
    EXPECT_TRUE(page.box(2, Led::VehPay)->isChecked());
    page.box(0, Led::Time)->setChecked(false);
    page.onBtnRadioIn();
    // VehLeft is offered for the entrance but not for the exit. Switching back hides its box, and
    // the write must go by what the direction offers, not just by what is checked.
    page.box(0, Led::VehLeft)->setChecked(true);
    page.onBtnRadioOut();
    emit CGlobalLogic::Instance()->updateSetDeviceConfigByFunction_LPRLedSetConfig(3, 0, LPRLedSetConfig, 1);
    platetest::settle();
    page.form()->toolButtonApply->click();
    ASSERT_EQ(writes().size(), 2);
    const QByteArray exitIdle = writes().last().record.mid(Led::planOffset(1, false), Led::EntrySize);
    EXPECT_NE(uint8_t(exitIdle.at(3)), uint8_t(Led::VehLeft));
}

TEST(LedScreenLabel, WideLinesScrollAndStartOver)
{
    CLprLedScreenLabel label;
    label.setFixedSize(150, 80);
    label.setLines(QStringLiteral("Hi"), QString(40, QLatin1Char('W')));
    EXPECT_EQ(label.firstRect(), QRect(0, 0, 150, 40));
    EXPECT_EQ(label.secondRect(), QRect(0, 40, 150, 40));
    label.step();
    EXPECT_EQ(label.firstRect(), QRect(0, 0, 150, 40)) << "a line that fits never moves";
    // Until the first step the rectangle is as wide as the label, and after it wider, so the width
    // is read here and not before step().
    const int wide = label.secondRect().width();
    ASSERT_GT(wide, 150);
    EXPECT_EQ(label.secondRect().left(), -2);
    // One step of 2 pixels has been made above, so counting begins at 1. The bound of 10000 ends
    // the loop even if the line does not come back to 0.
    int steps = 1;
    while (label.secondRect().left() != 0 && steps < 10000) {
        label.step();
        ++steps;
    }
    EXPECT_LT(label.secondRect().left() + 0, 1);
    // Bringing the right end into view takes (wide - 150) / 2 steps: a text 450 pixels wide needs
    // 150. A smaller count would mean that the line restarted with its end unseen.
    EXPECT_GT(steps, (wide - 150) / 2) << "it ran to its end before starting over";
    // Moves the line off 0 first; a reset by setLines() could not be seen on a line that is
    // already there.
    label.step();
    label.setLines(QStringLiteral("Hi"), QString(40, QLatin1Char('W')));
    EXPECT_EQ(label.secondRect().left(), 0) << "new texts start at the left edge";
    label.startScroll();
    EXPECT_TRUE(label.scrolling());
    label.stopScroll();
    EXPECT_FALSE(label.scrolling());
}

TEST_F(LedPagesTest, LedShowPageKeepsValuesItHasNoEntryFor)
{
    CLPRLedShowWidget page;
    page.setDeviceChannel(3, 0);
    // Apply comes before any read or choice. A combo box without a selection has index -1, which
    // is 255 when cut to a byte; the page must send the 0 it holds instead.
    page.form()->toolButtonApply->click();
    ASSERT_EQ(writes().size(), 1);
    EXPECT_EQ(writes().last().record, QByteArray(8, '\0')) << "no choice: the zeros it holds, not 255";
    emit CGlobalLogic::Instance()->updateSetDeviceConfigByFunction_LPRLedShowConfig(3, 0, LPRLedShowConfig, 0);
    platetest::settle();
    EXPECT_EQ(platetest::toast(), "Set Led Show Config Failed");
    // The length 8 is passed because the literal contains zero bytes, at which a plain C string
    // would end. Byte 2 is the interval, 0x0a = 10; the data starts at byte 4, lowest byte first:
    // 57 + 48 * 256 = 12345.
    platetest::script().records[{3, 0, LPRLedShowConfig}] = QByteArray("\x01\x02\x0a\x00\x39\x30\x00\x00", 8);
    page.show();
    emit CGlobalLogic::Instance()->updateGetDeviceConfigByFunction_LPRLedShowConfig(3, 0, LPRLedShowConfig, 1);
    platetest::settle();
    EXPECT_EQ(page.form()->lineEditInterval->text(), "10");
    EXPECT_EQ(page.form()->lineEditData->text(), "12345");
    EXPECT_EQ(page.form()->labelData2->text(), "yuan");
    EXPECT_EQ(page.form()->comboBoxLineNo->currentIndex(), 1);
    // The interval has one byte: 300 is held at 0xff, and text that is not a number becomes 0. The
    // data is a signed 32-bit value, so -5 goes out as fb ff ff ff. The first two bytes stay as
    // read in both cases.
    struct Case
    {
        const char *interval, *data;
        QByteArray sent;
    } const cases[] = {{"300", "7", QByteArray("\x01\x02\xff\x00\x07\x00\x00\x00", 8)},
                       {"x", "-5", QByteArray("\x01\x02\x00\x00\xfb\xff\xff\xff", 8)}};
    for (const Case &c : cases) {
        page.form()->lineEditInterval->setText(c.interval);
        page.form()->lineEditData->setText(c.data);
        emit CGlobalLogic::Instance()->updateSetDeviceConfigByFunction_LPRLedShowConfig(3, 0, LPRLedShowConfig, 1);
        platetest::settle();
        page.form()->toolButtonApply->click();
        EXPECT_EQ(writes().last().record, c.sent) << c.interval;
    }
}

TEST_F(LedPagesTest, DialogHostsFivePagesAndOnlyTheShownOneReads)
{
    CLprConfigDialog dialog;
    QTabWidget *tabs = dialog.form()->tabWidgetLPRConfig;
    ASSERT_EQ(tabs->count(), 5);
    const char *titles[] = {"Entry Exit Set", "Auto Control Gate", "Led Config", "Black and White List Mode",
                            "Import and Export"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabs->tabText(i), titles[i]);
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CLprConfigDialog");
    EXPECT_EQ(dialog.closeButton()->objectName(), "SysClose");
    // The camera is set before show(), because the first page reads as soon as it is shown and
    // that request already has to carry device 5 and channel 2.
    dialog.setDeviceChannel(5, 2);
    dialog.show();
    platetest::settle();
    ASSERT_EQ(platetest::script().requests.size(), 1);
    EXPECT_EQ(platetest::script().requests.at(0).code, LPREntryExitSetConfig);
    EXPECT_EQ(platetest::script().requests.at(0).device, 5);
    EXPECT_EQ(platetest::script().requests.at(0).channel, 2);
    tabs->setCurrentIndex(2);
    platetest::settle();
    ASSERT_EQ(platetest::script().requests.size(), 2);
    EXPECT_EQ(platetest::script().requests.at(1).code, LPRLedSetConfig);
    EXPECT_EQ(platetest::script().requests.at(1).length, Led::RecordSize);
    dialog.closeButton()->click();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
