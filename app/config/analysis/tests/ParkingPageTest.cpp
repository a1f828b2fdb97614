// The parking detection page and its region dialog on the fake configuration
// host: what the page keeps of its record, the form's fields, the unit
// conversion of the areas both ways, OK without edits and Cancel, the
// areas' hit test, move and resize bounds, and real drags whose result the
// saved entry holds.
#include "AnalysisTestSupport.h"
#include "AreaUnits.h"
#include "CCarParkingConfig.h"
#include "CCoverArea.h"
#include "CDistrictSetDisplay.h"
#include "ConfigPageHarness.h"
#include "RecordBytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace confharness;

namespace {

constexpr int Function = 26;
constexpr int Type = CCarParkingConfig::Type;
constexpr int Size = CCarParkingConfig::Size;
using D = CDistrictSetDisplay;

size_t entryAt(int channel)
{
    return size_t(channel) * 144;
}

// A parameter with areas (x, y, w, h in units) and a count.
QByteArray param(const QList<QRect> &areas, int count)
{
    QByteArray p(D::ParamSize, '\0');
    for (int i = 0; i < areas.size(); ++i) {
        put32(p, D::Areas + 16 * size_t(i), areas[i].x());
        put32(p, D::Areas + 16 * size_t(i) + 4, areas[i].y());
        put32(p, D::Areas + 16 * size_t(i) + 8, areas[i].width());
        put32(p, D::Areas + 16 * size_t(i) + 12, areas[i].height());
    }
    put32(p, D::Count, count);
    return p;
}

QRect areaOf(const QByteArray &p, int i)
{
    const size_t at = D::Areas + 16 * size_t(i);
    return QRect(get32(p, at), get32(p, at + 4), get32(p, at + 8), get32(p, at + 12));
}

class ParkingPage : public ConfigPageHarness
{
protected:
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_picture = analysistest::writeSnapshot(m_dir, QSize(1280, 720));
        ASSERT_FALSE(m_picture.isEmpty());
    }

    void offer(int channel)
    {
        QByteArray ability(204, '\0');
        ability[192] = 1;
        host().setRecord(1, channel, 0, ability);
    }

    CCarParkingConfig *openWith(const QByteArray &record, int channel = 0)
    {
        makeWindow();
        offer(channel);
        host().setRecord(1, channel, Type, record);
        bind(1, channel);
        return qobject_cast<CCarParkingConfig *>(open(Function));
    }

    QByteArray lastWrite() { return analysistest::lastWriteOf(host(), Type); }

    // Over the area, then one move with the button down: the area's own
    // coordinates hold while it has not moved yet.
    static void drag(QWidget *area, QPoint from, QPoint to)
    {
        QMouseEvent hover(QEvent::MouseMove, QPointF(from), QPointF(area->mapToGlobal(from)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &hover);
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
        const QPoint global = area->mapToGlobal(to);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(global), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, area->mapFromGlobal(global));
    }

    QTemporaryDir m_dir;
    QString m_picture;
};

