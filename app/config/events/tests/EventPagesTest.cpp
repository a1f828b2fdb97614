// The intelligent alarm container with its blur page, the face motion page
// and the exception page on the fake configuration host: what each keeps of
// its record, what it shows and what a save writes.
#include "CBlurCheckAlarmConfig.h"
#include "CExceptionHandling.h"
#include "CFaceMotionDetectConfig.h"
#include "CIntelligentAlarmConfig.h"
#include "ConfigPageHarness.h"
#include "RecordBytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace confharness;

namespace {

// Function ids as the window selects them, not configuration types: 29 shows the blur record of
// type 73, 25 the record of type 344 and 22 that of type 46.
constexpr int IntelligentAlarm = 29, FaceMotion = 25, Exceptions = 22;

// Shared steps for the tests below: put an ability record and a page's record on the fake host,
// open the page, and catch what a save writes. Device 1, channel 0 is the target throughout.
class EventPages : public ConfigPageHarness
{
protected:
    // Stores a 204-byte ability record, type 0, with a 1 at each listed byte and 0 elsewhere. An
    // empty list therefore withdraws every ability that was offered before.
    void offer(int channel, std::initializer_list<int> bytes)
    {
        QByteArray ability(204, '\0');
        for (int b : bytes)
            ability[b] = 1;
        host().setRecord(1, channel, 0, ability);
    }

    // Both records are on the host before the target is bound and the page opened, because the
    // container decides on its tabs as it is shown and a page reads its record after opening.
    // Calling it again starts over with a new window, so pointers from an earlier call must not be
    // used.
    QWidget *openWith(int functionId, int type, const QByteArray &record, std::initializer_list<int> abilities = {})
    {
        makeWindow();
        offer(0, abilities);
        host().setRecord(1, 0, type, record);
        bind(1, 0);
        return open(functionId);
    }

    // The last write of the type wins. The result is empty when there was none, so the size checks
    // in the tests also catch a save that never happened.
    QByteArray lastWrite(int type)
    {
        QByteArray out;
        for (const FakeConfigHost::Write &w : host().writes())
            if (w.type == type)
                out = w.record;
        return out;
    }

    // Earlier writes are forgotten first and the host is left to settle afterwards, so the bytes
    // returned can only come from this save.
    QByteArray saveOf(CConfigPageBase *page)
    {
        host().forget();
        page->onSaveConfig();
        settle();
        return lastWrite(page->configType());
    }

    // Searches all descendants, so it also finds widgets inside a tab's page. Null when no object
    // of that name is a T.
    template <class T> static T *child(QWidget *page, const char *name)
    {
        return page->findChild<T *>(QLatin1String(name));
    }
};

// Selects the function a second time if the container came up without tabs, since the blur page
// does not exist until its ability has been seen during a show. Null if the widget is not the
// container or the page was still not made; callers check for that.
CConfigPageBase *blurIn(QWidget *opened)
{
    auto *c = qobject_cast<CIntelligentAlarmConfig *>(opened);
    if (c && c->tabs()->count() == 0)
        CDeviceConfigWidget::instance()->onFunctionSelected(IntelligentAlarm);
    return c ? c->blurPage() : nullptr;
}

} // namespace

TEST_F(EventPages, EveryPageKeepsTheBytesItDoesNotOwnAndSavesOnlyAfterItsOwnRead)
{
    PageCase faceMotion = PageCase::forFunction(FaceMotion, 344, 2596);
    faceMotion.ownedFields = [](int) {
        // Offsets and lengths the page may write: the enable byte, 128 tour flags from 172, then
        // 512 bytes of PTZ entries at 8 bytes each (action and parameter), that is 64 channels.
        // The rest are single switches near the end; the gaps between them, such as 2389 and 2391,
        // must come back unchanged.
        return Fields{{20, 1}, {172, 128}, {692, 512}, {2381, 1}, {2384, 5}, {2390, 1}, {2392, 1}};
    };
    // Every kind offered: the first one, a missing storage device, is shown.
    PageCase exceptions = PageCase::forFunction(Exceptions, 46, 12848);
    // Bytes 5 to 9 are the offers of the five kinds. Setting them all, whatever the seed put
    // there, fixes which kind is shown first, and the owned fields below hold for that kind alone.
    exceptions.prepareRecord = [](QByteArray &r) {
        for (int k = 5; k <= 9; ++k)
            r[k] = 1;
    };
    // Just the places of the kind shown: its enable byte at 16, then 2365 to 2368, from the screen
    // tip (16 + 2349) to the buzzer (16 + 2352), and the byte at 2372. The other four kinds were
    // never opened, so a write to any of their bytes fails the check.
    exceptions.ownedFields = [](int) { return Fields{{16, 1}, {2365, 4}, {2372, 1}}; };
    for (const PageCase &c : {faceMotion, exceptions}) {
        SCOPED_TRACE(c.type);
        makeWindow();
        for (uint32_t seed : {1u, 2u, 3u})
            EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
        EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
        EXPECT_TRUE(checkIgnoresForeignAnswers(c));
    }
}

