// The page base: showing, answers, notices, the save gate and its helpers.
#include "CConfigTarget.h"
#include "ConfigPageHarness.h"
#include "ProbePage.h"

#include "FancyMessageBox.h"

#include <QComboBox>

#include <cstring>

namespace {

// Tests the behaviour that configuration pages share, using ProbePage as a page that counts what
// reaches it. The fixture registers the probe for one function, so the first tests run the full
// path: binding a target, opening the page, the read on the fake host and the answer back through
// the window. The notice, loading and mask tests build a ProbePage without a window and call it
// directly. With the host set to late, answers wait until answerAll(), which makes the state
// between request and answer visible.
constexpr int ProbeFunction = 33;

class ConfigPageBaseTest : public confharness::ConfigPageHarness
{
protected:
    // The type and length are copied into locals so that the page factory captures values and does
    // not depend on the fixture object.
    QList<ConfigPageEntry> pages() const override
    {
        const int type = m_type;
        const int length = m_length;
        return {{{ProbeFunction},
                 [type, length](CDeviceConfigWidget *w) -> QWidget * { return new ProbePage(w, type, length); }}};
    }
    ProbePage *probe() { return static_cast<ProbePage *>(window().page(ProbeFunction)); }
    int readsOf(int type)
    {
        int n = 0;
        for (const auto &r : host().reads())
            n += r.type == type;
        return n;
    }

