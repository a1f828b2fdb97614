/*
 * Exercises map markers and the scene that holds them, using XML elements built in memory. The
 * marker tests send synthetic mouse and timer events straight to an item and compare its text,
 * geometry, colour and signals, so no window or real waiting is needed. One test renders a marker
 * into an image and measures how well its text stands out from the map. The last test follows a
 * scene through building, rebuilding, removal and a drop, checking the markers, the XML tree and
 * the picture files together.
 */
#include "CMapImageItem.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "ContrastProbe.h"
#include "EMapTestSupport.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTimerEvent>

using namespace alarmtest;
using tinyxml2::XMLElement;

namespace {

// Gives each test a fresh document with one "Map" element as the parent of the markers' elements.
// Items keep working on these elements, so the document has to outlive them; as a fixture member
// it does, because items and scenes are locals of the test body.
class MapItemTest : public EMapFixture
{
protected:
    // Appends a child to the map and returns it. A null id or pos leaves that attribute out
    // altogether, which is how the tests describe incomplete elements. The document owns the
    // result.
    XMLElement *element(const char *name, const char *id, const char *pos = nullptr)
    {
        XMLElement *e = doc.NewElement(name);
        if (id)
            e->SetAttribute("id", id);
        if (pos)
            e->SetAttribute("pos", pos);
        map->InsertEndChild(e);
        return e;
    }
    void SetUp() override
    {
        EMapFixture::SetUp();
        map = doc.NewElement("Map");
        map->SetAttribute("id", "1");
        doc.InsertEndChild(map);
    }
    // Delivers a mouse event directly to the item, past the scene's hit testing, so a point that
    // lies outside the marker would be delivered too. Both the item and the scene position are
    // filled in, since a handler may read either.
    static void mouse(QGraphicsScene &scene, CMapLabelItem *item, QEvent::Type type, Qt::MouseButton button,
                      QPointF itemPoint)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(button);
        // In Qt, buttons() means those still held after the event, so a release of the single
        // button reports none.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
        event.setPos(itemPoint);
        event.setScenePos(item->mapToScene(itemPoint));
        scene.sendEvent(item, &event);
    }
    // Sends the item a timer event with its own current id, which makes one blink step happen at
    // once. The item must have been started, otherwise there is no running timer to name.
    static void blinkTick(CMapLabelItem &item)
    {
        QTimerEvent event(item.blinkTimerId());
        QCoreApplication::sendEvent(&item, &event);
    }

    tinyxml2::XMLDocument doc;
    XMLElement *map = nullptr;
};

TEST_F(MapItemTest, LabelsAndGeometryFollowTheElement)
{
    // The part of the id after the underscore counts from zero while the label counts from one:
    // "5_2" reads "Channel3". A device without a known name leaves the part before the colon
    // empty.
    const struct
    {
        const char *kind;
        const char *id;
        const char *text;
        bool camera;
    } cases[] = {
        {"Camera", "5_2", "Gate:Channel3", true}, {"Camera", "12_0", "Hall:Channel1", true},
        {"Camera", "99_0", ":Channel1", true}, // a device the facade does not know
        {"Device", "5_0", "new item", true},      {"AlarmDev", "5_1", "new item", false},
    };
    for (const auto &c : cases) {
        for (bool editable : {false, true}) {
            CMapLabelItem item(element(c.kind, c.id), editable);
            EXPECT_EQ(item.text(), c.text) << c.kind << " " << c.id;
            EXPECT_EQ(item.showsCamera(), c.camera) << c.kind;
            const int w = QFontMetrics(item.font()).horizontalAdvance(item.text());
            // The geometry hangs on the text width. With a width of 80 the box spans x from -10 to
            // 110, the text starts at 12, and the close button covers 90 to 106, inside the right
            // edge.
            EXPECT_EQ(item.boundingRect(), QRectF(-10, -21, w + 40, 26)) << c.id;
            EXPECT_EQ(item.textRect(), QRect(12, -20, w, 21)) << c.id;
            EXPECT_EQ(item.closeRect(), editable ? QRect(w + 10, -20, 16, 16) : QRect()) << c.id;
            EXPECT_EQ(item.iconPos(), QPoint(-8, -18));
            // This flag keeps a marker at the same size on screen when the view is zoomed.
            EXPECT_TRUE(item.flags() & QGraphicsItem::ItemIgnoresTransformations);
        }
    }
    XMLElement *sub = element("Map", "3");
    sub->SetAttribute("name", "Hall B");
    CMapImageItem link(sub, false);
    EXPECT_EQ(link.text(), "Map:Hall B");
    // A second refresh must rebuild the text from the element, not put another "Map:" in front of
    // it.
    link.refreshText();
    EXPECT_EQ(link.text(), "Map:Hall B");
}

