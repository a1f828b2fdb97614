/*
 * Passes tour and view project calls on to the library through m_env.api. Null record pointers are
 * refused with -1 before the library is called. A library result above 0 counts as success, and
 * only then does a call emit its signal or write its log entry. The library's result goes back to
 * the caller unchanged, so a failure can be told from its value.
 */
#include "CGlobalLogic.h"

#include "FixedText.h"
#include "OperationLogEntry.h"

int CGlobalLogic::getTourProjectsCount()
{
    return m_env.api.GetTourProjectsCount();
}

void CGlobalLogic::loadTourProjects()
{
    Halvo_ProjectInfo project{};
    // The library refills the same record at each step; a result of 0 or below ends the walk, so
    // an empty list emits nothing.
    for (int r = m_env.api.GetFirstTourProject(&project); r > 0; r = m_env.api.GetNextTourProject(&project)) {
        emit projectAdded(project);
        // Zeroed before the next fetch, so a field the library leaves untouched cannot carry over
        // from the previous project.
        project = Halvo_ProjectInfo{};
    }
}

int CGlobalLogic::getTourProject(int index, Halvo_ProjectInfo *out)
{
    if (!out)
        return -1;
    return m_env.api.GetTourProject(index, out);
}

int CGlobalLogic::appendTourProject(Halvo_ProjectInfo *project)
{
    if (!project)
        return -1;
    const int result = m_env.api.AppendTourProject(project);
    // Listeners get the caller's record as it stands after the call, with anything the library
    // wrote into it.
    if (result > 0)
        emit projectAdded(*project);
    return result;
}

int CGlobalLogic::editTourProject(int index, const Halvo_ProjectInfo *project)
{
    if (!project)
        return -1;
    // An edit emits no signal, unlike an append or a removal, so listeners do not hear of it from
    // here.
    return m_env.api.EditTourProject(index, project);
}

int CGlobalLogic::removeTourProject(int index)
{
    const int result = m_env.api.RemoveTourProject(index);
    if (result > 0)
        emit projectRemoved(index);
    return result;
}

bool CGlobalLogic::isTourProjectExist(const QString &name)
{
    Halvo_ProjectInfo project{};
    for (int r = m_env.api.GetFirstTourProject(&project); r > 0; r = m_env.api.GetNextTourProject(&project))
        if (FixedText::read(project.Name) == name)
            return true;
    return false;
}

int CGlobalLogic::createViewProject(const char *name, int firstWindow, int windowCount)
{
    const int result = m_env.api.CreateViewProject(name, firstWindow, windowCount);
    if (result > 0) {
        // The library gets name as passed, even null; only the signal and the log entry use empty
        // text in its place.
        const QString text = QString::fromLocal8Bit(name ? name : "");
        emit viewProjectAdded(result, text);
        writeLog(OperationLogEntry::saveView(now(), text));
    }
    return result;
}

int CGlobalLogic::getViewProject(int index, Halvo_ViewProjectInfo *out)
{
    if (!out)
        return -1;
    const int result = m_env.api.GetViewProject(index, out);
    // Each successful read is logged as a call of the view, so reading in a loop adds one entry
    // per pass.
    if (result > 0)
        writeLog(OperationLogEntry::callView(now(), FixedText::read(out->Name)));
    return result;
}
