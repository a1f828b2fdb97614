#pragma once

#include <QWidget>

// The common face of the playback page's two record views, through which
// the page's play buttons reach whichever view is current. Row arguments
// count from the first playback window; window arguments are absolute
// (StopPlayback, onPreFrame, onNextFrame). GUI thread.
class CPlaybackRecordBase : public QWidget
{
public:
    CPlaybackRecordBase(int firstWindow, QWidget *parent) : QWidget(parent), m_firstWindow(firstWindow) {}

    int firstWindow() const { return m_firstWindow; }

    virtual void onPlayOrPause(int) {}
    virtual void StopPlayback(int) {}
    virtual void onPreFrame(int) {}
    virtual void onNextFrame(int) {}
    virtual void onPlayRecord(int) {}
    virtual void onPlaybackFasted(int) {}
    virtual void onPlaybackSlowed(int) {}

private:
    int m_firstWindow;
};
