#include "CLoginDlg.h"
#include "CMainIni.h"
#include "CStartupSequence.h"
#include "CSystemState.h"
#include "CTorvinMainWidget.h"
#include "DefaultUser.h"
#include "ProgramServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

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