    int m_type = 39;
    int m_length = 8812;
};

TEST_F(ConfigPageBaseTest, ShowingTwiceAsksTwiceAndKeepsOneConnectionPerPair)
{
    bind(1, 0);
    open(ProbeFunction);
    window().onReturnMainPanel();
    open(ProbeFunction);
    EXPECT_EQ(readsOf(39), 2);
    ASSERT_TRUE(probe()->isEnabled());
    // A second showing that connected the signals again would raise this count by 2 for one
    // broadcast.
    const int fills = probe()->fills;
    // One broadcast of the window reaches the page once.
    char empty[1] = {0};
    emit window().updateConfig(39, 1, 0, empty, 1);
    EXPECT_EQ(probe()->fills, fills + 1);
    // One request of the page reaches the library once.
    host().forget();
    window().onReturnMainPanel();
    open(ProbeFunction);
    EXPECT_EQ(readsOf(39), 1);
    // The window's results reach the page once each.
    emit window().notifySaveConfigResult(39, 1);
    emit window().notifyUpdateConfigResult(39, 0);
    EXPECT_EQ(probe()->savedNotices, 1);
    EXPECT_EQ(probe()->readNotices, 1);
}

TEST_F(ConfigPageBaseTest, AShownPageWaitsDisabledUntilItsAnswer)
{
    // Set before bind() so that the panel's own read is held and answered first; the only read
    // left open afterwards is the one the page makes.
    host().late = true;
    bind(1, 0);
    host().answerAll();
    settle();
    open(ProbeFunction);
    EXPECT_FALSE(probe()->isEnabled());
    EXPECT_TRUE(probe()->readOutstanding());
    QByteArray stored = randomRecord(8812, 3);
    // The record is stored after the page has asked, so the answer must carry what the host holds
    // when it answers.
    host().setRecord(1, 0, 39, stored);
    host().answerAll();
    settle();
    EXPECT_TRUE(probe()->isEnabled());
    EXPECT_EQ(probe()->lastResult, 1);
    EXPECT_EQ(QByteArray(probe()->configBuffer(), 8812), stored);
}

TEST_F(ConfigPageBaseTest, AFailedReadShowsTheNoticeEnablesThePageAndKeepsTheRecord)
{
    host().late = true;
    bind(1, 0);
    host().answerAll();
    settle();
    open(ProbeFunction);
    const QByteArray before(probe()->configBuffer(), 8812);
    host().answerAll(confharness::FakeConfigHost::Reply{-2});
    settle();
    EXPECT_TRUE(probe()->isEnabled());
    // The page itself only learns 0 for a failed read, while the notice still shows the text for
    // the real code, -2.
    EXPECT_EQ(probe()->lastResult, 0);
    EXPECT_FALSE(probe()->readSucceeded());
    EXPECT_EQ(QByteArray(probe()->configBuffer(), 8812), before);
    EXPECT_EQ(lastToast(), QStringLiteral("System Get Config ") + CGlobalLogic::getErrorText(-2));
}

TEST_F(ConfigPageBaseTest, NoticesNameThePage)
{
    struct Case
    {
        int type;
        bool save;
        int result;
        QString text;
    };
    const QString ok = CGlobalLogic::getErrorText(1);
    const QString bad = CGlobalLogic::getErrorText(-40);
    // One type can have different names for reading and saving, as 68 does, and types without a
    // name give a text that starts with a space. For 37 the result -40 has its own sentence, while
    // 39 with the same result gets the general error text.
    const Case cases[] = {
        {0, false, -40, QStringLiteral(" Get Config ") + bad},
        {2, true, 1, QStringLiteral("TCP/IP Save Config ") + ok},
        {37, true, -40, QStringLiteral("this time  must be greater than 0 seconds")},
        {37, true, 1, QStringLiteral("Record Config Save Config ") + ok},
        {39, true, -40, QStringLiteral("System Save Config ") + bad},
        {54, true, 1, QStringLiteral(" Save Config ") + ok},
        {68, false, -40, QStringLiteral("Config Get Config ") + bad},
        {68, true, 1, QStringLiteral("Auto Maintain Save Config ") + ok},
    };
    for (const Case &c : cases) {
        ProbePage page(nullptr, c.type, 16);
        FancyMessageBox::Instance()->clear();
        if (c.save)
            page.onNotifySavedResult(c.type, c.result);
        else
            page.onNotifyUpdateResult(c.type, c.result);
        EXPECT_EQ(lastToast(), c.text) << "type " << c.type;
        FancyMessageBox::Instance()->clear();
        // The next higher type stands for another page's answer, which must leave the cleared
        // notice empty.
        page.onNotifySavedResult(c.type + 1, c.result);
        page.onNotifyUpdateResult(c.type + 1, c.result);
        EXPECT_TRUE(lastToast().isEmpty()) << "a notice of another type, type " << c.type;
    }
}

TEST_F(ConfigPageBaseTest, TheAbilityAndQuestionPagesWaitWithoutTheAnimation)
{
    for (int type : {0, 75, 39}) {
        ProbePage page(nullptr, type, 16);
        int hides = 0;
        QObject::connect(&page, &CLoadingWidget::hideLoading, &page, [&] { ++hides; });
        page.show();
        EXPECT_FALSE(page.isEnabled()) << type;
        // Types 0 and 75 hide the animation once as they are shown, yet stay disabled like any
        // page that waits.
        EXPECT_EQ(hides, type == 39 ? 0 : 1) << type;
    }
}

TEST(ConfigPageHelpersTest, CheckedMaskStaysInsideItsBytes)
{
    // The mask takes 128 bytes; the two behind it are guards that must keep 0x55.
    char mask[130];
    std::memset(mask, 0x55, sizeof mask);
    ProbePage page(nullptr, 39, 16);
    EXPECT_FALSE(page.getCheckedMask(mask, nullptr));
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(mask[i], 0) << i;
    EXPECT_EQ(mask[128], 0x55);

    QComboBox combo;
    combo.addItem(QStringLiteral("zero"), 0);
    combo.addItem(QStringLiteral("none"));
    combo.addItem(QStringLiteral("three"), 3);
    // Only the low byte is kept, so 0x180 becomes 0x80. The entry without data becomes 0, and the
    // result is true because of the 3.
    combo.addItem(QStringLiteral("high bit"), 0x180);
    std::memset(mask, 0x55, sizeof mask);
    EXPECT_TRUE(page.getCheckedMask(mask, &combo));
    EXPECT_EQ(mask[0], 0);
    EXPECT_EQ(mask[1], 0);
    EXPECT_EQ(mask[2], 3);
    EXPECT_EQ(uint8_t(mask[3]), 0x80);

    QComboBox highOnly;
    highOnly.addItem(QStringLiteral("high bit"), 0x80);
    // As a signed byte 0x80 is -128, and only a byte above zero counts as checked.
    EXPECT_FALSE(page.getCheckedMask(mask, &highOnly)) << "0x80 is a negative byte";

    QComboBox many;
    // With 140 entries the last 12 have no place in the mask and must be dropped.
    for (int i = 0; i < 140; ++i)
        many.addItem(QString::number(i), 1);
    std::memset(mask, 0x55, sizeof mask);
    EXPECT_TRUE(page.getCheckedMask(mask, &many));
    EXPECT_EQ(mask[127], 1);
    EXPECT_EQ(mask[128], 0x55);
    EXPECT_EQ(mask[129], 0x55);
}

TEST(ConfigPageHelpersTest, NetworkByteOrderReversesAndIsItsOwnInverse)
{
    const unsigned char loopback[4] = {127, 0, 0, 1};
    int value = 0;
    // Copying the bytes keeps the check about memory order, whatever integer value they form.
    std::memcpy(&value, loopback, 4);
    const int turned = toNetworkByteOrder(value);
    unsigned char bytes[4];
    std::memcpy(bytes, &turned, 4);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 127);
    for (int v : {0, -1, 0x12345678, int(0x80000001u)})
        EXPECT_EQ(toNetworkByteOrder(toNetworkByteOrder(v)), v);
}

} // namespace
