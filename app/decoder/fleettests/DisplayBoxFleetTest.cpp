// The decoder display box on the real library and the simulated decoder:
// labels from the record the decoder keeps, bindings written into it byte by
// byte, refusals, the split with and without sync, and previews of the
// decoder's outputs.
#include "CDecoderDisplayBox.h"
#include "CVToolBtnPanel.h"
#include "CVideoFrame.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "DecoderFleet.h"
#include "DefaultUser.h"
#include "DevSimDecoder.h"
#include "FixedText.h"
#include "QSubWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <cstring>

using decoderfleet::Fleet;

namespace {

constexpr const char *Decoder = "127.0.0.15";
constexpr const char *Dvr = "127.0.0.12";
constexpr const char *Ipc = "127.0.0.13";
constexpr const char *Nvr = "127.0.0.11";
constexpr size_t Block = 19356;
constexpr size_t Sources = 316;
constexpr int Digital = devsim::decoder::DigitalChannelsCommand;
constexpr int Split = devsim::decoder::SplitCommand;

QString label(CDecoderDisplayBox &box, int window)
{
    return box.grid()->FindWnd(box.grid()->GetWnd(window))->surface()->messageText();
}

QObject *frameOf(CDecoderDisplayBox &box, int window)
{
    return box.grid()->FindWnd(box.grid()->GetWnd(window))->surface()->videoFrame();
}

// Drops the model's rows on a window of the box as a drag would.
void dropOn(CDecoderDisplayBox &box, int window, const QAbstractItemModel &model, const QModelIndexList &rows)
{
    std::unique_ptr<QMimeData> data(model.mimeData(rows));
    QObject *frame = frameOf(box, window);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &drop);
}

// A row of the camera tree as the models make it, for sources that the
// tree does not list (not logged in, not an analog channel).
QModelIndex sourceRow(QStandardItemModel &model, int type, int kind, long id, long owner)
{
    auto *item = new QStandardItem(QStringLiteral("source"));
    item->setData(type, DeviceRole::Type);
    item->setData(kind, DeviceRole::Kind);
    item->setData(qlonglong(id), DeviceRole::Id);
    item->setData(qlonglong(owner), DeviceRole::Owner);
    model.appendRow(item);
    return item->index();
}

// A display box of the size the page gives it, shown; deleted by the test.
CDecoderDisplayBox *shownBox()
{
    auto *box = new CDecoderDisplayBox(nullptr);
    box->resize(800, 600);
    box->show();
    return box;
}

QByteArray splitKept()
{
    return Fleet::kept(Decoder, Split);
}

int32_t at(const QByteArray &b, size_t offset)
{
    return RecordField::getInt32(b.constData(), size_t(b.size()), offset);
}

// The decoder's bytes differ from before only where binding block k to one
// source writes: the block's enabled flag, single-link number and bound flag,
// and its source records.
void expectOnlyBindingChanged(const QByteArray &before, const QByteArray &after, int k)
{
    ASSERT_EQ(before.size(), after.size());
    const size_t base = size_t(k) * Block;
    size_t changedElsewhere = 0;
    for (size_t i = 0; i < size_t(before.size()); ++i) {
        const bool owned = i >= base && i < base + Block &&
                           (i - base == 296 || (i - base >= 308 && i - base < 313) || i - base >= Sources);
        if (!owned && before[qsizetype(i)] != after[qsizetype(i)])
            ++changedElsewhere;
    }
    EXPECT_EQ(changedElsewhere, 0u);
    // Every source record but the first is cleared, as far as the block holds them.
    for (size_t i = base + Sources + 604; i < base + Block; ++i)
        if (after[qsizetype(i)] != 0) {
            ADD_FAILURE() << "source byte " << i - base << " of block " << k << " not cleared";
            break;
        }
}

} // namespace

