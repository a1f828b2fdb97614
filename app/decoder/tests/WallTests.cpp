/*
 * Drives a video wall scene with synthetic mouse and drag events and checks that the scheme's
 * windows and the scene's items stay in step. The fixture owns one scheme and one scene, joined by
 * loadPreProgram; drops add windows, while drags change the rectangles of windows placed
 * beforehand. Results are read from the scheme and often from the item too, since an edit has to
 * reach both. Dropping, moving and resizing need editing switched on.
 */
#include "CDecoderItem.h"
#include "CModelManager.h"
#include "DecoderPreProgram.h"
#include "EResizeFocus.h"
#include "FancyMessageBox.h"
#include "QTVWallScene.h"
#include "SceneInput.h"

#include <QApplication>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A tree model with rows as the device models give them.
QStandardItem *row(QStandardItemModel &model, int id, int type, int tree, const QString &name)
{
    // These values travel in the model's drag data, which is where a drop finds them. Type 3 with
    // tree 2 is the pair accepted in the tests below.
    auto *item = new QStandardItem(name);
    item->setData(name, DeviceRole::Key);
    item->setData(id, DeviceRole::Id);
    item->setData(1, DeviceRole::Kind);
    item->setData(type, DeviceRole::Type);
    item->setData(tree, DeviceRole::Tree);
    model.appendRow(item);
    return item;
}

class WallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The wall's bounds, which the move test runs up against.
        scene.setSceneRect(0, 0, 2000, 1000);
        scene.loadPreProgram(&scheme);
        // The message box is one shared instance, so text from an earlier test has to go.
        FancyMessageBox::Instance()->setText(QString());
    }

    // Drags the rows through the scene as a drag from their view would.
    Qt::DropAction drop(QStandardItemModel &model, const QList<int> &rows, QPointF at)
    {
        QModelIndexList indexes;
        for (int r : rows)
            indexes << model.index(r, 0);
        // mimeData() hands over a new object; it has to live until both drag events are delivered.
        std::unique_ptr<QMimeData> data(model.mimeData(indexes));
        return sceneinput::drop(scene, data.get(), at);
    }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        sceneinput::mouse(scene, type, at, button, held);
    }

    void leftDrag(QPointF from, const QList<QPointF> &through) { sceneinput::leftDrag(scene, from, through); }

    DecoderPreProgramWnd *place(int id, QRect rect)
    {
        // The window is shown by the reload that follows, not by the append.
        auto *w = new DecoderPreProgramWnd{id, QStringLiteral("Decoder %1").arg(id), rect};
        scheme.appendWindow(w);
        scene.loadPreProgram(&scheme);
        scene.setEditable(true);
        return w;
    }

    // Declared before the scene, so it is destroyed after the scene that refers to it.
    DecoderPreProgram scheme;
    QTVWallScene scene;
};

TEST_F(WallTest, DroppedDecoderTakesItsRectangleFromTheDropPointAndTheTreeKeepsItsRows)
{
    QStandardItemModel tree;
    row(tree, 15, 3, 2, QStringLiteral("Demo Decoder"));
    scene.setEditable(true);
    // The drag offers a move, but the answer is a copy: after a move the source view would remove
    // its rows.
    EXPECT_EQ(drop(tree, {0}, QPointF(1950.7, 960.2)), Qt::CopyAction);
    ASSERT_EQ(scheme.windows().size(), 1);
    const DecoderPreProgramWnd *w = scheme.windows().first();
    EXPECT_EQ(w->devID, 15);
    EXPECT_EQ(w->name, QStringLiteral("Demo Decoder"));
    // Fractions are cut off, not rounded: 1950.7 becomes 1950. The right edge of 2049 lies beyond
    // the wall's 2000, so a drop is not held within the bounds as a move is.
    EXPECT_EQ(w->rect, QRect(QPoint(1950, 960), QPoint(2049, 1039)));
    ASSERT_NE(scene.item(15), nullptr);
    EXPECT_TRUE(scene.item(15)->isEditable());
    EXPECT_EQ(scene.item(15)->pos(), QPointF(1950, 960));
    EXPECT_EQ(tree.rowCount(), 1);
}

