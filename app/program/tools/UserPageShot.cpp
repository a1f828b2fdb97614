// Development tool: runs Torvin's start-up on the real library, logs in with
// the first-run account, adds two operators from the user page and saves a
// screenshot of the page. Needs a real X server.
// Usage: torvin_users_shot <users.png>
#include "CCrashHandler.h"
#include "CLoginDlg.h"
#include "CStartupSequence.h"
#include "CTorvinMainWidget.h"
#include "CUserListWidget.h"
#include "DefaultUser.h"
#include "ProgramServices.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QThread>

#include <cstdio>

namespace {

constexpr int UserPage = 15;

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
        std::fprintf(stderr, "usage: %s <users.png>\n", argv[0]);
        return 2;
    }
    const QString shot = QString::fromLocal8Bit(argv[1]);
    installCrashHandler(&onAppCrashed);
    bindProgramServices();
    CStartupSequence::Seams seams;
    seams.execLogin = [&](CLoginDlg &dialog) {
        dialog.show();
        settle(500);
        dialog.userNameEdit()->setText(QString::fromLatin1(DefaultUser::kName));
        dialog.passwordEdit()->setText(QStringLiteral("admin"));
        dialog.onAccept();
        return dialog.result();
    };
    bool saved = false;
    seams.runLoop = [&](CTorvinMainWidget &window) {
        settle(800);
        // The first-run wizard is not part of the picture.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        window.onSelectedFuction(UserPage);
        settle(500);
        CUserListWidget *list = window.findChild<CUserListWidget *>();
        // A fresh data root has the superuser only; two operators join it.
        for (int i = 0; list && list->cardCount() < 3 && i < 2; ++i)
            list->onAddUser();
        settle(800);
        saved = QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
        std::fprintf(stderr, "user page: %d cards, saved %d\n", list ? list->cardCount() : -1, int(saved));
        return 0;
    };
    seams.restart = [](const QString &, int) { return false; };
    CStartupSequence(seams).run(app);
    return saved ? 0 : 1;
}
