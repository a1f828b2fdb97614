// The camera image page on the fake host: the camera's shutter times, the
// automatic exposure window, the day/night modes the device offers, the rows
// that follow the record's and the device's flags, and what goes back for
// values the lists do not know.
#include "CCameraParamConfig.h"
#include "CameraPageFields.h"
#include "CameraPageHarness.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace {

// Tests the page by building a record with Camera, opening the page on it with show(), and
// comparing both the widgets and the record that Apply sends. The offsets come from param() and
// paramEx(), one for each of the two per-channel tables. Many records set a window of exposure
// times although the test is about something else: in automatic mode the page refuses to save
// without a valid one. An empty array from apply() therefore means that nothing was written.
constexpr int Function = 20;
constexpr int Type = CCameraParamConfig::Type;
constexpr int Length = CCameraParamConfig::Length;

// Start of a field in the channel's 84 byte entry: param(1, 24) is 16904 + 84 + 24 = 17012. In
// fields 24 and 28 lie the shortest and longest exposure time in microseconds.
size_t param(int ch, size_t field)
{
    return 16904 + size_t(ch) * 84 + field;
}
// The second table has 264 bytes per channel: paramEx(2, 32) is 8 + 528 + 32 = 568.
size_t paramEx(int ch, size_t field)
{
    return 8 + size_t(ch) * 264 + field;
}

// A record of the device with one channel's entries set.
struct Camera
{
    // Zeroed, so a test sets only what it is about; the exposure mode is then 0, the automatic
    // one, whose window is checked on saving.
    QByteArray r = QByteArray(Length, '\0');
    Camera &set(size_t offset, int32_t v)
    {
        RecordField::setInt32(reinterpret_cast<uint8_t *>(r.data()), Length, offset, v);
        return *this;
    }
    // The comma operator sets the header byte first and then yields the object, so that calls can
    // be chained.
    Camera &flag(size_t header) { return r[int(header)] = 1, *this; }
    // The count is written apart from the times and is not derived from them, so that a record can
    // contradict itself, such as a count of -4 with one time or of 1000 with 43.
    Camera &times(int count, const std::vector<uint32_t> &us)
    {
        set(22280, count);
        for (size_t i = 0; i < us.size(); ++i)
            set(22284 + i * 4, int32_t(us[i]));
        return *this;
    }
};

int32_t at(const QByteArray &r, size_t offset)
{
    return RecordField::getInt32(reinterpret_cast<const uint8_t *>(r.constData()), size_t(r.size()), offset);
}

// Ties the shared harness to this page's function and record type. The lookups search the page the
// window holds at the moment of the call, so show() must come before them.
class CameraParamConfigTest : public CameraPageHarness
{
protected:
    // The page on device 1, channel ch, with the device's ability bytes set.
    CCameraParamConfig *show(const QByteArray &record, int ch = 0, std::initializer_list<int> abilities = {})
    {
        // Each ability number is an index into these 204 bytes, so 203 is the highest a test may
        // pass.
        QByteArray ability(204, '\0');
        for (int k : abilities)
            ability[k] = 1;
        // Has to be set before the page is opened, because the lists and rows the page builds
        // depend on it.
        host().setRecord(1, ch, 0, ability);
        return qobject_cast<CCameraParamConfig *>(showPage(Function, Type, record, ch));
    }
    // findChild gives null for an unknown name, and the tests use the result unchecked: a renamed
    // widget ends in a crash and not in a failed expectation.
    template <class T> T *get(const char *name) { return window().page(Function)->findChild<T *>(name); }
    QComboBox *combo(const char *name) { return get<QComboBox>(name); }
    QLineEdit *edit(const char *name) { return get<QLineEdit>(name); }
    QToolButton *button(const char *text) { return buttonByText(window().page(Function), text); }
    QByteArray saved() { return lastWrite(Type); }
    // The harness forgets earlier writes before it clicks, so the result belongs to this click
    // alone.
    QByteArray apply() { return applyPage(Function, Type); }
    // The codes kept as item data are compared here, since a code and its place in the list can
    // differ.
    static QList<int> codes(const QComboBox *c)
    {
        QList<int> out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemData(i).toInt();
        return out;
    }
};

