// Development tool: runs Torvin's start-up on the real library, logs in with
// the first-run account, adds the simulated decoder, recorder and camera,
// opens the decoder page (function 46), makes a scheme holding the decoder
// on the wall, opens the decoder's display box, binds the camera to a
// digital channel by a drop and previews four of the decoder's outputs, then
// saves a screenshot of the screen. Needs a real X server.
// Usage: torvin_decoder_page_shot <shot.png>
#include "CCopyDragTreeView.h"
#include "CDecCofingPanel.h"
#include "CDecoderDisplayBox.h"
#include "CGlobalLogic.h"
#include "CInputDialog.h"
#include "CModelManager.h"
#include "CTorvinMainWidget.h"
#include "CVToolBtnPanel.h"
#include "CVideoFrame.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "LiveFleet.h"
#include "QSubWidget.h"
#include "QTVWallScene.h"
#include "ShotStartup.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QScreen>

#include <cstdio>
#include <memory>

namespace {

QModelIndex rowOf(const QAbstractItemModel &model, long device)
{
    return model.match(model.index(0, 0), DeviceRole::Id, QVariant::fromValue(int(device)), 1, Qt::MatchRecursive)
        .value(0);
}

int shoot(CTorvinMainWidget &window, int dvr, const QString &out)
{
    const int decoder = LiveFleet::addDevice("127.0.0.15", 34567, "Demo Decoder");
    const int camera = LiveFleet::addDevice("127.0.0.13", 34567, "Demo IPC H.265");
    if (dvr <= 0 || decoder <= 0 || camera <= 0)
        return 3;
    // Announced as the facade announces the devices it adds, so the models
    // list them.
    for (int d : {decoder, camera}) {
        Halvo_DeviceInfo record{};
        if (CGlobalLogic::Instance()->getDeviceInfo(d, &record) == 1)
            emit CGlobalLogic::Instance()->deviceAdded(record);
    }
    for (int d : {dvr, decoder, camera})
        if (!LiveFleet::logIn(d, 15000))
            return 3;
    window.resize(1500, 860);
    window.onSelectedFuction(46);
    auto *page = qobject_cast<CDecCofingPanel *>(window.currentPage());
    if (!page) {
        std::fprintf(stderr, "torvin_decoder_page_shot: function 46 shows no decoder page\n");
        return 4;
    }
    QAbstractItemModel *decoders = page->decoderTree()->model();
    if (!LiveFleet::waitFor([&] { return rowOf(*decoders, decoder).isValid(); }, 10000)) {
        std::fprintf(stderr, "torvin_decoder_page_shot: the decoder tree lists no decoder\n");
        return 4;
    }
    page->decoderTree()->expandAll();
    CInputDialog::setExecHook([](CInputDialog &) { return int(QDialog::Accepted); });
    page->onNewScheme();
    CInputDialog::setExecHook(nullptr);
    std::unique_ptr<QMimeData> data(decoders->mimeData({rowOf(*decoders, decoder)}));
    for (QEvent::Type t : {QEvent::GraphicsSceneDragEnter, QEvent::GraphicsSceneDrop}) {
        QGraphicsSceneDragDropEvent e(t);
        e.setMimeData(data.get());
        e.setScenePos(page->findChild<QGraphicsView *>()->mapToScene(QPoint(120, 90)));
        e.setPossibleActions(Qt::CopyAction);
        e.setProposedAction(Qt::CopyAction);
        QCoreApplication::sendEvent(page->scene(), &e);
    }
    page->onSavePreProgram();
    LiveFleet::waitFor([] { return false; }, 500);

    page->onShowDecoderDisplay(decoder);
    CDecoderDisplayBox *box = page->displayBox();
    if (!box || !box->isVisible()) {
        std::fprintf(stderr, "torvin_decoder_page_shot: the display box did not open\n");
        return 5;
    }
    box->move(window.geometry().topLeft() + QPoint(660, 190));
    // The camera bound to the first free digital channel by a drop.
    QAbstractItemModel *cameras = page->cameraTree()->model();
    std::unique_ptr<QMimeData> cameraData(cameras->mimeData({rowOf(*cameras, camera)}));
    QObject *frame = box->grid()->FindWnd(box->grid()->GetWnd(4))->surface()->videoFrame();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, cameraData.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, cameraData.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &drop);
    emit box->splitPanel()->changeWindowMode(9);
    for (int w = 0; w < 5; ++w) {
        box->grid()->SetActiveWnd(w);
        QAction preview;
        preview.setData(2);
        box->onRightAction(&preview);
    }
    LiveFleet::waitFor([] { return false; }, 3000);
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(out)) {
        std::fprintf(stderr, "torvin_decoder_page_shot: cannot write %s\n", qPrintable(out));
        return 6;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <shot.png>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    return runShotStartup(app, [&](CTorvinMainWidget &window, int device) { return shoot(window, device, out); });
}
