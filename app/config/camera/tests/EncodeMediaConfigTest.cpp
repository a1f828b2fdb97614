// The encode media page on the fake host: what it keeps of the record, the
// capabilities it offers, the bit-rate lists from the library's answers,
// the budget check after a resolution change, smart encoding, profiles and
// the save.
#include "EncodeMediaHarness.h"

#include <QTabWidget>
#include <QToolButton>

namespace {

using E = EncodeConfigInfo;
using res::bit;

// Channel 1 of a four-channel recorder: H.264 720P main, CIF extra, the
// lists the device offers and a capacity that fits both streams.
EncodeTestRecord recorder()
{
    // Compression 7 is H.264 and 8 is H.265. The last argument of list is the number of entries in
    // that table.
    EncodeTestRecord t;
    t.put(E::AnalogChannels, 4).put(E::MaxMainFps, 25).put(E::MaxExtraFps, 25);
    t.list(E::MainCompressions, bit(7) | bit(8), 9).list(E::ExtraCompressions, bit(7) | bit(8), 9);
    t.list(E::MainResolutions, bit(res::D1) | bit(res::P720) | bit(res::P1080), 32);
    t.list(E::ExtraResolutions, bit(res::CIF) | bit(res::QCIF), 32);
    // Only channel 1 has its video on. The main I-frame interval is 2 and the extra one 3, so a
    // test can tell when the page mixes up the two streams.
    for (int ch = 0; ch < 4; ++ch)
        t.channel(ch, {7, res::P720, 1, 4, 20, 2048, 2, ch == 1}, {7, res::CIF, 1, 3, 10, 256, 3, ch == 1});
    return t;
}

// The fields the page may write for an own channel ch.
confharness::Fields ownFields(size_t entry, int ch)
{
    // Each field is an offset and a length in bytes. A byte outside these ranges must come back
    // from a save as it was read, so a new field the page writes has to be added here.
    confharness::Fields f{{E::H265InUse, 2}, {E::ProfileIndex, 4}, {E::ExtraResolutions, 128}};
    for (size_t format : {E::Main, E::Extra}) {
        // The 28 bytes are the seven 4-byte values of a stream's format; the video flag is listed
        // on its own because it is not among them.
        f.push_back({entry + format, 28});
        f.push_back({entry + format + E::VideoEnabled, 2});
    }
    // The bound keeps a channel number outside 0 to 63 from producing offsets beyond the
    // per-channel tables.
    if (ch >= 0 && ch < 64) {
        f.push_back({E::ProfileSettings + E::ProfileSettingsStride * size_t(ch), 8});
        f.push_back({E::SmartOn + size_t(ch), 1});
        f.push_back({E::SmartModes + E::SmartModesStride * size_t(ch), 12});
    }
    return f;
}

class EncodeMediaConfigTest : public EncodeMediaHarness
{
};

TEST_F(EncodeMediaConfigTest, KeepsWhatItDoesNotOwnOnOwnAndDigitalChannels)
{
    // The media page is a tab inside the container, so the shared checks need to be told how to
    // reach it, and that applying goes through the container.
    const auto findPage = [](QWidget *opened) -> CConfigPageBase * {
        return qobject_cast<CEncodeConfig *>(opened)->mediaPage();
    };
    const auto apply = [](QWidget *opened) { qobject_cast<CEncodeConfig *>(opened)->onApply(); };
    {
        confharness::PageCase c = confharness::PageCase::forFunction(Function, CEncodeMediaConfig::Type, E::Length);
        c.channel = 2;
        c.findPage = findPage;
        c.containerApply = apply;
        // Pins the values that decide where channel 2 lives: with four own channels it is an own
        // one, which is what ownedFields assumes below.
        c.prepareRecord = [](QByteArray &r) {
            put32(r, E::AnalogChannels, 4);
            put32(r, E::MaxMainFps, 25);
            put32(r, E::MaxExtraFps, 25);
        };
        c.ownedFields = [](int ch) { return ownFields(EncodeTestRecord::own(ch), ch); };
        // Several seeds, so that a byte which happens to match in one record does not hide a wrong
        // write.
        for (uint32_t seed : {3u, 41u, 2024u})
            EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
        EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
        EXPECT_TRUE(checkIgnoresForeignAnswers(c));
    }
    {
        // Channel 5 of four own ones lives in row 1 of the digital table, at
        // the first position while its home entry's video is off.
        confharness::PageCase c = confharness::PageCase::forFunction(Function, CEncodeMediaConfig::Type, E::Length);
        c.channel = 5;
        c.findPage = findPage;
        c.containerApply = apply;
        // Four own channels put channel 5 in row 5 - 4 = 1. The home entry's video byte is cleared
        // because any other value could select another position than the one ownedFields names.
        c.prepareRecord = [](QByteArray &r) {
            put32(r, E::AnalogChannels, 4);
            put32(r, E::DigitalChannels, 1);
            put32(r, E::MaxMainFps, 30);
            put32(r, E::MaxExtraFps, 30);
            r[qsizetype(EncodeTestRecord::digital(5, 5) + E::VideoEnabled)] = 0;
        };
        // The entry is the digital one, but the profile and smart tables are still indexed by the
        // channel number, 5. The home entry is not listed, so it has to stay as it was read.
        c.ownedFields = [](int ch) { return ownFields(EncodeTestRecord::digital(1, 0), ch); };
        for (uint32_t seed : {5u, 77u})
            EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    }
}

TEST_F(EncodeMediaConfigTest, OffersOnlyWhatTheDeviceReports)
{
    EncodeTestRecord t = recorder();
    // Differs from the main stream in both lists, so a page that used the main stream's limits for
    // the extra one would show H.265 and 25 rates.
    t.list(E::ExtraCompressions, bit(7), 9).put(E::MaxExtraFps, 15);
    QByteArray ability(204, '\0');
    ability[195] = 1; // the device names H.264 "H.265X"
    // The ability record is set for channel 1 and for channel -1, before show, because the
    // compression names are taken from it during the load.
    host().setRecord(1, 1, 0, ability);
    host().setRecord(1, -1, 0, ability);
    show(t.r);
    EXPECT_EQ(items(combo("comboBoxCompressionMain")), QStringList({"H.265X", "H.265"}));
    EXPECT_EQ(items(combo("comboBoxCompressionExtra")), QStringList({"H.265X"}));
    EXPECT_EQ(items(combo("comboBoxResolutionMain")), QStringList({"D1", "720P", "1080P"}));
    EXPECT_EQ(combo("comboBoxResolutionMain")->currentText(), "720P");
    EXPECT_EQ(items(combo("comboBoxResolutionExtra")), QStringList({"CIF", "QCIF"}));
    // The rate list runs from 1 to the device's maximum for that stream, so its length is that
    // maximum: 25 here and 15 for the extra stream.
    EXPECT_EQ(combo("comboBoxFPSMain")->count(), 25);
    EXPECT_EQ(combo("comboBoxFPSMain")->currentText(), "20");
    EXPECT_EQ(combo("comboBoxFPSExtra")->count(), 15);
    EXPECT_EQ(combo("comboBoxQualityMain")->currentText(), "Good");
    EXPECT_EQ(combo("comboBoxStreamCtrlMain")->currentText(), "VBR");
    // Under VBR the quality is the user's choice and the bit rate is not, so exactly one of the
    // two lists is enabled.
    EXPECT_FALSE(combo("comboBoxBitRateMain")->isEnabled());
    EXPECT_TRUE(combo("comboBoxQualityMain")->isEnabled());
    EXPECT_EQ(combo("comboBoxIFrameInterExtra")->currentText(), "3");
    // The main stream's video box cannot be changed by the user; only the extra stream can be
    // turned off.
    EXPECT_FALSE(check("checkBoxVideoMain")->isEnabled());
    EXPECT_TRUE(check("checkBoxVideoExtra")->isChecked());
    EXPECT_TRUE(requests.empty()) << "a load posts no request";
    // The bit-rate lists fill from the library's answers after the read.
    qualified(0, {1024, 2048, 3072, 0});
    // The 0 closing the main answer ends that list and is not an item. In both lists the selected
    // rate is the one in the record, 2048 and 256, and neither is the first item, so a default
    // selection would not pass.
    qualified(1, {128, 256, 384});
    EXPECT_EQ(items(combo("comboBoxBitRateMain")), QStringList({"1024", "2048", "3072"}));
    EXPECT_EQ(combo("comboBoxBitRateMain")->currentText(), "2048");
    EXPECT_EQ(combo("comboBoxBitRateExtra")->currentText(), "256");
}

TEST_F(EncodeMediaConfigTest, BitRateAnswersFillTheirStreamsList)
{
    struct Case
    {
        const char *name;
        int stream;
        std::vector<int> values;
        // The rate wanted from the list: the first item not below it is selected. With 800, the
        // items 512 and 768 are too low and 1024 is taken.
        int preset;
        QStringList items;
        QString current;
    };
    // Values are read up to the first one that is 0 or negative, and no further than the sixth. In
    // the fourth case 128 comes after -1 and is dropped; in the last, 7 and 8 are cut off.
    const Case cases[] = {
        {"the first not below the preset", 0, {512, 768, 1024, 0}, 800, {"512", "768", "1024"}, "1024"},
        {"none qualifies: the last", 0, {512, 768, 1024, 0}, 2048, {"512", "768", "1024"}, "1024"},
        {"a first 0 empties the list", 1, {0, 768}, 0, {}, ""},
        {"a negative value ends the list", 1, {64, -1, 128}, 0, {"64"}, "64"},
        {"at most six values", 0, {1, 2, 3, 4, 5, 6, 7, 8}, 6, {"1", "2", "3", "4", "5", "6"}, "6"},
    };
    show(recorder().r);
    // The page is shown once and the cases follow each other on it, so an answer must replace the
    // items of the one before instead of adding to them.
    for (const Case &c : cases) {
        answer(c.stream, c.values, c.preset);
        QComboBox *list = combo(c.stream == 0 ? "comboBoxBitRateMain" : "comboBoxBitRateExtra");
        EXPECT_EQ(items(list), c.items) << c.name;
        EXPECT_EQ(list->currentText(), c.current) << c.name;
    }
}

TEST_F(EncodeMediaConfigTest, AnswersForAnotherDeviceOrChannelAreNotThePages)
{
    show(recorder().r);
    // The page's own answer comes first, so the list has contents that a foreign answer could
    // spoil. The three after it each differ from the page in the device or the channel.
    answer(0, {100, 200}, 0);
    answer(0, {7, 8}, 0, 2, 1);
    answer(0, {7, 8}, 0, 1, 2);
    qualified(0, {7, 8}, 1, 3);
    EXPECT_EQ(items(combo("comboBoxBitRateMain")), QStringList({"100", "200"}));
}

TEST_F(EncodeMediaConfigTest, AResolutionChangeRunsTheBudgetCheckAndSettles)
{
    struct Case
    {
        const char *name;
        int standard;
        int64_t power;
        int64_t channelCap;
        int mainFps, extraFps;
        QStringList extraResolutions;
    };
    // Main 1080P at 20 fps after the change; the device allows D1, CIF and
    // QCIF beside 1080P.
    const Case cases[] = {
        {"room for everything", 0, 2073600LL * 25 + 405504LL * 25, 0, 25, 25, {"D1", "CIF", "QCIF"}},
        {"the cap leaves the extra stream CIF",
         0,
         2073600LL * 25 + 405504LL * 25,
         2073600LL * 20 + 101376LL * 3,
         20,
         3,
         {"CIF", "QCIF"}},
        {"NTSC frame rates", 1, 2073600LL * 30 + 337920LL * 30, 0, 30, 30, {"D1", "CIF", "QCIF"}},
        {"no capacity: the lists keep the streams' rates", 0, 0, 0, 20, 10, {"CIF", "QCIF"}},
        {"a cap below the main picture: no main frame rate fits", 0, 2073600LL * 25, 1000, 0, 10, {"CIF", "QCIF"}},
    };
    for (const Case &c : cases) {
        EncodeTestRecord t = recorder();
        t.put(E::VideoStandard, c.standard).put(E::EncodePower, int32_t(c.power));
        // Both device maxima are raised from 25 to 30; otherwise they would hide the 30 fps of the
        // NTSC case. The 25 in the PAL case then comes from the standard.
        t.put(E::ChannelPower + 4, int32_t(c.channelCap)).put(E::MaxMainFps, 30).put(E::MaxExtraFps, 30);
        // The mask goes into the 1080P row because the check runs with the main resolution
        // selected below, not with the 720P that was loaded.
        t.extraMask(1, res::P1080, bit(res::D1) | bit(res::CIF) | bit(res::QCIF));
        show(t.r);
        combo("comboBoxResolutionMain")->setCurrentIndex(2); // 1080P
        // The change itself posts just the main stream's bit-rate request; the request for the
        // extra stream follows later.
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_EQ(requests[0].stream, 0) << c.name;
        EXPECT_EQ(requests[0].channel, 1) << c.name;
        // The held record already has the new resolution while the request is still unanswered.
        EXPECT_EQ(get32(held(), EncodeTestRecord::own(1) + E::Main + E::Resolution), res::P1080) << c.name;
        // The frame-rate and extra resolution lists are compared only after this answer, when the
        // check has done its work.
        answer(0, {1024, 2048}, 0);
        EXPECT_EQ(combo("comboBoxFPSMain")->count(), c.mainFps) << c.name;
        EXPECT_EQ(combo("comboBoxFPSExtra")->count(), c.extraFps) << c.name;
        // Item i stands for i + 1 fps, so 20 fps is index 19. The rate is lowered when the list is
        // shorter, and with no rate at all the result is -1, Qt's index for no selection.
        EXPECT_EQ(combo("comboBoxFPSMain")->currentIndex(), std::min(20, c.mainFps) - 1) << c.name;
        EXPECT_EQ(items(combo("comboBoxResolutionExtra")), c.extraResolutions) << c.name;
        EXPECT_EQ(combo("comboBoxResolutionExtra")->currentText(), "CIF") << c.name;
        bool reselected = false;
        // Searches all the requests, since the place of this one among them is not part of what is
        // tested.
        for (const Request &r : requests)
            reselected = reselected || (r.stream == 1 && r.int7 == 1 && !r.frameChange);
        EXPECT_TRUE(reselected) << c.name << ": the check's own extra re-selection carries the flag";
        // What the save sends: the extra resolutions offered now.
        for (int r = 0; r < 32; ++r)
            EXPECT_EQ(get32(held(), E::ExtraResolutions + 4 * size_t(r)) != 0,
                      c.extraResolutions.contains(EncodeResolutionTable::name(r)))
                << c.name << " " << r;
        // Answering every request posts no further check: it settles.
        for (int round = 0; round < 10 && !requests.empty(); ++round) {
            // Works on a list of its own because answering may post new requests, and growing the
            // vector being walked would invalidate the loop. The clear is needed as a moved-from
            // vector has no guaranteed contents.
            const std::vector<Request> asked = std::move(requests);
            requests.clear();
            for (const Request &r : asked)
                answer(r.stream, {512, 1024}, 0);
        }
        EXPECT_TRUE(requests.empty()) << c.name;
    }
}

TEST_F(EncodeMediaConfigTest, ChangingToH265MovesBothStreamsAndTheSmartLists)
{
    EncodeTestRecord t = recorder();
    // Gives each stream its own smart list; both are compared after the change.
    t.byte(E::SmartPerStream, 1);
    show(t.r);
    EXPECT_EQ(items(combo("comboBoxSmartH264V2Main")), QStringList({"Close", "H264+", "H265x"}));
    // The items are H.264 and H.265 in the order of compressions 7 and 8, so index 1 writes 8.
    combo("comboBoxCompressionMain")->setCurrentIndex(1); // H.265
    const QByteArray r = held();
    EXPECT_EQ(get32(r, EncodeTestRecord::own(1) + E::Main + E::Compression), 8);
    EXPECT_EQ(get32(r, EncodeTestRecord::own(1) + E::Extra + E::Compression), 8);
    // One flag byte a stream, the main one first.
    EXPECT_EQ(r[qsizetype(E::H265InUse)], 1);
    EXPECT_EQ(r[qsizetype(E::H265InUse + 1)], 1);
    // Both streams changed compression, so the bit rates of both are asked for again, the main
    // stream first.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].stream, 0);
    EXPECT_EQ(requests[1].stream, 1);
    // The choices depend on the compression: the H.264 names are replaced in both lists, not only
    // in the one whose compression was selected.
    EXPECT_EQ(items(combo("comboBoxSmartH264V2Main")), QStringList({"Close", "H265+", "H265++"}));
    EXPECT_EQ(items(combo("comboBoxSmartH264V2Extra")), QStringList({"Close", "H265+", "H265++"}));
    // The save keeps the extra compression the main list's change wrote,
    // although the hidden extra list still shows what the load chose.
    const QByteArray saved = applyPage(Function, CEncodeMediaConfig::Type);
    // Stops here when nothing was saved, as the reads below would go beyond an empty array.
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(get32(saved, EncodeTestRecord::own(1) + E::Main + E::Compression), 8);
    EXPECT_EQ(get32(saved, EncodeTestRecord::own(1) + E::Extra + E::Compression), 8);
}

TEST_F(EncodeMediaConfigTest, SmartEncodingLocksIntervalAndStreamControl)
{
    struct Case
    {
        const char *name;
        bool perStream;
        // With one setting for the whole channel, the main list's choice locks the extra stream's
        // lists too.
        bool extraLocked;
    };
    for (const Case &c : {Case{"a mode per stream", true, false}, Case{"one setting a channel", false, true}}) {
        EncodeTestRecord t = recorder();
        t.byte(E::SmartPerStream, c.perStream ? 1 : 0).byte(E::SmartSingle, 1);
        // Both streams start away from VBR, which is 1, so the locked value below has to come from
        // the smart selection and not from the record.
        t.put(EncodeTestRecord::own(1) + E::Main + E::BitRateControl, 0);
        t.put(EncodeTestRecord::own(1) + E::Extra + E::BitRateControl, 0);
        show(t.r);
        // Index 0 is Close; index 1 is the first smart mode and is saved as 1.
        combo("comboBoxSmartH264V2Main")->setCurrentIndex(1);
        EXPECT_EQ(combo("comboBoxIFrameInterMain")->currentText(), "2") << c.name;
        EXPECT_EQ(combo("comboBoxStreamCtrlMain")->currentText(), "VBR") << c.name;
        for (const char *name : {"comboBoxIFrameInterMain", "comboBoxStreamCtrlMain", "comboBoxBitRateMain"})
            EXPECT_FALSE(combo(name)->isEnabled()) << c.name << " " << name;
        for (const char *name : {"comboBoxIFrameInterExtra", "comboBoxStreamCtrlExtra", "comboBoxBitRateExtra"})
            EXPECT_EQ(!combo(name)->isEnabled(), c.extraLocked) << c.name << " " << name;
        // Asked relative to the page, so the answer does not depend on whether the window around
        // it is shown.
        EXPECT_EQ(combo("comboBoxSmartH264V2Extra")->isVisibleTo(media()), c.perStream) << c.name;
        const QByteArray saved = applyPage(Function, CEncodeMediaConfig::Type);
        // The row of channel 1, one stride into the table. The main stream's mode is at its start
        // and the extra stream's four bytes on.
        const size_t modes = E::SmartModes + E::SmartModesStride;
        if (c.perStream) {
            EXPECT_EQ(saved[qsizetype(modes)], 1) << c.name;
            EXPECT_EQ(get32(saved, modes + 4), 0) << c.name;
        } else {
            // The single setting is one byte a channel, so channel 1 is at offset 1.
            EXPECT_EQ(saved[qsizetype(E::SmartOn + 1)], 1) << c.name;
        }
        // The locked values must reach the saved record too, not only the disabled lists.
        EXPECT_EQ(get32(saved, EncodeTestRecord::own(1) + E::Main + E::BitRateControl), 1) << c.name;
        EXPECT_EQ(get32(saved, EncodeTestRecord::own(1) + E::Main + E::IFrameInterval), 2) << c.name;
    }
}

TEST_F(EncodeMediaConfigTest, ExtraVideoOffDisablesTheExtraStream)
{
    show(recorder().r);
    // Audio is turned on first, so that the cleared box below is the effect of turning the video
    // off.
    check("checkBoxAudioExtra")->setChecked(true);
    check("checkBoxVideoExtra")->setChecked(false);
    EXPECT_FALSE(check("checkBoxAudioExtra")->isChecked());
    for (const char *name : {"comboBoxBitRateExtra", "comboBoxFPSExtra", "comboBoxIFrameInterExtra",
                             "comboBoxQualityExtra", "comboBoxResolutionExtra", "comboBoxStreamCtrlExtra"})
        EXPECT_FALSE(combo(name)->isEnabled()) << name;
    EXPECT_FALSE(check("checkBoxAudioExtra")->isEnabled());
    const QByteArray saved = applyPage(Function, CEncodeMediaConfig::Type);
    EXPECT_EQ(saved[qsizetype(EncodeTestRecord::own(1) + E::Extra + E::VideoEnabled)], 0);
    // Turning the video on again unlocks the controls without another load.
    check("checkBoxVideoExtra")->setChecked(true);
    EXPECT_TRUE(combo("comboBoxResolutionExtra")->isEnabled());
    EXPECT_TRUE(check("checkBoxAudioExtra")->isEnabled());
}

TEST_F(EncodeMediaConfigTest, ProfileListByDeviceAndMask)
{
    struct Case
    {
        const char *name;
        int deviceType;
        int profileSupported, mask, index, stored;
        QStringList items;
        QString current;
        // The setting saved is the selected position plus one, with a code four bytes after it. A
        // -1 means the page offers no profile and the stored setting must come back unchanged.
        int savedSetting, savedCode;
    };
    // On a recorder, bits 0, 1 and 2 of the mask stand for baseline, main and high. Mask 5 gives
    // baseline and high, index 1 selects high, and 2 is saved. Mask 8 has none of the three bits
    // and gives no list. An IPC ignores the mask and selects by its stored setting.
    const Case cases[] = {
        {"IPC with profiles", 2, 1, 0, 0, 2, {"baseline", "main profile", "high profile"}, "main profile", 2, 41},
        {"IPC without profiles", 2, 0, 7, 1, 2, {}, "", -1, -1},
        {"recorder mask 5", 0, 0, 5, 1, 0, {"baseline", "high profile"}, "high profile", 2, 0},
        {"recorder mask 7", 0, 0, 7, 2, 0, {"baseline", "main profile", "high profile"}, "high profile", 3, 0},
        {"recorder mask 2 selects its only item", 0, 0, 2, 2, 0, {"main profile"}, "main profile", 1, 0},
        {"recorder mask 0", 0, 0, 0, 0, 0, {}, "", -1, -1},
        {"recorder mask 8", 0, 0, 8, 0, 0, {}, "", -1, -1},
    };
    // The IPC cases need a second device, of type 2; the recorder cases keep using device 1.
    host().addDevice(2, 2, 1, 0);
    for (const Case &c : cases) {
        EncodeTestRecord t = recorder();
        t.byte(E::ProfileSupported, c.profileSupported).put(E::ProfileMask, c.mask).put(E::ProfileIndex, c.index);
        // Written to channel 0, the one the IPC cases open. The recorder cases open channel 1 and
        // select by ProfileIndex.
        t.put(E::ProfileSettings + E::ProfileSettingsStride * 0, c.stored);
        const long device = c.deviceType == 2 ? 2 : 1;
        const int ch = c.deviceType == 2 ? 0 : 1;
        host().setRecord(int(device), ch, CEncodeMediaConfig::Type, t.r);
        if (c.deviceType == 2)
            t.put(E::AnalogChannels, 1);
        show(t.r, ch, device);
        QComboBox *list = combo("comboBoxStaticEncodeMain");
        EXPECT_EQ(items(list), c.items) << c.name;
        // An empty list is hidden altogether, not shown without items.
        EXPECT_EQ(list->isVisibleTo(media()), !c.items.isEmpty()) << c.name;
        EXPECT_EQ(list->currentText(), c.current) << c.name;
        const QByteArray saved = applyPage(Function, CEncodeMediaConfig::Type);
        const size_t setting = E::ProfileSettings + E::ProfileSettingsStride * size_t(ch);
        if (c.savedSetting >= 0) {
            EXPECT_EQ(get32(saved, setting), c.savedSetting) << c.name;
            EXPECT_EQ(get32(saved, setting + 4), c.savedCode) << c.name;
        } else {
            // Compared with the record that was shown, since no list means no new value to write.
            EXPECT_EQ(get32(saved, setting), get32(t.r, setting)) << c.name;
        }
    }
}

TEST_F(EncodeMediaConfigTest, ContainerTabsButtonsAndTheHiddenSnapshotPage)
{
    show(recorder().r);
    CEncodeConfig *tabs = container();
    // The snapshot page exists in the container but has no tab.
    EXPECT_EQ(tabs->tabs()->count(), 1);
    EXPECT_EQ(tabs->tabs()->tabText(0), "Media");
    EXPECT_FALSE(tabs->snapshotPage()->isVisible());
    // Cancel sends nothing and returns to the panel.
    host().forget();
    buttonByText(tabs, "Cancel")->click();
    settle();
    EXPECT_TRUE(host().writes().isEmpty());
    EXPECT_FALSE(tabs->isVisible());
    // OK saves the media page alone and returns at once.
    show(recorder().r);
    host().forget();
    buttonByText(container(), "OK")->click();
    // Tested before settle, which shows that the container closes without waiting for the save.
    EXPECT_FALSE(container()->isVisible());
    settle();
    // Exactly one write: the snapshot page must not send a record of its own.
    ASSERT_EQ(host().writes().size(), 1);
    EXPECT_EQ(host().writes()[0].type, CEncodeMediaConfig::Type);
    // A bit-rate answer reaches the page while the container is hidden.
    answer(0, {640, 1280}, 0);
    EXPECT_EQ(items(combo("comboBoxBitRateMain")), QStringList({"640", "1280"}));
}

TEST_F(EncodeMediaConfigTest, ADigitalChannelsEditReachesItsHomeEntry)
{
    // Channel 5 of four own ones edits row 1, position 0; its home entry is
    // row 5, position 5.
    EncodeTestRecord t = recorder();
    // Four own channels and one digital make channel 5 a digital one, read from row 5 - 4 = 1.
    t.put(E::DigitalChannels, 1);
    t.format(EncodeTestRecord::digital(1, 0) + E::Main, {7, res::P720, 1, 2, 20, 2048, 2, true});
    t.format(EncodeTestRecord::digital(1, 0) + E::Extra, {7, res::CIF, 1, 3, 10, 256, 2, true});
    show(t.r, 5);
    EXPECT_EQ(combo("comboBoxQualityMain")->currentText(), "Worse");
    // The list starts at quality 1, so index 5 is stored as 6.
    combo("comboBoxQualityMain")->setCurrentIndex(5);
    const QByteArray r = held();
    EXPECT_EQ(get32(r, EncodeTestRecord::digital(1, 0) + E::Main + E::Quality), 6);
    // The same value must be in both entries, as the edit is copied from the row being edited to
    // the home entry.
    EXPECT_EQ(get32(r, EncodeTestRecord::digital(5, 5) + E::Main + E::Quality), 6);
    // The home entry was never given a resolution here, so finding 720P shows that the whole
    // format is copied, not just the changed quality.
    EXPECT_EQ(get32(r, EncodeTestRecord::digital(5, 5) + E::Main + E::Resolution), res::P720);
    EXPECT_EQ(r[qsizetype(EncodeTestRecord::digital(5, 5) + E::VideoEnabled)], 0) << "only the 28-byte format";
    // A frame-rate change sends the format before the change.
    combo("comboBoxFPSMain")->setCurrentIndex(9);
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests.back().frameChange);
    // The request carries 20 while the held record below already has 10, so the format must be
    // taken before the new rate is written.
    EXPECT_EQ(formatFps, 20);
    EXPECT_EQ(get32(held(), EncodeTestRecord::digital(1, 0) + E::Main + E::FramesPerSecond), 10);
}

} // namespace