TEST_F(WallTest, DropsThatAddNothing)
{
    // Each case differs from an accepted drop in a single field, so that field alone explains why
    // nothing is added.
    struct Case
    {
        const char *name;
        bool editable;
        bool scheme;
        int type;
        int tree;
        bool alreadyOnWall;
        const char *toast;
    } cases[] = {
        {"not editing", false, true, 3, 2, false, "Not Edit Status!"},
        {"no scheme", true, false, 3, 2, false, ""},
        {"not a decoder", true, true, 1, 2, false, ""},
        {"decoder already on the wall", true, true, 3, 2, true, ""},
        {"from another tree", true, true, 3, 0, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DecoderPreProgram fresh;
        // Uses the id of the dragged row, which makes the drop a duplicate.
        if (c.alreadyOnWall)
            fresh.appendWindow(new DecoderPreProgramWnd{15, QStringLiteral("Demo"), QRect(0, 0, 100, 80)});
        if (c.scheme)
            scene.loadPreProgram(&fresh);
        else
            scene.clear();
        scene.setEditable(c.editable);
        FancyMessageBox::Instance()->setText(QString());
        QStandardItemModel tree;
        row(tree, 15, c.type, c.tree, QStringLiteral("Demo"));
        drop(tree, {0}, QPointF(100, 100));
        EXPECT_EQ(fresh.windows().size(), c.alreadyOnWall ? 1 : 0);
        EXPECT_EQ(scene.items().size(), c.alreadyOnWall ? 1 : 0);
        EXPECT_EQ(FancyMessageBox::Instance()->text(), QString::fromUtf8(c.toast));
        EXPECT_EQ(tree.rowCount(), 1);
        // The scheme is local to this round, so the scene must let go of it before it is
        // destroyed.
        scene.clear();
    }
}

TEST_F(WallTest, MovesFollowTheMouseWithinTheWall)
{
    DecoderPreProgramWnd *w = place(4, QRect(0, 0, 100, 80));
    // Further left than the wall's edge: the item stays.
    leftDrag(QPointF(50, 40), {QPointF(40, 40), QPointF(30, 45)});
    EXPECT_EQ(w->rect, QRect(0, 0, 100, 80));
    // Two steps right and down add up.
    leftDrag(QPointF(50, 40), {QPointF(60, 50), QPointF(80, 60)});
    EXPECT_EQ(w->rect, QRect(30, 20, 100, 80));
    EXPECT_EQ(scene.item(4)->pos(), QPointF(30, 20));
    // Up to the right edge but not across it.
    leftDrag(QPointF(80, 60), {QPointF(1050, 60), QPointF(1920, 60), QPointF(1950, 60), QPointF(1951, 60)});
    EXPECT_EQ(w->rect, QRect(1900, 20, 100, 80));
    EXPECT_EQ(scene.item(4)->rubberBand(), nullptr);
}

TEST_F(WallTest, ResizeFromTheTopLeftHandleKeepsTheOppositeCornerAndTheSmallestSize)
{
    DecoderPreProgramWnd *w = place(4, QRect(200, 200, 100, 80));
    CDecoderItem *item = scene.item(4);
    // Handles appear through painting, so this test needs a real view, large enough for the whole
    // wall.
    QGraphicsView view(&scene);
    view.resize(2100, 1100);
    view.show();
    // A click selects the item; the next paint shows its handles.
    leftDrag(QPointF(250, 240), {});
    ASSERT_TRUE(item->isSelected());
    view.viewport()->grab();
    // Index 7 is the handle at the top left corner.
    EResizeFocus *topLeft = item->handles().at(7);
    ASSERT_TRUE(topLeft->isVisible());
    const QPointF grip = topLeft->sceneBoundingRect().center();
    leftDrag(grip, {grip + QPointF(50, 40)});
    // Left and top move by 50 and 40 while width and height shrink by the same: 100 - 50 = 50 and
    // 80 - 40 = 40.
    EXPECT_EQ(w->rect, QRect(250, 240, 50, 40));
    EXPECT_EQ(w->rect.bottomRight(), QPoint(299, 279));

    view.viewport()->grab();
    const QPointF grip2 = item->handles().at(7)->sceneBoundingRect().center();
    // The inner rectangle stops at 20 x 20: an item of 32 x 32.
    leftDrag(grip2, {grip2 + QPointF(18, 8), grip2 + QPointF(40, 40)});
    EXPECT_EQ(w->rect, QRect(268, 248, 32, 32));
}

TEST_F(WallTest, ClicksOutsideEditingAndColours)
{
    DecoderPreProgramWnd *w = place(4, QRect(100, 100, 100, 80));
    scene.setEditable(false);
    QSignalSpy right(&scene, &QTVWallScene::rightClicked);
    QSignalSpy twice(&scene, &QTVWallScene::doubleClicked);
    leftDrag(QPointF(150, 140), {QPointF(300, 300)});
    EXPECT_EQ(w->rect, QRect(100, 100, 100, 80));
    EXPECT_FALSE(scene.item(4)->isSelected());
    // Press and release together must give one signal, carrying the decoder's id.
    mouse(QEvent::GraphicsSceneMousePress, QPointF(150, 140), Qt::RightButton, Qt::RightButton);
    mouse(QEvent::GraphicsSceneMouseRelease, QPointF(150, 140), Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(right.size(), 1);
    EXPECT_EQ(right.first().first().toLongLong(), 4);
    mouse(QEvent::GraphicsSceneMouseDoubleClick, QPointF(150, 140), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(twice.size(), 1);
    EXPECT_EQ(twice.first().first().toLongLong(), 4);

    EXPECT_EQ(scene.item(4)->backColor(), CDecoderItem::OnlineColour);
    scene.onDeviceDisconnect(4);
    EXPECT_EQ(QColor(scene.item(4)->backColor()), QColor(127, 127, 127));
    // No item has this id; the call must leave the wall as it is.
    scene.onDeviceDisconnect(99);
    scene.onDeviceConnect(4);
    EXPECT_EQ(QColor(scene.item(4)->backColor()), QColor(49, 135, 194));
}

TEST_F(WallTest, NoItemOutlivesItsWindow)
{
    // A hand-written scheme that lists decoder 5 twice.
    DecoderPreProgram twice;
    twice.appendWindow(new DecoderPreProgramWnd{5, QStringLiteral("a"), QRect(0, 0, 100, 80)});
    twice.appendWindow(new DecoderPreProgramWnd{6, QStringLiteral("b"), QRect(200, 0, 100, 80)});
    twice.appendWindow(new DecoderPreProgramWnd{5, QStringLiteral("c"), QRect(400, 0, 100, 80)});
    scene.loadPreProgram(&twice);
    EXPECT_EQ(scene.items().size(), 3);
    // With a repeated id the lookup gives the item of the later window.
    EXPECT_EQ(scene.item(5)->window(), twice.windows().at(2));
    // One call removes both windows of decoder 5, so the second finds none and returns false.
    EXPECT_TRUE(scene.removeDecoder(5));
    EXPECT_FALSE(scene.removeDecoder(5));
    ASSERT_EQ(twice.windows().size(), 1);
    ASSERT_EQ(scene.items().size(), 1);
    EXPECT_EQ(scene.items().first()->window(), twice.windows().first());
    // Every scene item shows a window of the scheme.
    int shown = 0;
    // The base class is named because the scene's own items() lists only decoder items; this list
    // can hold other graphics items, hence the type test.
    for (QGraphicsItem *i : scene.QGraphicsScene::items())
        if (i->type() == CDecoderItem::Type) {
            ++shown;
            EXPECT_TRUE(twice.holds(static_cast<CDecoderItem *>(i)->window()));
        }
    EXPECT_EQ(shown, 1);

    // Appended behind the scene's back, so it appears only when the scheme is loaded again.
    twice.appendWindow(new DecoderPreProgramWnd{7, QStringLiteral("d"), QRect(0, 200, 100, 80)});
    scene.loadPreProgram(&scheme);
    EXPECT_TRUE(scene.items().isEmpty());
    scene.loadPreProgram(&twice);
    EXPECT_EQ(scene.items().size(), 2);
    // The local scheme is destroyed before the fixture's scene, so the scene has to drop it here.
    scene.clear();
    EXPECT_TRUE(scene.items().isEmpty());
    EXPECT_EQ(scene.currentScheme(), nullptr);
    EXPECT_TRUE(scene.QGraphicsScene::items().isEmpty());
}

} // namespace