TEST_F(CameraParamConfigTest, KeepsWhatItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    // Channel 3 beside channel 0 brings out an entry size that is wrong, which would go unnoticed
    // at offset 0.
    for (int ch : {0, 3}) {
        confharness::PageCase c = confharness::PageCase::forFunction(Function, Type, Length);
        c.channel = ch;
        c.ownedFields = camerafields::camera;
        for (uint32_t seed : {5u, 17u, 4242u})
            EXPECT_TRUE(checkPreservesUnownedBytes(c, seed)) << "channel " << ch;
        EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
        EXPECT_TRUE(checkIgnoresForeignAnswers(c));
    }
}

// A time of t microseconds is shown as 1/(1000000 / t) in whole numbers: 40000 gives 1/25. Mode 0
// is the automatic one and mode n is the nth time after sorting, so 2 in the unsorted row means
// 20000, shown as 1/50.
TEST_F(CameraParamConfigTest, ShutterTimesAreListedLongestFirstAsFractionsOfASecond)
{
    const QString h = QStringLiteral("HandOper");
    struct Case
    {
        const char *name;
        int count;
        std::vector<uint32_t> times;
        int mode;
        QStringList shown;
        QString current;
        std::vector<uint32_t> sent; // the list as saved
    };
    // Times sort as unsigned numbers, which puts 0x80000000 first; 1000000 divided by it is 0,
    // hence 1/0. A time of 0 is shown as a plain 0 and not divided by. Mode 7 in a list of two
    // items leaves no item current, so the text is empty.
    const Case cases[] = {
        {"no times", 0, {40000}, 0, {"Auto"}, "Auto", {40000}},
        {"unsorted",
         3,
         {10000, 40000, 20000},
         2,
         {"Auto", h + "1/25", h + "1/50", h + "1/100"},
         h + "1/50",
         {40000, 20000, 10000}},
        {"a negative count", -4, {10000}, 0, {"Auto"}, "Auto", {10000}},
        {"a zero time and one above the signed range",
         3,
         {0, 0x80000000u, 100},
         1,
         {"Auto", h + "1/0", h + "1/10000", h + "0"},
         h + "1/0",
         {0x80000000u, 100, 0}},
        {"a mode beyond the list", 1, {1000}, 7, {"Auto", h + "1/1000"}, "", {1000}},
    };
    for (const Case &k : cases) {
        Camera cam;
        // The window of 1 to 2 ms is valid, which the rows that list only the automatic mode need
        // for their save.
        cam.times(k.count, k.times).set(param(0, 20), k.mode).set(param(0, 24), 1000).set(param(0, 28), 2000);
        show(cam.r);
        EXPECT_EQ(items(combo("comboBoxExposureMode")), k.shown) << k.name;
        EXPECT_EQ(combo("comboBoxExposureMode")->currentText(), k.current) << k.name;
        EXPECT_EQ(edit("lineEditExposureModeTimeLower")->isVisibleTo(window().page(Function)), k.mode == 0) << k.name;
        // Picks the first fixed time where there is one. This also gives the row with mode 7 a
        // current item again before the save.
        combo("comboBoxExposureMode")->setCurrentIndex(combo("comboBoxExposureMode")->count() > 1 ? 1 : 0);
        const QByteArray r = apply();
        ASSERT_EQ(r.size(), Length) << k.name;
        for (size_t i = 0; i < k.sent.size(); ++i)
            EXPECT_EQ(uint32_t(at(r, 22284 + i * 4)), k.sent[i]) << k.name << " time " << i;
        EXPECT_EQ(at(r, 22280), k.count) << k.name << ": the count goes back as read";
    }

    // More times than the list has room for: the 43 places are listed and
    // sorted, the bytes after them are not touched.
    Camera many;
    // Filled in ascending order, so the page has to turn the whole list round: 43000 comes first
    // and 1000 last.
    std::vector<uint32_t> times;
    for (uint32_t i = 1; i <= 43; ++i)
        times.push_back(i * 1000);
    // The list ends at 22284 + 43 * 4 = 22456, so the marker stands right behind it and would be
    // overwritten by a 44th time.
    many.times(1000, times).set(22456, 0x11223344);
    show(many.r);
    // The automatic mode and 43 times.
    EXPECT_EQ(combo("comboBoxExposureMode")->count(), 44);
    EXPECT_EQ(combo("comboBoxExposureMode")->itemText(1), h + "1/23");
    // The record's window is zero, and a lower bound of 0 would be refused in automatic mode, so
    // nothing would be sent.
    edit("lineEditExposureModeTimeLower")->setText("1");
    edit("lineEditExposureModeTimeUpper")->setText("2");
    const QByteArray r = apply();
    EXPECT_EQ(uint32_t(at(r, 22284)), 43000u);
    EXPECT_EQ(uint32_t(at(r, 22284 + 42 * 4)), 1000u);
    EXPECT_EQ(at(r, 22456), 0x11223344);
}

