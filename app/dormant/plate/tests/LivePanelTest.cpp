// The licence-plate panel of a live-view window on the offscreen platform
// over a scripted library.
#include "CLPRPlateAreaSetDialog.h"
#include "CLPRRealPlayConfigWidget.h"
#include "CLprConfigDialog.h"
#include "PlateTestSupport.h"
#include "ui_CLPRRealPlayConfigWidget.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// The runner captures nothing and counts here; SetUp() puts it back to 0, so a test sees just its
// own dialogs.
int runs = 0;

class LivePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platetest::start();
        runs = 0;
        // Takes the place of a modal run: it counts and returns at once, so a click that opens a
        // dialog comes back to the test instead of waiting for the dialog to be closed.
        CLPRRealPlayConfigWidget::setDialogRunner([](QDialog &) { ++runs; });
        platetest::script().windows[4] = {7, 1};
        platetest::script().deviceNames[7] = "Gate Camera";
    }
    void TearDown() override
    {
        // The runner is static, so without this it would carry over into the tests that follow.
        CLPRRealPlayConfigWidget::setDialogRunner(nullptr);
        platetest::stop();
    }
    static QList<platetest::Request> writesOf(int code)
    {
        QList<platetest::Request> out;
        for (const platetest::Request &r : platetest::script().requests)
            if (r.write && r.code == code)
                out << r;
        return out;
    }
};

TEST_F(LivePanelTest, FollowsItsWindowAndNamesTheCamera)
{
    CLPRRealPlayConfigWidget panel;
    EXPECT_EQ(panel.form()->groupBoxIP->title(), "Device Name");
    panel.setWindowIndex(4);
    EXPECT_EQ(panel.device(), 7);
    EXPECT_EQ(panel.channel(), 1);
    EXPECT_EQ(panel.form()->groupBoxIP->title(), "Gate Camera");
    ASSERT_EQ(platetest::script().requests.size(), 2);
    EXPECT_EQ(platetest::script().requests.at(0).code, LPRLightControl);
    EXPECT_EQ(platetest::script().requests.at(1).code, LPRRecognizeMode);

    CGlobalLogic *f = CGlobalLogic::Instance();
    emit f->closeVideoRsp(5);
    platetest::settle();
    EXPECT_EQ(panel.form()->groupBoxIP->title(), "Gate Camera") << "another window";
    emit f->closeVideoRsp(4);
    platetest::settle();
    EXPECT_EQ(panel.form()->groupBoxIP->title(), "Unkown");
    EXPECT_EQ(panel.device(), 0);
    // The window table changes before the signal is sent, so the panel finds device 8 whichever
    // way it looks it up. No name is scripted for 8, hence the fallback title.
    platetest::script().windows[4] = {8, 0};
    emit f->showVideoRsp(4, 8);
    platetest::settle();
    EXPECT_EQ(panel.device(), 8);
    EXPECT_EQ(panel.form()->groupBoxIP->title(), "Unkown") << "a device the library does not know";
}

