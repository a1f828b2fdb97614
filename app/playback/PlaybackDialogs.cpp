/*
 * Keeps one table of dialog functions for the whole process, created at first use.
 * playbackDialogs() hands out a reference to it, so a replaced function is seen by the next call
 * through that reference.
 */
#include "PlaybackDialogs.h"

#include <QDialog>
#include <QFileDialog>

namespace {
PlaybackDialogs &current()
{
    static PlaybackDialogs dialogs = PlaybackDialogs::standard();
    return dialogs;
}
} // namespace

PlaybackDialogs PlaybackDialogs::standard()
{
    PlaybackDialogs d;
    d.openFileName = [](QWidget *parent, const QString &caption, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    };
    d.exec = [](QDialog &dialog) { return dialog.exec(); };
    return d;
}

const PlaybackDialogs &playbackDialogs()
{
    return current();
}

void setPlaybackDialogs(const PlaybackDialogs &dialogs)
{
    const PlaybackDialogs standard = PlaybackDialogs::standard();
    // Calling an empty std::function throws, so a missing member is filled in and both stay
    // callable.
    current().openFileName = dialogs.openFileName ? dialogs.openFileName : standard.openFileName;
    current().exec = dialogs.exec ? dialogs.exec : standard.exec;
}

void resetPlaybackDialogs()
{
    current() = PlaybackDialogs::standard();
}