TEST_F(ParkingPage, KeepsTheBytesItDoesNotOwnAndSavesOnlyAfterItsOwnRead)
{
    makeWindow();
    offer(0);
    offer(1);
    PageCase c = PageCase::forFunction(Function, Type, Size);
    // The two switches are written as 0 or 1; everything else of the entry
    // goes back as read (values the lists do not know included).
    c.ownedFields = [](int channel) { return Fields{{entryAt(channel), 2}}; };
    for (uint32_t seed : {1u, 2u, 3u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    c.channel = 1;
    EXPECT_TRUE(checkPreservesUnownedBytes(c, 4));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

// The entry of the channel fills the form; a save writes the form into that
// entry only. A province the list does not know goes back as it was read,
// an empty plate width saves 0.
TEST_F(ParkingPage, FormShowsAndSavesTheChannelsEntry)
{
    struct Case
    {
        int province;
        const char *shown;
    } cases[] = {{0, "全国"}, {1, "京"}, {35, "学"}, {36, ""}, {-1, ""}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.province);
        QByteArray r(Size, '\0');
        const size_t e = entryAt(1);
        r[int(e)] = 1;
        put32(r, e + CCarParkingConfig::City, 3);
        put32(r, e + CCarParkingConfig::Province, k.province);
        put32(r, e + CCarParkingConfig::MaxPlate, 240);
        put32(r, e + CCarParkingConfig::MinPlate, 60);
        r[int(entryAt(0))] = 0x11; // another channel's entry
        CCarParkingConfig *page = openWith(r, 1);
        ASSERT_TRUE(page && page->readSucceeded());
        auto *province = page->findChild<QComboBox *>("comboBoxProvince");
        EXPECT_EQ(province->currentText(), QString::fromUtf8(k.shown));
        EXPECT_EQ(page->findChild<QComboBox *>("comboBoxCity")->currentText(), "D");
        EXPECT_FALSE(page->findChild<QComboBox *>("comboBoxCity")->isEnabled());
        EXPECT_TRUE(page->findChild<QCheckBox *>("checkBoxEnable")->isChecked());
        EXPECT_EQ(page->findChild<QLineEdit *>("lineEditMax")->text(), "240");
        page->findChild<QLineEdit *>("lineEditMax")->clear();
        page->findChild<QCheckBox *>("checkBoxSaveLog")->setChecked(true);
        page->onApply();
        settle();
        QByteArray expected = r;
        put32(expected, e + CCarParkingConfig::MaxPlate, 0);
        expected[int(e + 1)] = 1;
        EXPECT_EQ(lastWrite().toHex(), expected.toHex());
    }
    EXPECT_EQ(CCarParkingConfig::provinces().size(), 36);
}

// Units to pixels and back for pictures of several sizes: both ways round
// to the nearest (computed apart here), a rectangle of pixels comes back to
// the same pixels, and a picture without a size converts nothing.
TEST_F(ParkingPage, AreaUnitsConvertBothWays)
{
    struct Case
    {
        QRect picture;
        QRect units;
    } cases[] = {
        {{10, 40, 630, 360}, {4096, 2048, 2048, 4096}}, {{10, 40, 630, 354}, {0, 0, 8192, 8192}},
        {{10, 40, 630, 472}, {123, 4567, 999, 1}},      {{20, 45, 500, 350}, {8191, 8191, 1, 1}},
        {{0, 0, 1920, 1080}, {3000, 7000, 1200, 900}},  {{5, 5, 33, 17}, {4000, 4000, 100, 100}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.picture.width());
        const double w = k.picture.width(), h = k.picture.height();
        const QRect px = AreaUnits::toPixels(k.units, k.picture);
        EXPECT_EQ(px,
                  QRect(k.picture.x() + int(std::lround(k.units.x() * w / 8192)),
                        k.picture.y() + int(std::lround(k.units.y() * h / 8192)),
                        int(std::lround(k.units.width() * w / 8192)), int(std::lround(k.units.height() * h / 8192))));
        const QRect back = AreaUnits::toUnits(px, k.picture);
        EXPECT_EQ(back, QRect(int(std::lround((px.x() - k.picture.x()) * 8192 / w)),
                              int(std::lround((px.y() - k.picture.y()) * 8192 / h)),
                              int(std::lround(px.width() * 8192 / w)), int(std::lround(px.height() * 8192 / h))));
        EXPECT_EQ(AreaUnits::toPixels(back, k.picture), px);
    }
    EXPECT_EQ(AreaUnits::toUnits(QRect(1, 1, 10, 10), QRect(0, 0, 0, 360)), QRect());
    EXPECT_EQ(AreaUnits::toPixels(QRect(1, 1, 10, 10), QRect(0, 0, 630, 0)), QRect());
}

// The hit test's bands (4 pixels left and top, 3 right and bottom, no
// top-left corner), the move's bounds and the resize's bounds and minimum.
TEST_F(ParkingPage, CoverAreaHitMoveAndResizeRules)
{
    struct Hit
    {
        int x, y;
        CFramelessWidget::Edge edge;
        Qt::CursorShape shape;
    } hits[] = {
        {50, 40, CFramelessWidget::Move, Qt::SizeAllCursor},
        {0, 0, CFramelessWidget::Move, Qt::SizeAllCursor},
        {3, 40, CFramelessWidget::Left, Qt::SizeHorCursor},
        {4, 40, CFramelessWidget::Move, Qt::SizeAllCursor},
        {97, 40, CFramelessWidget::Right, Qt::SizeHorCursor},
        {96, 40, CFramelessWidget::Move, Qt::SizeAllCursor},
        {50, 3, CFramelessWidget::Top, Qt::SizeVerCursor},
        {50, 77, CFramelessWidget::Bottom, Qt::SizeVerCursor},
        {99, 79, CFramelessWidget::BottomRight, Qt::SizeFDiagCursor},
        {1, 79, CFramelessWidget::BottomLeft, Qt::SizeBDiagCursor},
        {99, 1, CFramelessWidget::TopRight, Qt::SizeBDiagCursor},
        {3, 3, CFramelessWidget::Left, Qt::SizeHorCursor},
    };
    for (const Hit &k : hits) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(k.x).arg(k.y).toStdString());
        Qt::CursorShape shape = Qt::ArrowCursor;
        EXPECT_EQ(CFramelessWidget::hitTest(k.x, k.y, 100, 80, &shape), k.edge);
        EXPECT_EQ(shape, k.shape);
    }

    const QRect bounds(10, 40, 630, 360); // right 639, bottom 399
    struct Move
    {
        QPoint to, expected;
    } moves[] = {{{100, 100}, {100, 100}}, {{0, 0}, {10, 40}}, {{600, 100}, {539, 100}}, {{100, 390}, {100, 319}}};
    for (const Move &k : moves)
        EXPECT_EQ(CFramelessWidget::moved(k.to, QSize(100, 80), bounds), k.expected);

    const QRect g(100, 100, 100, 80); // right 199, bottom 179
    struct Resize
    {
        CFramelessWidget::Edge edge;
        QPoint d;
        QRect expected;
    } resizes[] = {
        {CFramelessWidget::Left, {-20, 0}, {80, 100, 120, 80}},
        {CFramelessWidget::Left, {-500, 0}, {10, 100, 189, 80}},
        {CFramelessWidget::Left, {90, 0}, {174, 100, 25, 80}},
        {CFramelessWidget::Right, {1000, 0}, {100, 100, 539, 80}},
        {CFramelessWidget::Right, {-90, 0}, {100, 100, 25, 80}},
        {CFramelessWidget::Top, {0, -500}, {100, 40, 100, 139}},
        {CFramelessWidget::Top, {0, 70}, {100, 154, 100, 25}},
        {CFramelessWidget::Bottom, {0, 500}, {100, 100, 100, 299}},
        {CFramelessWidget::BottomLeft, {-10, 10}, {90, 100, 110, 90}},
        {CFramelessWidget::BottomRight, {10, 10}, {100, 100, 110, 90}},
        {CFramelessWidget::TopRight, {10, -10}, {100, 90, 110, 90}},
        {CFramelessWidget::Move, {10, 10}, {100, 100, 100, 80}},
    };
    for (const Resize &k : resizes) {
        SCOPED_TRACE(int(k.edge));
        EXPECT_EQ(CFramelessWidget::resized(g, k.edge, k.d, bounds), k.expected);
    }
}