TEST_F(CameraParamConfigTest, TheAutomaticExposureWindowIsCheckedBeforeASave)
{
    const QString refusal = QStringLiteral("The exposure time must be more than 0.1 ms and less than 80 ms");
    struct Case
    {
        QString lower, upper;
        int savedLower, savedUpper; // -1: refused
    };
    const Case cases[] = {
        {"0.1", "80", 100, 80000},      {"0.1", "80.0", 100, 80000},
        {"12.345", "40", 12345, 40000}, {"0.099", "20", -1, -1},
        {"1", "80.001", -1, -1},        {"1", "100", -1, -1},
        {"0", "80.0", -1, -1},          {"", "", -1, -1},
        {"80", "80", 80000, 80000},
    };
    // A stored 0 is displayed differently on the two sides: as 0 in the lower field and as 80.0,
    // the top of the range, in the upper one.
    show(Camera().set(param(0, 24), 0).set(param(0, 28), 0).r);
    EXPECT_EQ(edit("lineEditExposureModeTimeLower")->text(), "0");
    EXPECT_EQ(edit("lineEditExposureModeTimeUpper")->text(), "80.0");
    for (const Case &k : cases) {
        // A lower value above the upper one would raise the upper field; no row has such a pair,
        // so both texts stand as given when Apply is clicked.
        edit("lineEditExposureModeTimeUpper")->setText(k.upper);
        edit("lineEditExposureModeTimeLower")->setText(k.lower);
        // Replaces the last message by an empty one, so that the refusal found below comes from
        // this row and not from an earlier one.
        FancyMessageBox::showMessage(QString());
        const QByteArray r = apply();
        if (k.savedLower < 0) {
            EXPECT_TRUE(r.isEmpty()) << k.lower.toStdString() << " " << k.upper.toStdString();
            EXPECT_EQ(lastToast(), refusal);
        } else {
            ASSERT_EQ(r.size(), Length) << k.lower.toStdString();
            EXPECT_EQ(at(r, param(0, 24)), k.savedLower);
            EXPECT_EQ(at(r, param(0, 28)), k.savedUpper);
        }
    }
    // A refused OK stays on the page with the user's input.
    edit("lineEditExposureModeTimeUpper")->setText("90");
    button("OK")->click();
    settle();
    EXPECT_TRUE(window().page(Function)->isVisible());
    EXPECT_EQ(edit("lineEditExposureModeTimeUpper")->text(), "90");

    // A fixed shutter time leaves the stored window alone.
    show(Camera().times(1, {1000}).set(param(0, 20), 1).set(param(0, 24), 5).set(param(0, 28), 900000).r);
    QByteArray r = apply();
    EXPECT_EQ(at(r, param(0, 24)), 5);
    EXPECT_EQ(at(r, param(0, 28)), 900000);
}

// The upper field is raised to the lower one but is not taken down again. This applies on reading,
// where 20000 and 10000 are both shown as 20.000, and while typing.
TEST_F(CameraParamConfigTest, TheLongestTimeFollowsAShortestTimeAboveIt)
{
    show(Camera().set(param(0, 24), 20000).set(param(0, 28), 10000).r);
    EXPECT_EQ(edit("lineEditExposureModeTimeLower")->text(), "20.000");
    EXPECT_EQ(edit("lineEditExposureModeTimeUpper")->text(), "20.000");
    show(Camera().set(param(0, 24), 100).set(param(0, 28), 40000).r);
    EXPECT_EQ(edit("lineEditExposureModeTimeLower")->text(), "0.100");
    EXPECT_EQ(edit("lineEditExposureModeTimeUpper")->text(), "40.000");
    // 55.5 is above the 40.000 in the upper field, so that field takes over the text as typed.
    edit("lineEditExposureModeTimeLower")->setText("55.5");
    EXPECT_EQ(edit("lineEditExposureModeTimeUpper")->text(), "55.5");
    // Going back to 3 leaves 55.5 standing: the earlier upper value is not remembered.
    edit("lineEditExposureModeTimeLower")->setText("3");
    EXPECT_EQ(edit("lineEditExposureModeTimeUpper")->text(), "55.5");
}

