/*
 * Exercises the map view on its own, without the page: a CEMapDocument loads a small map.xml, and
 * the view builds one scene per map from its elements. The tests feed it real Qt events, button
 * clicks and direct calls, then compare zoom, centre, thumbnail, markers and alarm counts. Preview
 * windows are checked through the calls logged by the scripted device library. Many tables are
 * sequences in which each row starts from the state the row before left, so their order matters.
 */
#include "CEMapView.h"
#include "CMapLabelItem.h"
#include "CMapPreviewFrame.h"
#include "CMapScene.h"
#include "CThumbnail.h"
#include "EMapTestSupport.h"
#include "FancyMessageBox.h"
#include "MyMimeData.h"
#include "ui_ContralPanel.h"

#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace alarmtest;
using tinyxml2::XMLElement;

namespace {

// Two maps: 1 with camera 5_0 and a sub-map 3 holding camera 12_0, and 2
// with camera 7_1. Pictures 800 x 600.
class EMapViewTest : public EMapFixture
{
protected:
    // The file has to be written before the document loads it, and the document loaded before the
    // view gets its elements. If loading fails, the assertion ends SetUp and the test body does
    // not run; TearDown copes with a view that was never made.
    void SetUp() override
    {
        EMapFixture::SetUp();
        QDir().mkpath(user + "/maps");
        const QString a = picture("a.png"), b = picture("b.png"), s = picture("s.png", QSize(400, 300));
        const QByteArray xml =
            QString("<MapInfo><Maps>"
                    "<Map id=\"1\" pos=\"0:0\" name=\"A\" image=\"%1\"><Camera id=\"5_0\" pos=\"100:80\"/>"
                    "<Map id=\"3\" pos=\"50:50\" name=\"S\" image=\"%3\"><Camera id=\"12_0\" pos=\"9:9\"/></Map></Map>"
                    "<Map id=\"2\" pos=\"0:0\" name=\"B\" image=\"%2\"><Camera id=\"7_1\" pos=\"700:500\"/></Map>"
                    "</Maps><NextMap id=\"4\"/></MapInfo>")
                .arg(a, b, s)
                .toUtf8();
        writeMapFile(xml);
        doc = std::make_unique<CEMapDocument>(user);
        ASSERT_TRUE(doc->load());
        view = std::make_unique<CEMapView>(false, nullptr);
        view->resize(640, 480);
        view->setMapsFolder(doc->mapsFolder());
        view->setMapsElement(doc->maps());
        view->showMap("1");
        // Shown and laid out before the test starts, since the checks on centre and mapping depend
        // on the real size of the viewport.
        view->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The view was given elements of the document's XML tree, so it must be gone before the
        // document is.
        view.reset();
        doc.reset();
        CEMapView::setMenuRunner(nullptr);
        EMapFixture::TearDown();
    }
    // The scene point in the middle of the viewport, worked out from the view's transform and not
    // from the centre it stores. Comparing the two shows whether the stored centre is true.
    // Callers allow a distance of 2 for rounding to whole pixels.
    QPoint shown() const
    {
        return view->mapToScene(QPoint(view->viewport()->width() / 2, view->viewport()->height() / 2)).toPoint();
    }
    double scaleNow() const { return view->transform().m11(); }
    CMapLabelItem *marker(const QString &map, const QString &id) const { return view->scenes().value(map)->item(id); }
    // Sends a drop of a channel id at a point in viewport coordinates. sendEvent returns only
    // after delivery, so the mime data may live on the stack.
    void drop(const QByteArray &id, QPoint at)
    {
        MyMimeData data;
        data.setData("id", id);
        // As a drag arrives: the enter makes the viewport the target.
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDropEvent event(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    QString toastNow() const { return FancyMessageBox::Instance()->text(); }

    // Declared before the view so that, even without TearDown, members destroyed in reverse order
    // let the view go first.
    std::unique_ptr<CEMapDocument> doc;
    std::unique_ptr<CEMapView> view;
};

TEST_F(EMapViewTest, ScenesForEveryMapAndTheShownOneCentred)
{
    EXPECT_EQ(view->scenes().keys(), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(view->scenes().value("3")->isSubMap());
    EXPECT_EQ(view->currentMapId(), "1");
    // The middle of the 800 x 600 picture.
    EXPECT_EQ(view->centre(), QPoint(400, 300));
    EXPECT_LE((shown() - QPoint(400, 300)).manhattanLength(), 2);
}

TEST_F(EMapViewTest, ZoomFollowsSliderWheelAndButtons)
{
    QSlider *slider = view->panel()->slider;
    // Level 50 is scale 1 and each level is a factor of 1.125. One wheel notch is 120 units: +120
    // goes from 50 to 49, then -240 is two notches the other way, to 51. Values outside 1 to 100
    // are ignored, not clamped: 101 leaves the level at 1.
    const struct
    {
        const char *name;
        std::function<void()> act;
        double level;
    } steps[] = {
        {"wheel away",
         [&] {
             QWheelEvent e(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(view->viewport(), &e);
         },
         49},
        {"wheel toward",
         [&] {
             QWheelEvent e(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -240), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(view->viewport(), &e);
         },
         51},
        {"larger", [&] { view->panel()->larger->click(); }, 52},
        {"smaller", [&] { view->panel()->smaller->click(); }, 51},
        {"slider", [&] { slider->setValue(1); }, 1},
        {"below the range", [&] { view->on_zoomChanged(0); }, 1},
        {"above the range", [&] { view->on_zoomChanged(101); }, 1},
        {"smaller at 1", [&] { view->panel()->smaller->click(); }, 1},
    };
    for (const auto &s : steps) {
        s.act();
        EXPECT_EQ(view->zoomLevel(), s.level) << s.name;
        EXPECT_NEAR(scaleNow(), std::pow(1.125, s.level - 50), 1e-9) << s.name;
        // The thumbnail's frame spans the part of the picture that shows.
        const double zoom = std::pow(1.125, s.level - 50) * 800 / view->width();
        EXPECT_NEAR(view->thumbnail()->zoom(), zoom, 1e-9) << s.name;
    }
    // Without a picture nothing zooms.
    view->clearMaps();
    // 30 is a valid level, so only the missing picture can be what keeps the level at 1.
    view->on_zoomChanged(30);
    EXPECT_EQ(view->zoomLevel(), 1);
}

TEST_F(EMapViewTest, PanningKeepsTheCentreInSceneUnits)
{
    // At level 60 the scale is about 3.25, so the view shows only some 197 x 148 scene units. That
    // leaves room to pan without reaching an edge, where the shown centre could no longer follow
    // the stored one.
    view->panel()->slider->setValue(60);
    // Each button moves the centre by 50 scene units whatever the zoom; up and left add, down and
    // right subtract. From 400,300 the centre goes to 400,350, then 400,400, 450,400, 400,400 and
    // back to 400,350.
    const struct
    {
        QToolButton *Ui::ContralPanel::*button;
        QPoint delta;
    } moves[] = {{&Ui::ContralPanel::up, {0, 50}},
                 {&Ui::ContralPanel::up, {0, 50}},
                 {&Ui::ContralPanel::left, {50, 0}},
                 {&Ui::ContralPanel::right, {-50, 0}},
                 {&Ui::ContralPanel::down, {0, -50}}};
    QPoint expected = view->centre();
    for (const auto &m : moves) {
        (view->panel()->*m.button)->click();
        expected += m.delta;
        EXPECT_EQ(view->centre(), expected);
        EXPECT_LE((shown() - expected).manhattanLength(), 2);
    }
    view->translateto(QPoint(123, 234));
    EXPECT_EQ(view->centre(), QPoint(123, 234));

    // A hand drag at zoom 60: the stored centre is what the view shows
    // afterwards, and the next move button goes on from there.
    QWidget *vp = view->viewport();
    // The pointer travels 100 pixels left and 40 up, which at this zoom is roughly 31 and 12 scene
    // units, far more than the tolerance of 2 used below.
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(vp, QPoint(250, 280));
    QTest::mouseMove(vp, QPoint(200, 260));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(200, 260));
    const QPoint after = shown();
    EXPECT_NE(after, QPoint(123, 234)) << "the drag did not scroll";
    EXPECT_LE((view->centre() - after).manhattanLength(), 2);
    // Taken from the stored centre, not from shown(), so that the next step of 50 can be compared
    // exactly.
    const QPoint dragged = view->centre();
    view->panel()->up->click();
    EXPECT_EQ(view->centre(), dragged + QPoint(0, 50));
    // A click scrolls nothing and leaves the centre alone.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(view->centre(), dragged + QPoint(0, 50));
}

TEST_F(EMapViewTest, ThumbnailArithmetic)
{
    CThumbnail t;
    // Nothing shown: an unfolded thumbnail is its frame alone.
    t.scaled(2);
    t.translate(100, 100);
    EXPECT_EQ(t.frame()[2], QPoint(200, 150));
    EXPECT_EQ(t.offset(), QPoint(0, 0));
    // The thumbnail is 200 wide, so a picture of 400 x 300 is drawn at half size, 200 x 150.
    t.setMapPixmap(QPixmap(400, 300));
    EXPECT_DOUBLE_EQ(t.scaleX(), 0.5);
    EXPECT_DOUBLE_EQ(t.scaleY(), 0.5);
    // The frame is 200 x 150 divided by the zoom, and never larger than the thumbnail: zoom 4
    // gives 50 x 37. The offset is the centre in thumbnail units less half the frame. At zoom 2
    // the centre 200,150 becomes 100,75, and taking off half of 100 x 75 leaves 50,38 in whole
    // pixels.
    const struct
    {
        double zoom;
        QPoint corner;
        QPoint centre, offset;
    } cases[] = {{0.5, {200, 150}, {200, 150}, {0, 0}},
                 {1, {200, 150}, {200, 150}, {0, 0}},
                 {2, {100, 75}, {200, 150}, {50, 38}},
                 {4, {50, 37}, {100, 100}, {25, 32}}};
    for (const auto &c : cases) {
        t.scaled(c.zoom);
        t.translate(c.centre);
        EXPECT_EQ(t.frame()[2], c.corner) << c.zoom;
        EXPECT_EQ(t.offset(), c.offset) << c.zoom;
    }
    QSignalSpy asked(&t, &CThumbnail::translateto);
    t.showHide(true);
    // A click is turned back into picture units by dividing by the scale: 50,40 over 0.5 asks for
    // 100,80.
    QTest::mouseClick(&t, Qt::LeftButton, {}, QPoint(50, 40));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toPoint(), QPoint(100, 80));
    // The ratio is height to width: 200 wide at ratio 2 makes 400 high, plus one pixel each way.
    // Folded, the size no longer depends on the ratio.
    t.setRatio(2.0);
    t.showHide(true);
    EXPECT_EQ(t.size(), QSize(201, 401));
    t.showHide(false);
    EXPECT_EQ(t.size(), QSize(15, 15));

    // The view hands its markers over as thumbnail points, by id: the
    // sub-map link at 50:50 and the camera at 100:80.
    EXPECT_EQ(view->thumbnail()->markerPoints(), (QList<QPoint>{{12, 12}, {25, 20}}));
}

TEST_F(EMapViewTest, EditModeIsSavedOnLeavingAndDropsAreRefusedOrPlaced)
{
    QSignalSpy changed(view.get(), &CEMapView::mapChanged);
    QSignalSpy added(view.get(), &CEMapView::addItem);
    // Channel 7_9 stands on no map, so edit mode being off is the only ground for refusing it. The
    // same id is accepted further down.
    drop("7_9", QPoint(100, 100));
    EXPECT_EQ(toastNow(), "Not edit mode are not allowed to drag and drop the device");
    EXPECT_EQ(added.size(), 0);

    view->editButton()->click();
    EXPECT_TRUE(view->isEditMode());
    EXPECT_EQ(view->editButton()->text(), "Cancel the editor");
    EXPECT_TRUE(marker("1", "5_0")->isEditable());
    FancyMessageBox::Instance()->setText(QString());
    drop("7_1", QPoint(100, 100)); // stands on map 2 already
    EXPECT_EQ(toastNow(), "Channel has been placed!");
    drop("12_0", QPoint(100, 100)); // stands on the sub-map
    EXPECT_EQ(toastNow(), "Channel has been placed!");
    EXPECT_EQ(added.size(), 0);

    const QPoint at(320, 240);
    // Mapped before the drop, so the expected place does not depend on anything the drop does to
    // the view.
    const QPoint sceneAt = view->mapToScene(at).toPoint();
    drop("7_9", at);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0][0].toString(), "1");
    EXPECT_EQ(added[0][1].toString(), "7_9");
    EXPECT_EQ(added[0][2].toPoint(), sceneAt);
    ASSERT_TRUE(marker("1", "7_9"));
    // The XML element is checked as well as the marker: a placed camera is appended to its map's
    // element with the scene position of the drop.
    XMLElement *placed = doc->findMap("1")->LastChildElement();
    EXPECT_STREQ(placed->Attribute("id"), "7_9");
    EXPECT_EQ(CEMapDocument::readPos(placed->Attribute("pos")), sceneAt);
    // Earlier steps may have signalled changes too, so only the one added by leaving edit mode is
    // counted.
    const int changesBefore = int(changed.size());

