// The peer-to-peer UID page on the fake library through the real window,
// the empty DHCP, multicast and reboot pages, and the remote channel source
// dialog.
#include "CNetDHCPConfig.h"
#include "CNetMultiCast.h"
#include "CNetTutkConfig.h"
#include "CRebootDevcie.h"
#include "CRebootDialog.h"
#include "CRemoteChannelCfgPanel.h"
#include "ConfigPageHarness.h"
#include "RecordBytes.h"
#include "ui_CNetTutkConfig.h"
#include "ui_CRemoteChannelCfgPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

namespace {

// No panel function opens these pages in the program; the tests give them
// ids of their own.
constexpr int TutkFunction = 9001;
constexpr int RebootFunction = 9002;

// Registers the two pages under the test ids so that the harness can open them through the real
// window.
class TutkPageTest : public confharness::ConfigPageHarness
{
protected:
    QList<ConfigPageEntry> pages() const override
    {
        return {{{TutkFunction}, [](CDeviceConfigWidget *w) -> QWidget * { return new CNetTutkConfig(w); }},
                {{RebootFunction}, [](CDeviceConfigWidget *w) -> QWidget * { return new CRebootDevcie(w); }}};
    }
    // The filler comes from a fixed seed, so two calls with the same arguments give equal records,
    // which lets a test rebuild the bytes it expects. A 24-character UID and its terminator
    // replace bytes 72 to 96; the noise after them stays.
    static QByteArray recordWith(int enable, const QByteArray &uid)
    {
        QByteArray r = randomRecord(CNetTutkConfig::RecordSize, 7);
        put32(r, 0, enable);
        r.replace(CNetTutkConfig::UidOffset, uid.size() + 1, uid + '\0');
        return r;
    }
};

TEST_F(TutkPageTest, HarnessChecks)
{
    confharness::PageCase c = confharness::PageCase::forFunction(TutkFunction, 35, CNetTutkConfig::RecordSize);
    // The switch and the text up to its terminator are the page's.
    c.ownedFields = [](int) {
        // The page may change bytes 0 to 3 and 72 to 391, the latter reaching the end of the
        // 392-byte record. Anything between must survive a save.
        return confharness::Fields{{CNetTutkConfig::EnableOffset, 4},
                                   {CNetTutkConfig::UidOffset, CNetTutkConfig::UidSize}};
    };
    // Several seeds, so that a byte that happens to match by chance in one record does not hide a
    // change.
    for (uint32_t seed : {1u, 2u, 3u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

TEST_F(TutkPageTest, ShowsTheUidReadOnlyAndSavesItBackAsRead)
{
    const QByteArray uid = "EFGH-1234-ABCD-5678-UID0";
    // The record has to be in place before the page opens, because opening it is what reads the
    // record.
    host().setRecord(1, 0, 35, recordWith(1, uid));
    bind(1, 0);
    auto *page = qobject_cast<CNetTutkConfig *>(open(TutkFunction));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->form()->lineEditTUTKUUID->text(), QString::fromLatin1(uid));
    EXPECT_FALSE(page->form()->lineEditTUTKUUID->isEnabled());
    EXPECT_FALSE(page->form()->checkBoxEnable->isVisible());
    EXPECT_FALSE(page->form()->labelEnable->isVisible());
    EXPECT_TRUE(page->form()->checkBoxEnable->isChecked());
    // Drops the requests noted so far, so the count below covers this save alone.
    host().forget();
    page->onSaveConfig();
    settleAnswers();
    ASSERT_EQ(host().writes().size(), 1);
    const QByteArray sent = host().writes().at(0).record;
    // This includes the noise behind the terminator, so writing the text must not pad the rest of
    // the field with zeros.
    EXPECT_EQ(sent, recordWith(1, uid)) << "every byte as read";
}

// A failed read must also block saving, or an empty form would overwrite the device's settings.
TEST_F(TutkPageTest, FailedReadLeavesTheControlsDisabled)
{
    host().readResult = 0;
    bind(1, 0);
    auto *page = qobject_cast<CNetTutkConfig *>(open(TutkFunction));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->form()->lineEditTUTKUUID->isEnabled());
    EXPECT_TRUE(page->form()->lineEditTUTKUUID->text().isEmpty());
    host().forget();
    page->onSaveConfig();
    settleAnswers();
    EXPECT_TRUE(host().writes().isEmpty());
}

TEST_F(TutkPageTest, ALongTextIsCutInsideTheField)
{
    host().setRecord(1, 0, 35, recordWith(0, "short"));
    bind(1, 0);
    auto *page = qobject_cast<CNetTutkConfig *>(open(TutkFunction));
    ASSERT_NE(page, nullptr);
    // Setting text from code works although the field is disabled for the user.
    page->form()->lineEditTUTKUUID->setText(QString(400, QLatin1Char('u')));
    host().forget();
    page->onSaveConfig();
    settleAnswers();
    ASSERT_EQ(host().writes().size(), 1);
    const QByteArray sent = host().writes().at(0).record;
    ASSERT_EQ(sent.size(), CNetTutkConfig::RecordSize);
    // Of the 400 characters, 319 fill the field from offset 72, and the terminator takes its last
    // byte at 391.
    EXPECT_EQ(sent.mid(CNetTutkConfig::UidOffset, 319), QByteArray(319, 'u'));
    EXPECT_EQ(sent.at(CNetTutkConfig::UidOffset + 319), '\0') << "the terminator stays inside the field";
}

TEST_F(TutkPageTest, TheRebootPageRunsItsDialogOnEveryShowingAndAsksForNothing)
{
    int runs = 0;
    // Stands in for exec(), which would block the test in a modal loop. The dialog passed in is
    // the one the page built, so its emptiness can be checked here.
    CRebootDevcie::setDialogRunner([&runs](CRebootDialog &dialog) {
        ++runs;
        EXPECT_TRUE(dialog.windowTitle().isEmpty());
        EXPECT_TRUE(dialog.findChildren<QWidget *>().isEmpty()) << "no controls";
        return int(QDialog::Rejected);
    });
    bind(1, 0);
    host().forget();
    QWidget *page = open(RebootFunction);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(runs, 1);
    // Hiding and showing the same page is a second showing, so the count must reach 2 without the
    // window opening it again.
    page->hide();
    page->show();
    settleAnswers();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(host().reads().isEmpty()) << "no record is asked for";
    EXPECT_TRUE(host().writes().isEmpty());
    EXPECT_TRUE(host().reboots().isEmpty()) << "the page reboots nothing";
    // The runner outlives the test and refers to the local counter, so it has to be removed before
    // the counter goes out of scope.
    CRebootDevcie::setDialogRunner(nullptr);
}

// Title and size come from the forms, while the object names are set by the constructors.
TEST(EmptyNetworkPages, NamesTitlesAndNoControls)
{
    CNetDHCPConfig dhcp;
    CNetMultiCast multicast;
    EXPECT_EQ(dhcp.objectName(), QStringLiteral("DeviceConfigWidget_CNetDHCPConfig"));
    EXPECT_EQ(dhcp.windowTitle(), QStringLiteral("CNetDHCPConfig"));
    EXPECT_EQ(dhcp.size(), QSize(400, 300));
    EXPECT_EQ(multicast.objectName(), QStringLiteral("DeviceConfigWidget_CNetMultiCast"));
    EXPECT_EQ(multicast.windowTitle(), QStringLiteral("CNetMultiCast"));
    EXPECT_TRUE(dhcp.findChildren<QWidget *>().isEmpty());
    EXPECT_TRUE(multicast.findChildren<QWidget *>().isEmpty());
}

// Counts only Acceptable as a pass; text that could still become valid, such as an empty channel,
// is refused. The copy is needed because validate() takes its text by reference and may change it.
// The field must have a validator.
bool accepts(QLineEdit *edit, const QString &text)
{
    QString t = text;
    int pos = 0;
    return edit->validator()->validate(t, pos) == QValidator::Acceptable;
}

TEST(RemoteChannelSource, FieldsTakeOnlyWhatTheyMayHold)
{
    CRemoteChannelCfgPanel panel;
    Ui::CRemoteChannelCfgPanel *ui = panel.form();
    // The cases mark where the two rules part: 33, 0 and 8080 are digits and pass as a port, but
    // fall outside the channel range of 1 to 32.
    const struct
    {
        const char *text;
        bool channel;
        bool port;
    } cases[] = {
        {"1", true, true},    {"32", true, true},   {"33", false, true},   {"0", false, true},
        {"-1", false, false}, {"1a", false, false}, {"8080", false, true}, {"", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(accepts(ui->m_leChannel, QLatin1String(c.text)), c.channel) << "channel " << c.text;
        EXPECT_EQ(accepts(ui->m_lePort, QLatin1String(c.text)), c.port) << "port " << c.text;
    }
    EXPECT_EQ(ui->m_lePassword->echoMode(), QLineEdit::Password);
}

TEST(RemoteChannelSource, StartsWithTheFirstChoicesAndHidesTheProtocol)
{
    CRemoteChannelCfgPanel panel;
    // Children of a window that is not shown are invisible anyway, so without this the visibility
    // checks below would pass for the wrong reason.
    panel.show();
    Ui::CRemoteChannelCfgPanel *ui = panel.form();
    EXPECT_EQ(ui->m_cmbDevType->currentText(), QStringLiteral("IPC"));
    EXPECT_EQ(ui->m_cmbDevType->count(), 3);
    EXPECT_EQ(ui->m_cmbProtocol->currentText(), QStringLiteral("NETIP"));
    EXPECT_EQ(ui->m_cmbStreamType->currentText(), QStringLiteral("Main Stream"));
    EXPECT_EQ(ui->m_cmbStreamType->itemText(1), QStringLiteral("Extern Stream"));
    EXPECT_FALSE(ui->m_cmbProtocol->isVisible());
    EXPECT_FALSE(ui->m_lbProtocal->isVisible());
    EXPECT_EQ(ui->m_lbCfgName->text(), QStringLiteral("CofigureName"));
    EXPECT_EQ(ui->m_lbPassWord->text(), QStringLiteral("PassWord"));
    EXPECT_TRUE(panel.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(ui->m_titlebar->maxButton()->isVisible());
}

// Each case does one action on a fresh panel. OK and both Return keys must leave it open with no
// rejection, while Cancel and Escape must close it with exactly one.
TEST(RemoteChannelSource, OkAndReturnKeepItOpenCancelAndEscapeReject)
{
    const struct
    {
        const char *name;
        std::function<void(CRemoteChannelCfgPanel &)> act;
        bool open;
    } cases[] = {
        {"Ok", [](CRemoteChannelCfgPanel &p) { p.form()->m_btnOk->click(); }, true},
        {"Return", [](CRemoteChannelCfgPanel &p) { QTest::keyClick(&p, Qt::Key_Return); }, true},
        {"Enter", [](CRemoteChannelCfgPanel &p) { QTest::keyClick(&p, Qt::Key_Enter, Qt::KeypadModifier); }, true},
        {"Cancel", [](CRemoteChannelCfgPanel &p) { p.form()->m_btnCancel->click(); }, false},
        {"Escape", [](CRemoteChannelCfgPanel &p) { QTest::keyClick(&p, Qt::Key_Escape); }, false},
    };
    for (const auto &c : cases) {
        CRemoteChannelCfgPanel panel;
        // The spy has to exist before the action, as it records only what is emitted afterwards.
        QSignalSpy rejected(&panel, &QDialog::rejected);
        panel.show();
        // Waits until the window is really on screen before keys are sent to it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        c.act(panel);
        EXPECT_EQ(panel.isVisible(), c.open) << c.name;
        EXPECT_EQ(rejected.count(), c.open ? 0 : 1) << c.name;
    }
}

} // namespace