// OK without edits stores the areas as they came (no unit lost on each
// opening); the count follows the list, is clamped to the three offered,
// and areas past it keep their values; Cancel keeps the copy.
TEST_F(ParkingPage, RegionDialogKeepsUnmovedAreasAndTheCount)
{
    const QList<QRect> areas = {
        {4096, 2048, 2048, 4096}, {100, 200, 3000, 1500}, {6000, 6000, 1000, 1000}, {11, 22, 33, 44}};
    struct Case
    {
        int stored, shownIndex, saved;
    } cases[] = {{1, 0, 1}, {3, 2, 3}, {5, 2, 3}, {0, -1, 0}, {-4, -1, 0}};
    D dialog;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.stored);
        const QByteArray in = param(areas, k.stored);
        dialog.initPlateInfo(in.constData(), m_picture);
        EXPECT_EQ(dialog.findChild<QComboBox *>("comboBox")->currentIndex(), k.shownIndex);
        for (int i = 0; i < D::Room; ++i)
            EXPECT_EQ(dialog.area(i)->isVisibleTo(&dialog), i <= k.shownIndex);
        dialog.onOK();
        QByteArray expected = in;
        put32(expected, D::Count, k.saved);
        EXPECT_EQ(dialog.workingCopy().toHex(), expected.toHex());
    }
    // Without a snapshot the picture is the form's 630 x 360 at (10, 40):
    // the first area lies at (325, 130), 158 x 180.
    D fresh;
    const QByteArray in = param(areas, 3);
    fresh.initPlateInfo(in.constData(), QString());
    EXPECT_EQ(fresh.area(0)->geometry(), QRect(325, 130, 158, 180));
    D &dialog2 = fresh;
    dialog2.findChild<QComboBox *>("comboBox")->setCurrentIndex(0);
    EXPECT_FALSE(dialog2.area(1)->isVisibleTo(&dialog2));
    dialog2.area(0)->move(10, 40);
    dialog2.onOK();
    QByteArray expected = in;
    put32(expected, D::Count, 1);
    put32(expected, D::Areas, 0);
    put32(expected, D::Areas + 4, 0);
    EXPECT_EQ(dialog2.workingCopy().toHex(), expected.toHex());

    dialog2.initPlateInfo(in.constData(), QString());
    dialog2.area(0)->move(100, 100);
    dialog2.findChild<QPushButton *>("btnCancel")->click();
    EXPECT_EQ(dialog2.workingCopy().toHex(), in.toHex());
}