    view->editButton()->click();
    EXPECT_FALSE(view->isEditMode());
    EXPECT_EQ(view->editButton()->text(), "Enter the edit mode");
    EXPECT_EQ(changed.size(), changesBefore + 1) << "leaving edit mode stores the map";

    // Without a shown map the button cannot enter edit mode.
    view->clearMaps();
    view->editButton()->click();
    EXPECT_FALSE(view->isEditMode());
    // The click itself toggles the button, so a refusal has to uncheck it again, or it would show
    // a mode the view is not in.
    EXPECT_FALSE(view->editButton()->isChecked());
}

TEST_F(EMapViewTest, ContextMenuOffersAddMapAloneInEditModeAndNoneOnASubMap)
{
    QStringList offered;
    // Records the entries and returns null, as if the menu were closed without a choice, so none
    // of the actions runs.
    CEMapView::setMenuRunner([&](QMenu *menu, const QPoint &) -> QAction * {
        offered.clear();
        for (QAction *a : menu->actions())
            offered << a->text();
        return nullptr;
    });
    const struct
    {
        const char *map;
        bool edit;
        QStringList entries;
    } cases[] = {{"1", false, {"Add Map", "Preview", "CloseVideo"}}, {"1", true, {"Add Map"}}, {"3", false, {}}};
    for (const auto &c : cases) {
        view->switchMapScene(QString(c.map), QPointF());
        view->setEditMode(c.edit);
        // On a sub-map the runner may not be called at all; clearing here keeps the entries of the
        // case before from being taken for this one's.
        offered.clear();
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(30, 30));
        EXPECT_EQ(offered, c.entries) << c.map << (c.edit ? " edit" : "");
    }
}

