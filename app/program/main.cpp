#include "CCrashHandler.h"
#include "CStartupSequence.h"
#include "ProgramServices.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installCrashHandler(&onAppCrashed);
    bindProgramServices();
    return CStartupSequence().run(app);
}
