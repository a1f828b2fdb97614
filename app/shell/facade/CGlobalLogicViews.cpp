#include "CGlobalLogic.h"

#include "FixedText.h"
#include "OperationLogEntry.h"

int CGlobalLogic::getTourProjectsCount()
{
    return m_env.api.GetTourProjectsCount();
}

int CGlobalLogic::createViewProject(const char *name, int firstWindow, int windowCount)
{
    const int result = m_env.api.CreateViewProject(name, firstWindow, windowCount);
    if (result > 0) {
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
    if (result > 0)
        writeLog(OperationLogEntry::callView(now(), FixedText::read(out->Name)));
    return result;
}
