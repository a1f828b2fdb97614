// Development tool: runs Selvane on the real library, logs in with the
// first-run account, opens the settings dialog through the tray menu's "Set"
// and saves a screenshot of the screen; then ends through the menu's "Exit".
// Needs a real X server (the tray itself is not needed: the menu's actions
// are invoked directly).
// Usage: selvane_dialog_shot <dialog.png>
#include "CCrashHandler.h"
#include "CGlobalLogic.h"
#include "CSelvaneHandover.h"
#include "CSelvaneProgram.h"
#include "CTrayMenu.h"
#include "DefaultUser.h"
#include "Selvane.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>

#include <cstdio>

namespace {

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <dialog.png>\n", argv[0]);
        return 2;
    }
    const QString shot = QString::fromLocal8Bit(argv[1]);
    QCoreApplication::setApplicationName(QStringLiteral("Selvane"));
    installCrashHandler(&onAppCrashed);
    QApplication::setQuitOnLastWindowClosed(false);
    CGlobalLogic::setEnvironment(FacadeEnvironment::scheduleProgram());

    bool saved = false;
    CSelvaneProgram::Seams seams;
    CSelvaneProgram *running = nullptr;
    seams.runLoop = [&] {
        Selvane *dialog = running->dialog();
        std::fprintf(stderr, "tool tip: %s\n", qPrintable(dialog->trayIcon()->toolTip()));
        for (QAction *action : dialog->trayMenu()->actions())
            std::fprintf(stderr, "menu: %s\n", action->isSeparator() ? "----" : qPrintable(action->text()));
        dialog->trayMenu()->setAction()->trigger();
        settle(800);
        saved = QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
        std::fprintf(stderr, "dialog at %d,%d %dx%d, saved %d\n", dialog->x(), dialog->y(), dialog->width(),
                     dialog->height(), int(saved));
        QMetaObject::invokeMethod(
            dialog, [dialog] { dialog->trayMenu()->exitAction()->trigger(); }, Qt::QueuedConnection);
        return QCoreApplication::exec();
    };
    seams.showRunning = [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    seams.restart = [](const QString &, int) { return false; };
    CSelvaneProgram program(seams);
    running = &program;
    const QString handOver = CSelvaneHandover::writePassword(QStringLiteral("admin"));
    const int code = program.run(app, CSelvaneHandover::arguments(QString::fromLatin1(DefaultUser::kName), handOver));
    std::fprintf(stderr, "exit code %d\n", code);
    return saved ? 0 : 1;
}
