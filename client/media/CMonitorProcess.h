#pragma once

#include "HalvoClient.h"

#include "CCyclerThread.h"

#include <cstdint>
#include <functional>
#include <vector>

// The tour cycler: shows the stored tour projects one after the other in the
// live windows, each for its stay time. A switch closes the windows the
// project leaves empty, reports its layout as event (3,17) and opens its
// channels. The thread sleeps until the next switch is due or its stop is
// asked, so a stop returns at once.
class CMonitorProcess : public CCyclerThread
{
public:
    // What a switch does to the windows, and where the projects come from;
    // the monitor handle and the tour store unless a test replaces them.
    struct Ops
    {
        std::function<std::vector<Halvo_ProjectInfo>()> projects;
        std::function<void(int window)> close;
        std::function<void(int windowMode)> layout;
        std::function<void(int window, const ProjectWindow &binding)> open;
    };
    static Ops DefaultOps();

    explicit CMonitorProcess(Ops ops = DefaultOps());
    ~CMonitorProcess() override;

    // The time of the next switch, in ms since 1970; one value for the whole
    // process, so stopping and restarting a tour keeps it.
    static int64_t NextSwitchMs();
    static void ResetNextSwitch(); // tests: as before the first tour

protected:
    void run() override;

private:
    // Waits until the due time or a stop; false on a stop.
    bool WaitUntil(int64_t dueMs);
    void Show(const Halvo_ProjectInfo &project);

    Ops m_ops;
};
