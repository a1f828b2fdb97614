// Development tool: runs Torvin's start-up on the real library, logs in with
// the first-run account and the simulated DVR, opens the playback page
// (function 7), searches yesterday's early morning on the DVR's four
// channels in the time view, plays all four rows at once (sync play) and
// saves a screenshot of the screen. Needs a real X server.
// Usage: torvin_playback_shot <page.png>
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CPlaybackRecordTime.h"
#include "CPlaybackSearchDevice.h"
#include "CPlaybackToolBtnPanel.h"
#include "CPlaybackWidget.h"
#include "CTimeAxle.h"
#include "CTimePanel.h"
#include "CTorvinMainWidget.h"
#include "FancyMessageBox.h"
#include "LiveFleet.h"
#include "ShotStartup.h"
#include "ui_CPlaybackSearchPanel.h"
#include "ui_CPlaybackToolBtnPanel.h"

#include <QApplication>
#include <QScreen>
#include <QStandardItem>
#include <QToolButton>

#include <cstdio>

namespace {

int shoot(CTorvinMainWidget &window, int device, const QString &out)
{
    if (device <= 0 || !LiveFleet::logIn(device, 10000))
        return 3;
    window.showMaximized();
    window.onSelectedFuction(7);
    auto *page = qobject_cast<CPlaybackWidget *>(window.currentPage());
    if (!page) {
        std::fprintf(stderr, "torvin_playback_shot: function 7 shows no playback page\n");
        return 4;
    }
    // The DVR was stored before its first login told its channel count; the
    // trees take its channels from the record announced again.
    Halvo_DeviceInfo record{};
    CGlobalLogic::Instance()->getDeviceInfo(device, &record);
    emit CGlobalLogic::Instance()->deviceRemoved(record);
    emit CGlobalLogic::Instance()->deviceAdded(record);
    QStandardItem *item = CModelManager::Instance()->findItem(1, device);
    if (!item) {
        std::fprintf(stderr, "torvin_playback_shot: the DVR is not in the channel tree\n");
        return 4;
    }
    std::printf("%d channels in the tree\n", int(item->rowCount()));
    for (int k = 0; k < item->rowCount(); ++k)
        item->child(k)->setCheckState(Qt::Checked);
    page->toolPanel()->form()->recordViewList->setCurrentIndex(1);
    CPlaybackSearchDevice *search = page->deviceSearch();
    const QDate yesterday = QDate::currentDate().addDays(-1);
    search->form()->beginEdit->setDateTime(QDateTime(yesterday, QTime(4, 0)));
    search->form()->endEdit->setDateTime(QDateTime(yesterday, QTime(9, 0)));
    search->onSearch();
    if (!LiveFleet::waitFor([&] { return page->recordTime()->rowCounter() >= 3; }, 10000)) {
        std::fprintf(stderr, "torvin_playback_shot: the search found %d channels (%s)\n",
                     page->recordTime()->rowCounter() + 1, qPrintable(FancyMessageBox::Instance()->text()));
        return 5;
    }
    LiveFleet::waitFor([] { return false; }, 500);
    // Six hours across the bar, early morning in the middle.
    CTimeAxle *axle = page->recordTime()->timePanel()->axle();
    axle->zoomIn();
    axle->zoomIn();
    axle->pan(int(5.5 * 3600 / axle->secondsPerPixel()));
    page->toolPanel()->form()->syncPlay->setChecked(true);
    page->toolPanel()->button(CPlaybackToolBtnPanel::PlayPause)->click();
    LiveFleet::waitFor([] { return false; }, 4000);
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(out)) {
        std::fprintf(stderr, "torvin_playback_shot: cannot write %s\n", qPrintable(out));
        return 6;
    }
    for (int w = 256; w < 260; ++w)
        CGlobalLogic::Instance()->stopPlayback(w);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <page.png>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    return runShotStartup(app, [&](CTorvinMainWidget &window, int device) { return shoot(window, device, out); });
}
