#pragma once

#include "HalvoClient.h"

#include <QString>

#include <functional>
#include <vector>

// What the program's frame (start-up, login dialog, main window, page
// factory, automatic capture) asks of the client facade, as one replaceable
// table. The program binds it to the facade; tests put a scripted table in
// its place and see every call. A missing entry counts as a refusal.
struct ClientServices
{
    struct PlayingWindow
    {
        int window = 0;
        int device = 0;
        int channel = 0;
    };

    // Creates the item models, which start the facade and with it the
    // library; releases the facade (and the library); releases the models.
    std::function<void()> start;
    std::function<void()> stop;
    std::function<void()> releaseModels;
    // The device-status thread of the item models.
    std::function<void()> startStatusThread;
    std::function<void()> stopStatusThread;

    std::function<int(const QByteArray &user, const QByteArray &password, int type, const QByteArray &server)>
        userLogin;
    // Milliseconds the next local login of the name would wait.
    std::function<int(const QByteArray &user)> loginWait;
    std::function<int()> getPlatformCap;
    std::function<QString(int result)> getErrorText;
    std::function<bool(Halvo_UserInfo *user)> getLoginedUser;
    std::function<bool(int right)> getUserPower;

    std::function<void()> loadLocalDevices;
    std::function<void()> loadViewProjects;
    std::function<void(bool enable)> enableAutoModDeviceIP;

    // The shared state's record of which live-view pages are open, kept for
    // the next start.
    std::function<void(int page, bool open)> noteLivePageOpen;

    std::function<void()> stopAllRecord;
    std::function<void(int firstWindow)> closeAllVideo;
    std::function<void()> stopAllPlayback;

    std::function<int(Halvo_UpdateInfo *info)> checkAppUpdate;

    std::function<std::vector<PlayingWindow>()> playingWindows;
    std::function<bool(int device, Halvo_DeviceInfo *info)> getDeviceInfo;
    std::function<QString()> getCapturePath;
    std::function<int(int window, int ignored, const QByteArray &path)> captureByWnd;

    static ClientServices &current();
    static void setCurrent(const ClientServices &services);
};
