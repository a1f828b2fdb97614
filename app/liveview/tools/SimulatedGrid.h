#pragma once

#include <QString>

#include <cstdint>

#include <functional>
#include <memory>
#include <vector>

class CVideoWnd;
class QImage;

// A live grid of the program wired to the client library as the live view
// does it: the library started, a device of the simulated fleet added and
// logged in, every window registered with its handle and channels opened
// into windows. Used by the live-video test and the screenshot tool.
class SimulatedGrid
{
public:
    SimulatedGrid();
    ~SimulatedGrid();

    // Adds the device at address:port and waits (event loop running) for its
    // login; false when it did not log in within timeoutMs.
    bool addDevice(const char *address, int port, const char *name, int timeoutMs);
    int deviceId() const { return m_device; }

    // A grid of count live windows, shown at the given size, every window
    // registered with the library.
    CVideoWnd &makeGrid(int count, int width, int height);

    // Opens the channel's sub stream in the window, with the binding and
    // caption a page gives it.
    void open(int window, int channel, const QString &caption);
    // Whether the device's stored record carries a login handle now.
    bool isLoggedIn() const;
    // Whether the library reported the stream opened in the window (and not
    // closed or refused since) and plays it.
    bool isPlaying(int window) const;

    // Distinct colours of a picture, coarsely binned: the idle look of a
    // window has a handful, a decoded test pattern many.
    static int colourCount(const QImage &image);
    // What the video frame of a grid's window shows.
    static QImage frameImage(CVideoWnd &grid, int window);

    // Hands every library event on, after the grid's own bookkeeping, to a
    // client callback of the program's (the facade's); null stops it. Returns
    // once no library thread is inside the previous callback any more.
    using EventCallback = void (*)(int, int, int, int, int, intptr_t, intptr_t, intptr_t, void *);
    static void forwardEvents(EventCallback callback, void *user);

    // Runs the event loop until done() holds; false after timeoutMs.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs);

private:
    std::unique_ptr<CVideoWnd> m_grid;
    int m_device = 0;
    // Every device this grid added, removed again when it goes.
    std::vector<int> m_added;
    bool m_userLoggedIn = false;
};
