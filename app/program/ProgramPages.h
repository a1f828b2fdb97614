#pragma once

#include "CGlobalData.h"

class CRealPlayWidget;
class CTorvinMainWidget;

// The function pages this program offers: each registers its maker with the
// page factory here, before the main window asks which functions it can
// show. Call once at start-up, on the GUI thread.
void registerProgramPages();

// The live-view pages of a main window as the shared state reopens them at
// start-up: a function opens through the window, which checks the user's
// right; a page's window count and tour act only on a live-view page that
// the window shows. GUI thread.
class ProgramLivePages : public ILivePageHost
{
public:
    explicit ProgramLivePages(CTorvinMainWidget &window) : m_window(window) {}

    void selectFunction(int pageId) override;
    bool setPageWindowCount(int pageId, int count) override;
    bool triggerTour(int pageId) override;

    // The window's live-view page of that function id, or null.
    CRealPlayWidget *livePage(int pageId) const;

private:
    CTorvinMainWidget &m_window;
};
