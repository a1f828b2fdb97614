// Development tool: a screenshot tour of the program on the real library
// under a real X server and window manager. Start-up and login (with the
// superuser name and password of the program's own settings), the main
// window, the device manager, a question box over it, the first-run wizard,
// the live view with the simulated DVR's four channels, the PTZ and colour
// panels, a window's context menu, the skin menu, a file dialog, then full
// screen and back. Each picture is a grab of the whole X screen, so the
// window manager's stacking shows; for each the tool prints the contrast of
// every text it can find on screen (sampled pixels), and it checks that the
// video still moves in full screen and after coming back.
// Usage: torvin_tour_shots <out-folder>
#include "CColorControlWidget.h"
#include "CCrashHandler.h"
#include "CDeviceTreeWidget.h"
#include "CDisplayWidget.h"
#include "CLoginDlg.h"
#include "CMainIni.h"
#include "CMainTabBar.h"
#include "CMessageBox.h"
#include "CPtzCtrlPanel.h"
#include "CRealPlayWidget.h"
#include "CStartupSequence.h"
#include "CTorvinMainWidget.h"
#include "CVideoWnd.h"
#include "CWizardDlg.h"
#include "CipherKeys.h"
#include "ClientSettingsKeys.h"
#include "ContrastProbe.h"
#include "LiveFleet.h"
#include "ProgramServices.h"
#include "XWindowState.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int Channels = 4;

class Tour
{
public:
    explicit Tour(const QString &folder) : m_folder(folder) {}

    // Grabs the X screen into <name>.png and reports the contrast of the
    // texts of the given windows.
    QImage shoot(const QString &name, const QList<const QWidget *> &windows)
    {
        settle(700);
        const QImage picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QString file = m_folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!picture.save(file))
            fail(QStringLiteral("cannot write %1").arg(file));
        std::printf("%s\n", qPrintable(file));
        double worst = 21;
        int texts = 0;
        for (const QWidget *w : windows) {
            if (!w)
                continue;
            for (const ContrastProbe::Sample &s : ContrastProbe::sampleTexts(picture, w, offsetOf(w))) {
                std::printf("  %s\n", qPrintable(ContrastProbe::describe(s)));
                worst = std::min(worst, s.ratio);
                ++texts;
                if (s.ratio < ContrastProbe::MinimumRatio)
                    ++m_unreadable;
            }
        }
        if (texts)
            std::printf("  %d texts, lowest contrast %.2f\n", texts, worst);
        std::fflush(stdout);
        return picture;
    }

    // Shoots while a modal loop (a menu's or a box's) runs: start() opens it,
    // the grab comes once it is painted, then close() ends it.
    void shootDuring(const QString &name, const std::function<void()> &start,
                     const std::function<QList<const QWidget *>()> &windows, const std::function<void()> &close)
    {
        QTimer::singleShot(0, qApp, [=] {
            shoot(name, windows());
            close();
        });
        start();
    }

    static void settle(int ms)
    {
        LiveFleet::waitFor([] { return false; }, ms);
    }

    void fail(const QString &why)
    {
        std::fprintf(stderr, "torvin_tour_shots: %s\n", qPrintable(why));
        m_failed = true;
    }

    // Two grabs of the area one second apart differ: the video moves.
    bool moving(const QRect &area)
    {
        const QImage a =
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        settle(1000);
        const QImage b =
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        return !a.isNull() && a != b;
    }

    // Where the X server shows the widget: Qt may not know where the window
    // manager placed a frameless window.
    static QRect onScreen(const QWidget *w)
    {
        return QRect(w->mapToGlobal(QPoint()) - offsetOf(w->window()), w->size());
    }

    static QPoint offsetOf(const QWidget *window)
    {
        return window->mapToGlobal(QPoint()) - XWindowState::origin(window->winId());
    }

    void checkStackedAbove(const QWidget *top, const QWidget *below, const char *what)
    {
        const QList<WId> order = XWindowState::stacking();
        const qsizetype t = order.indexOf(top->winId());
        const qsizetype b = order.indexOf(below->winId());
        const bool ok = t >= 0 && b >= 0 && t > b;
        std::printf("  stacking: %s %s\n", what, ok ? "above its window" : "NOT above its window");
        if (!ok)
            fail(QStringLiteral("%1 is not stacked above its window: %2")
                     .arg(QLatin1String(what), XWindowState::describeStacking()));
    }

    int result() const
    {
        if (m_unreadable)
            std::printf("%d texts below a contrast of %.1f\n", m_unreadable, ContrastProbe::MinimumRatio);
        return m_failed || m_unreadable ? 1 : 0;
    }