// The tabs follow the ability record of the device shown; the page made for
// one device stays for the next.
TEST_F(EventPages, IntelligentAlarmOffersBlurByItsAbilityByteAndKeepsThePage)
{
    QByteArray r(2588, '\0');
    put32(r, 8, 2);
    r[20] = 1;
    put32(r, 32 + 128, 30);
    put32(r, 32 + 648, 20);
    auto *container = qobject_cast<CIntelligentAlarmConfig *>(openWith(IntelligentAlarm, 73, r, {31}));
    ASSERT_TRUE(container);
    ASSERT_EQ(container->tabs()->count(), 1);
    EXPECT_EQ(container->tabs()->tabText(0), "Blur Detect");
    CBlurCheckAlarmConfig *blur = container->blurPage();
    ASSERT_TRUE(blur);
    EXPECT_TRUE(blur->readSucceeded());
    // isVisibleTo asks whether the widget would show if the page did, so the result does not
    // depend on the window being on screen. The container has buttons of its own, which is why the
    // page's are hidden.
    for (const char *hidden : {"toolButtonApply", "toolButtonOK", "toolButtonCancel", "comboBoxChannel"})
        EXPECT_FALSE(child<QWidget>(blur, hidden)->isVisibleTo(blur)) << hidden;

    // The tabs are rebuilt only by a show event, so the window goes back to its main panel before
    // the container is opened for the changed abilities.
    window().onReturnMainPanel();
    offer(0, {}); // none of the three detections
    bind(1, 0);
    open(IntelligentAlarm);
    EXPECT_EQ(container->tabs()->count(), 0);
    QSignalSpy back(container, &CIntelligentAlarmConfig::returnToMainPanel);
    // With no tab in front the save must still count as accepted, otherwise OK would leave the
    // user in an empty container.
    host().forget();
    container->onOk();
    settle();
    EXPECT_TRUE(host().writes().empty()) << "no page in front, nothing to save";
    EXPECT_EQ(back.count(), 1);

    window().onReturnMainPanel();
    offer(0, {31});
    bind(1, 0);
    open(IntelligentAlarm);
    EXPECT_EQ(container->tabs()->count(), 1);
    // The same pointer as before: the page was taken out of the tabs while its ability was
    // missing, but not deleted.
    EXPECT_EQ(container->blurPage(), blur);
}

// Level and check frequency: input -> stored ints, and the level edit's
// bound as it is typed.
TEST_F(EventPages, BlurStoresLevelAndCheckFrequency)
{
    QByteArray r(2588, '\0');
    put32(r, 8, 2);
    r[20] = 1;
    put32(r, 24, 4);
    put32(r, 28, 15);
    put32(r, 32 + 128, 30);
    put32(r, 32 + 648, 20);
    QWidget *opened = openWith(IntelligentAlarm, 73, r, {31});
    CConfigPageBase *page = blurIn(opened);
    ASSERT_TRUE(page);
    auto *level = child<QLineEdit>(page, "lineEditLevel");
    auto *frequency = child<QLineEdit>(page, "lineEditCheckFrequency");
    EXPECT_EQ(level->text(), "4");
    EXPECT_EQ(frequency->text(), "15");
    // 6 is the highest level tried that is kept. 7 goes past the bound and is stored as 0, just as
    // an empty edit is. The frequency has no such bound here: 40 and -3 are stored as given, and
    // text that is no number becomes 0.
    const struct
    {
        const char *levelTyped;
        const char *frequency;
        int level, storedFrequency;
    } cases[] = {{"6", "40", 6, 40}, {"7", "5", 0, 5}, {"", "often", 0, 0}, {"1", "-3", 1, -3}};
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.levelTyped) + "/" + k.frequency);
        level->clear();
        // Typed key by key so that the edit's input check runs; setText, used for the frequency
        // below, goes round a line edit's validator.
        QTest::keyClicks(level, k.levelTyped);
        frequency->setText(k.frequency);
        const QByteArray saved = saveOf(page);
        ASSERT_EQ(saved.size(), 2588);
        EXPECT_EQ(get32(saved, 24), k.level);
        EXPECT_EQ(get32(saved, 28), k.storedFrequency);
    }
    // The container's Cancel saves nothing.
    QSignalSpy back(opened, SIGNAL(returnToMainPanel()));
    host().forget();
    // Direct children only: the blur page inside the tabs has a hidden Cancel of its own, which
    // must not be clicked in place of the container's.
    for (QToolButton *b : opened->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (b->text() == "Cancel")
            b->click();
    settle();
    EXPECT_EQ(back.count(), 1);
    EXPECT_TRUE(host().writes().empty());
}

