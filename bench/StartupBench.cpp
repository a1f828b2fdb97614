// Torvin's start-up. In this process (BM_StartToLoginDialog,
// BM_LoginToMainWindow): the start-up sequence run again and again, which
// leaves out what only a fresh process pays (loading the libraries, Qt's first
// connection to the display, fonts). As the real program (BM_Process...):
// Torvin started as a process on an X server (DISPLAY, e.g. under xvfb-run),
// timed from exec to its login dialog mapped, and from the Return in its
// password field that logs the remembered first-run account in to its main
// window mapped, each
// against a bare Qt Widgets program that shows one window, measured in the
// same run, as a ratio.
#include "CLoginDlg.h"
#include "CMainIni.h"
#include "CStartupSequence.h"
#include "CSystemState.h"
#include "CTorvinMainWidget.h"
#include "DefaultUser.h"
#include "ProgramServices.h"
#include "StringCipher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <chrono>
#include <functional>
#include <optional>

#include <benchmark/benchmark.h>

namespace {

struct Run
{
    qint64 toLoginNs = 0;
    qint64 loginToMainNs = 0;
    int residentMb = 0;
    bool reachedMain = false;
};

// One whole start-up and shut-down: the first-run account logs in, the event
// loop ends at once.
Run startOnce()
{
    Run run;
    QElapsedTimer clock;
    CStartupSequence::Seams seams;
    seams.execLogin = [&](CLoginDlg &dialog) {
        dialog.show();
        run.toLoginNs = clock.nsecsElapsed();
        dialog.userNameEdit()->setText(QString::fromLatin1(DefaultUser::kName));
        dialog.passwordEdit()->setText(QStringLiteral("admin"));
        clock.restart();
        dialog.onAccept();
        return dialog.result();
    };
    seams.runLoop = [&](CTorvinMainWidget &) {
        run.loginToMainNs = clock.nsecsElapsed();
        run.residentMb = CSystemState::getMemoryUsage();
        run.reachedMain = true;
        return 0;
    };
    seams.restart = [](const QString &, int) { return false; };
    clock.start();
    CStartupSequence(seams).run(*qApp);
    return run;
}

void BM_StartToLoginDialog(benchmark::State &state)
{
    for (auto _ : state) {
        const Run run = startOnce();
        state.SetIterationTime(double(run.toLoginNs) / 1e9);
    }
    state.SetLabel("styling, guard, library start, login dialog built");
}

void BM_LoginToMainWindow(benchmark::State &state)
{
    int resident = 0;
    for (auto _ : state) {
        const Run run = startOnce();
        if (!run.reachedMain) {
            state.SkipWithError("the login was refused: the library offers no local login");
            return;
        }
        resident = run.residentMb;
        state.SetIterationTime(double(run.loginToMainNs) / 1e9);
    }
    state.counters["resident_MB"] = resident;
    state.SetLabel("login of the first-run account to the main window shown");
}

BENCHMARK(BM_StartToLoginDialog)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginToMainWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

// Top-level windows as the X server maps them: the watcher hears every map
// of a child of the root window (no window manager reparents them under
// plain Xvfb).
class MapWatcher
{
public:
    struct Mapped
    {
        Clock::time_point at;
        xcb_window_t window = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };

    MapWatcher()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
        m_ok = true;
    }
    ~MapWatcher() { xcb_disconnect(m_c); }
    bool ok() const { return m_ok; }

    // The next map of a window that is not override-redirect and that
    // accept() takes, within timeoutMs.
    std::optional<Mapped> next(const std::function<bool(const Mapped &)> &accept, int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                std::optional<Mapped> mapped;
                if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                    const auto *m = reinterpret_cast<xcb_map_notify_event_t *>(event);
                    if (!m->override_redirect)
                        mapped = describe(m->window);
                }
                std::free(event);
                if (mapped && accept(*mapped))
                    return mapped;
            }
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, 5);
        }
        return std::nullopt;
    }

    // Whether the input focus reaches the window within timeoutMs: keys sent
    // before would go nowhere.
    bool waitForFocus(xcb_window_t window, int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
            const bool there = focus && focus->focus == window;
            std::free(focus);
            if (there)
                return true;
            ::poll(nullptr, 0, 1);
        }
        return false;
    }

    // A left click at (x, y) of the root window, then Return, as if typed;
    // false when the server has no XTEST or no key for Return.
    bool clickAndReturn(int x, int y)
    {
        const xcb_keycode_t key = returnKey();
        if (!key)
            return false;
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(x), int16_t(y), 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        return xcb_flush(m_c) > 0;
    }

private:
    Mapped describe(xcb_window_t window)
    {
        Mapped m;
        m.at = Clock::now();
        m.window = window;
        if (xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr)) {
            m.x = g->x;
            m.y = g->y;
            m.width = g->width;
            m.height = g->height;
            std::free(g);
        }
        return m;
    }

    // The key code the server's keyboard map gives the Return key sym.
    xcb_keycode_t returnKey()
    {
        if (m_returnKey)
            return m_returnKey;
        constexpr xcb_keysym_t kReturn = 0xff0d;
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, uint8_t(count)), nullptr);
        if (!map)
            return 0;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        const int perCode = map->keysyms_per_keycode;
        for (int i = 0; i < count * perCode && !m_returnKey; ++i)
            if (syms[i] == kReturn)
                m_returnKey = xcb_keycode_t(setup->min_keycode + i / perCode);
        std::free(map);
        return m_returnKey;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    bool m_ok = false;
    xcb_keycode_t m_returnKey = 0;
};