private:
    QString m_folder;
    bool m_failed = false;
    int m_unreadable = 0;
};

QList<const QWidget *> topLevels()
{
    QList<const QWidget *> shown;
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    return shown;
}

void closePopup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void liveSteps(Tour &tour, CTorvinMainWidget &window, int device)
{
    window.onSelectedFuction(2);
    auto *page = qobject_cast<CRealPlayWidget *>(window.currentPage());
    if (!page)
        return tour.fail(QStringLiteral("function 2 shows no live-view page"));
    for (int channel = 0; channel < Channels; ++channel)
        if (!LiveFleet::doubleClickChannel(*page->deviceTree()->tree(), device, channel, 10000))
            return tour.fail(QStringLiteral("the device tree has no channel %1").arg(channel));
    const int first = page->firstWnd();
    const bool pictures = LiveFleet::waitFor(
        [first] {
            for (int w = first; w < first + Channels; ++w)
                if (!LiveFleet::hasPicture(w))
                    return false;
            return true;
        },
        20000);
    if (!pictures)
        tour.fail(QStringLiteral("no decoded pictures in all %1 windows").arg(Channels));
    tour.shoot(QStringLiteral("06-live-view"), topLevels());
    CVideoWnd *grid = page->display()->grid();
    const QRect gridArea = tour.onScreen(grid);
    const bool liveMoves = tour.moving(gridArea);
    std::printf("  live view: the video %s\n", liveMoves ? "moves" : "stands still");
    if (!liveMoves)
        tour.fail(QStringLiteral("the live video stands still"));

    grid->slot_PtzBtnClicked();
    tour.shoot(QStringLiteral("07-ptz-panel"), {grid->ptzPanel()});
    grid->ptzPanel()->hide();
    grid->slot_ColorBtnClicked();
    tour.shoot(QStringLiteral("08-colour-panel"), {grid->colorPanel()});
    grid->colorPanel()->hide();

    void *wnd = grid->GetWnd(0);
    const QRect firstRect = grid->GetWndRectByIndex(0, nullptr);
    QCursor::setPos(grid->mapToGlobal(firstRect.center()));
    tour.shootDuring(
        QStringLiteral("09-context-menu"), [&] { page->display()->onMouseRightClicked(wnd); },
        [] { return QList<const QWidget *>{QApplication::activePopupWidget()}; }, closePopup);

    page->display()->onShowFullScreen(true);
    tour.settle(1500);
    const QImage fullA = tour.shoot(QStringLiteral("10-full-screen-a"), {});
    tour.settle(1000);
    const QImage fullB = tour.shoot(QStringLiteral("11-full-screen-b"), {});
    const bool fullMoves = fullA != fullB;
    std::printf("  full screen: the two grabs %s\n", fullMoves ? "differ (video moves)" : "are the same");
    if (!fullMoves)
        tour.fail(QStringLiteral("the video does not move in full screen"));
    page->display()->onShowFullScreen(false);
    tour.shoot(QStringLiteral("12-back-from-full-screen"), topLevels());
    const bool backMoves = tour.moving(tour.onScreen(grid));
    std::printf("  back from full screen: the video %s\n", backMoves ? "moves" : "stands still");
    if (!backMoves)
        tour.fail(QStringLiteral("the video stands still after full screen"));
    for (int channel = 0; channel < Channels; ++channel)
        page->onStopRealPlay(device, channel);
}

