// The perimeter rule editor and its drawing label: the geometry of the marks,
// distances, clamps and accepted places (expectations computed apart with
// plain vector arithmetic), the unit conversions, the rule kinds and
// directions, mouse drags that draw a tripwire and an alert area, and the
// blocks the page saves from them.
#include "CRegulationGoods.h"
#include "CRegulationPaintMyLabel.h"
#include "CRegulationPainting.h"
#include "CRuleGoodsMyLabel.h"
#include "CVideoAnalyseConfig.h"
#include "ConfigPageHarness.h"
#include "RuleGeometry.h"

#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace confharness;

namespace {

struct Block
{
    QByteArray bytes = QByteArray(CRegulationPainting::BlockSize, '\0');
    ConfigRecord view() { return ConfigRecord(bytes.data(), size_t(bytes.size())); }
    void put32(size_t o, int v) { view().setInt32(o, v); }
    void put16(size_t o, int v) { view().setUInt16(o, uint16_t(v)); }
    int get16(size_t o) { return int16_t(view().uint16(o)); }
};

Block tripwire(int sx, int sy, int ex, int ey, int both)
{
    Block b;
    b.put32(CRegulationPainting::LineOn, 1);
    b.put32(CRegulationPainting::LineDouble, both);
    b.put16(CRegulationPainting::LineStart, sx);
    b.put16(CRegulationPainting::LineStart + 2, sy);
    b.put16(CRegulationPainting::LineEnd, ex);
    b.put16(CRegulationPainting::LineEnd + 2, ey);
    return b;
}

Block area(const QList<QPoint> &corners, int direction)
{
    Block b;
    b.put32(CRegulationPainting::AreaOn, 1);
    b.put32(CRegulationPainting::AreaDirection, direction);
    b.put32(CRegulationPainting::AreaCount, int(corners.size()));
    for (int i = 0; i < corners.size(); ++i) {
        b.put16(CRegulationPainting::AreaCorners + 4 * size_t(i), corners[i].x());
        b.put16(CRegulationPainting::AreaCorners + 4 * size_t(i) + 2, corners[i].y());
    }
    return b;
}

bool near(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3;
}

TEST(RuleGeometry, DirectionMarksPointRightOfTheDirectionOfTravel)
{
    struct Case
    {
        QPointF from, to, tail, tip, barbA, barbB;
    };
    // Computed apart: c = midpoint, n = (-dy, dx)/|d|, u = d/|d|.
    const Case cases[] = {
        {{400, 0}, {400, 450}, {415, 225}, {385, 225}, {395, 235}, {395, 215}},
        {{400, 450}, {400, 0}, {385, 225}, {415, 225}, {405, 215}, {405, 235}},
        {{100, 200}, {300, 200}, {200, 185}, {200, 215}, {210, 205}, {190, 205}},
        {{300, 200}, {100, 200}, {200, 215}, {200, 185}, {190, 195}, {210, 195}},
        {{100, 100}, {400, 500}, {262, 291}, {238, 309}, {252, 311}, {240, 295}},
        {{50, 300}, {250, 150}, {141, 213}, {159, 237}, {161, 223}, {145, 235}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x() << "," << c.from.y() << " -> " << c.to.x() << "," << c.to.y());
        const RuleGeometry::Mark m = RuleGeometry::directionMark(c.from, c.to);
        EXPECT_TRUE(near(m.tail, c.tail)) << m.tail.x() << "," << m.tail.y();
        EXPECT_TRUE(near(m.tip, c.tip)) << m.tip.x() << "," << m.tip.y();
        EXPECT_TRUE(near(m.barbA, c.barbA)) << m.barbA.x() << "," << m.barbA.y();
        EXPECT_TRUE(near(m.barbB, c.barbB)) << m.barbB.x() << "," << m.barbB.y();
    }
}

TEST(RuleGeometry, DistanceToASegmentIsToTheNearerEndBeyondEitherEnd)
{
    struct Case
    {
        QPointF p, a, b;
        int distance;
    };
    // Computed apart from the triangle of the point and the ends: an obtuse
    // angle at an end measures to that end, otherwise |cross| / |a - b|.
    const Case cases[] = {
        {{500, 200}, {100, 200}, {300, 200}, 200}, // on the extension: to the end
        {{200, 210}, {100, 200}, {300, 200}, 10},  {{0, 0}, {100, 100}, {400, 500}, 141},
        {{250, 300}, {100, 100}, {400, 500}, 0},   {{400, 520}, {400, 0}, {400, 450}, 70},
        {{403, 100}, {400, 0}, {400, 450}, 3},     {{260, 170}, {50, 300}, {250, 150}, 22},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RuleGeometry::distanceToSegment(c.p, c.a, c.b), c.distance) << c.p.x() << "," << c.p.y();
}

TEST(RuleGeometry, CursorClampAndAcceptedPlacesFollowTheDrawingsSize)
{
    struct Case
    {
        QPointF cursor;
        QSize size;
        QPointF clamped;
        bool accepted; // the raw cursor as a vertex place
    };
    const Case cases[] = {
        {{-3, 100}, {800, 450}, {4, 100}, false},   {{810, -1}, {800, 450}, {796, 4}, false},
        {{800, 450}, {800, 450}, {800, 450}, true}, {{0, 0}, {800, 450}, {0, 0}, true},
        {{400, 590}, {800, 600}, {400, 590}, true}, {{400, 601}, {800, 600}, {400, 596}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursor.x() << "," << c.cursor.y());
        EXPECT_EQ(RuleGeometry::clampCursor(c.cursor, c.size), c.clamped);
        EXPECT_EQ(RuleGeometry::insideDrawArea(c.cursor, c.size), c.accepted);
    }
}

TEST(RuleGeometry, UnitsRoundTripExactlyForEveryPictureSize)
{
    struct Case
    {
        QSize size;
        QPoint units;
        QPointF pixels;
    };
    const Case cases[] = {
        {{800, 450}, {4000, 8000}, {390.625, 439.453125}},
        {{800, 600}, {8192, 8192}, {800, 600}},
        {{800, 450}, {1, 8191}, {800.0 / 8192, 450.0 * 8191 / 8192}},
        {{352, 288}, {3000, 5000}, {352.0 * 3000 / 8192, 288.0 * 5000 / 8192}},
        {{1920, 1080}, {0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        const QPointF p = RuleGeometry::toPixels(c.units.x(), c.units.y(), c.size);
        EXPECT_TRUE(near(p, c.pixels)) << p.x() << "," << p.y();
        EXPECT_EQ(RuleGeometry::toUnits(p, c.size), c.units);
    }
    // Whole pixels go to the nearest unit and come back the same pixel.
    for (int x = 0; x <= 800; x += 7)
        EXPECT_EQ(std::lround(
                      RuleGeometry::toPixels(RuleGeometry::toUnits({double(x), 0}, {800, 450}).x(), 0, {800, 450}).x()),
                  x);
    EXPECT_EQ(RuleGeometry::toUnits({10, 10}, {0, 450}), QPoint());
}

class RuleEditor : public ConfigPageHarness
{
protected:
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_picture = m_dir.filePath("snapshot.jpg");
        QImage image(1920, 1080, QImage::Format_RGB32);
        image.fill(QColor(90, 120, 90));
        ASSERT_TRUE(image.save(m_picture));
    }

    static QPushButton *button(QWidget *dialog, const char *text)
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QLatin1String(text))
                return b;
        return nullptr;
    }

