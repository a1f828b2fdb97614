// Development tool: runs Torvin's start-up on the real library with the
// simulated NVR, opens the device configuration window (function 13) on it
// as the device tree's Config entry does, and saves screenshots of the
// screen: the function panel for the device row, then for one of its
// digital channels, and, given a function id, the page that function opens
// for that channel. Needs a real X server (see docs/DEVELOPMENT.md).
// Usage: torvin_config_shot <out-prefix> [function-id|all [channel]]
//   writes <out-prefix>-device.png, <out-prefix>-channel.png and, with a
//   function id, <out-prefix>-page.png; "all" gives every function a
//   placeholder page, so the panel shows all that its rules offer.
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CFuncWidgetManager.h"
#include "CModelManager.h"
#include "CTorvinMainWidget.h"
#include "LiveFleet.h"
#include "ShotStartup.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include <cstdio>

namespace {

bool save(const QString &out)
{
    LiveFleet::waitFor([] { return false; }, 1000);
    if (QGuiApplication::primaryScreen()->grabWindow(0).save(out)) {
        std::printf("%s\n", qPrintable(out));
        return true;
    }
    std::fprintf(stderr, "torvin_config_shot: cannot write %s\n", qPrintable(out));
    return false;
}

// The panel (or the page) answered: enabled and nothing outstanding.
bool settled(CDeviceConfigWidget &config, QWidget &shown)
{
    return LiveFleet::waitFor([&] { return config.outstandingReads() == 0 && shown.isEnabled(); }, 10000);
}

// Selects and clicks the channel's row in the window's tree, as the user
// does; false when the tree has no such row.
bool clickChannel(CDeviceConfigWidget &config, int device, int channel)
{
    CDeviceTree *tree = config.deviceTree()->tree();
    QAbstractItemModel *model = tree->view()->model();
    const QModelIndexList rows = model->match(model->index(0, 0), DeviceRole::Id, channel, -1,
                                              Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchWrap);
    for (const QModelIndex &row : rows) {
        if (row.data(DeviceRole::Kind).toInt() == 2 && row.data(DeviceRole::Owner).toInt() == device) {
            tree->view()->setCurrentIndex(row);
            tree->onLeftClicked(row);
            return true;
        }
    }
    return false;
}

// A labelled empty page for every function of the panel.
QList<ConfigPageEntry> placeholders()
{
    QList<ConfigPageEntry> table;
    for (const CDeviceConfigPanel::Function &f : CDeviceConfigPanel::functions())
        table.append({{f.id}, [id = f.id](CDeviceConfigWidget *w) -> QWidget * {
                          return new QLabel(QStringLiteral("function %1").arg(id), w);
                      }});
    return table;
}

int shoot(CTorvinMainWidget &window, int device, const QString &prefix, int function, int channel, bool all)
{
    if (device <= 0 || !LiveFleet::logIn(device, 15000))
        return 3;
    if (all)
        CFuncWidgetManager::registerPage(13, [] { return new CDeviceConfigWidget(nullptr, placeholders()); });
    window.activateWindow();
    LiveFleet::waitFor([&] { return QApplication::activeWindow() == &window; }, 3000);
    // What the device tree's Config entry asks for.
    window.onConfig(device);
    auto *config = qobject_cast<CDeviceConfigWidget *>(window.currentPage());
    if (!config) {
        std::fprintf(stderr, "torvin_config_shot: function 13 shows no configuration window\n");
        return 4;
    }
    if (config->currentDevice() != device) {
        // The tree had no row for the device yet when it was asked.
        LiveFleet::waitFor([&] { return false; }, 1500);
        config->selectDevice(device);
    }
    if (!settled(*config, *config->panel()))
        std::fprintf(stderr, "torvin_config_shot: the device's ability record did not come\n");
    if (!save(prefix + QStringLiteral("-device.png")))
        return 6;
    if (!clickChannel(*config, device, channel))
        emit config->deviceTree()->channelClicked(device, channel);
    if (!settled(*config, *config->panel()))
        std::fprintf(stderr, "torvin_config_shot: the channel's ability record did not come\n");
    if (!save(prefix + QStringLiteral("-channel.png")))
        return 6;
    if (function <= 0)
        return 0;
    QWidget *page = config->page(function);
    if (!page) {
        std::fprintf(stderr, "torvin_config_shot: function %d has no page\n", function);
        return 5;
    }
    config->onFunctionSelected(function);
    if (!settled(*config, *page))
        std::fprintf(stderr, "torvin_config_shot: the page's record did not come\n");
    return save(prefix + QStringLiteral("-page.png")) ? 0 : 6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out-prefix> [function-id [channel]]\n", argv[0]);
        return 2;
    }
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    const QString which = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool all = which == QLatin1String("all");
    const int function = all ? 0 : which.toInt();
    const int channel = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 2;
    return runShotStartup(
        app,
        [&](CTorvinMainWidget &window, int device) { return shoot(window, device, prefix, function, channel, all); },
        "127.0.0.11", "Demo NVR");
}