// Codes 0, 1 and 2 are the base list. Ability 34 or 189 cuts it to 0, header byte 5 adds 3, header
// byte 6 adds 4 and 5, and the row that sets ability 175 as well also offers 6. A stored code that
// is not offered falls back to 0, and that 0 is what the save writes.
TEST_F(CameraParamConfigTest, DayNightModesFollowTheDeviceAndTheGroupsTheStoredCode)
{
    struct Case
    {
        const char *name;
        std::initializer_list<int> abilities;
        std::initializer_list<size_t> header;
        int stored;
        QList<int> offered;
        int current;
        // Whether the threshold slider is shown instead of the adjustment slider. After a read
        // this follows the stored code and not the selected item: in the last row 4 is stored and
        // 0 is selected, yet the threshold stays hidden.
        bool threshold;
    };
    const Case cases[] = {
        {"a plain camera", {}, {}, 2, {0, 1, 2}, 2, true},
        {"no colour modes (34)", {34}, {}, 1, {0}, 0, true},
        {"no colour modes (189)", {189}, {}, 0, {0}, 0, true},
        {"smart alert", {}, {5}, 3, {0, 1, 2, 3}, 3, false},
        {"adjustable", {}, {6}, 5, {0, 1, 2, 4, 5}, 5, false},
        {"everything", {175}, {5, 6}, 6, {0, 1, 2, 3, 4, 5, 6}, 6, false},
        {"a stored code not offered", {}, {}, 4, {0, 1, 2}, 0, false},
    };
    for (const Case &k : cases) {
        Camera cam;
        for (size_t h : k.header)
            cam.flag(h);
        // The 4 is the adjustment the slider must show when header byte 6 is set; the window of
        // 100 to 200 makes the save possible.
        cam.set(param(0, 4), k.stored).set(paramEx(0, 48), 4).set(param(0, 24), 100).set(param(0, 28), 200);
        show(cam.r, 0, k.abilities);
        QComboBox *c = combo("comboBoxDayNightMode");
        EXPECT_EQ(codes(c), k.offered) << k.name;
        EXPECT_EQ(c->currentData().toInt(), k.current) << k.name;
        QWidget *page = window().page(Function);
        EXPECT_EQ(get<QSlider>("horizontalSliderDNCThreshold")->isVisibleTo(page), k.threshold) << k.name;
        EXPECT_EQ(get<QSlider>("SoftPhotoAdjustSlider")->isVisibleTo(page), !k.threshold) << k.name;
        // The slider's value is compared only for records with header byte 6; for the others no
        // particular value is expected.
        const bool adjustable = std::find(k.header.begin(), k.header.end(), 6) != k.header.end();
        if (adjustable) {
            EXPECT_EQ(get<QSlider>("SoftPhotoAdjustSlider")->value(), 4) << k.name;
            EXPECT_EQ(get<QLabel>("SoftPhotoAdjustSliderValue")->text(), "4") << k.name;
        }

        const QByteArray r = apply();
        ASSERT_EQ(r.size(), Length) << k.name;
        EXPECT_EQ(at(r, param(0, 4)), k.current) << k.name;
        EXPECT_EQ(r[23288], char(k.current == 3 ? 1 : 0)) << k.name << ": the smart alert byte";
    }
    // Choosing a mode switches the groups at once.
    show(Camera().flag(6).set(param(0, 24), 100).set(param(0, 28), 200).r);
    // Looked up by code, because with 0, 1, 2, 4 and 5 offered, code 4 is at index 3.
    combo("comboBoxDayNightMode")->setCurrentIndex(combo("comboBoxDayNightMode")->findData(4));
    EXPECT_FALSE(get<QSlider>("horizontalSliderDNCThreshold")->isVisibleTo(window().page(Function)));
    get<QSlider>("SoftPhotoAdjustSlider")->setValue(2);
    EXPECT_EQ(at(apply(), paramEx(0, 48)), 0) << "the adjustment is written only with ability 189";
    // The same record with ability 189 added: now the slider's 2 reaches the record, where it
    // stayed 0 before.
    show(Camera().flag(6).set(param(0, 24), 100).set(param(0, 28), 200).r, 0, {189});
    get<QSlider>("SoftPhotoAdjustSlider")->setValue(2);
    EXPECT_EQ(at(apply(), paramEx(0, 48)), 2);
}