    // Presses at from, moves in steps to to, releases there.
    static void drag(QWidget *w, QPoint from, QPoint to)
    {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        for (int k = 1; k <= 4; ++k)
            QTest::mouseMove(w, from + (to - from) * k / 4);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
    }

    // The analysis page open on a savable record of one channel whose rule
    // block at offset is the given one.
    CVideoAnalyseConfig *openPage(int algorithm, size_t offset, const QByteArray &rule,
                                  const std::function<void(ConfigRecord &)> &more = {})
    {
        QByteArray r(CVideoAnalyseConfig::Size, '\0');
        ConfigRecord rec(r.data(), size_t(r.size()));
        rec.setInt32(8, 1);
        rec.setInt32(16, 1);
        rec.setInt32(704 + 128, 20);
        rec.setInt32(704 + 648, 20);
        r[20] = r[152] = 1; // perimeter and objects offered
        r[696] = 1;
        rec.setInt32(700, algorithm);
        r.replace(int(offset), rule.size(), rule);
        if (more)
            more(rec);
        makeWindow();
        QByteArray ability(204, '\0');
        ability[29] = 1;
        host().setRecord(1, 0, 0, ability);
        host().setRecord(1, 0, CVideoAnalyseConfig::Type, r);
        bind(1, 0);
        return qobject_cast<CVideoAnalyseConfig *>(open(24));
    }