TEST_F(LivePanelTest, LightAndModeWritesAndReadsThatDoNotEcho)
{
    CLPRRealPlayConfigWidget panel;
    // The light record has the mode in byte 0 and the level in byte 1, so 01 07 reads as Open at
    // level 7.
    platetest::script().records[{7, 1, LPRLightControl}] = QByteArray("\x01\x07\x00\x00", 4);
    platetest::script().records[{7, 1, LPRRecognizeMode}] = QByteArray("\x02\x00\x00\x00", 4);
    panel.setWindowIndex(4);
    CGlobalLogic *f = CGlobalLogic::Instance();
    emit f->updateGetDeviceConfigByFunction_LPRLightControl(7, 1, LPRLightControl, 1);
    emit f->updateGetDeviceConfigByFunction_LPRRecognizeMode(7, 1, LPRRecognizeMode, 1);
    platetest::settle();
    Ui::CLPRRealPlayConfigWidget *u = panel.form();
    EXPECT_EQ(u->comboBoxLightMode->currentText(), "Open");
    EXPECT_EQ(u->comboBoxLightLevel->currentText(), "7");
    EXPECT_TRUE(u->comboBoxLightLevel->isEnabled());
    EXPECT_EQ(u->comboBoxRecognizeMode->currentText(), "Auto");
    // Filling a combo box from a read changes its index, the same change that makes the panel
    // write when a user picks an entry. The panel must tell the two apart, or a read would send
    // the camera its own values back.
    EXPECT_TRUE(writesOf(LPRLightControl).isEmpty()) << "what was read is not written back";
    EXPECT_TRUE(writesOf(LPRRecognizeMode).isEmpty());

    u->comboBoxLightMode->setCurrentIndex(2);
    EXPECT_FALSE(u->comboBoxLightLevel->isEnabled());
    ASSERT_EQ(writesOf(LPRLightControl).size(), 1);
    // Mode 2 disables the level box, but the level byte is still sent as it stands, here 7.
    EXPECT_EQ(writesOf(LPRLightControl).last().record, QByteArray("\x02\x07\x00\x00", 4));
    u->comboBoxRecognizeMode->setCurrentIndex(1);
    EXPECT_EQ(writesOf(LPRRecognizeMode).last().record, QByteArray("\x01\x00\x00\x00", 4));
    u->toolButtonRecognize->click();
    EXPECT_EQ(writesOf(LPRRecognizeTrigger).last().record, QByteArray(1, '\x01'));
    u->toolButtonOpenGate->click();
    EXPECT_EQ(writesOf(LPROpenGateConfig).last().record, QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
    emit f->updateSetDeviceConfigByFunction_LPROpenGateConfig(7, 1, LPROpenGateConfig, -1);
    platetest::settle();
    EXPECT_EQ(platetest::toast(), "Open Gate Config Failed");
    u->lineEditData->setText("42");
    u->comboBoxShowType->setCurrentIndex(1);
    EXPECT_EQ(u->labelData2->text(), "yuan");
    u->toolButtonSave->click();
    // Nothing in this test reads an LED record or sets an interval, so the 0x0a = 10 in byte 2
    // comes from the panel itself. The 42 typed above is 0x2a in the first of the four data bytes.
    EXPECT_EQ(writesOf(LPRLedShowConfig).last().record, QByteArray("\x01\x01\x0a\x00\x2a\x00\x00\x00", 8));
}

TEST_F(LivePanelTest, DialogsOpenForThePanelsOwnCamera)
{
    CLPRRealPlayConfigWidget panel;
    panel.setWindowIndex(4);
    panel.form()->toolButtonLedConfig->click();
    ASSERT_NE(panel.configDialog(), nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(panel.configDialog()->size(), QSize(750, 520)) << "750 x 540 within the dialog's maximum";
    // This button does not open the dialog at once: it asks for a snapshot of device 7, channel 1,
    // and the dialog is made when the matching picture arrives.
    panel.form()->toolButtonSetArea->click();
    ASSERT_EQ(platetest::script().captures.size(), 1);
    EXPECT_EQ(platetest::script().captures.at(0), qMakePair(7, 1));
    CGlobalLogic *f = CGlobalLogic::Instance();
    emit f->capturePictureByPlateFunction(9, 0, -1, "/tmp/other.bmp");
    platetest::settle();
    EXPECT_EQ(panel.areaDialog(), nullptr) << "another camera's snapshot";
    emit f->capturePictureByPlateFunction(7, 1, -1, "/tmp/mine.bmp");
    platetest::settle();
    ASSERT_NE(panel.areaDialog(), nullptr);
    EXPECT_EQ(runs, 2);
}

TEST_F(LivePanelTest, PlateTableKeepsTheNewestThousand)
{
    CLPRRealPlayConfigWidget panel;
    // The file name is split at underscores into device, channel, time and plate. From
    // 20261227103000123 the first 14 digits make 2026-12-27 10:30:00 and the last three are
    // dropped; short_name.jpg has too few parts and adds no row.
    struct Case
    {
        QString path;
        bool added;
        QString time, plate;
    } const cases[] = {
        {"/cap/7_1_20261227103000123_京A12345.jpg", true, "2026-12-27 10:30:00", QString::fromUtf8("京A12345")},
        {"C:/x/7_0_20260101000000000_B1.bmp", true, "2026-01-01 00:00:00", "B1"},
        {"/cap/short_name.jpg", false, QString(), QString()},
    };
    for (const Case &c : cases) {
        const int before = panel.plateModel()->rowCount();
        panel.addPlateRecord(7, 1, 4, QString::fromUtf8(c.path.toUtf8()), nullptr, QString());
        ASSERT_EQ(panel.plateModel()->rowCount(), before + (c.added ? 1 : 0)) << qPrintable(c.path);
        if (!c.added)
            continue;
        // New rows go in at the top, so the row just added is row 0.
        EXPECT_EQ(panel.plateModel()->item(0, 0)->text(), "Gate Camera");
        EXPECT_EQ(panel.plateModel()->item(0, 1)->text(), c.time);
        EXPECT_EQ(panel.plateModel()->item(0, 2)->text(), c.plate);
    }
    // Two rows are left from the cases, so 998 more make exactly 1000. By then the first plate has
    // moved down to row 999 and B1 to 998; one more record drops the first and leaves B1 last.
    for (int i = 0; i < 998; ++i)
        panel.addPlateRecord(7, 1, 4, QStringLiteral("/c/7_1_20260101000000000_P%1.jpg").arg(i), nullptr, QString());
    ASSERT_EQ(panel.plateModel()->rowCount(), 1000);
    EXPECT_EQ(panel.plateModel()->item(999, 2)->text(), QString::fromUtf8("京A12345"));
    panel.addPlateRecord(7, 1, 4, "/c/7_1_20260101000000000_NEW.jpg", nullptr, QString());
    EXPECT_EQ(panel.plateModel()->rowCount(), 1000);
    EXPECT_EQ(panel.plateModel()->item(0, 2)->text(), "NEW");
    EXPECT_EQ(panel.plateModel()->item(999, 2)->text(), "B1") << "the oldest row went";
}

} // namespace
