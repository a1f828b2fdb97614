#pragma once

#include "HalvoClient.h"

#include <QString>

#include <cstdint>
#include <functional>

class QDialog;

// The library calls of the live display and the live-view page, one member
// each, so tests can put a scripted library in their place. The default
// table calls the library's exports.
struct LiveCalls
{
    std::function<int(int window, intptr_t nativeWindow, int kind)> createPlayWindow;
    std::function<int(int window, int *device, int *channel)> getWndChannelInfo;
    std::function<int(int device, int window, int channel, int stream)> startPreview;
    std::function<int(int device, int channel)> stopPreview;
    std::function<int(int window)> stopPreviewByWnd;
    std::function<int(int first, int end, int flag)> setPlayRenderStatus;
    std::function<int(int window, int x1, int y1, int x2, int y2, int width, int height, int enable)> displayRegion;
    std::function<int(int window)> captureByWnd;
    std::function<int(int window)> openSound;
    std::function<int(int window)> closeSound;
    std::function<int(int window, Halvo_ColorInfo *color)> getColorInfo;
    std::function<int(int window, const Halvo_ColorInfo *color)> setColorInfo;
    std::function<int(int slot, void *callback, void *user)> registerDraw;
    std::function<int(int window, int command, int speed, int value)> sendPtz;
    // Whether the window's device channel is being recorded; the window's
    // recording switched on or off (at once, from the next key frame).
    std::function<bool(int window)> isRecording;
    std::function<void(int window)> switchRecord;
    // Whether the local record settings name a disk to record on.
    std::function<bool()> hasRecordDisk;
    // Whether the logged-in user holds the right (bit number).
    std::function<bool(int right)> userPower;
    // Whether GUI/ShowBitRate asks for the frame-rate and bit-rate text.
    std::function<bool()> showBitRate;
    // The process's memory use in MB.
    std::function<double()> memoryUsageMb;
    // A short message to the user.
    std::function<void(const QString &)> toast;
    // Runs a modal dialog (tests answer it without a modal loop).
    std::function<int(QDialog &)> execDialog;

    static LiveCalls library();
};

// The table in use (the library's until a test replaces it). GUI thread.
const LiveCalls &liveCalls();
void setLiveCalls(const LiveCalls &calls);
void resetLiveCalls();
