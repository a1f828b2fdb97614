/*
 * Gives C callers access to the tour and view projects held by the data center. Pointers are
 * checked here first, and most answers become integer codes: a failed lookup by index or id gives
 * 0, while a walk that has run out gives -2. Tours arrive as finished records and are copied
 * before they are stored. A view project is instead assembled here from the windows that are
 * playing at that moment, which takes a message center that already exists.
 */
#include "HalvoClient.h"

#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "FixedText.h"

#include <cstring>

namespace {

CDataCenter *Data()
{
    return CDataCenter::Instance();
}

// firstWindow + count must stay below this limit: starting at window 490, a count of 9 is accepted
// and 10 is refused.
constexpr int kWindowLimit = 500;

// The walk results of the exports: 1 found, -1 null record, -2 past the end.
template <typename Record, typename Step> int Walk(Record *out, Step step)
{
    if (!out)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return step(out) ? 1 : -2;
}

// The caller's tour with its name cut and terminated like any text field,
// so the store keeps and hands back what a reload would read.
Halvo_ProjectInfo TakenTour(const Halvo_ProjectInfo &project)
{
    Halvo_ProjectInfo taken = project;
    FixedText::write(taken.Name, FixedText::bytes(project.Name));
    return taken;
}

} // namespace

extern "C" {

HALVO_API int Halvo_Client_GetTourProjectsCount(void)
{
    return Data()->GetTourProjectsCount();
}

HALVO_API int Halvo_Client_GetFirstTourProject(Halvo_ProjectInfo *project)
{
    return Walk(project, [](Halvo_ProjectInfo *p) { return Data()->GetFirstTourProject(p); });
}

HALVO_API int Halvo_Client_GetNextTourProject(Halvo_ProjectInfo *project)
{
    return Walk(project, [](Halvo_ProjectInfo *p) { return Data()->GetNextTourProject(p); });
}

HALVO_API int Halvo_Client_GetTourProject(int index, Halvo_ProjectInfo *project)
{
    if (!project)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return Data()->GetTourProject(index, project) ? 1 : 0;
}

HALVO_API int Halvo_Client_AppendTourProject(Halvo_ProjectInfo *project)
{
    if (!project)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    Halvo_ProjectInfo taken = TakenTour(*project);
    const bool added = Data()->AppendTourProject(&taken);
    // Only the index goes back to the caller, even when the append failed. The caller's own name
    // keeps its full length, since the cut was made on the copy.
    project->Index = taken.Index;
    return added ? 1 : 0;
}

HALVO_API int Halvo_Client_EditTourProject(int index, const Halvo_ProjectInfo *project)
{
    if (!project)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    const Halvo_ProjectInfo taken = TakenTour(*project);
    return Data()->EditTourProject(index, &taken) ? 1 : 0;
}

HALVO_API int Halvo_Client_RemoveTourProject(int index)
{
    return Data()->RemoveTourProject(index) ? 1 : 0;
}

HALVO_API int Halvo_Client_CreateViewProject(const char *name, int firstWindow, int count)
{
    // Compared without adding: a sum near INT_MAX would overflow.
    if (!name || firstWindow < 0 || count < 0 || firstWindow >= kWindowLimit || count >= kWindowLimit - firstWindow)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    if (Data()->FindViewProjectByName(name))
        return HALVO_CLIENT_ERROR_VIEW_NAMEHASEXIST;
    Halvo_ViewProjectInfo project;
    // Windows skipped in the loop below rely on this: their slots stay all zero, with Valid at 0.
    std::memset(&project, 0, sizeof project);
    FixedText::write(project.Name, name);
    project.WindowMode = count;
    CMessageCenter *center = CMessageCenter::Existing();
    bool anyPlaying = false;
    // Only as many windows as the record has slots are saved.
    for (int j = 0; j < count && j < HALVO_PROJECT_WINDOWS; ++j) {
        const int number = firstWindow + j;
        // Numbers at or above kLiveWindows are never looked up and count as not playing.
        PlayWindow *w = center && number < CMessageCenter::kLiveWindows ? center->GetPlayWindow(number) : nullptr;
        if (!w || w->GetPlayState() != 1)
            continue;
        // Slots are counted from firstWindow, and gaps are not closed up: with firstWindow 4,
        // window 6 fills slot 2.
        ProjectWindow &slot = project.Windows[j];
        slot.Valid = 1;
        slot.DeviceID = w->GetDeviceId();
        slot.Channel = w->GetChannel();
        slot.Stream = w->GetStreamType();
        anyPlaying = true;
    }
    // A count of 0 also ends here, as the loop never ran.
    if (!anyPlaying)
        return HALVO_CLIENT_ERROR_WND_NOTPLAYING;
    // The data center's own integer goes back unchanged, unlike the 1 or 0 of the edit and remove
    // calls.
    return Data()->CreateViewProject(&project);
}

HALVO_API int Halvo_Client_GetFirstViewProject(Halvo_ViewProjectInfo *project)
{
    return Walk(project, [](Halvo_ViewProjectInfo *p) { return Data()->GetFirstViewProject(p); });
}

HALVO_API int Halvo_Client_GetNextViewProject(Halvo_ViewProjectInfo *project)
{
    return Walk(project, [](Halvo_ViewProjectInfo *p) { return Data()->GetNextViewProject(p); });
}

HALVO_API int Halvo_Client_GetViewProject(int id, Halvo_ViewProjectInfo *project)
{
    if (!project)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return Data()->GetViewProject(id, project) ? 1 : 0;
}

HALVO_API int Halvo_Client_RemoveViewProject(int id)
{
    return Data()->RemoveViewProject(id) ? 1 : 0;
}

} // extern "C"
