// Development tool: runs Torvin's start-up on the real library and saves two
// screenshots, the login dialog and the main window after logging in with
// the first-run account (the default user name, password admin). Needs a real X server.
// Usage: torvin_startup_shots <login.png> <main.png>
#include "CCrashHandler.h"
#include "CLoginDlg.h"
#include "CStartupSequence.h"
#include "CTorvinMainWidget.h"
#include "DefaultUser.h"
#include "ProgramServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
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

bool grab(const QString &path)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <login.png> <main.png>\n", argv[0]);
        return 2;
    }
    const QString loginShot = QString::fromLocal8Bit(argv[1]);
    const QString mainShot = QString::fromLocal8Bit(argv[2]);
    installCrashHandler(&onAppCrashed);
    bindProgramServices();
    CStartupSequence::Seams seams;
    seams.execLogin = [&](CLoginDlg &dialog) {
        dialog.show();
        settle(800);
        grab(loginShot);
        dialog.userNameEdit()->setText(QString::fromLatin1(DefaultUser::kName));
        dialog.passwordEdit()->setText(QStringLiteral("admin"));
        dialog.onAccept();
        return dialog.result();
    };
    seams.runLoop = [&](CTorvinMainWidget &) {
        settle(1500);
        grab(mainShot);
        return 0;
    };
    seams.restart = [](const QString &, int) { return false; };
    return CStartupSequence(seams).run(app);
}
