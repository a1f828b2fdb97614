// What the recording pages report when the library refuses a write: a
// failure toast, never the success one.
#include "RecordFleet.h"

#include "CCheckCombox.h"
#include "CDeviceTree.h"
#include "CRecordSettings.h"
#include "CSelvaneDeviceSetWidget.h"
#include "CSelvanePeriodWidget.h"
#include "CSelvaneTimeSetWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// The channel whose weekly plan the library refuses to store.
int g_refusedChannel = -1;
// Whether the library refuses empty slots and window schedules.
bool g_refuse = false;

// The lambdas capture nothing and read the two globals on each call, so a test can switch refusals
// on or off while the library is already running. A result of 0 means refused; other calls go on
// to the real library.
void refusingApi(HalvoApi &api)
{
    api.AddSelvaneTime = [](const Halvo_SelvaneTimeInfo *time) {
        return time && time->Channel == g_refusedChannel ? 0 : Halvo_Client_AddSelvaneTime(time);
    };
    api.AddSelvaneDevice = [](Halvo_SelvaneDeviceInfo device) {
        return g_refuse && device.DeviceID < 0 ? 0 : Halvo_Client_AddSelvaneDevice(device);
    };
    api.SetSelvane = [](const Halvo_SelvaneInfo *info) { return g_refuse ? 0 : Halvo_Client_SetSelvane(info); };
}

class RefusedWrites : public RecordFleet
{
protected:
    void SetUp() override
    {
        RecordFleet::SetUp();
        // Reset before restartFacade, so the library comes up with nothing refused even if an
        // earlier test left a switch on.
        g_refusedChannel = -1;
        g_refuse = false;
        restartFacade(&refusingApi);
    }
    void TearDown() override
    {
        g_refusedChannel = -1;
        g_refuse = false;
        RecordFleet::TearDown();
    }
    void plan(int channel)
    {
        Halvo_SelvaneDeviceInfo entry{};
        entry.ID = channel + 1;
        entry.DeviceID = int(dvr);
        entry.RecordChannel = channel;
        FixedText::write(entry.Name, "Gate");
        FixedText::write(entry.ChannelName, QStringLiteral("CH%1").arg(channel + 1));
        ASSERT_EQ(facade->addSelvaneDevice(entry), 1);
    }
    template <typename Page> void waitIdle(Page &page)
    {
        // A failed ASSERT here leaves only this helper, not the test that called it, so the test
        // goes on to its own checks.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !page.isSaving() && page.isEnabled(); }, 10000));
        // The condition is never true, so this uses up its 50 ms and gives work queued behind the
        // save time to finish.
        SimulatedGrid::waitFor([] { return false; }, 50);
    }
};

TEST_F(RefusedWrites, AWeekPlanCopyTheLibraryRefusesIsNoSuccess)
{
    for (int channel : {0, 1, 2})
        plan(channel);
    // Channel 0 is edited and copied to 1 and 2, so the refusal falls between two accepted writes.
    // A page that reported only its last result would show success here.
    g_refusedChannel = 1;
    // The hook stands in for the user: it ticks a kind, sets the end to 05:00:00 and accepts.
    CSelvaneTimeSetWidget::setDialogHook([](CSelvanePeriodWidget &dialog) {
        dialog.show();
        dialog.kindBox(0, 0)->setChecked(true);
        dialog.endEdit(0)->setTime(QTime(5, 0, 0));
        dialog.onBtnOK();
        return dialog.result();
    });
    CSelvaneTimeSetWidget editor;
    editor.show();
    editor.editButton(0)->click();
    editor.copyBox()->toggleItem(editor.copyBox()->findText("Gate:CH2"));
    editor.copyBox()->toggleItem(editor.copyBox()->findText("Gate:CH3"));
    clearToast();
    editor.saveButton()->click();
    waitIdle(editor);
    EXPECT_EQ(toast(), "Save Failed") << "the refused copy came before the last, successful one";
    EXPECT_TRUE(CSelvaneTimeSetWidget::differs(editor.editedPlan(), editor.referencePlan()))
        << "the edit still counts as unsaved";

    // Nothing is edited again: the same pending plan and ticked copies must go through once the
    // refusal is lifted.
    g_refusedChannel = -1;
    clearToast();
    editor.saveButton()->click();
    waitIdle(editor);
    EXPECT_EQ(toast(), "Save Success");
    // The hook is static and would otherwise outlast this test.
    CSelvaneTimeSetWidget::setDialogHook(nullptr);
}

TEST_F(RefusedWrites, DeviceSaveAndApplyReportARefusedWrite)
{
    g_refuse = true;
    {
        CSelvaneDeviceSetWidget tab;
        tab.show();
        // The refusal hits entries with a negative device id, not the tile added here for the real
        // device.
        tab.onAddDeviceToSelvane(dvr, 0, QString());
        ASSERT_EQ(tab.tiles().size(), 1);
        clearToast();
        tab.saveButton()->click();
        // Read straight after the click, without waitIdle, so the tab has to report before click()
        // returns. The settings page below is waited for.
        EXPECT_EQ(toast(), "Save Failed");
    }
    {
        CRecordSettings page;
        page.show();
        page.enableBox()->setChecked(true);
        clearToast();
        page.applyButton()->click();
        waitIdle(page);
        EXPECT_EQ(toast(), "Save Failed");
    }
}

} // namespace
