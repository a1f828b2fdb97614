#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// The file chooser and the modal dialogs of the playback page, so tests
// answer them without a modal loop. The default table runs the real ones.
// GUI thread only.
struct PlaybackDialogs
{
    std::function<QString(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)>
        openFileName;
    std::function<int(QDialog &dialog)> exec;

    static PlaybackDialogs standard();
};

const PlaybackDialogs &playbackDialogs();
// An empty member keeps the standard one.
void setPlaybackDialogs(const PlaybackDialogs &dialogs);
void resetPlaybackDialogs();