TEST_F(CameraParamConfigTest, ValuesAreShownAndSavedOrGoBackAsReadWhenNoItemFits)
{
    // Channel 2 is used, so the fields are read and written at offsets other than those of the
    // first entry. Scene mode 5 and level 9 have no item in their lists.
    Camera cam;
    cam.set(param(2, 0), 5)   // scene mode beyond the list
        .set(param(2, 52), 5) // slow shutter: index 2
        .set(param(2, 36), 1) // AGC on
        .set(param(2, 32), 77)
        .set(param(2, 68), 9) // day NT level beyond the list
        .set(param(2, 60), 35)
        .set(param(2, 64), 8)
        .set(paramEx(2, 4), 0) // wide dynamic range off
        .set(paramEx(2, 0), 66)
        .set(paramEx(2, 32), 3)
        .set(param(2, 24), 100)
        .set(param(2, 28), 200);
    show(cam.r, 2, {171});
    QWidget *page = window().page(Function);
    EXPECT_EQ(combo("comboBoxSceneMode")->currentIndex(), -1);
    // The stored 5 is halved in whole numbers to index 2. The save writes 2 * 2 = 4, so an odd
    // value does not come back unchanged even without an edit.
    EXPECT_EQ(combo("comboBoxSlowShutter")->currentText(), "Middle");
    EXPECT_EQ(combo("comboBoxDayNTLevel")->currentIndex(), -1);
    EXPECT_EQ(edit("lineEditAGCUpper")->text(), "77");
    EXPECT_TRUE(edit("lineEditAGCUpper")->isEnabled());
    EXPECT_FALSE(edit("lineEditWideDynamicUpper")->isEnabled());
    EXPECT_EQ(get<QLabel>("label_13")->text(), "35");
    EXPECT_EQ(get<QLabel>("label_14")->text(), "8");
    EXPECT_TRUE(combo("comboBoxParamMode")->isVisibleTo(page));
    EXPECT_EQ(combo("comboBoxParamMode")->currentText(), "CorridorMode2");
    EXPECT_FALSE(combo("comboBoxClearFog")->isVisibleTo(page)) << "no clear fog without header byte 2";
    EXPECT_FALSE(combo("comboBoxFisheyeSecene")->isVisibleTo(page));

    // Nothing has been edited yet, so this save shows what the page does by itself with the values
    // it read.
    QByteArray r = apply();
    ASSERT_EQ(r.size(), Length);
    EXPECT_EQ(at(r, param(2, 0)), 5) << "no current item: the value read goes back";
    EXPECT_EQ(at(r, param(2, 68)), 9);
    EXPECT_EQ(at(r, param(2, 52)), 4) << "the slow shutter is stored doubled";
    EXPECT_EQ(at(r, paramEx(2, 32)), 3);

    // Index 1 switches the range on, which enables its level field, so that the 100 typed next is
    // saved.
    combo("comboBoxWideDynamic")->setCurrentIndex(1);
    EXPECT_TRUE(edit("lineEditWideDynamicUpper")->isEnabled());
    edit("lineEditWideDynamicUpper")->setText("100");
    edit("lineEditAEReference")->setText("");
    combo("comboBoxSceneMode")->setCurrentIndex(2);
    combo("comboBoxParamMode")->setCurrentIndex(1);
    r = apply();
    EXPECT_EQ(at(r, paramEx(2, 4)), 1);
    EXPECT_EQ(at(r, paramEx(2, 0)), 100);
    EXPECT_EQ(at(r, param(2, 8)), 0) << "a level that is no number is stored as 0";
    EXPECT_EQ(at(r, param(2, 0)), 2);
    EXPECT_EQ(at(r, paramEx(2, 32)), 1);

    // Without ability 171 the image mode is neither shown nor written.
    show(cam.r, 2);
    EXPECT_FALSE(combo("comboBoxParamMode")->isVisibleTo(window().page(Function)));
    // The hidden list can still be changed from code. The 3 in the record must survive this, which
    // proves that the write depends on the ability and not on the list.
    combo("comboBoxParamMode")->setCurrentIndex(0);
    EXPECT_EQ(at(apply(), paramEx(2, 32)), 3);
}