// The face motion page has only the tour, PTZ, period and reaction parts of
// the linkage block, at offset 40; FTP is never offered.
TEST_F(EventPages, FaceMotionShowsAndSavesItsPartOfTheLinkage)
{
    struct Case
    {
        const char *name;
        // The two counts go into the record's ints at 8 and 12, and the PTZ list must have as many
        // entries as their sum: 1 + 0 = 1 and 2 + 1 = 3.
        int analog, digital;
        bool tourShown;
    } cases[] = {{"one channel", 1, 0, false}, {"three channels", 2, 1, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray r(2596, '\0');
        put32(r, 8, k.analog);
        put32(r, 12, k.digital);
        r[3] = 1; // FTP offered, still never shown
        r[4] = 1;
        r[20] = 1;
        // Action 2 with parameter 7 in the first 8-byte entry is what the list shows as
        // Channel1-Cruise-7.
        put32(r, 692, 2);
        put32(r, 696, 7); // channel 1: cruise 7
        r[172 + 5] = 1;   // a flag past the channels listed
        r[2388] = 1;      // buzzer on
        r[2390] = 3;      // FTP: neither off nor on
        auto *page = qobject_cast<CFaceMotionDetectConfig *>(openWith(FaceMotion, 344, r));
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->readSucceeded());
        EXPECT_EQ(child<QComboBox>(page, "comboBoxTourChannel")->isVisibleTo(page), k.tourShown);
        EXPECT_FALSE(child<QComboBox>(page, "comboBoxFTP")->isVisibleTo(page));
        EXPECT_FALSE(child<QComboBox>(page, "comboBoxPhoneReport")->isVisibleTo(page));
        auto *ptz = child<QComboBox>(page, "comboBoxPTZActivitionChannel");
        ASSERT_EQ(ptz->count(), k.analog + k.digital);
        EXPECT_EQ(ptz->itemText(0), "Channel1-Cruise-7");
        EXPECT_EQ(child<QComboBox>(page, "comboBoxPTZActionOpr")->currentText(), "Cruise");
        auto *param = child<QLineEdit>(page, "lineEditPTZActivitionParam");
        EXPECT_TRUE(param->isVisibleTo(page));
        EXPECT_EQ(param->text(), "7");
        EXPECT_EQ(child<QComboBox>(page, "comboBoxBuzzer")->currentIndex(), 1);

        auto *tour = child<QComboBox>(page, "comboBoxTourChannel");
        // The last entry is chosen to hit the end of the list: with three entries that is index 2,
        // so the flag expected below is 172 + 2 = 174.
        tour->setCurrentIndex(tour->count() - 1);
        child<QCheckBox>(page, "checkBoxEnableTour")->setChecked(true);
        // Index 0 is None. Only the action int at 692 goes to 0; the 7 at 696 is meant to survive,
        // so choosing an action again need not lose it.
        child<QComboBox>(page, "comboBoxPTZActionOpr")->setCurrentIndex(0);
        EXPECT_EQ(ptz->itemText(0), "Channel1-None");
        const QByteArray saved = saveOf(page);
        ASSERT_EQ(saved.size(), 2596);
        EXPECT_EQ(saved[172 + tour->count() - 1], 1);
        EXPECT_EQ(saved[172 + 5], 0) << "the 128 tour flags are rewritten from the list";
        EXPECT_EQ(saved[2381], 1);
        // This byte was 0 in the record and is expected as 1 after the save, although the action
        // chosen was None.
        EXPECT_EQ(saved[2384], 1);
        EXPECT_EQ(get32(saved, 692), 0);
        EXPECT_EQ(get32(saved, 696), 7) << "None keeps the parameter";
        EXPECT_EQ(saved[2390], 3) << "a switch left alone keeps the device's byte";
        EXPECT_EQ(saved[2388], 1);
    }
}

