#pragma once

// The start-up of the screenshot tools on the real library: the program's
// services, no first-run wizard (it would only cover the page), login as the
// first-run superuser, a device of the simulated fleet (the DVR unless the
// tool names another) stored before the main window loads the devices, then
// shoot(window, device) in place of the event loop. Its answer is the tool's
// exit code.
#include "CCrashHandler.h"
#include "CLoginDlg.h"
#include "CMainIni.h"
#include "CStartupSequence.h"
#include "CTorvinMainWidget.h"
#include "DefaultUser.h"
#include "LiveFleet.h"
#include "ProgramServices.h"

#include <QApplication>
#include <QLineEdit>

#include <functional>

inline int runShotStartup(QApplication &app, const std::function<int(CTorvinMainWidget &, int)> &shoot,
                          const char *address = "127.0.0.12", const char *name = "Demo DVR")
{
    installCrashHandler(&onAppCrashed);
    bindProgramServices();
    CMainIni::setShowWizard(false);
    int result = 1;
    int device = 0;
    CStartupSequence::Seams seams;
    seams.execLogin = [&device, address, name](CLoginDlg &dialog) {
        dialog.show(); // a shown dialog is the one that accepts
        dialog.userNameEdit()->setText(QString::fromLatin1(DefaultUser::kName));
        dialog.passwordEdit()->setText(QStringLiteral("admin"));
        if (dialog.onAccept())
            device = LiveFleet::addDevice(address, 34567, name);
        return dialog.result();
    };
    seams.runLoop = [&](CTorvinMainWidget &window) {
        result = shoot(window, device);
        return 0;
    };
    seams.restart = [](const QString &, int) { return false; };
    CStartupSequence(seams).run(app);
    return result;
}