TEST(DecoderBoxFleet, LabelsBindingsAndRefusals)
{
    Fleet fleet;
    ASSERT_TRUE(fleet.start({{Dvr, 34567, "Demo DVR"},
                             {Ipc, 34567, "Demo IPC H.265"},
                             {Nvr, 34567, "Demo NVR"},
                             {Decoder, 34567, "Demo Decoder"},
                             {Fleet::AnalogDecoder, 34567, "Wall Decoder"}}));
    CDecoderDisplayBox *box = shownBox();

    // The decoder's stored record: two channels of the recorder (the second
    // from its source record 2), a camera, a tour, two without a source.
    ASSERT_TRUE(box->setDecoder(fleet.id(Decoder)));
    EXPECT_EQ(box->grid()->GetShowWndNum(0), 16);
    const QStringList expected{"127.0.0.12:1",   "127.0.0.12:2",   "127.0.0.16:1", "Tour Configured",
                               "Not Configured", "Not Configured", "UnEnable",     "UnEnable"};
    for (int i = 0; i < int(expected.size()); ++i)
        EXPECT_EQ(label(*box, i), expected[i]) << "window " << i;
    EXPECT_EQ(label(*box, 15), QStringLiteral("UnEnable"));

    // Channel 3 of the logged-in recorder, dragged from the camera tree.
    QStandardItemModel *cameras = fleet.models->getModel(3);
    QStandardItem *dvrRow = fleet.models->findItem(3, fleet.id(Dvr));
    ASSERT_NE(dvrRow, nullptr);
    ASSERT_EQ(dvrRow->rowCount(), 4);
    QByteArray before = Fleet::kept(Decoder, Digital);
    ASSERT_EQ(before.size(), 1239336);
    dropOn(*box, 6, *cameras, {dvrRow->child(2)->index()});
    EXPECT_EQ(label(*box, 6), QStringLiteral("127.0.0.12:3"));
    QByteArray after = Fleet::kept(Decoder, Digital);
    expectOnlyBindingChanged(before, after, 6);
    const QByteArray block = after.mid(6 * int(Block), int(Block));
    EXPECT_EQ(block[296], 1);
    EXPECT_EQ(at(block, 308), 1);
    EXPECT_EQ(block[312], 1);
    const QByteArray source = block.mid(int(Sources), 604);
    EXPECT_EQ(source[0], 1);
    EXPECT_EQ(FixedText::read(source.constData() + 1, 64), QString::fromUtf8(DefaultUser::kName));
    EXPECT_EQ(FixedText::read(source.constData() + 129, 131), QStringLiteral("127.0.0.12"));
    EXPECT_EQ(at(source, 260), 0);
    EXPECT_EQ(at(source, 264), 34567);
    EXPECT_EQ(at(source, 268), 2);
    EXPECT_EQ(FixedText::read(source.constData() + 276, 64), QStringLiteral("Auto"));
    EXPECT_EQ(at(source, 340), 1);
    EXPECT_EQ(at(source, 344), 0);
    EXPECT_EQ(at(before.mid(6 * int(Block), int(Block)), 300), at(block, 300)) << "connection mode kept";
    EXPECT_EQ(Fleet::toast(), QString());

    // An IP camera row stands for its channel 0.
    QStandardItem *ipcRow = fleet.models->findItem(3, fleet.id(Ipc));
    ASSERT_NE(ipcRow, nullptr);
    before = after;
    dropOn(*box, 7, *cameras, {ipcRow->index()});
    EXPECT_EQ(label(*box, 7), QStringLiteral("127.0.0.13:1"));
    after = Fleet::kept(Decoder, Digital);
    expectOnlyBindingChanged(before, after, 7);
    EXPECT_EQ(at(after, 7 * Block + Sources + 268), 0);
    EXPECT_EQ(at(after, 7 * Block + Sources + 340), 0);
    // The camera tree keeps its rows.
    EXPECT_EQ(dvrRow->rowCount(), 4);
    EXPECT_EQ(fleet.models->findItem(3, fleet.id(Ipc)), ipcRow);

    // Refusals, each with its toast, leaving the decoder's record as it was.
    QStandardItemModel rows;
    const QModelIndex nvrChannel = sourceRow(rows, 0, 2, 0, fleet.id(Nvr));
    const QModelIndex offlineCamera = sourceRow(rows, 2, 1, 4242, 0);
    const QModelIndex dvrChannel = dvrRow->child(1)->index();
    const int wall = Fleet::simId(Fleet::AnalogDecoder);
    const int decoder = Fleet::simId(Decoder);
    struct Refusal
    {
        const char *name;
        const char *decoderAddress;
        int window;
        const QAbstractItemModel *model;
        QModelIndex row;
        int sim;
        const char *fault;
        const char *toast;
    } refusals[] = {
        {"analog window", Fleet::AnalogDecoder, 0, cameras, dvrChannel, wall, nullptr,
         "This channel is an analog channel."},
        {"window beyond the channels", Fleet::AnalogDecoder, 20, cameras, dvrChannel, wall, nullptr,
         "Set channel failed, check channel is exist."},
        {"source not logged in", Decoder, 8, &rows, offlineCamera, decoder, nullptr, "The device is not Online."},
        {"source channel not analog", Decoder, 8, &rows, nvrChannel, decoder, nullptr, "Digital channel can not set."},
        {"read refused", Decoder, 8, cameras, dvrChannel, decoder, "getdigital", "set channel failed"},
        {"write refused", Decoder, 8, cameras, dvrChannel, decoder, "setdigital", "set channel failed"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(box->setDecoder(fleet.id(r.decoderAddress)));
        const QString labelBefore = label(*box, r.window);
        const QByteArray kept = Fleet::kept(r.decoderAddress, Digital);
        if (r.fault)
            devsim::Fleet::instance().update(r.sim, [&](devsim::Device &d) { d.faults.forcedErrors[r.fault] = -1; });
        Fleet::clearToast();
        dropOn(*box, r.window, *r.model, {r.row});
        EXPECT_EQ(Fleet::toast(), QString::fromUtf8(r.toast));
        EXPECT_EQ(label(*box, r.window), labelBefore);
        EXPECT_TRUE(Fleet::kept(r.decoderAddress, Digital) == kept);
        devsim::Fleet::instance().update(r.sim, [](devsim::Device &d) { d.faults.forcedErrors.clear(); });
    }

    // Opening a decoder that cannot be read, or that the library does not know.
    devsim::Fleet::instance().update(decoder, [](devsim::Device &d) { d.faults.forcedErrors["getdigital"] = -1; });
    Fleet::clearToast();
    EXPECT_FALSE(box->setDecoder(fleet.id(Decoder)));
    EXPECT_EQ(Fleet::toast(), QStringLiteral("Get digital channel config failed."));
    devsim::Fleet::instance().update(decoder, [](devsim::Device &d) { d.faults.forcedErrors.clear(); });
    EXPECT_FALSE(box->setDecoder(9999));
    EXPECT_EQ(
        Fleet::toast(),
        QStringLiteral("The device's id is not existing!Please delete this PreProgram and add the device again!"));

    // The analog decoder opens with its analog windows first.
    ASSERT_TRUE(box->setDecoder(fleet.id(Fleet::AnalogDecoder)));
    EXPECT_EQ(box->grid()->GetShowWndNum(0), 8);
    EXPECT_EQ(label(*box, 3), QStringLiteral("Analog Channel"));
    EXPECT_EQ(label(*box, 4), QStringLiteral("127.0.0.12:1"));
    delete box;
}

TEST(DecoderBoxFleet, SplitsWithAndWithoutSync)
{
    Fleet fleet;
    ASSERT_TRUE(fleet.start({{Decoder, 34567, "Demo Decoder"}}));
    CDecoderDisplayBox *box = shownBox();
    ASSERT_TRUE(box->setDecoder(fleet.id(Decoder)));
    const int sim = Fleet::simId(Decoder);
    const auto received = [](int window, int count) {
        return SimulatedGrid::waitFor(
            [&] {
                const QByteArray r = splitKept();
                return r.size() == 16 && at(r, 0) == window && at(r, 4) == count;
            },
            5000);
    };
    const auto shown = [&] { return box->grid()->GetShowWndNum(0); };

    // Without sync the grid alone changes; 25 needs 17 channels and is ignored.
    emit box->splitPanel()->changeWindowMode(4);
    EXPECT_EQ(shown(), 4);
    emit box->splitPanel()->changeWindowMode(25);
    EXPECT_EQ(shown(), 4);
    SimulatedGrid::waitFor([] { return false; }, 300);
    EXPECT_TRUE(splitKept().isEmpty());

    // Ticking sync sends the grid's split; then 6 windows go out as 8.
    box->syncBox()->setChecked(true);
    box->onSyncWndMode(true);
    EXPECT_TRUE(received(0, 4));
    emit box->splitPanel()->changeWindowMode(6);
    EXPECT_TRUE(received(0, 8));
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return shown() == 6; }, 5000));
    EXPECT_EQ(box->currentSplit(), 6);

    // A split the decoder refuses leaves the grid.
    devsim::Fleet::instance().update(sim, [](devsim::Device &d) { d.faults.refusedSplits = {16}; });
    Fleet::clearToast();
    emit box->splitPanel()->changeWindowMode(16);
    EXPECT_TRUE(SimulatedGrid::waitFor(
        [] {
            return Fleet::toast() == QStringLiteral("The configuration failed! May the device not support this split.");
        },
        5000))
        << Fleet::toast().toStdString();
    EXPECT_EQ(shown(), 6);
    EXPECT_EQ(box->currentSplit(), 6);
    EXPECT_TRUE(received(0, 8));

    // A double click enlarges a window, and the decoder shows it alone; the
    // next restores the whole split.
    box->grid()->slot_dbWndClick(box->grid()->GetWnd(2));
    EXPECT_TRUE(received(2, 1));
    box->grid()->slot_dbWndClick(box->grid()->GetWnd(2));
    EXPECT_TRUE(received(0, 8));
    delete box;
}