// One connection for the whole run: Xvfb resets when its last client leaves.
MapWatcher &watcher()
{
    static MapWatcher w;
    return w;
}

// A program started as a process on the display; ended (and waited for) when
// the run is over.
class Started
{
public:
    Started(const QString &program, const QString &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("TORVIN_HOME"), home);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        at = Clock::now();
        m_process.start(program, {});
    }
    ~Started()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    Clock::time_point at;

private:
    QProcess m_process;
};

// A click into the login dialog's password field (where the default skin's
// form puts it), then Return there, through the XTEST extension on the
// watcher's own connection: the remembered password is in the field. Sent
// from this process, so that the time from the Return on is the program's;
// a helper program started per attempt would add its own start-up.
bool logInThrough(const MapWatcher::Mapped &dialog)
{
    return watcher().clickAndReturn(dialog.x + dialog.width * 57 / 100, dialog.y + dialog.height * 50 / 100);
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Exec to the first window of the bare program mapped, the anchor; and of
// the same program linked against every library Torvin loads, which tells
// loading those libraries apart from what Torvin does itself.
double g_bareMs = 0;
double g_linkedBareMs = 0;

double timeBareWindow(benchmark::State &state, const QString &program)
{
    if (!watcher().ok()) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return 0;
    }
    QTemporaryDir home;
    double total = 0;
    for (auto _ : state) {
        Started bare(program, home.path());
        const auto mapped = watcher().next([](const MapWatcher::Mapped &) { return true; }, 20000);
        if (!mapped) {
            state.SkipWithError("the bare window never mapped");
            return 0;
        }
        const double t = ms(mapped->at - bare.at);
        total += t;
        state.SetIterationTime(t / 1e3);
    }
    const double mean = total / double(state.iterations());
    state.counters["exec_to_window_ms"] = mean;
    return mean;
}

void BM_ProcessBareQtWindow(benchmark::State &state)
{
    g_bareMs = timeBareWindow(state, QStringLiteral(BARE_PROGRAM));
}

void BM_ProcessBareQtWindowWithTorvinLibraries(benchmark::State &state)
{
    g_linkedBareMs = timeBareWindow(state, QStringLiteral(LINKED_BARE_PROGRAM));
    state.SetLabel("the bare window, linked against Torvin's libraries");
}

// The remembered first-run account, so that a Return logs it in, in
// this process's data root (the one the in-process runs used), which the
// started programs share.
void rememberFirstRunAccount()
{
    char cipher[256] = {};
    EncryptUserPassword("admin", cipher);
    CMainIni::setLoginConfig(QString::fromLatin1(DefaultUser::kName), QString::fromLatin1(cipher), 0);
    CMainIni::setSavePassword(true);
    CMainIni::setShowWizard(false);
    CMainIni::saveData();
}

void BM_ProcessTorvin(benchmark::State &state)
{
    if (!watcher().ok()) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    rememberFirstRunAccount();
    const QString home = qEnvironmentVariable("TORVIN_HOME");
    double toLogin = 0, toMain = 0;
    for (auto _ : state) {
        Started torvin(QStringLiteral(TORVIN_PROGRAM), home);
        // Its first window is the login dialog; the main window is the
        // first large one after the login.
        const auto login = watcher().next([](const MapWatcher::Mapped &) { return true; }, 30000);
        if (!login) {
            state.SkipWithError("the login dialog never mapped");
            return;
        }
        // The dialog takes the key once it has the focus; the time runs
        // from the first key it can take.
        watcher().waitForFocus(login->window, 5000);
        const auto sent = Clock::now();
        std::optional<MapWatcher::Mapped> main;
        for (int attempt = 0; attempt < 50 && !main; ++attempt) {
            logInThrough(*login);
            main = watcher().next([&](const MapWatcher::Mapped &m) { return m.width > login->width; }, 200);
        }
        if (!main)
            main = watcher().next([&](const MapWatcher::Mapped &m) { return m.width > login->width; }, 20000);
        if (!main) {
            state.SkipWithError("the main window never mapped");
            return;
        }
        toLogin += ms(login->at - torvin.at);
        toMain += ms(main->at - sent);
        state.SetIterationTime(ms(login->at - torvin.at) / 1e3);
    }
    const double n = double(state.iterations());
    state.counters["exec_to_login_ms"] = toLogin / n;
    state.counters["login_to_main_ms"] = toMain / n;
    if (g_bareMs > 0) {
        state.counters["ratio_login_to_bare"] = toLogin / n / g_bareMs;
        state.counters["ratio_main_to_bare"] = toMain / n / g_bareMs;
    }
    if (g_linkedBareMs > 0)
        state.counters["ratio_login_to_linked_bare"] = toLogin / n / g_linkedBareMs;
}

BENCHMARK(BM_ProcessBareQtWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessBareQtWindowWithTorvinLibraries)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessTorvin)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("TORVIN_HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bindProgramServices();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
