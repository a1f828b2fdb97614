// Development tool: runs Torvin's start-up on the real library with the
// simulated DVR and its lighting controller, shows the ballast page bound to
// the DVR once the controller's channels and the poller's sensor values are
// in, and saves a screenshot of the screen. Needs a real X server.
// Usage: torvin_ballast_shot <out.png>
#include "CBallastConfigWidget.h"
#include "CBallastSetWidget.h"
#include "CDeviceTreeWidget.h"
#include "LiveFleet.h"
#include "ShotStartup.h"
#include "ui_CBallastSetWidget.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: torvin_ballast_shot <out.png>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    return runShotStartup(app, [&](CTorvinMainWidget &, int device) {
        if (device <= 0)
            return 1;
        CBallastConfigWidget page;
        page.resize(1440, 800);
        page.move(0, 0);
        page.show();
        emit page.deviceTree()->channelClicked(device, 0);
        CBallastSetWidget *set = page.setPanel();
        const bool ready = LiveFleet::waitFor(
            [&] {
                return set->form()->label_Version->text() == QLatin1String("V1.02") &&
                       set->form()->label_ill1->text() != QLatin1String(" NC");
            },
            15000);
        LiveFleet::waitFor([] { return false; }, 1200);
        if (!ready || !QGuiApplication::primaryScreen()->grabWindow(0).save(out)) {
            std::fprintf(stderr, "torvin_ballast_shot: no picture\n");
            return 1;
        }
        std::printf("%s\n", qPrintable(out));
        return 0;
    });
}
