/*
 * Owns the windows of one scheme, listing none twice, so that the destructor deletes each of them
 * once.
 */
#include "DecoderPreProgram.h"

DecoderPreProgram::~DecoderPreProgram()
{
    qDeleteAll(m_windows);
}

void DecoderPreProgram::appendWindow(DecoderPreProgramWnd *window)
{
    if (window && !m_windows.contains(window))
        m_windows.append(window);
}

int DecoderPreProgram::removeWindowsOf(int devID)
{
    int removed = 0;
    // Backwards, since takeAt shifts the later windows down.
    for (qsizetype i = m_windows.size() - 1; i >= 0; --i) {
        if (m_windows[i]->devID != devID)
            continue;
        delete m_windows.takeAt(i);
        ++removed;
    }
    return removed;
}