// The mount decides which views are offered: four for mount 0, only view 3 for mount 2, and none
// for 1 and 5. Header bytes 2 and 4 are set so that the clear fog and fisheye rows appear.
TEST_F(CameraParamConfigTest, ClearFogAndFisheyeRowsFollowTheHeader)
{
    struct Case
    {
        int mount, view;
        QList<int> views;
        int current; // -1: none
        // Two cases without a current item differ here. With views on offer, an unknown one goes
        // back as read, such as 7; with an empty list 0 is stored, so view 10 of mount 1 is lost.
        int savedView;
    };
    const Case cases[] = {
        {0, 6, {0, 1, 6, 10}, 2, 6}, {0, 7, {0, 1, 6, 10}, -1, 7}, {1, 10, {}, -1, 0}, {2, 3, {3}, 0, 3},
        {5, 1, {}, -1, 0},
    };
    for (const Case &k : cases) {
        Camera cam;
        // Clear fog has 12 bytes per channel, so channel 1 starts at 22456 + 12, with its level
        // four bytes further on. Mount and view exist once for the whole record.
        cam.flag(2).flag(4).set(23224, k.mount).set(23228, k.view).set(22456 + 12, 1).set(22456 + 16, 42);
        cam.set(param(1, 24), 100).set(param(1, 28), 200);
        show(cam.r, 1);
        QWidget *page = window().page(Function);
        EXPECT_TRUE(combo("comboBoxFisheyeSecene")->isVisibleTo(page));
        EXPECT_FALSE(combo("comboBoxFisheyeApp")->isEnabled());
        // The mount list has items for 0 to 2; mount 5 leaves it without a selection.
        EXPECT_EQ(combo("comboBoxFisheyeApp")->currentIndex(), k.mount <= 2 ? k.mount : -1);
        EXPECT_EQ(codes(combo("comboBoxFisheyeSecene")), k.views) << "mount " << k.mount;
        EXPECT_EQ(combo("comboBoxFisheyeSecene")->currentIndex(), k.current) << "mount " << k.mount;
        EXPECT_EQ(combo("comboBoxClearFog")->currentText(), "ON");
        EXPECT_EQ(edit("lineEditClearFogLevel")->text(), "42");
        EXPECT_TRUE(edit("lineEditClearFogLevel")->isEnabled());
        // Switching clear fog off locks the level field but does not clear it: the 42 is still in
        // the saved record.
        combo("comboBoxClearFog")->setCurrentIndex(0);
        EXPECT_FALSE(edit("lineEditClearFogLevel")->isEnabled());
        const QByteArray r = apply();
        EXPECT_EQ(at(r, 23228), k.savedView) << "mount " << k.mount;
        EXPECT_EQ(at(r, 23224), k.mount) << "the mount is never written";
        EXPECT_EQ(r[22456 + 12], char(0));
        EXPECT_EQ(at(r, 22456 + 16), 42);
    }
}

TEST_F(CameraParamConfigTest, AFailedReadLeavesOnlyCancel)
{
    // Must be set before show(), because the page reads the device as it opens.
    host().readResult = 0;
    show(Camera().r);
    EXPECT_FALSE(button("Apply")->isEnabled());
    EXPECT_FALSE(button("OK")->isEnabled());
    EXPECT_TRUE(button("Cancel")->isEnabled());
    button("Cancel")->click();
    settle();
    EXPECT_FALSE(window().page(Function)->isVisible());
    // No Apply has cleared the recorded writes in this test, so an empty result covers everything
    // since its start.
    EXPECT_TRUE(saved().isEmpty());
}

} // namespace