    QTemporaryDir m_dir;
    QString m_picture;
};

// Opened on a rule and confirmed without edits, the block comes back as it
// went in, for lines of either order and areas of any corner count.
TEST_F(RuleEditor, OkWithoutEditsKeepsTheRule)
{
    const Block blocks[] = {tripwire(1000, 500, 7000, 7600, 0),
                            tripwire(6000, 1000, 2000, 7000, 0),
                            tripwire(5000, 7000, 5000, 1000, 0),
                            tripwire(123, 4567, 8000, 4567, 1),
                            area({{1000, 1000}, {7000, 1200}, {4000, 7000}}, 2),
                            area({{500, 500}, {7500, 600}, {7400, 7700}, {3000, 8000}, {400, 7000}}, 0)};
    CRegulationPainting dialog;
    for (Block b : blocks) {
        dialog.setRuleData(b.bytes.constData());
        emit dialog.updateCapturePic(m_picture);
        dialog.onButtonOK();
        EXPECT_EQ(dialog.ruleData().toHex(), b.bytes.toHex());
    }
}

TEST_F(RuleEditor, SideButtonsOrderTheLineAndAnEmptyLineGetsTheDefault)
{
    struct Case
    {
        Block block;
        const char *button; // tool button
        QList<int> line;    // start x, y, end x, y after the choice
        int both;
    };
    const Case cases[] = {
        // No line: the load's side (from bottom to top) puts in the default
        // line, which a side choice then keeps (a vertical line is not
        // turned round).
        {tripwire(0, 0, 0, 0, 0), "toolButton_1", {4000, 8000, 4000, 0}, 0},
        {tripwire(0, 0, 0, 0, 0), "toolButton_2", {4000, 8000, 4000, 0}, 0},
        {tripwire(0, 300, 0, 900, 0), "toolButton_3", {4000, 8000, 4000, 0}, 1},
        {tripwire(0, 300, 0, 900, 1), "toolButton_1", {4000, 0, 4000, 8000}, 0},
        {tripwire(0, 300, 6000, 900, 0), "toolButton_1", {0, 300, 6000, 900}, 0}, // one x of 0: kept
        {tripwire(6000, 300, 1000, 900, 0), "toolButton_1", {1000, 900, 6000, 300}, 0},
        {tripwire(6000, 300, 1000, 300, 0), "toolButton_1", {6000, 300, 1000, 300}, 0}, // horizontal: kept
        {tripwire(1000, 300, 6000, 300, 0), "toolButton_2", {6000, 300, 1000, 300}, 0},
        {tripwire(1000, 7000, 6000, 300, 1), "toolButton_2", {1000, 7000, 6000, 300}, 0},
    };
    CRegulationPainting dialog;
    for (Case c : cases) {
        SCOPED_TRACE(c.button);
        dialog.setRuleData(c.block.bytes.constData());
        dialog.findChild<QToolButton *>(c.button)->click();
        dialog.onButtonOK();
        Block out;
        out.bytes = dialog.ruleData();
        EXPECT_EQ((QList<int>{out.get16(CRegulationPainting::LineStart), out.get16(CRegulationPainting::LineStart + 2),
                              out.get16(CRegulationPainting::LineEnd), out.get16(CRegulationPainting::LineEnd + 2)}),
                  c.line);
        EXPECT_EQ(out.view().int32(CRegulationPainting::LineDouble), c.both);
    }
}

// The polygon buttons: the loaded count brings the device's polygon back,
// another count a regular polygon of 150 pixels' radius around the middle.
TEST_F(RuleEditor, PolygonButtonsRestoreOrGenerate)
{
    const Block loaded = area({{1000, 1000}, {7000, 1000}, {7000, 7000}, {1000, 7000}}, 1);
    CRegulationPainting dialog;
    dialog.setRuleData(loaded.bytes.constData());
    dialog.findChild<QToolButton *>("toolButton_6")->click(); // five corners
    CRegulationPaintMyLabel *label = dialog.drawing();
    ASSERT_EQ(label->vertexCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const QPointF v = label->vertex(i);
        EXPECT_NEAR(std::hypot(v.x() - 400, v.y() - 225), 150, 0.5) << i;
    }
    // The first corner at the top left of the pentagon's base angle:
    // 270 - 108 / 2 = 216 degrees.
    EXPECT_NEAR(label->vertex(0).x(), 400 + 150 * std::cos(216 * M_PI / 180), 0.5);
    EXPECT_NEAR(label->vertex(0).y(), 225 + 150 * std::sin(216 * M_PI / 180), 0.5);
    dialog.findChild<QToolButton *>("toolButton_5")->click(); // four: the loaded one
    dialog.onButtonOK();
    EXPECT_EQ(dialog.ruleData().toHex(), loaded.bytes.toHex());
}

