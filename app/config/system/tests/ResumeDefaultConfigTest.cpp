// The restore-defaults page on the fake host: the groups the device offers,
// the "All Default" coupling, what a save sends, and the question before it.
#include "CMessageBox.h"
#include "CResumeDefaultConfig.h"
#include "ConfigPageHarness.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

namespace {

constexpr int Function = 37;

// The order is that of the record: entry i stands for byte 3 + i, so checkBoxGeneralConfig is byte
// 3 and checkBoxCameraPara is byte 12.
const char *const Groups[] = {"checkBoxGeneralConfig", "checkBoxEncodeConfig",    "checkBoxRecordConfig",
                              "checkBoxNetService",    "checkBoxNetCommonConfig", "checkBoxAlarmConfig",
                              "checkBoxCommConfig",    "checkBoxUserManager",     "checkBoxDisplayConfig",
                              "checkBoxCameraPara"};

class ResumeDefaultConfigTest : public confharness::ConfigPageHarness
{
protected:
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        // The hook answers in place of a user, so a question cannot block the run. It reads answer
        // when the box comes up, so a test must set answer before the click that raises the
        // question.
        CMessageBox::setExecHook([this](CMessageBox &box) {
            questions.append(box.textLabel()->text());
            return answer;
        });
    }
    void TearDown() override
    {
        // The hook is set on the class and captures this fixture, which gtest destroys after each
        // test; left in place, it would point at a dead object.
        CMessageBox::setExecHook(nullptr);
        ConfigPageHarness::TearDown();
    }
    // The page on device 1 with the offered-group bytes given.
    CResumeDefaultConfig *openWith(char common, char camera, char encode)
    {
        // Bytes 0 to 2 say which optional groups are offered, bytes 3 to 12 are the ten group
        // flags, here all zero, and byte 13 is a marker that a save has to bring back unchanged.
        QByteArray r(14, '\0');
        r[0] = common;
        r[1] = camera;
        r[2] = encode;
        r[13] = char(0x5A);
        host().setRecord(1, -1, 40, r);
        // A page already showing reads again only when shown anew: back to
        // the panel first, as its Cancel does.
        if (QWidget *shown = window().page(Function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        bind(1, -1);
        return qobject_cast<CResumeDefaultConfig *>(open(Function));
    }
    // findChild also returns hidden boxes, which the tests for groups not offered rely on. The
    // page must have been opened before.
    QCheckBox *box(const char *name) { return window().page(Function)->findChild<QCheckBox *>(name); }
    // The buttons carry the style sheet's object name; they are found by text.
    QToolButton *button(const char *text) { return buttonByText(window().page(Function), text); }
    QByteArray lastSave()
    {
        // Later writes replace earlier ones, so the last save wins, and an empty array means that
        // none was sent.
        QByteArray saved;
        for (const auto &w : host().writes())
            if (w.type == 40)
                saved = w.record;
        return saved;
    }

    QStringList questions;
    int answer = 0;
};

TEST_F(ResumeDefaultConfigTest, KeepsTheBytesItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    confharness::PageCase c = confharness::PageCase::forFunction(Function, 40, 14);
    c.channel = -1;
    // Ten bytes from offset 3 belong to the page. The three offer bytes and byte 13 lie outside
    // that range and are checked for being preserved.
    c.ownedFields = [](int) { return confharness::Fields{{3, 10}}; };
    for (uint32_t seed : {1u, 7u, 42u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

TEST_F(ResumeDefaultConfigTest, OfferedGroupsAreShownByTheirBytes)
{
    struct Case
    {
        char common, camera, encode;
    };
    for (const Case k : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 0}, Case{1, 1, 1}}) {
        openWith(k.common, k.camera, k.encode);
        // isVisibleTo asks whether the box would show if the page did, so the answer does not
        // depend on the state of the window around it.
        EXPECT_EQ(box("checkBoxCommConfig")->isVisibleTo(window().page(Function)), k.common != 0);
        EXPECT_EQ(box("checkBoxCameraPara")->isVisibleTo(window().page(Function)), k.camera != 0);
        EXPECT_EQ(box("checkBoxEncodeConfig")->isVisibleTo(window().page(Function)), k.encode != 0);
        EXPECT_TRUE(box("checkBoxRecordConfig")->isVisibleTo(window().page(Function)));
    }
}

TEST_F(ResumeDefaultConfigTest, AllDefaultFollowsTheGroupsAndTicksHiddenOnesToo)
{
    openWith(1, 1, 0); // the encode group is hidden
    QCheckBox *all = box("checkBoxAllDefault");
    // Ticking the nine visible groups one by one leaves "All Default" clear.
    for (const char *name : Groups)
        if (QLatin1String(name) != QLatin1String("checkBoxEncodeConfig"))
            box(name)->click();
    // Nine of ten are ticked here. A check that counted only visible groups would already have
    // ticked "All Default".
    EXPECT_FALSE(all->isChecked());
    // The tenth (hidden) one completes the set.
    box("checkBoxEncodeConfig")->setChecked(true);
    EXPECT_TRUE(all->isChecked());
    box("checkBoxAlarmConfig")->click();
    // Clearing "All Default" in this way must not clear the other nine groups. The next click
    // shows that it did not: ticking the alarm group alone completes the set again.
    EXPECT_FALSE(all->isChecked());
    box("checkBoxAlarmConfig")->click();
    EXPECT_TRUE(all->isChecked());
    // "All Default" is ticked at this point, so the first click clears every group and the second
    // ticks them all, the hidden encode group included.
    all->click();
    for (const char *name : Groups)
        EXPECT_FALSE(box(name)->isChecked()) << name;
    all->click();
    for (const char *name : Groups)
        EXPECT_TRUE(box(name)->isChecked()) << name;

    button("Apply")->click();
    settle();
    const QByteArray saved = lastSave();
    ASSERT_EQ(saved.size(), 14);
    // The explicit length is needed because the third byte is a zero, which would otherwise end
    // the literal.
    EXPECT_EQ(saved.mid(0, 3), QByteArray("\1\1\0", 3)) << "the offered bytes go back as read";
    EXPECT_EQ(saved.mid(3, 10), QByteArray(10, '\1')) << "the hidden encode group is sent too";
    EXPECT_EQ(saved.at(13), char(0x5A));
}

TEST_F(ResumeDefaultConfigTest, EachGroupWritesItsOwnByte)
{
    const struct
    {
        const char *box;
        int byte;
    } cases[] = {{"checkBoxGeneralConfig", 3}, {"checkBoxEncodeConfig", 4},    {"checkBoxRecordConfig", 5},
                 {"checkBoxNetService", 6},    {"checkBoxNetCommonConfig", 7}, {"checkBoxAlarmConfig", 8},
                 {"checkBoxCommConfig", 9},    {"checkBoxUserManager", 10},    {"checkBoxDisplayConfig", 11},
                 {"checkBoxCameraPara", 12}};
    for (const auto &k : cases) {
        // Opening anew clears the tick left by the previous round, so each save carries one group
        // only.
        openWith(1, 1, 1);
        // Without this, lastSave() could return the record of the previous round if the click sent
        // nothing.
        host().forget();
        box(k.box)->click();
        button("Apply")->click();
        settle();
        const QByteArray saved = lastSave();
        ASSERT_EQ(saved.size(), 14) << k.box;
        // For checkBoxAlarmConfig, byte 8 must be 1 and the other nine 0, so a tick written to a
        // wrong or second byte is caught.
        for (int b = 3; b <= 12; ++b)
            EXPECT_EQ(saved.at(b), char(b == k.byte)) << k.box << " byte " << b;
    }
}

TEST_F(ResumeDefaultConfigTest, NothingIsRestoredUnlessTheUserConfirms)
{
    const struct
    {
        int answer; // 0 Yes, 1 No, -1 Escape
        bool sent;
    } cases[] = {{0, true}, {1, false}, {-1, false}};
    for (const auto &k : cases) {
        openWith(1, 1, 1);
        host().forget();
        questions.clear();
        answer = k.answer;
        box("checkBoxRecordConfig")->click();
        button("OK")->click();
        settle();
        // The question must come exactly once whatever the answer is, also when the save goes out.
        EXPECT_EQ(questions.size(), 1);
        EXPECT_EQ(!lastSave().isEmpty(), k.sent) << "answer " << k.answer;
    }
}

TEST_F(ResumeDefaultConfigTest, AReadClearsEveryTickAndAFailedReadLeavesOnlyCancel)
{
    openWith(1, 1, 1);
    // This ticks all ten groups through the coupling; the assertion after it makes sure there is
    // something for the second read to clear.
    box("checkBoxAllDefault")->click();
    ASSERT_TRUE(box("checkBoxRecordConfig")->isChecked());
    openWith(1, 1, 1);
    for (const char *name : Groups)
        EXPECT_FALSE(box(name)->isChecked()) << name;
    EXPECT_FALSE(box("checkBoxAllDefault")->isChecked());

    // The record itself stays well formed, so the failing result alone must disable OK and Apply.
    host().readResult = 0;
    openWith(1, 1, 1);
    EXPECT_TRUE(button("Cancel")->isEnabled());
    EXPECT_FALSE(button("OK")->isEnabled());
    EXPECT_FALSE(button("Apply")->isEnabled());
}

} // namespace
