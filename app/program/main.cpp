#include "CCrashHandler.h"
#include "CStartupSequence.h"
#include "ProgramServices.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The fisheye renderer initialises GLEW, which Debian builds for GLX: on
    // X, Qt's contexts must be GLX ones too.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "xcb_glx");
    QApplication app(argc, argv);
    installCrashHandler(&onAppCrashed);
    bindProgramServices();
    return CStartupSequence().run(app);
}