// Real drags on the drawing: a tripwire end and a polygon corner are moved,
// the polygon is moved whole, and the page's saved record holds them.
TEST_F(RuleEditor, MouseDragsReachTheSavedRecord)
{
    const Block line = tripwire(4000, 0, 4000, 8000, 0);
    // The alert area the device holds besides, kept while the line is edited.
    auto *page = openPage(0, CVideoAnalyseConfig::Perimeter, line.bytes, [](ConfigRecord &rec) {
        rec.setInt32(CVideoAnalyseConfig::Perimeter + CRegulationPainting::AreaCount, 3);
        rec.setInt32(CVideoAnalyseConfig::Perimeter + CRegulationPainting::AreaCorners, 0x01020304);
    });
    ASSERT_TRUE(page && page->readSucceeded());
    CRegulationPainting *editor = page->perimeterEditor();
    int runs = 0;
    auto whileOpen = [&](std::function<void()> act) {
        QTimer::singleShot(0, editor, [&, act] {
            ++runs;
            emit page->updateRuleCapturePic(m_picture, 1);
            act();
            button(editor, "OK")->click();
        });
        page->findChild<QToolButton *>("toolButtonRegulationSetting")->click();
    };
    CRegulationPaintMyLabel *label = editor->drawing();

    // The end of the line (400, 439.45 on the 800 x 450 drawing) to the
    // right.
    whileOpen([&] { drag(label, QPoint(400, 438), QPoint(700, 300)); });
    page->onApply();
    settle();
    QByteArray saved = host().writes().last().record;
    ConfigRecord s(saved.data(), size_t(saved.size()));
    const size_t entry = CVideoAnalyseConfig::Perimeter + 100;
    EXPECT_EQ(int16_t(s.uint16(entry + 12)), 4000);
    EXPECT_EQ(int16_t(s.uint16(entry + 14)), 0);
    EXPECT_EQ(int16_t(s.uint16(entry + 16)), 700 * 8192 / 800);
    EXPECT_EQ(int16_t(s.uint16(entry + 18)), int(std::lround(300.0 * 8192 / 450)));
    EXPECT_EQ(s.int32(CVideoAnalyseConfig::Perimeter + CRegulationPainting::AreaCorners), 0x01020304);

    // The alert area: four corners generated, corner 0 dragged, then the
    // whole polygon moved 50 pixels right.
    QPointF corner0, corner2;
    whileOpen([&] {
        editor->findChild<QRadioButton *>("radioButtonalertArea")->click();
        corner0 = label->vertex(0);
        drag(label, corner0.toPoint(), QPoint(150, 60));
        corner2 = label->vertex(2);
        drag(label, QPoint(400, 225), QPoint(450, 225));
    });
    page->onApply();
    settle();
    saved = host().writes().last().record;
    s = ConfigRecord(saved.data(), size_t(saved.size()));
    const size_t rule = CVideoAnalyseConfig::Perimeter;
    EXPECT_EQ(s.int32(rule + CRegulationPainting::AreaOn), 1);
    EXPECT_EQ(s.int32(rule + CRegulationPainting::LineOn), 0);
    EXPECT_EQ(s.int32(rule + CRegulationPainting::AreaCount), 4);
    EXPECT_EQ(int16_t(s.uint16(rule + CRegulationPainting::AreaCorners)), int(std::lround(200.0 * 8192 / 800)));
    EXPECT_EQ(int16_t(s.uint16(rule + CRegulationPainting::AreaCorners + 2)), int(std::lround(60.0 * 8192 / 450)));
    EXPECT_EQ(int16_t(s.uint16(rule + CRegulationPainting::AreaCorners + 8)),
              int(std::lround((corner2.x() + 50) * 8192 / 800)));
    // The line went back as the first edit left it.
    EXPECT_EQ(int16_t(s.uint16(entry + 16)), 700 * 8192 / 800);
    EXPECT_EQ(runs, 2);
}