int runTour(const QString &folder, CTorvinMainWidget &window, int device)
{
    Tour tour(folder);
    if (device <= 0 || !LiveFleet::logIn(device, 15000))
        tour.fail(QStringLiteral("the simulated DVR did not log in"));
    tour.shoot(QStringLiteral("02-main-window"), topLevels());

    window.onSelectedFuction(6);
    tour.shoot(QStringLiteral("03-device-manager"), topLevels());

    // The question the device manager asks before removing devices.
    tour.shootDuring(
        QStringLiteral("04-question-box"),
        [] {
            CMessageBox::question(QApplication::activeWindow(), QObject::tr("Prompt"),
                                  QObject::tr("Are you sure to remove the devices?"), QObject::tr("Yes"),
                                  QObject::tr("No"), QString(), 0, -1, false);
        },
        [&] {
            auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
            if (box) {
                tour.checkStackedAbove(box, &window, "the dark layer");
                tour.checkStackedAbove(box->messageFrame(), box, "the message");
                return QList<const QWidget *>{box->messageFrame()};
            }
            tour.fail(QStringLiteral("no question box came up"));
            return QList<const QWidget *>{};
        },
        [] {
            if (auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget()))
                box->done(1);
        });

    {
        CWizardDlg wizard(&window);
        wizard.show();
        tour.shoot(QStringLiteral("05-wizard"), {&wizard});
        tour.checkStackedAbove(&wizard, &window, "the wizard");
        // The warning the wizard asks before it changes device addresses.
        tour.shootDuring(
            QStringLiteral("05-wizard-warning"),
            [&] {
                CMessageBox::warning(QApplication::activeWindow(), QObject::tr("Prompt"),
                                     QObject::tr("This operation may modify the device's IP address,whether to "
                                                 "continue?"),
                                     QObject::tr("Yes"), QObject::tr("No"));
            },
            [&] {
                auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
                if (!box) {
                    tour.fail(QStringLiteral("the wizard's warning did not come up"));
                    return QList<const QWidget *>{};
                }
                tour.checkStackedAbove(box, &wizard, "the dark layer");
                tour.checkStackedAbove(box->messageFrame(), box, "the message");
                return QList<const QWidget *>{box->messageFrame()};
            },
            [] {
                if (auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget()))
                    box->done(1);
            });
    }

    liveSteps(tour, window, device);

    tour.shootDuring(
        QStringLiteral("13-skin-menu"),
        [&] {
            QCursor::setPos(window.mapToGlobal(QPoint(window.width() - 200, 60)));
            window.tabBar()->onSkin();
        },
        [] { return QList<const QWidget *>{QApplication::activePopupWidget()}; }, closePopup);

    {
        // The file chooser the pages open for a folder or a file.
        QFileDialog chooser(&window, QObject::tr("Select Directory"), QDir::homePath());
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.show();
        tour.shoot(QStringLiteral("14-file-dialog"), {&chooser});
    }
    return tour.result();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out-folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    if (!XWindowState::windowManagerRunning())
        std::fprintf(stderr, "torvin_tour_shots: no window manager on this display; stacking is not a real one\n");
    installCrashHandler(&onAppCrashed);
    bindProgramServices();
    // The wizard is shown by the tour itself, over the main window.
    CMainIni::setShowWizard(false);
    int result = 1;
    int device = 0;
    CStartupSequence::Seams seams;
    seams.execLogin = [&](CLoginDlg &dialog) {
        dialog.show(); // a shown dialog is the one that accepts
        Tour(folder).shoot(QStringLiteral("01-login"), {&dialog});
        // The account the program creates on first start, from its settings.
        const QSettings settings(CipherKeys::settingsFile(), QSettings::IniFormat);
        dialog.userNameEdit()->setText(ClientSettings::kSuperUserName.read(settings));
        dialog.passwordEdit()->setText(ClientSettings::kSuperUserPassword.read(settings));
        if (dialog.onAccept())
            device = LiveFleet::addDevice("127.0.0.12", 34567, "Demo DVR");
        return dialog.result();
    };
    seams.runLoop = [&](CTorvinMainWidget &window) {
        result = runTour(folder, window, device);
        return 0;
    };
    seams.restart = [](const QString &, int) { return false; };
    CStartupSequence(seams).run(app);
    return result;
}
