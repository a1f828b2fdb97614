// What the alarm-link project dialog saves is what the library uses: the
// window count it reports when alarm linking starts and the set of video
// numbers it sends with each alarm push, for a table of window bindings.
#include "../../../../client/media/tests/alarmlink/LoopbackHttpServer.h"

#include "CAlarmLinkChannelSetWidget.h"
#include "CLinkProjectConfig.h"
#include "CMainIni.h"
#include "CVToolBtnPanel.h"
#include "CVideoWnd.h"
#include "SimulatedGrid.h"
#include "ui_CAlarmLinkChannelSetWidget.h"

#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Guards g_startCounts, so onEvent may append from a library thread while the test polls it.
std::mutex g_mutex;
std::vector<int> g_startCounts; // window counts of the alarm-link events

void onEvent(int category, int code, int, int, int count, intptr_t, intptr_t, intptr_t, void *)
{
    if (category == 3 && code == 17) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_startCounts.push_back(count);
    }
}

size_t eventCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_startCounts.size();
}

int lastCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // back() needs a non-empty list, so call this only after eventCount() has been seen to grow.
    return g_startCounts.back();
}

struct Binding
{
    int window;
    const char *number;
};

// Binds each number to its window through the side panel, as the user does.
void bind(CLinkProjectConfig &dlg, const std::vector<Binding> &bindings)
{
    for (const Binding &b : bindings) {
        // The window is made active first, so that the number entered next is meant for it; Return
        // then submits the text as a key press would.
        dlg.grid()->SetActiveWnd(dlg.grid()->GetWndByIndex(b.window), true);
        QLineEdit *edit = dlg.sidePanel()->form()->lineEdit;
        edit->setText(b.number);
        QTest::keyClick(edit, Qt::Key_Return);
    }
}

} // namespace

TEST(AlarmLinkProjectFleet, TheLibraryReadsTheSavedWindowCountAndSendsTheSavedSet)
{
    struct Case
    {
        int layout;
        std::vector<Binding> bindings;
        const char *set; // the path's last segment, percent-encoded
        int windows;
        std::vector<const char *> reloaded; // numbers of windows 0.. after loading it back
    };
    // In the third row window 5 is the last bound one, so six parts are joined: 12, empty, 7,
    // empty, empty, 30, giving "12--7---30". The fourth row binds window 5 outside a one-window
    // layout, and its number must not be saved. The last row needs 63 dashes before its number.
    const Case cases[] = {
        {4, {{0, "12"}, {1, "7"}}, "12-7", 4, {"12", "7"}},
        {4, {{1, "7"}}, "-7", 4, {"", "7"}},
        {9, {{0, "12"}, {2, "7"}, {5, "30"}}, "12--7---30", 9, {"12", "", "7", "", "", "30"}},
        {1, {{0, "3"}, {5, "9"}}, "3", 1, {"3"}},
        {64, {{63, "64"}}, "---------------------------------------------------------------64", 64, {}},
    };
    LoopbackHttpServer server;
    SimulatedGrid library;
    SimulatedGrid::forwardEvents(&onEvent, nullptr);
    {
        // The inner scope destroys the settings object, which writes the values out before the
        // library is started. The ID 17 returns as a segment of the expected request path.
        QSettings ini(CMainIni::appSettingsPath(), QSettings::IniFormat);
        ini.setValue("AlarmGlobal/AlarmAddress", server.base());
        ini.setValue("AlarmGlobal/AlarmID", "17");
    }
    for (const Case &c : cases) {
        const std::string label = c.set;
        {
            CLinkProjectConfig dlg(nullptr);
            // Each case starts from a new project, so the set saved by the case before does not
            // leak into it.
            dlg.loadProject(-1);
            dlg.show();
            emit dlg.toolPanel()->changeWindowMode(c.layout);
            bind(dlg, c.bindings);
            dlg.onSave();
            // onSave closes the dialog only after it has stored a set, so a window that is still
            // visible means the save was refused.
            ASSERT_FALSE(dlg.isVisible()) << label;
        }
        // Both totals are taken before the start, so the waits below react only to this case's
        // event and request, not to those of earlier cases.
        const size_t events = eventCount();
        const size_t requests = server.requests().size();
        ASSERT_EQ(Halvo_Client_StartAlarmLink(0), 1) << label;
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return eventCount() > events; }, 3000)) << label;
        EXPECT_EQ(lastCount(), c.windows) << label;
        ASSERT_TRUE(server.waitRequests(requests + 1, 3s)) << label;
        EXPECT_EQ(server.requests().back().path.toStdString(), "/push/alarm/torvinMnt/17/" + label);
        EXPECT_EQ(Halvo_Client_StopAlarmLink(), 1);

        CLinkProjectConfig again(nullptr);
        again.loadProject(0);
        EXPECT_EQ(again.shownWindowCount(), c.windows) << label;
        for (int i = 0; i < CLinkProjectConfig::MaxWindows; ++i) {
            QString want = i < int(c.reloaded.size()) ? c.reloaded[size_t(i)] : "";
            // The last case leaves its reloaded list empty and expects its single number here,
            // instead of listing 63 empty strings.
            if (c.layout == 64 && i == 63)
                want = "64";
            EXPECT_EQ(again.videoNumber(i).toStdString(), want.toStdString()) << label << " window " << i;
        }
    }
    // The callback is unhooked while the simulated grid still exists, so no later event reaches
    // onEvent.
    SimulatedGrid::forwardEvents(nullptr, nullptr);
}