// Cancel leaves the page's record as it was, whatever was drawn.
TEST_F(RuleEditor, CancelDiscardsTheDrawing)
{
    CRegulationPainting dialog;
    Block b = tripwire(4000, 0, 4000, 8000, 0);
    dialog.setRuleData(b.bytes.constData());
    emit dialog.updateCapturePic(m_picture);
    QSignalSpy confirmed(&dialog, &CRegulationPainting::getStrRulePea);
    drag(dialog.drawing(), QPoint(400, 438), QPoint(100, 100));
    button(&dialog, "Cancel")->click();
    EXPECT_EQ(confirmed.count(), 0);
    dialog.setRuleData(b.bytes.constData());
    dialog.onButtonOK();
    EXPECT_EQ(dialog.ruleData().toHex(), b.bytes.toHex());
}

// A snapshot sets the drawing's height by its aspect; one without a size is
// refused before any division.
TEST_F(RuleEditor, SnapshotShapesTheDrawing)
{
    struct Case
    {
        QSize picture;
        int height;
    };
    CRegulationPainting dialog;
    for (const Case &c : {Case{{800, 600}, 600}, Case{{1920, 1080}, 450}, Case{{352, 288}, 654}}) {
        const QString path = m_dir.filePath(QStringLiteral("p%1.png").arg(c.picture.width()));
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(Qt::gray);
        ASSERT_TRUE(image.save(path));
        emit dialog.updateCapturePic(path);
        EXPECT_EQ(dialog.drawing()->height(), c.height);
    }
    emit dialog.updateCapturePic(m_dir.filePath("missing.png"));
    EXPECT_EQ(dialog.drawing()->height(), 654);
}

// An object block with the given kinds on and their polygons.
QByteArray objectBlock(const QList<int> &on, const QList<QList<QPoint>> &polygons)
{
    QByteArray b(CRegulationGoods::BlockSize, '\0');
    ConfigRecord r(b.data(), size_t(b.size()));
    for (int k = 0; k < CRegulationGoods::Kinds; ++k) {
        r.setInt32(CRegulationGoods::kindOn(k), on.value(k));
        const size_t region = CRegulationGoods::region(k);
        r.setInt32(region + 4, 0x5A5A0000 + k);  // a device word before the polygon
        r.setInt32(region + 28, 0x11110000 + k); // the word carried through
        const QList<QPoint> p = polygons.value(k);
        r.setInt32(region + 32, int(p.size()));
        for (int i = 0; i < p.size(); ++i) {
            r.setUInt16(region + 36 + 4 * size_t(i), uint16_t(p[i].x()));
            r.setUInt16(region + 38 + 4 * size_t(i), uint16_t(p[i].y()));
        }
        r.setInt32(region + 100, 0x7E7E0000 + k); // past the polygon
    }
    return b;
}

const QList<QPoint> Square = {{1000, 1000}, {7000, 1000}, {7000, 7000}, {1000, 7000}};
const QList<QPoint> Pentagon = {{500, 500}, {7500, 600}, {7400, 7700}, {3000, 8000}, {400, 7000}};

TEST_F(RuleEditor, ObjectEditorOkWithoutEditsKeepsTheRule)
{
    CRegulationGoods dialog;
    for (const QByteArray &b : {objectBlock({1, 0, 0}, {Square, Pentagon}), objectBlock({0, 1, 0}, {Square, Pentagon}),
                                objectBlock({0, 0, 1}, {{}, {}, Pentagon})}) {
        dialog.setRuleData(b.constData(), 4);
        emit dialog.updateCapturePic(m_picture);
        QCoreApplication::processEvents();
        dialog.onButtonOK();
        EXPECT_EQ(dialog.ruleData().toHex(), b.toHex());
    }
}

