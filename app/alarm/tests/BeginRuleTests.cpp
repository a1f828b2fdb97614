// One rule for "the alarm begins": the alarm list's word, the alarm sound,
// the pop-up, the e-map marks and the alarm recordings all follow it.
#include "CAlarmPreviewFrame.h"
#include "CAlarmRecordHandle.h"
#include "CEMapView.h"
#include "CEMapWidget.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "EMapTestSupport.h"
#include "ui_CEMapWidget.h"

#include <QStandardItemModel>

using namespace alarmtest;

namespace {

// Map files, pictures and sounds come from the e-map fixture. The only addition is the removal of
// the record handle, done before the base takes the facade down.
class BeginRuleTest : public EMapFixture
{
protected:
    void TearDown() override
    {
        CAlarmRecordHandle::UnInstance();
        EMapFixture::TearDown();
    }
};

TEST_F(BeginRuleTest, EveryPartOfTheAlarmCentreTakesTheSameStartsAndEnds)
{
    // The state that ends an alarm is 0 for type 1 and 1 for the other types. Any other value
    // begins it, as the rows with the states 2 and 7 check.
    const struct
    {
        int type, state;
        bool begins;
    } cases[] = {
        {0, 0, true},  {0, 1, false}, {0, 2, true},  {1, 0, false}, {1, 1, true},  {1, 2, true},
        {2, 0, true},  {2, 1, false}, {3, 0, true},  {3, 1, false}, {4, 0, true},  {4, 1, false},
        {5, 0, true},  {5, 1, false}, {6, 0, true},  {6, 1, false}, {8, 0, true},  {8, 1, false},
        {9, 0, true},  {9, 1, false}, {9, 7, true},
    };
    const QString plan = picture("plan.png");
    // The marker id 5_0 stands for device 5, channel 0, the source of each alarm below.
    writeMapFile(QString("<MapInfo><Maps><Map id=\"1\" pos=\"0:0\" name=\"A\" image=\"%1\">"
                         "<Camera id=\"5_0\" pos=\"10:10\"/></Map></Maps><NextMap id=\"2\"/></MapInfo>")
                     .arg(plan)
                     .toUtf8());
    CAlarmPreviewFrame popup(nullptr, 1);
    CEMapWidget page;
    // With the map page's own preview switched off, the StartPreview calls counted below belong to
    // the pop-up.
    page.form()->checkBoxShowPriviewWhenAlarm->setChecked(false);
    page.view()->showMap("1");
    CMapLabelItem *marker = page.view()->currentScene()->item("5_0");
    CGlobalData::Instance()->setSoundPath("/snd/");
    QStandardItemModel *list = CModelManager::Instance()->getModel(8);
    using namespace SettingsKeys;
    // With the sound switches on, a silent case is due to the state of the alarm and not to a
    // setting.
    for (const BoolKey *k : {&SoundVL, &SoundIOAlarm, &SoundMD, &SoundVA, &SoundBD, &SoundDF, &SoundDE, &SoundFD,
                             &SoundHumanDetect})
        CMainIni::setValue(*k, true);

    for (const auto &c : cases) {
        const QString name = QString("type %1 state %2").arg(c.type).arg(c.state);
        AlarmTypeSetting &e = settingsOf(5, 0).Entries[c.type];
        e.ShowVideo = 1;
        e.RecordEnable = 1;
        e.RecordTime = 5;
        // Ends what the previous case left running. A blinking marker, a playing sound, a busy
        // window or a running record would otherwise be taken for an effect of this alarm, or
        // would turn it into a repeat.
        marker->onTimeOut();
        for (facadetest::FakeSound *s : sounds())
            s->finish();
        int plays = 0;
        for (facadetest::FakeSound *s : sounds())
            plays += s->plays;
        popup.closeFrame(0);
        CAlarmRecordHandle::UnInstance();
        const auto previews = script().callsTo("StartPreview").size();
        const auto recordings = script().callsTo("StartDevAlarmRecord").size();
        const Halvo_LogInfo alarm = alarmOf(5, 0, c.type, c.state);

        // The parts are called one by one with the same alarm, so a difference between them lies
        // in their own rule and not in how the alarm was passed on.
        CModelManager::Instance()->onAlarmInfo(alarm);
        facade()->onAlarmInfo(alarm);
        popup.onDeviceAlarm(alarm);
        page.onEmapAlarm(alarm);
        CAlarmRecordHandle::Instance()->onAlarmInfo(alarm);

        const QString word = list->item(list->rowCount() - 1, 2)->text();
        // The list words the states it knows.
        if (c.state == 0 || c.state == 1) {
            EXPECT_EQ(!word.endsWith("Stop"), c.begins) << qPrintable(name) << " list: " << qPrintable(word);
        }
        int playsNow = 0;
        for (facadetest::FakeSound *s : sounds())
            playsNow += s->plays;
        // The plays are summed over all players, so it does not matter which of them a type uses.
        EXPECT_EQ(playsNow - plays, c.begins ? 1 : 0) << qPrintable(name) << " sound";
        EXPECT_EQ(script().callsTo("StartPreview").size() - previews, c.begins ? 1 : 0) << qPrintable(name) << " pop-up";
        // Blinking with the stop timer running does not count as begun, so both are checked
        // together.
        EXPECT_EQ(marker->isBlinking() && !marker->stopTimer().isActive(), c.begins) << qPrintable(name) << " e-map";
        // The other types in the table never record, even when they begin with the switch on.
        const bool recordable = c.type == 1 || c.type == 2 || c.type == 3 || c.type == 8 || c.type == 9;
        EXPECT_EQ(script().callsTo("StartDevAlarmRecord").size() - recordings, c.begins && recordable ? 1 : 0)
            << qPrintable(name) << " recording";
    }
}

} // namespace