TEST_F(EMapViewTest, RemovingAMapTakesItsSubMapsAndPictures)
{
    // Read now, because the element is gone once its parent map is removed.
    const QString sub = CEMapDocument::attribute(doc->findMap("3"), "image");
    QSignalSpy removed(view.get(), &CEMapView::itemRemove);
    view->removeMap("1");
    EXPECT_EQ(view->scenes().keys(), (QStringList{"2"}));
    // The shown map was among those removed, and the view does not pick another in its place.
    EXPECT_EQ(view->currentScene(), nullptr);
    EXPECT_EQ(removed.size(), 2);
    // Sub-maps are reported before the map that holds them, so a receiver hears of 3 while 1 has
    // not yet been announced.
    EXPECT_EQ(removed[0][0].toString(), "3");
    EXPECT_EQ(removed[1][0].toString(), "1");
    EXPECT_TRUE(QFileInfo::exists(sub)) << "the picture lies outside the maps folder and stays";
    EXPECT_FALSE(doc->findMap("1"));
}

// A start on a map that is not shown switches to it unless the shown map
// counts an alarm; either way the marker blinks, and its end finds it on
// its own map.
TEST_F(EMapViewTest, AlarmMarksFollowTheirMarkers)
{
    CMapScene *a = view->scenes().value("1");
    CMapScene *b = view->scenes().value("2");
    // One running sequence; the counts carry over. When 7_1 starts a second time, map 1 has fallen
    // to 0, so the view switches to map 2, whose count goes from 1 to 2. Only a start whose marker
    // is on no map answers -1; an end for such a marker answers 0 and changes nothing.
    const struct
    {
        const char *name;
        const char *id;
        int status;
        int answer;
        const char *shown;
        int countA, countB;
    } steps[] = {
        {"start on the shown map", "5_0", 1, 0, "1", 1, 0},
        {"start elsewhere while the shown map alarms", "7_1", 1, 0, "1", 1, 1},
        {"end on the shown map", "5_0", 0, 0, "1", 0, 1},
        {"a second end stays at 0", "5_0", 0, 0, "1", 0, 1},
        {"start elsewhere with no alarm shown", "7_1", 1, 0, "2", 0, 2},
        {"end of the other map's marker", "5_0", 0, 0, "2", 0, 2},
        {"end", "7_1", 0, 0, "2", 0, 1},
        {"start of a marker on no map", "9_9", 1, -1, "2", 0, 1},
        {"end of a marker on no map", "9_9", 0, 0, "2", 0, 1},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(view->on_emapAlarm(s.id, 2, s.status), s.answer) << s.name;
        EXPECT_EQ(view->currentMapId(), s.shown) << s.name;
        EXPECT_EQ(a->alarmCount(), s.countA) << s.name;
        EXPECT_EQ(b->alarmCount(), s.countB) << s.name;
    }
    // An end does not stop the blinking at once: it starts the marker's stop timer, and the marker
    // goes on until that fires.
    EXPECT_TRUE(marker("2", "7_1")->isBlinking());
    EXPECT_TRUE(marker("2", "7_1")->stopTimer().isActive());
    EXPECT_TRUE(marker("1", "5_0")->stopTimer().isActive());

    // In edit mode alarms change nothing.
    view->setEditMode(true);
    // The marker is on map 3, which is not shown, so outside edit mode this start would have made
    // it blink.
    EXPECT_EQ(view->on_emapAlarm("12_0", 2, 1), 0);
    EXPECT_FALSE(marker("3", "12_0")->isBlinking());
}