// The page opens the dialog on the snapshot; a real drag moves the left
// space and another resizes the middle one at its right edge; the page's
// save holds them in units of the picture.
TEST_F(ParkingPage, DraggedSpacesReachTheSavedEntry)
{
    QByteArray r(Size, '\0');
    r.replace(int(entryAt(0) + 4), D::ParamSize, param({{512, 2048, 2048, 4096}, {3072, 2048, 2048, 4096}}, 2));
    r[0] = 1;
    CCarParkingConfig *page = openWith(r);
    ASSERT_TRUE(page && page->readSucceeded());
    D *dialog = page->regionDialog();
    QRect picture, moved, widened;
    QTimer::singleShot(0, dialog, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        picture = dialog->getVideoArea();
        CCoverArea *left = dialog->area(0), *middle = dialog->area(1);
        drag(left, QPoint(40, 40), QPoint(70, 60));
        moved = left->geometry();
        drag(middle, QPoint(middle->width() - 2, 30), QPoint(middle->width() + 48, 30));
        widened = middle->geometry();
        dialog->findChild<QPushButton *>("btnOK")->click();
    });
    QPushButton *set = nullptr;
    for (QPushButton *b : page->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Drawing  parking  recognition area"))
            set = b;
    ASSERT_TRUE(set);
    set->click();
    emit window().updateCapturePic(m_picture);
    // 1280 x 720 on a label 630 wide: 354 high.
    EXPECT_EQ(picture, QRect(10, 40, 630, 354));
    const QRect left0 = AreaUnits::toPixels({512, 2048, 2048, 4096}, picture);
    EXPECT_EQ(moved, left0.translated(30, 20));
    const QRect middle0 = AreaUnits::toPixels({3072, 2048, 2048, 4096}, picture);
    EXPECT_EQ(widened, QRect(middle0.topLeft(), middle0.size() + QSize(50, 0)));
    page->onApply();
    settle();
    const QByteArray saved = lastWrite().mid(4, D::ParamSize);
    // The moved space keeps its size in units, the widened one its corner.
    EXPECT_EQ(areaOf(saved, 0), QRect(AreaUnits::toUnits(moved, picture).topLeft(), QSize(2048, 4096)));
    EXPECT_EQ(areaOf(saved, 1), QRect(QPoint(3072, 2048), AreaUnits::toUnits(widened, picture).size()));
    EXPECT_EQ(get32(saved, D::Count), 2);
}

// A snapshot for another page (this one hidden) opens nothing.
TEST_F(ParkingPage, SnapshotWhileHiddenIsIgnored)
{
    CCarParkingConfig *page = openWith(QByteArray(Size, '\0'));
    ASSERT_TRUE(page);
    page->hide();
    emit window().updateCapturePic(m_picture);
    EXPECT_FALSE(page->regionDialog()->isVisible());
}

} // namespace