// The kinds the device offers, in their order, and the places each one shows
// and saves.
TEST_F(EventPages, ExceptionKindsListedAndSavedAtTheirPlaces)
{
    struct Case
    {
        std::vector<int> supported;
        QStringList items;
        int choose;
        // The buzzer lies 2352 bytes behind the enable byte, as in 2576 + 2352 = 4928. The
        // low-space kind is 4 bytes longer, because its limit sits at 5152: 5148 + 2356 = 7504.
        // The list order is not the record order either: IP Conflict is listed before Network
        // Abort, yet its block at 10288 follows the one at 7728.
        size_t enable, buzzer;
        bool lowerLimitShown, emailShown;
    } cases[] = {
        {{6}, {"Network Abort"}, 0, 7728, 10080, false, false},
        {{8, 5}, {"Storage Space Lack Alarm", "IP Conflict"}, 0, 5148, 7504, true, true},
        {{8, 5}, {"Storage Space Lack Alarm", "IP Conflict"}, 1, 10288, 12640, false, false},
        {{5, 6, 7, 8, 9},
         {"Storage Device Not Exist", "Storage Space Lack Alarm", "Storage Failure", "IP Conflict", "Network Abort"},
         2,
         2576,
         4928,
         false,
         true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.items.join(",").toStdString() + " #" + std::to_string(k.choose));
        QByteArray r(12848, '\0');
        // These offers are the same in every case, so the missing e-mail box of the two network
        // kinds comes from the kind and not from the head bytes.
        r[0] = r[1] = r[2] = 1;
        // The head byte and the list position are unrelated: {8, 5} lists the low space first and
        // the IP conflict second, and byte 6 stands for the last kind.
        for (int b : k.supported)
            r[b] = 1;
        put32(r, 5152, 20);
        auto *page = qobject_cast<CExceptionHandling *>(openWith(Exceptions, 46, r));
        ASSERT_TRUE(page);
        auto *events = child<QComboBox>(page, "comboBoxExceptionHandlingEvent");
        QStringList shown;
        for (int i = 0; i < events->count(); ++i)
            shown << events->itemText(i);
        EXPECT_EQ(shown, k.items);
        events->setCurrentIndex(k.choose);
        EXPECT_EQ(child<QWidget>(page, "lineEditLowerLimit")->isVisibleTo(page), k.lowerLimitShown);
        EXPECT_EQ(child<QWidget>(page, "checkBoxSendEmail")->isVisibleTo(page), k.emailShown);
        if (k.lowerLimitShown) {
            EXPECT_EQ(child<QLineEdit>(page, "lineEditLowerLimit")->text(), "20");
        }
        auto *buzzer = child<QCheckBox>(page, "checkBoxBusser");
        EXPECT_FALSE(buzzer->isEnabled()) << "the kind is off: its reactions wait for Enable";
        EXPECT_TRUE(events->isEnabled());
        child<QCheckBox>(page, "checkBoxEnable")->setChecked(true);
        EXPECT_TRUE(buzzer->isEnabled());
        buzzer->setChecked(true);
        const QByteArray saved = saveOf(page);
        ASSERT_EQ(saved.size(), 12848);
        // The five enable bytes in record order. Just the chosen kind's may become 1, so a save
        // that wrote the form to another kind's place is caught.
        for (size_t place : {size_t(16), size_t(2576), size_t(5148), size_t(7728), size_t(10288)})
            EXPECT_EQ(saved[place], place == k.enable ? 1 : 0) << place;
        EXPECT_EQ(saved[k.buzzer], 1);
    }
}