TEST_F(EMapViewTest, AlarmPreviewOpensForTheMakersOwnDevicesAtTheMarkersScreenPoint)
{
    // Vendors 0, 8 and 10 open a preview, vendor 2 does not, and showView switched off prevents it
    // even for vendor 0.
    const struct
    {
        int vendor;
        bool showView;
        bool opens;
    } cases[] = {{0, true, true}, {8, true, true}, {10, true, true}, {2, true, false}, {0, false, false}};
    for (const auto &c : cases) {
        // Closes the preview of the case before, so every case starts with none open.
        view->onPreviewClose(0);
        // The script's log grows through the whole test, so each case looks at the difference.
        const auto before = script().callsTo("StartPreview").size();
        view->on_emapAlarm("5_0", 2, 1, c.vendor, c.showView);
        EXPECT_EQ(script().callsTo("StartPreview").size() - before, c.opens ? 1 : 0) << c.vendor;
        if (c.opens) {
            ASSERT_TRUE(view->preview());
            // The marker's scene position 100:80, taken through the view's transform to viewport
            // and then screen coordinates, is where the top left corner of the preview belongs.
            const QPoint expected = view->viewport()->mapToGlobal(view->mapFromScene(QPointF(100, 80)));
            EXPECT_EQ(view->preview()->geometry().topLeft(), expected) << c.vendor;
            EXPECT_EQ(script().callsTo("StartPreview").last().args, (QVariantList{5, 384, 0, 0, 0}));
        }
        // Ends the alarm again so that no count is carried into the next case.
        view->on_emapAlarm("5_0", 2, 0);
    }
}