// The kind shown is the kind that is on, with its own polygon; choosing
// another kind shows that kind's polygon, and OK stores the drawing in the
// chosen kind's region only.
TEST_F(RuleEditor, ObjectEditorShowsAndSavesTheChosenKindsPolygon)
{
    struct Case
    {
        const char *name;
        QList<int> on;
        int objectKinds;
        int choose; // radio clicked, -1: none
        int shown;  // kind checked after the load and the click
        int count;  // corners drawn
        bool parkingOffered;
    };
    const Case cases[] = {
        {"kind 1 on", {0, 1, 0}, 0, -1, 1, 5, false},
        {"kinds 0 and 2 on", {1, 0, 1}, 4, -1, 0, 4, true},
        {"parking on, kinds value low", {0, 0, 1}, 2, -1, 2, 0, true},
        {"kind 0 on, choose kind 1", {1, 0, 0}, 0, 1, 1, 5, false},
        {"kind 1 on, choose empty parking", {0, 1, 0}, 4, 2, 2, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray b = objectBlock(c.on, {Square, Pentagon, {}});
        CRegulationGoods dialog;
        dialog.show();
        dialog.setRuleData(b.constData(), c.objectKinds);
        EXPECT_EQ(dialog.findChild<QRadioButton *>("radioButtonIllegalPark")->isVisible(), c.parkingOffered);
        const char *radios[] = {"radioButtonGoodsStrabded", "radioButtonMoveStolen", "radioButtonIllegalPark"};
        if (c.choose >= 0)
            dialog.findChild<QRadioButton *>(radios[c.choose])->click();
        EXPECT_EQ(dialog.chosenKind(), c.shown);
        EXPECT_EQ(dialog.drawing()->vertexCount(), c.count);
        dialog.onButtonOK();
        const QByteArray out = dialog.ruleData();
        for (int k = 0; k < CRegulationGoods::Kinds; ++k) {
            const ConfigRecord o(const_cast<char *>(out.constData()), size_t(out.size()));
            EXPECT_EQ(o.int32(CRegulationGoods::kindOn(k)), k == c.shown ? 1 : 0) << k;
            // Every region keeps its device words; only the chosen one may
            // take a new polygon, here the one it had.
            EXPECT_EQ(out.mid(int(CRegulationGoods::region(k)), 740).toHex(),
                      b.mid(int(CRegulationGoods::region(k)), 740).toHex())
                << k;
        }
    }
}

TEST_F(RuleEditor, ObjectPolygonButtonsRestoreOrGenerate)
{
    const QByteArray b = objectBlock({0, 1, 0}, {Square, Pentagon});
    CRegulationGoods dialog;
    dialog.setRuleData(b.constData(), 0);
    dialog.findChild<QToolButton *>("toolButton6")->click();
    ASSERT_EQ(dialog.drawing()->vertexCount(), 6);
    // Corner 0 at 180 - 120 / 2 = 120 degrees, 150 pixels from the middle.
    EXPECT_NEAR(dialog.drawing()->vertex(0).x(), 400 + 150 * std::cos(120 * M_PI / 180), 0.5);
    EXPECT_NEAR(dialog.drawing()->vertex(0).y(), 225 + 150 * std::sin(120 * M_PI / 180), 0.5);
    dialog.findChild<QToolButton *>("toolButton5")->click();
    dialog.onButtonOK();
    EXPECT_EQ(dialog.ruleData().toHex(), b.toHex());
}

// A corner of the object polygon dragged with the mouse reaches the page's
// saved record, in the region of the kind that is on.
TEST_F(RuleEditor, ObjectPolygonDragReachesTheSavedRecord)
{
    const QByteArray block = objectBlock({0, 1, 0}, {Square, Pentagon});
    auto *page = openPage(1, CVideoAnalyseConfig::Object, block);
    ASSERT_TRUE(page && page->readSucceeded());
    CRegulationGoods *editor = page->objectEditor();
    QTimer::singleShot(0, editor, [&] {
        emit page->updateRuleCapturePic(m_picture, 2);
        QCoreApplication::processEvents();
        CRuleGoodsMyLabel *label = editor->drawing();
        drag(label, label->vertex(2).toPoint(), QPoint(600, 400));
        button(editor, "OK")->click();
    });
    page->findChild<QToolButton *>("toolButtonRegulationSetting")->click();
    page->onApply();
    settle();
    const QByteArray saved = host().writes().last().record;
    const ConfigRecord s(const_cast<char *>(saved.constData()), size_t(saved.size()));
    const size_t region = CVideoAnalyseConfig::Object + CRegulationGoods::region(1);
    EXPECT_EQ(s.int32(region + 32), 5);
    EXPECT_EQ(int16_t(s.uint16(region + 36 + 8)), 600 * 8192 / 800);
    EXPECT_EQ(int16_t(s.uint16(region + 38 + 8)), int(std::lround(400.0 * 8192 / 450)));
    EXPECT_EQ(int16_t(s.uint16(region + 36)), 500); // corner 0 as the device had it
    EXPECT_EQ(s.int32(region + 28), 0x11110001);
    EXPECT_EQ(saved.mid(CVideoAnalyseConfig::Object + int(CRegulationGoods::region(0)), 740).toHex(),
              block.mid(int(CRegulationGoods::region(0)), 740).toHex());
}

} // namespace