TEST_F(MapItemTest, CloseDragAndReleaseByModeAndButton)
{
    QGraphicsScene scene;
    // On the heap because addItem() hands the item to the scene, which deletes it.
    auto *item = new CMapLabelItem(element("Camera", "5_0", "10:10"), true);
    item->setId("5_0");
    item->setPos(10, 10);
    scene.addItem(item);
    QSignalSpy removed(item, &CMapLabelItem::itemRmoved);
    QSignalSpy clicked(item, &CMapLabelItem::Clicked);
    QSignalSpy moved(item, &CMapLabelItem::itemMoved);
    QSignalSpy released(item, &CMapLabelItem::itemMoveDeviceInfo);

    // A press on the close button asks for removal and must not count as a click on the marker as
    // well.
    mouse(scene, item, QEvent::GraphicsSceneMousePress, Qt::LeftButton, item->closeRect().center());
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(clicked.size(), 0);

    // A drag in edit mode moves the marker and stores where it stands.
    mouse(scene, item, QEvent::GraphicsSceneMousePress, Qt::LeftButton, QPointF(0, -5));
    EXPECT_EQ(clicked.size(), 1);
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setButtons(Qt::LeftButton);
    // The pointer travels 30 by 7 from the point where it took hold, so the marker goes from (10,
    // 10) to (40, 17), wherever inside the marker the drag began.
    move.setScenePos(item->mapToScene(QPointF(0, -5)) + QPointF(30, 7));
    scene.sendEvent(item, &move);
    mouse(scene, item, QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, QPointF(0, -5));
    EXPECT_EQ(item->pos(), QPointF(40, 17));
    EXPECT_STREQ(item->element()->Attribute("pos"), "40:17");
    EXPECT_EQ(moved.size(), 1);
    // A right release in edit mode reports nothing.
    mouse(scene, item, QEvent::GraphicsSceneMouseRelease, Qt::RightButton, QPointF(0, -5));
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(released.size(), 0);

    item->setEditable(false);
    // closeRect() is empty outside edit mode, so the point is worked out from the text. For a text
    // width w, right() is w + 11 and the point is at w + 23, within the w + 10 to w + 25 that the
    // button covered before.
    mouse(scene, item, QEvent::GraphicsSceneMousePress, Qt::LeftButton, QPointF(item->textRect().right() + 12, -12));
    EXPECT_EQ(removed.size(), 1) << "a marker out of edit mode has no close button";
    // Outside edit mode a release of either button reports the marker's id and position, hence two
    // signals.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
        mouse(scene, item, QEvent::GraphicsSceneMouseRelease, b, QPointF(0, -5));
    ASSERT_EQ(released.size(), 2);
    EXPECT_EQ(released[0][0].toString(), "5_0");
    EXPECT_EQ(released[0][1].toPoint(), QPoint(40, 17));
}

TEST_F(MapItemTest, BlinkingAlternatesAndEndsAfterTheStopDelay)
{
    CMapLabelItem item(element("Camera", "5_0"), false);
    EXPECT_EQ(item.textColour(), Qt::white);
    item.start(0);
    const int timer = item.blinkTimerId();
    // Qt hands out nonzero timer ids, so zero can stand for "not blinking".
    ASSERT_NE(timer, 0);
    item.start(0);
    EXPECT_EQ(item.blinkTimerId(), timer) << "a second start keeps the one timer";
    const QColor green = CMapLabelItem::blinkGreen(), red = CMapLabelItem::blinkRed();
    // The first tick turns the text green, and further ticks swap the two colours.
    for (const QColor &c : {green, red, green, red}) {
        blinkTick(item);
        EXPECT_EQ(item.textColour(), c);
    }
    // An event of another timer is not a blink.
    QTimerEvent foreign(timer + 77);
    QCoreApplication::sendEvent(&item, &foreign);
    EXPECT_EQ(item.textColour(), red);

    // Stopping arms a delay and leaves the blink running until that delay has passed.
    item.stop(1);
    EXPECT_TRUE(item.stopTimer().isActive());
    EXPECT_EQ(item.stopTimer().interval(), CMapLabelItem::StopDelayMs);
    EXPECT_TRUE(item.isBlinking());
    // A new start inside the stop delay keeps it blinking.
    item.start(0);
    EXPECT_FALSE(item.stopTimer().isActive());
    item.stop(1);
    // Called directly, so that the test need not wait for StopDelayMs.
    item.onTimeOut(); // the delay is over
    EXPECT_FALSE(item.isBlinking());
    EXPECT_EQ(item.textColour(), QColor(Qt::white));
}

TEST_F(MapItemTest, MarkerTextReadsInEveryBlinkColourOverADarkMap)
{
    // The dark grey of a map without picture, and a light one.
    for (const QColor &map : {QColor(60, 70, 82), QColor(128, 128, 128)}) {
        // Zero, one and two ticks cover the colour before the first tick, then green, then red.
        for (int tick = 0; tick < 3; ++tick) {
            QGraphicsScene scene;
            scene.setBackgroundBrush(map);
            auto *shown = new CMapLabelItem(element("Camera", "5_0"), false);
            shown->start(0);
            for (int k = 0; k < tick; ++k)
                blinkTick(*shown);
            scene.addItem(shown);
            const QRectF box = shown->boundingRect();
            // The image has the size of the marker's box, so the text is rendered without scaling.
            // Its pixels start undefined; the render covers them with the scene's background.
            QImage picture(box.size().toSize(), QImage::Format_RGB32);
            QPainter painter(&picture);
            scene.render(&painter, QRectF(picture.rect()), shown->mapRectToScene(box));
            // Painting has to be finished before the pixels are read.
            painter.end();
            // Moves the text rectangle from item to image coordinates: the box starts at (-10,
            // -21), so text at (12, -20) is found at (22, 1).
            const QRect text = shown->textRect().translated(-box.topLeft().toPoint());
            const ContrastProbe::Sample s = ContrastProbe::sample(picture, text, QStringLiteral("marker"));
            EXPECT_GE(s.ratio, ContrastProbe::MinimumRatio)
                << "map " << map.name().toStdString() << ", text " << shown->textColour().name().toStdString();
        }
    }
}

