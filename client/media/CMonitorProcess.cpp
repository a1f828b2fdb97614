/*
 * Cycles through the stored tour projects on its own thread. Each round takes a fresh copy of the
 * projects, and each project waits for the shared switch time, is shown, and sets the time of the
 * next switch. Every wait goes through WaitUntil, whose false result ends the thread. The window
 * actions are replaceable functions in Ops.
 */
#include "CMonitorProcess.h"

#include "CMonitorHandle.h"
#include "api/CMessageCenter.h"
#include "store/CTourInfoManager.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

constexpr int64_t kUnset = -1;
// With no project to show, the store is looked at again after this long.
constexpr int64_t kEmptyPollMs = 100;
// A stay time of 0 still shows the project for a moment rather than spinning.
constexpr int64_t kShortestStayMs = 1000;

std::atomic<int64_t> g_nextSwitchMs{kUnset};

int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

CMonitorProcess::Ops CMonitorProcess::DefaultOps()
{
    Ops ops;
    ops.projects = [] {
        // A copy: the store's own cursor belongs to the project exports.
        CTourInfoManager *store = CTourInfoManager::Existing();
        return store ? store->copyAllProjects() : std::vector<Halvo_ProjectInfo>{};
    };
    ops.close = [](int window) { CMonitorHandle::Instance()->StopPreviewByWnd(window, 0); };
    ops.layout = [](int mode) { CMessageCenter::NotifyClient(3, 17, 0, 0, mode, 0, 0, 0); };
    ops.open = [](int window, const ProjectWindow &b) {
        CMonitorHandle::Instance()->StartPreview(b.DeviceID, b.Channel, window, b.Stream, 1, 0, 1, true);
    };
    return ops;
}

CMonitorProcess::CMonitorProcess(Ops ops) : m_ops(std::move(ops)) {}

CMonitorProcess::~CMonitorProcess()
{
    // Stopped here, before m_ops is destroyed, because run() still calls it.
    Stop();
}

int64_t CMonitorProcess::NextSwitchMs()
{
    return g_nextSwitchMs.load();
}

void CMonitorProcess::ResetNextSwitch()
{
    g_nextSwitchMs.store(kUnset);
}

bool CMonitorProcess::WaitUntil(int64_t dueMs)
{
    for (;;) {
        // Recomputed after each sleep, since the wall clock may have moved. A time already past
        // still sleeps for 0 ms, so a stop is noticed.
        const int64_t left = dueMs - nowMs();
        if (!Sleep(std::chrono::milliseconds(std::max<int64_t>(0, left))))
            return false;
        if (left <= 0)
            return true;
    }
}

void CMonitorProcess::Show(const Halvo_ProjectInfo &project)
{
    const int first = FirstWindow();
    // Unused windows close before the layout changes and the new channels open.
    for (int i = 0; i < HALVO_PROJECT_WINDOWS; ++i)
        if (!project.Windows[i].Valid)
            m_ops.close(first + i);
    m_ops.layout(project.WindowMode);
    for (int i = 0; i < HALVO_PROJECT_WINDOWS; ++i)
        if (project.Windows[i].Valid)
            m_ops.open(first + i, project.Windows[i]);
}

void CMonitorProcess::run()
{
    int64_t expected = kUnset;
    // Only an unset time becomes now; a restarted tour waits out the remaining stay.
    g_nextSwitchMs.compare_exchange_strong(expected, nowMs());
    for (;;) {
        const std::vector<Halvo_ProjectInfo> projects = m_ops.projects();
        if (projects.empty()) {
            if (!WaitUntil(nowMs() + kEmptyPollMs))
                return;
            continue;
        }
        for (const Halvo_ProjectInfo &project : projects) {
            if (!WaitUntil(g_nextSwitchMs.load()))
                return;
            Show(project);
            // Counted from the end of Show; widened before multiplying so that a long stay cannot
            // overflow.
            g_nextSwitchMs.store(nowMs() + std::max<int64_t>(kShortestStayMs, int64_t(project.StayTime) * 1000));
        }
    }
}
