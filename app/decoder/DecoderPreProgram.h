#pragma once

#include "DecoderPreProgramWnd.h"

#include <QList>
#include <QString>

// One scheme: a named layout of decoders on the TV wall. It owns its
// windows; the wall scene edits them in place and holds pointers to them.
class DecoderPreProgram
{
public:
    DecoderPreProgram() = default;
    ~DecoderPreProgram();
    DecoderPreProgram(const DecoderPreProgram &) = delete;
    DecoderPreProgram &operator=(const DecoderPreProgram &) = delete;

    int id = 0;
    bool used = false;
    QString name;

    const QList<DecoderPreProgramWnd *> &windows() const { return m_windows; }
    // Takes the window over.
    void appendWindow(DecoderPreProgramWnd *window);
    // Deletes every window of that decoder; the number deleted.
    int removeWindowsOf(int devID);
    bool holds(const DecoderPreProgramWnd *window) const { return m_windows.contains(window); }

private:
    QList<DecoderPreProgramWnd *> m_windows;
};
