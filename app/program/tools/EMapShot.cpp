// Development tool: runs Torvin's start-up on the real library, logs in with
// the first-run account and stores the simulated DVR, draws a floor plan,
// places the DVR's four cameras on it, opens the e-map page (function 49),
// lets the fleet raise a motion alarm on the second camera and saves a
// screenshot of the screen while its marker blinks. Needs a real X server.
// Usage: torvin_emap_shot <emap.png>
#include "CDeviceTree.h"
#include "CEMapView.h"
#include "CEMapWidget.h"
#include "CMainIni.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CTorvinMainWidget.h"
#include "DefaultUser.h"
#include "DevSimFleet.h"
#include "LiveFleet.h"
#include "SettingsKeys.h"
#include "ShotStartup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScreen>

#include <cstdio>

namespace {

// A floor plan: rooms, doors and a yard.
QString drawPlan(const QString &folder)
{
    // Format_RGB32 has no alpha channel, so the fill sets the background of the whole 1200 by 800
    // plan before anything is drawn on it.
    QImage plan(1200, 800, QImage::Format_RGB32);
    plan.fill(QColor(236, 232, 222));
    QPainter p(&plan);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(820, 40, 340, 720), QColor(196, 222, 180));
    p.setPen(QPen(QColor(70, 70, 80), 8));
    p.drawRect(QRect(40, 40, 760, 720));
    p.drawLine(40, 400, 520, 400);
    p.drawLine(420, 40, 420, 300);
    p.drawLine(520, 400, 520, 760);
    // This pen has the background's colour and is 10 wide against the walls' 8, so a line along a
    // wall erases it. The line at x = 800 opens a gap from y = 560 to 640 in the right-hand outer
    // wall, which stands at 40 + 760 = 800.
    p.setPen(QPen(QColor(236, 232, 222), 10));
    p.drawLine(420, 320, 420, 380);
    p.drawLine(600, 400, 680, 400);
    p.drawLine(800, 560, 800, 640);
    p.setPen(QColor(60, 60, 70));
    QFont f = p.font();
    f.setPointSize(20);
    p.setFont(f);
    p.drawText(QRect(60, 60, 340, 60), QStringLiteral("Office"));
    p.drawText(QRect(440, 60, 340, 60), QStringLiteral("Server room"));
    p.drawText(QRect(60, 420, 440, 60), QStringLiteral("Hall"));
    p.drawText(QRect(540, 420, 240, 60), QStringLiteral("Entrance"));
    p.drawText(QRect(840, 60, 300, 60), QStringLiteral("Yard"));
    p.end();
    // QImage::save does not create folders, so the path has to exist first.
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/floorplan.png");
    plan.save(path);
    return path;
}

// Writes the map file first, then opens the page, raises the alarm and takes the shot. Returns 0
// on success, 3 without a login, 4 when the map file or the page fails, 5 when the marker does not
// blink and 6 when the picture cannot be written.
int shoot(CTorvinMainWidget &window, int device, const QString &out)
{
    if (device <= 0 || !LiveFleet::logIn(device, 15000))
        return 3;
    CMainIni::setValue(SettingsKeys::MotionDetect, true);
    const QString user = CMainIni::userFolder(QString::fromLatin1(DefaultUser::kName));
    const QString plan = drawPlan(user + QStringLiteral("/maps"));
    // Plan pixels, indexed by zero-based channel. For device 7, channel 1 becomes id "7_1" at pos
    // "640:560", inside the room labelled Entrance. The marker lookup further down builds the same
    // id, so the two formats must stay alike.
    const QPoint spots[] = {{200, 220}, {640, 560}, {980, 300}, {600, 180}};
    QByteArray xml = "<MapInfo><Maps><Map id=\"1\" pos=\"0:0\" name=\"Ground floor\" image=\"" + plan.toUtf8() + "\">";
    for (int c = 0; c < 4; ++c)
        xml += QStringLiteral("<Camera id=\"%1_%2\" type=\"1\" direction=\"0\" pos=\"%3:%4\"/>")
                   .arg(device)
                   .arg(c)
                   .arg(spots[c].x())
                   .arg(spots[c].y())
                   .toUtf8();
    xml += "</Map></Maps><NextMap id=\"2\"/></MapInfo>";
    QFile file(user + QStringLiteral("/map.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 4;
    file.write(xml);
    // Closing flushes the buffered text, so the complete map is on disk before the page is opened.
    file.close();

    window.onSelectedFuction(49);
    auto *page = qobject_cast<CEMapWidget *>(window.currentPage());
    if (!page) {
        std::fprintf(stderr, "torvin_emap_shot: function 49 shows no e-map page\n");
        return 4;
    }
    if (auto *preview = page->findChild<QCheckBox *>(QStringLiteral("checkBoxShowPriviewWhenAlarm")))
        preview->setChecked(false);
    window.setGeometry(60, 40, 1780, 1000);
    page->view()->showMap(QStringLiteral("1"));
    // A condition that never holds makes waitFor a fixed pause in which the event loop still runs;
    // its false result is expected.
    LiveFleet::waitFor([] { return false; }, 300);
    // The whole plan in view.
    for (int step = 0; step < 3; ++step)
        page->view()->on_zoomSmaller();
    // The middle of the 1200 by 800 plan.
    page->view()->translateto(QPoint(600, 400));
    LiveFleet::waitFor([] { return false; }, 500);

    devsim::Fleet &fleet = devsim::Fleet::instance();
    // The simulator numbers its devices itself, so its id is looked up by address and port and
    // kept apart from the library's device id.
    const int fleetId = fleet.findByAddress(QStringLiteral("127.0.0.12"), 34567);
    fleet.update(fleetId, [](devsim::Device &d) { d.alarmScript = {{0, 4, 1, 0}}; });
    fleet.startAlarmScript(fleetId);
    // Channels count from zero, so "_1" is the second camera. The null test comes first below
    // because the waiting lambda dereferences the marker.
    CMapLabelItem *marker = page->view()->currentScene()->item(QStringLiteral("%1_1").arg(device));
    if (!marker || !LiveFleet::waitFor([&] { return marker->isBlinking(); }, 10000)) {
        std::fprintf(stderr, "torvin_emap_shot: the alarmed camera does not blink\n");
        return 5;
    }
    // Waits for the red phase of the blinking. The result is ignored: after two seconds without
    // red the shot is taken all the same. The short pause that follows lets the colour reach the
    // screen.
    LiveFleet::waitFor([&] { return marker->textColour() == CMapLabelItem::blinkRed(); }, 2000);
    LiveFleet::waitFor([] { return false; }, 100);
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(out)) {
        std::fprintf(stderr, "torvin_emap_shot: cannot write %s\n", qPrintable(out));
        return 6;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication takes the options it knows out of argc and argv, so the arguments are counted
    // only after it is built.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <emap.png>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    return runShotStartup(app, [&](CTorvinMainWidget &window, int device) { return shoot(window, device, out); });
}