// Edits of a kind survive a switch to another kind; bytes other than 0 or 1
// go back as read unless their box changed.
TEST_F(EventPages, ExceptionEditsOfTheKindLeftAreKept)
{
    QByteArray r(12848, '\0');
    r[2] = 1;
    // Byte 7 offers the storage failure (kind 2) and byte 5 the IP conflict (kind 3), so the list
    // indexes 0 and 1 stand for kinds 2 and 3.
    r[7] = r[5] = 1;
    r[4928] = 5;  // storage failure buzzer, an odd "on"
    r[4925] = 9;  // its screen tip, an odd "on"
    r[12640] = 7; // IP conflict buzzer
    auto *page = qobject_cast<CExceptionHandling *>(openWith(Exceptions, 46, r));
    ASSERT_TRUE(page);
    auto *events = child<QComboBox>(page, "comboBoxExceptionHandlingEvent");
    ASSERT_EQ(events->currentText(), "Storage Failure");
    auto *buzzer = child<QCheckBox>(page, "checkBoxBusser");
    EXPECT_TRUE(buzzer->isChecked());
    // The kind is off and its box disabled, but setChecked works on a disabled widget, so the edit
    // is made all the same.
    buzzer->setChecked(false);
    events->setCurrentIndex(1);
    ASSERT_EQ(page->shownKind(), 3);
    EXPECT_TRUE(buzzer->isChecked()) << "IP conflict shows its own byte";
    events->setCurrentIndex(0);
    EXPECT_FALSE(buzzer->isChecked()) << "the edit of the kind left is still there";
    // The save is made with the IP conflict in front, so the 0 expected at 4928 can only come from
    // the edit kept when the storage failure was left.
    events->setCurrentIndex(1);
    const QByteArray saved = saveOf(page);
    ASSERT_EQ(saved.size(), 12848);
    EXPECT_EQ(saved[4928], 0);
    // The box was loaded as checked and never touched, so the 9 is not flattened to 1.
    EXPECT_EQ(saved[4925], 9);
    EXPECT_EQ(saved[12640], 7);
}

// Screen tip and record channels by the head bytes 10 and 11; the lower
// limit's bound as it is typed.
TEST_F(EventPages, ExceptionScreenTipRecordChannelsAndLowerLimit)
{
    struct Case
    {
        // As the three cases have it, the record channels need both bytes set, while the screen
        // tip needs byte 10 set and byte 11 clear. With byte 10 clear neither is shown, whatever
        // byte 11 would allow.
        char byte10, byte11;
        bool screenTip, channels;
    } cases[] = {{1, 1, false, true}, {1, 0, true, false}, {0, 1, false, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.byte10) + std::to_string(k.byte11));
        QByteArray r(12848, '\0');
        // Byte 8 lists the low-space kind first, which is the one with the limit edit; byte 6 adds
        // the network abort at index 1.
        r[6] = r[8] = 1;
        r[5148] = r[7728] = 1; // both kinds on: their fields can be edited
        r[10] = k.byte10;
        r[11] = k.byte11;
        r[7732 + 1] = 1; // channel 2 records
        // Channel flags start at 7732, one byte each. Index 100 is far beyond the four channels
        // listed and shows whether a save rewrites the whole run or leaves it alone.
        r[7732 + 100] = 1;
        auto *page = qobject_cast<CExceptionHandling *>(openWith(Exceptions, 46, r));
        ASSERT_TRUE(page);
        EXPECT_EQ(child<QWidget>(page, "checkBoxScreenTip")->isVisibleTo(page), k.screenTip);
        auto *limit = child<QLineEdit>(page, "lineEditLowerLimit");
        limit->clear();
        // The third digit would make the value 100 and is refused while typing, which leaves 10;
        // 99, typed next, is accepted in full.
        QTest::keyClicks(limit, "100");
        EXPECT_EQ(limit->text(), "10");
        limit->clear();
        QTest::keyClicks(limit, "99");
        auto *events = child<QComboBox>(page, "comboBoxExceptionHandlingEvent");
        // Changing the kind stores the 99 just typed, so it is expected at 5152 even though the
        // limit edit is hidden when the save is made.
        events->setCurrentIndex(1); // network abort
        auto *list = child<QComboBox>(page, "comboBoxRecordChannel");
        EXPECT_EQ(list->isVisibleTo(page), k.channels);
        if (k.channels) {
            ASSERT_EQ(list->count(), 4) << "one per analog channel";
            EXPECT_EQ(list->itemText(1), "Channel2 Enable");
            // Index 2 is channel 3, so checking the box sets the flag at 7732 + 2 = 7734 and
            // leaves channel 2's flag at 7733 as it was.
            list->setCurrentIndex(2);
            child<QCheckBox>(page, "checkBoxEnableRecord")->setChecked(true);
            EXPECT_EQ(list->itemText(2), "Channel3 Enable");
        }
        const QByteArray saved = saveOf(page);
        ASSERT_EQ(saved.size(), 12848);
        EXPECT_EQ(get32(saved, 5152), 99);
        EXPECT_EQ(saved[7732 + 1], 1);
        EXPECT_EQ(saved[7732 + 2], k.channels ? 1 : 0);
        EXPECT_EQ(saved[7732 + 100], k.channels ? 0 : 1) << "the flags are the list's only where it is offered";
    }
}
