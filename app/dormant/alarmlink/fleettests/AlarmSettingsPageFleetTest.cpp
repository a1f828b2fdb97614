// The per-channel client alarm settings page over the facade and the real
// library: the channel's record read from the user's alarm settings store,
// one alarm type applied, the whole record stored and read back.
#include "CALarmSetWidget.h"
#include "CAlarmLinkWidget.h"
#include "CTabWidget.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "FleetFacade.h"
#include "SimulatedGrid.h"
#include "ui_CAlarmLinkWidget.h"

#include <QFrame>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr char Address[] = "127.0.0.12"; // "Demo DVR"

QString toast()
{
    return FancyMessageBox::Instance()->text();
}

// A failed read is recorded as a test failure but does not stop the test; the caller then goes on
// with whatever the zeroed record holds.
AlarmTypeSettings stored(int device, int channel)
{
    AlarmTypeSettings out{};
    EXPECT_EQ(Halvo_Client_GetDeviceAlarmSettingConfig(device, channel, &out), 1);
    return out;
}

// Finds an editor by its visible tab title, so it depends on the untranslated texts. Null means no
// such tab, or a tab whose page is not a CAlarmLinkWidget.
CAlarmLinkWidget *editorOfTab(CALarmSetWidget &page, const QString &tab)
{
    for (int i = 0; i < page.tabs()->count(); ++i)
        if (page.tabs()->tabText(i) == tab)
            return qobject_cast<CAlarmLinkWidget *>(page.tabs()->widget(i));
    return nullptr;
}

// Compares every byte of the entry, so a change in a field the page doesn't display is noticed
// too.
bool sameEntry(const AlarmTypeSetting &a, const AlarmTypeSetting &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(AlarmSettingsPageFleet, ChannelSettingsRoundTripThroughTheStore)
{
    // Held by pointer so that it can be destroyed at a chosen point in the shutdown at the end of
    // the test.
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
    const int device = live->deviceId();
    // This device and the next exist only to be refused: their vendors are the ones the page is
    // expected to report as unsupported.
    const int onvif = Halvo_Client_AddDeviceByIP("127.0.0.250", 80, "admin", "", HalvoVendor_Onvif, "Cam", 0, 0, 0, 0);
    const int vendor10 =
        Halvo_Client_AddDeviceByIP("127.0.0.251", 80, "admin", "", HalvoVendor_KorvelVariant10, "Box", 0, 0, 0, 0);
    ASSERT_GT(onvif, 0);
    ASSERT_GT(vendor10, 0);
    fleetfacade::start();
    {
        CALarmSetWidget page;
        page.resize(1100, 700);
        page.show();
        ASSERT_EQ(page.tabs()->count(), 9);
        for (int i = 0; i < page.tabs()->count(); ++i)
            EXPECT_NE(qobject_cast<CAlarmLinkWidget *>(page.tabs()->widget(i))->alarmType(), 7) << "no blur check tab";
        EXPECT_FALSE(page.mainFrame()->isEnabled());

        struct Refused
        {
            long device;
            int channel;
            const char *toast;
        };
        const Refused refused[] = {
            {device, -1, "Please select an available channel!"},
            {0, 0, "Please select an available channel!"},
            {onvif, 0, "Device does not support!"},
            {vendor10, 0, "Device does not support!"},
        };
        for (const Refused &r : refused) {
            // The message is blanked before each click. Neighbouring rows expect the same text, so
            // without this a click that showed nothing would pass on the message of the row
            // before.
            FancyMessageBox::showMessage(QString());
            page.onClickedDeviceChannel(r.device, r.channel);
            EXPECT_EQ(toast(), r.toast) << r.device << "/" << r.channel;
            EXPECT_FALSE(page.mainFrame()->isEnabled()) << r.device << "/" << r.channel;
            EXPECT_FALSE(page.readSucceeded());
        }

        // Nothing stored for channel 1 yet: the library's defaults in every tab.
        const AlarmTypeSettings defaults = stored(device, 1);
        page.onClickedDeviceChannel(device, 1);
        ASSERT_TRUE(page.mainFrame()->isEnabled());
        // Entries are looked up by the editor's alarmType() and not by tab position, because type
        // 7 has no tab and the two may therefore differ.
        for (CAlarmLinkWidget *editor : page.editors()) {
            EXPECT_TRUE(sameEntry(editor->entry(), defaults.Entries[editor->alarmType()])) << editor->alarmType();
            EXPECT_EQ(editor->form()->lineEditShowTime->text().toInt(), defaults.Entries[editor->alarmType()].ShowTime);
        }

        CAlarmLinkWidget *human = editorOfTab(page, "Human Detect");
        ASSERT_NE(human, nullptr);
        ASSERT_EQ(human->alarmType(), 8);
        human->form()->lineEditShowTime->setText("33");
        human->form()->checkBoxRecord->setChecked(true);
        human->form()->timeEditAlarmTimeBegin->setTime(QTime(1, 2, 5));
        // Blanked again, so the success text checked below can only come from this Apply.
        FancyMessageBox::showMessage(QString());
        human->onBtnApply();
        EXPECT_EQ(toast(), "Save Success!");

        const AlarmTypeSettings after = stored(device, 1);
        EXPECT_EQ(after.Entries[8].ShowTime, 33);
        EXPECT_EQ(after.Entries[8].RecordEnable, 1);
        // The begin time is stored as seconds since midnight: 01:02:05 is 3600 + 120 + 5 = 3725.
        EXPECT_EQ(after.Entries[8]._nBeginTime, 3725);
        // Apply stores the whole record of the channel, so the entries of the other types must
        // come back exactly as they were read.
        for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
            if (i != 8) {
                EXPECT_TRUE(sameEntry(after.Entries[i], defaults.Entries[i])) << "entry " << i << " as read";
            }
        }
        // Nothing was stored for channel 0, so it still has to give the default entry after
        // channel 1 was saved.
        EXPECT_TRUE(sameEntry(stored(device, 0).Entries[8], defaults.Entries[8])) << "only the kept channel";

        // Another channel and back: the page shows what the store kept.
        page.onClickedDeviceChannel(device, 0);
        // The same editor is checked after each click, which shows that the page refills its
        // existing editors when the channel changes; 33 must give way to the default and then
        // return.
        EXPECT_EQ(human->form()->lineEditShowTime->text(), QString::number(defaults.Entries[8].ShowTime));
        page.onClickedDeviceChannel(device, 1);
        EXPECT_EQ(human->form()->lineEditShowTime->text(), "33");
        EXPECT_TRUE(human->form()->checkBoxRecord->isChecked());

        // A refused click between: an Apply cannot store the earlier
        // channel's record for the refused one.
        page.onClickedDeviceChannel(onvif, 0);
        human->onBtnApply();
        // The read is expected to succeed even though nothing was stored for this device, so the
        // show time tells the outcome: 33 would mean that channel 1's edit had been written here.
        AlarmTypeSettings none{};
        EXPECT_EQ(Halvo_Client_GetDeviceAlarmSettingConfig(onvif, 0, &none), 1);
        EXPECT_NE(none.Entries[8].ShowTime, 33);
    }
    // The page is already gone, as its scope has ended. The facade is detached first, then the
    // simulated grid is destroyed, and the facade is stopped last.
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
