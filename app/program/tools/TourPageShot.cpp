// Development tool: runs Torvin's start-up on the real library, logs in with
// the first-run account, stores the simulated DVR and seven tours of
// different layouts through the facade, opens the tour page (function 10)
// and saves a screenshot of the screen; then opens the second tour in the
// tour project dialog and saves a second one. Needs a real X server.
// Usage: torvin_tour_page_shot <page.png> <dialog.png>
#include "CGlobalLogic.h"
#include "CTorvinMainWidget.h"
#include "CTourConfigWidget.h"
#include "CTourNodeWidget.h"
#include "CTourNodeWnd.h"
#include "FixedText.h"
#include "LiveFleet.h"
#include "ShotStartup.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>

namespace {

bool save(const QString &out)
{
    LiveFleet::waitFor([] { return false; }, 1000);
    if (QGuiApplication::primaryScreen()->grabWindow(0).save(out))
        return true;
    std::fprintf(stderr, "torvin_tour_page_shot: cannot write %s\n", qPrintable(out));
    return false;
}

int shoot(CTorvinMainWidget &window, int device, const QString &page, const QString &dialog)
{
    if (device <= 0)
        return 3;
    struct Tour
    {
        const char *name;
        int stay;
        int windows;
    } tours[] = {{"Entrance", 20, 4}, {"Yard", 45, 9},   {"Gate", 5, 1},   {"Hall", 30, 6},
                 {"Parking", 40, 8},  {"Night", 80, 16}, {"Wall", 180, 36}};
    CGlobalLogic *facade = CGlobalLogic::Instance();
    for (const Tour &t : tours) {
        Halvo_ProjectInfo p{};
        FixedText::write(p.Name, t.name);
        p.StayTime = t.stay;
        p.WindowMode = t.windows;
        for (int w = 0; w < t.windows && w < 4; ++w)
            p.Windows[w] = ProjectWindow{1, {}, device, w, w % 2};
        if (facade->appendTourProject(&p) <= 0) {
            std::fprintf(stderr, "torvin_tour_page_shot: the library refused tour %s\n", t.name);
            return 4;
        }
    }
    window.onSelectedFuction(10);
    auto *tourPage = qobject_cast<CTourConfigWidget *>(window.currentPage());
    if (!tourPage) {
        std::fprintf(stderr, "torvin_tour_page_shot: function 10 shows no tour page\n");
        return 4;
    }
    std::printf("%d tiles\n", int(tourPage->tiles().size()));
    if (!save(page))
        return 6;
    tourPage->tiles().value(tourPage->tiles().keys().value(1))->miniature()->click();
    if (!save(dialog))
        return 6;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <page.png> <dialog.png>\n", argv[0]);
        return 2;
    }
    const QString page = QString::fromLocal8Bit(argv[1]);
    const QString dialog = QString::fromLocal8Bit(argv[2]);
    return runShotStartup(app,
                          [&](CTorvinMainWidget &window, int device) { return shoot(window, device, page, dialog); });
}