TEST(DecoderBoxFleet, PreviewAndCloseBringPicturesAndIdleLooks)
{
    Fleet fleet;
    ASSERT_TRUE(fleet.start({{Decoder, 34567, "Demo Decoder"}}));
    CDecoderDisplayBox *box = shownBox();
    ASSERT_TRUE(box->setDecoder(fleet.id(Decoder)));
    emit box->splitPanel()->changeWindowMode(4);
    CVideoWnd &grid = *box->grid();
    const int idle = SimulatedGrid::colourCount(SimulatedGrid::frameImage(grid, 0));
    const auto picture = [&](int w) {
        return SimulatedGrid::colourCount(SimulatedGrid::frameImage(grid, w)) > idle + 20;
    };
    const auto action = [&](int data) {
        QAction a;
        a.setData(data);
        box->onRightAction(&a);
    };
    const auto menuTexts = [&](int w) {
        box->onRightMenu(grid.GetWnd(w));
        QStringList texts;
        for (QAction *a : box->windowMenu()->actions())
            if (!a->isSeparator())
                texts << a->text();
        box->windowMenu()->hide();
        return texts;
    };

    EXPECT_EQ(menuTexts(0), (QStringList{"Preview", "Close All Windows"}));
    for (int w : {0, 1}) {
        grid.SetActiveWnd(w);
        action(2);
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return picture(w); }, 10000)) << "no picture in window " << w;
    }
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return menuTexts(1).first() == QStringLiteral("Close Window"); }, 5000));

    grid.SetActiveWnd(1);
    action(3);
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !picture(1); }, 5000)) << "window 1 still shows a picture";
    EXPECT_TRUE(picture(0));
    action(4);
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !picture(0); }, 5000)) << "window 0 still shows a picture";
    EXPECT_EQ(menuTexts(0), (QStringList{"Preview", "Close All Windows"}));
    delete box;
}

