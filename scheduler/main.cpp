#include "CCrashHandler.h"
#include "CGlobalLogic.h"
#include "CSelvaneProgram.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Selvane"));
    installCrashHandler(&onAppCrashed);
    // No window is shown; the program lives until it is told to end.
    QApplication::setQuitOnLastWindowClosed(false);
    CGlobalLogic::setEnvironment(FacadeEnvironment::scheduleProgram());
    return CSelvaneProgram().run(app, QCoreApplication::arguments().mid(1));
}
