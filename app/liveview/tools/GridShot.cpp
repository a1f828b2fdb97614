// Screenshot of a live grid of four windows showing the simulated fleet's
// DVR, for a look at the video windows under a real X server:
//   xvfb-run -s "-screen 0 1280x800x24" torvin_grid_shot out.png
#include "CVideoWnd.h"
#include "SimulatedGrid.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("grid.png");
    SimulatedGrid live;
    if (!live.addDevice("127.0.0.12", 34567, "Demo DVR", 10000)) {
        std::fprintf(stderr, "torvin_grid_shot: the simulated DVR did not log in\n");
        return 1;
    }
    CVideoWnd &grid = live.makeGrid(4, 960, 600);
    for (int i = 0; i < 3; ++i)
        live.open(i, i, QStringLiteral("Demo DVR - Channel%1").arg(i + 1));
    grid.SetActiveWnd(1);
    SimulatedGrid::waitFor([] { return false; }, 3000); // a few seconds of video
    if (!grid.grab().save(out)) {
        std::fprintf(stderr, "torvin_grid_shot: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