TEST(DecoderBoxFleet, ChannelStatesFollowTheSources)
{
    Fleet fleet;
    ASSERT_TRUE(fleet.start({{Decoder, 34567, "Demo Decoder"}}));
    // The device tree marks each of the decoder's channels by the state the
    // decoder answers: online while its source is.
    QStandardItem *row = fleet.models->findItem(0, fleet.id(Decoder));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->rowCount(), 16);
    const auto online = [&] {
        QList<int> marks;
        for (int k = 0; k < 4; ++k)
            marks << row->child(k)->data(DeviceRole::Online).toInt();
        return marks;
    };
    // The models' request goes to the library as the program sends it.
    QObject::connect(fleet.models, &CModelManager::getDecoderStatus, [&](long device, char *buffer) {
        fleet.facade->api().GetDecoderStatus(int(device), buffer, 13696);
    });
    // The recorder's two channels and a camera; the touring channel has no
    // single source.
    fleet.models->requestDecoderStatus(fleet.id(Decoder));
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return online() == QList<int>({1, 1, 1, 0}); }, 5000));
    devsim::Fleet::instance().setOnline(Fleet::simId(Dvr), false);
    fleet.models->requestDecoderStatus(fleet.id(Decoder));
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return online() == QList<int>({0, 0, 1, 0}); }, 5000));
    devsim::Fleet::instance().setOnline(Fleet::simId(Dvr), true);
    fleet.models->requestDecoderStatus(fleet.id(Decoder));
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return online() == QList<int>({1, 1, 1, 0}); }, 5000));
}