TEST_F(EMapViewTest, MarkerIdsAndPreviewsOfChannels)
{
    // An id is exactly two numbers joined by one underscore. For anything else the call returns
    // false and both results are still 0.
    const struct
    {
        const char *id;
        bool parses;
        long device;
        int channel;
    } ids[] = {
        {"12_3", true, 12, 3}, {"12_3_4", false, 0, 0}, {"123", false, 0, 0}, {"", false, 0, 0}, {"a_1", false, 0, 0}};
    for (const auto &c : ids) {
        long device = 0;
        int channel = 0;
        EXPECT_EQ(CEMapView::GetDeviceIDAndChannelByString(c.id, device, channel), c.parses) << c.id;
        EXPECT_EQ(device, c.device) << c.id;
        EXPECT_EQ(channel, c.channel) << c.id;
    }

    // Preview before any marker was released: nothing to show.
    view->onStartPreview(view->GetCurSelectDeviceChannel());
    EXPECT_FALSE(view->preview());
    // A map link's id has no underscore, so it does not parse as a device and channel, and a
    // double click on it opens no preview.
    view->onMouseDoubleEvent("3", QPoint()); // a map link
    EXPECT_FALSE(view->preview());

    // Channels 1 and 2 of one device, then another device: each new one
    // replaces the running preview in window 384.
    view->onStartPreview("5_1");
    view->onStartPreview("5_2");
    view->onStartPreview("7_2");
    view->onStartPreview("7_2");
    QList<QVariantList> stops;
    for (const auto &c : script().callsTo("StopPreviewByWnd"))
        stops << c.args;
    EXPECT_EQ(stops, (QList<QVariantList>{{384}, {384}}));
    EXPECT_EQ(script().callsTo("StartPreview").size(), 4);
    CMapPreviewFrame *frame = view->preview();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), QSize(400, 250));
    // A negative device is ignored, and the frame keeps device 7 from the last start.
    frame->startPreview(-1, QPoint(), 0, 0);
    EXPECT_EQ(frame->device(), 7);
    // Closing stops the running preview, the third stop in the log, and hides the frame.
    frame->onClosed();
    EXPECT_EQ(script().callsTo("StopPreviewByWnd").size(), 3);
    EXPECT_FALSE(frame->isVisible());
}

} // namespace