TEST_F(MapItemTest, SceneBuildsPlacesAndRebuildsItsMarkers)
{
    QDir().mkpath(user + "/maps");
    const QString subPicture = user + "/maps/Sub.png";
    QImage(10, 10, QImage::Format_RGB32).save(subPicture);
    const QString outside = root() + "/outside.png";
    QImage(10, 10, QImage::Format_RGB32).save(outside);

    element("Camera", "5_0", "120:45");
    element("Camera", "5_1", "120");
    element("Camera", "5_2", "-5:7");
    element("Camera", "5_3");
    // Without an id there is nothing to look a marker up by, and this element gets none.
    element("Camera", nullptr, "1:1");
    XMLElement *sub = element("Map", "2", "300:200");
    sub->SetAttribute("name", "Sub");
    sub->SetAttribute("image", subPicture.toUtf8().constData());
    XMLElement *sub2 = element("Map", "3", "1:2");
    sub2->SetAttribute("image", outside.toUtf8().constData());

    QList<XMLElement *> subMaps;
    CMapScene scene(nullptr, false, false);
    scene.setMapsFolder(user + "/maps/");
    // Collects the sub map elements in the order in which the scene reports them.
    scene.setSubMapSink([&](XMLElement *e) { subMaps << e; });
    ASSERT_TRUE(scene.loadPicture(picture("hall.png")));
    EXPECT_EQ(scene.sceneRect(), QRectF(-500, -500, 1800, 1600));
    scene.buildItems(map);
    // A position with a single number is used for both axes, a negative part becomes 0, and a
    // missing position means the origin.
    const struct
    {
        const char *id;
        QPointF pos;
    } placed[] = {{"5_0", {120, 45}}, {"5_1", {120, 120}}, {"5_2", {0, 7}}, {"5_3", {0, 0}}, {"2", {300, 200}}};
    for (const auto &p : placed) {
        ASSERT_TRUE(scene.item(p.id)) << p.id;
        EXPECT_EQ(scene.item(p.id)->pos(), p.pos) << p.id;
    }
    // Seven elements were added, and the one without an id is left out.
    EXPECT_EQ(scene.items().size(), 6);
    EXPECT_TRUE(qobject_cast<CMapImageItem *>(scene.item("2")));
    EXPECT_EQ(subMaps, (QList<XMLElement *>{sub, sub2}));
    EXPECT_EQ(scene.subMapIds(), (QStringList{"2", "3"}));

    // Building again leaves one marker per element.
    scene.buildItems(map);
    EXPECT_EQ(scene.items().size(), 6);
    int markers = 0;
    // Counts through the base class as well: the scene's own items() lists what it keeps by id,
    // while this list would also reveal old markers left behind by a rebuild.
    for (QGraphicsItem *i : scene.QGraphicsScene::items())
        markers += dynamic_cast<CMapLabelItem *>(i) != nullptr;
    EXPECT_EQ(markers, 6);

    QSignalSpy removedIds(&scene, &CMapScene::itemRemove);
    QSignalSpy changed(&scene, &CMapScene::itemChanged);
    // Removing a sub map takes its element out of the map and deletes its picture file, but just
    // when that file lies in the maps folder.
    scene.removeItem(QString("2"));
    scene.removeItem(QString("3"));
    EXPECT_FALSE(QFileInfo::exists(subPicture));
    EXPECT_TRUE(QFileInfo::exists(outside)) << "a picture outside the maps folder was deleted";
    EXPECT_EQ(removedIds.size(), 2);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_FALSE(map->FirstChildElement("Map"));
    // An unknown id changes nothing and sends no signal.
    scene.removeItem(QString("none"));
    EXPECT_EQ(removedIds.size(), 2);

    // A dropped camera: placed once per id.
    XMLElement *dropped = doc.NewElement("Camera");
    dropped->SetAttribute("id", "7_0");
    EXPECT_TRUE(scene.addElementItem(dropped, 60, 70));
    EXPECT_STREQ(dropped->Attribute("pos"), "60:70");
    EXPECT_EQ(map->LastChildElement(), dropped);
    XMLElement *again = doc.NewElement("Camera");
    again->SetAttribute("id", "7_0");
    EXPECT_FALSE(scene.addElementItem(again, 1, 1));
    // The refused element was not linked into the map, so the test disposes of it itself.
    doc.DeleteNode(again);
}

} // namespace
