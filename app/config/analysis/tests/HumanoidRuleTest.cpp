// The humanoid rule editor and its drawing: the marks of each direction
// (against an apart computation of the arrow), the choices the channel's
// ability record offers, the default lines, OK without edits and Cancel, and
// the motion detection page that opens the editor over a snapshot and saves
// what real mouse drags drew.
#include "AnalysisTestSupport.h"
#include "CPeaInHumanPed.h"
#include "CPeaInHumanPedLabel.h"
#include "CVDMotionDetect.h"
#include "CVideoDetectConfig.h"
#include "ConfigPageHarness.h"
#include "RecordBytes.h"

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace confharness;

namespace {

using H = CPeaInHumanPed;

struct Rule
{
    QByteArray bytes = QByteArray(H::RuleSize, '\0');
    ConfigRecord view() { return ConfigRecord(bytes.data(), size_t(bytes.size())); }
    void put16(size_t o, int v) { view().setUInt16(o, uint16_t(v)); }
    int get16(size_t o) { return int16_t(view().uint16(o)); }
};

Rule tripwire(int sx, int sy, int ex, int ey, int direction)
{
    Rule r;
    r.view().setInt32(H::Kind, 0);
    r.view().setInt32(H::LineDirection, direction);
    r.put16(H::LineStart, sx);
    r.put16(H::LineStart + 2, sy);
    r.put16(H::LineEnd, ex);
    r.put16(H::LineEnd + 2, ey);
    // Bytes the editor does not own.
    r.view().setInt32(H::Line + 40, 0x5A5A1234);
    r.view().setInt32(1000, 77);
    return r;
}

Rule area(const QList<QPoint> &corners, int direction)
{
    Rule r;
    r.view().setInt32(H::Kind, 1);
    r.view().setInt32(H::AreaDirection, direction);
    r.view().setInt32(H::AreaCount, int(corners.size()));
    for (int i = 0; i < corners.size(); ++i) {
        r.put16(H::AreaCorners + 4 * size_t(i), corners[i].x());
        r.put16(H::AreaCorners + 4 * size_t(i) + 2, corners[i].y());
    }
    r.view().setInt32(H::Area + 60, 0x0BADF00D);
    return r;
}

// Every choice offered: both kinds and boxes, all polygons and directions.
QByteArray fullAbility()
{
    QByteArray a(H::AbilitySize, '\0');
    a[0] = a[1] = a[3] = a[4] = 1;
    put32(a, 16, 0x1F8);
    put32(a, 24, 7);
    put32(a, 32, 7);
    return a;
}

// The arrow across the middle of a -> b, worked out apart: the normal turned
// a quarter clockwise on the screen, 15 pixels each side of the line.
QPointF expectedTip(QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y(), len = std::sqrt(dx * dx + dy * dy);
    return QPointF((a.x() + b.x()) / 2 - 15 * dy / len, (a.y() + b.y()) / 2 + 15 * dx / len);
}

bool near(QPointF p, QPointF q)
{
    return std::abs(p.x() - q.x()) < 1e-3 && std::abs(p.y() - q.y()) < 1e-3;
}

class HumanoidRule : public ConfigPageHarness
{
protected:
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_picture = analysistest::writeSnapshot(m_dir, QSize(1280, 720));
        ASSERT_FALSE(m_picture.isEmpty());
    }

    static QPushButton *button(QWidget *dialog, const char *text)
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QLatin1String(text))
                return b;
        return nullptr;
    }

    static void drag(QWidget *w, QPoint from, QPoint to)
    {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        for (int k = 1; k <= 4; ++k)
            QTest::mouseMove(w, from + (to - from) * k / 4);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
    }

    // A motion record of channel 0 that the page saves, with humanoid
    // detection and rules offered and the given rule.
    static QByteArray motionRecord(const Rule &rule)
    {
        QByteArray r(CVDMotionDetect::Size, '\0');
        put32(r, 12, 2);
        put32(r, 16, 3);
        put32(r, 20, 2);
        put32(r, 168 + 128, 60);
        put32(r, 168 + 648, 100);
        r[32] = 1;
        r[6] = 1;
        r[8] = 1;
        r.replace(2728, H::RuleSize, rule.bytes);
        r[2728] = 1;
        r.replace(70312, H::AbilitySize, fullAbility());
        return r;
    }

    CVDMotionDetect *openMotion(const QByteArray &record)
    {
        makeWindow();
        QByteArray ability(204, '\0');
        ability[13] = 1;
        host().setRecord(1, 0, 0, ability);
        host().setRecord(1, 0, CVDMotionDetect::Type, record);
        bind(1, 0);
        auto *tabs = qobject_cast<CVideoDetectConfig *>(open(23));
        if (!tabs)
            return nullptr;
        if (tabs->tabs()->count() == 0)
            window().onFunctionSelected(23);
        settle();
        return qobject_cast<CVDMotionDetect *>(tabs->tabs()->currentWidget());
    }

    QByteArray lastWrite() { return analysistest::lastWriteOf(host(), CVDMotionDetect::Type); }

    QTemporaryDir m_dir;
    QString m_picture;
};

// The marks of each direction sit where the arrow's own arithmetic puts
// them, and the second mark only for "both"; a negative line direction
// becomes "both" in the buffer, and a kind that is neither loads no shape.
TEST_F(HumanoidRule, DrawingMarksFollowTheDirections)
{
    struct Case
    {
        const char *name;
        Rule rule;
        int mode;
        int firstFrom; // mark 0 runs vertex firstFrom -> the other
        bool second;
    } cases[] = {
        {"L: start to end", tripwire(1000, 1000, 7000, 6000, 0), 0, 0, false},
        {"R: end to start", tripwire(1000, 1000, 7000, 6000, 1), 0, 1, false},
        {"D: both", tripwire(1000, 1000, 7000, 6000, 2), 0, 0, true},
        {"negative: both", tripwire(4000, 0, 4000, 8000, -1), 0, 0, true},
        {"area R", area({{1000, 1000}, {6000, 2000}, {3000, 7000}}, 0), 1, 0, false},
        {"area L", area({{1000, 1000}, {6000, 2000}, {3000, 7000}}, 1), 1, 1, false},
        {"area D", area({{1000, 1000}, {6000, 2000}, {3000, 7000}}, 2), 1, 0, true},
    };
    for (Case &k : cases) {
        SCOPED_TRACE(k.name);
        CPeaInHumanPedLabel label;
        QByteArray bytes = k.rule.bytes;
        label.setPaintData(m_picture, QRect(10, 40, 800, 450), bytes.data() + H::RuleOn);
        ASSERT_EQ(label.mode(), k.mode);
        const QPointF a = label.vertex(k.firstFrom), b = label.vertex(1 - k.firstFrom);
        EXPECT_TRUE(near(label.mark(0).tip, expectedTip(a, b)))
            << label.mark(0).tip.x() << "," << label.mark(0).tip.y();
        EXPECT_EQ(label.secondMark(), k.second);
        if (k.second) {
            EXPECT_TRUE(near(label.mark(1).tip, expectedTip(b, a)));
        }
    }
    Rule negative = tripwire(4000, 0, 4000, 8000, -1);
    CPeaInHumanPedLabel label;
    label.setPaintData(m_picture, QRect(10, 40, 800, 450), negative.bytes.data() + H::RuleOn);
    EXPECT_EQ(negative.view().int32(H::LineDirection), 2);

    Rule other = tripwire(1000, 1000, 7000, 6000, 0);
    other.view().setInt32(H::Kind, 2);
    label.setPaintData(m_picture, QRect(10, 40, 800, 450), other.bytes.data() + H::RuleOn);
    EXPECT_EQ(label.mode(), CRegulationPaintMyLabel::NoMode);
    EXPECT_EQ(label.vertexCount(), 0);
}

// The radios, boxes and tool buttons follow the channel's ability record:
// bit n of the polygon mask offers n corners, the direction bits their
// values.
TEST_F(HumanoidRule, AbilityRecordDecidesTheChoices)
{
    struct Case
    {
        const char *name;
        Rule rule;
        QByteArray ability;
        QList<int> shownButtons; // 1 .. 12
        bool cordon, alertArea, traces, regulation;
    };
    QByteArray some(H::AbilitySize, '\0');
    some[3] = some[4] = some[1] = 1;
    put32(some, 16, (1 << 3) | (1 << 8)); // triangle and octagon
    put32(some, 24, 1 << 1);              // "R" only
    put32(some, 32, 1 << 0);              // area "R" only
    const Rule line = tripwire(1000, 1000, 7000, 6000, 0);
    const Rule poly = area({{1000, 1000}, {6000, 2000}, {3000, 7000}}, 0);
    const Case cases[] = {
        {"nothing offered, area", poly, QByteArray(H::AbilitySize, '\0'), {12}, false, false, false, false},
        {"nothing offered, line", line, QByteArray(H::AbilitySize, '\0'), {}, false, false, false, false},
        {"everything, line", line, fullAbility(), {1, 2, 3}, true, true, true, true},
        {"everything, area", poly, fullAbility(), {4, 5, 6, 7, 8, 9, 10, 11, 12}, true, true, true, true},
        {"some, line", line, some, {2}, true, true, true, false},
        {"some, area", poly, some, {4, 9, 10, 12}, true, true, true, false},
    };
    H dialog;
    dialog.show();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        dialog.setRuleData(k.rule.bytes.constData(), k.ability.constData());
        QList<int> shown;
        for (int n = 1; n <= 12; ++n)
            if (dialog.findChild<QToolButton *>(QStringLiteral("toolButton_%1").arg(n))->isVisible())
                shown << n;
        EXPECT_EQ(shown, k.shownButtons);
        EXPECT_EQ(dialog.findChild<QRadioButton *>("radioButtonCordon")->isVisible(), k.cordon);
        EXPECT_EQ(dialog.findChild<QRadioButton *>("radioButtonalertArea")->isVisible(), k.alertArea);
        EXPECT_EQ(dialog.findChild<QCheckBox *>("checkBoxTraces")->isVisible(), k.traces);
        EXPECT_EQ(dialog.findChild<QCheckBox *>("checkBoxRegulation")->isVisible(), k.regulation);
    }
}

// An empty line gets the default of its side ("R" runs upward, so both show
// the mark on the left); a drawn line keeps its endpoints whatever side is
// chosen; the record's direction picks the side on load (-1 is "R").
TEST_F(HumanoidRule, SidesSetTheDirectionAndAnEmptyLineGetsTheDefault)
{
    struct Case
    {
        const char *name;
        Rule rule;
        const char *press; // the side button, or none
        int direction;
        QPoint start, end;
    } cases[] = {
        {"L default", tripwire(0, 0, 0, 0, 0), "toolButton_1", 0, {4000, 0}, {4000, 8000}},
        {"R default", tripwire(0, 0, 0, 0, 1), "toolButton_2", 1, {4000, 8000}, {4000, 0}},
        {"L default kept by R", tripwire(0, 0, 0, 0, 0), "toolButton_2", 1, {4000, 0}, {4000, 8000}},
        {"D default", tripwire(0, 0, 0, 0, 0), "toolButton_3", 2, {4000, 0}, {4000, 8000}},
        {"R keeps order", tripwire(1000, 1000, 7000, 6000, 0), "toolButton_2", 1, {1000, 1000}, {7000, 6000}},
        {"loaded -1", tripwire(7000, 6000, 1000, 1000, -1), nullptr, 1, {7000, 6000}, {1000, 1000}},
    };
    H dialog;
    dialog.show();
    for (Case &k : cases) {
        SCOPED_TRACE(k.name);
        dialog.setRuleData(k.rule.bytes.constData(), fullAbility().constData());
        dialog.onUpdateCapturePic(m_picture);
        if (k.press)
            dialog.findChild<QToolButton *>(k.press)->click();
        dialog.onButtonOK();
        Rule out;
        out.bytes = dialog.ruleData();
        EXPECT_EQ(out.view().int32(H::LineDirection), k.direction);
        EXPECT_EQ(QPoint(out.get16(H::LineStart), out.get16(H::LineStart + 2)), k.start);
        EXPECT_EQ(QPoint(out.get16(H::LineEnd), out.get16(H::LineEnd + 2)), k.end);
        EXPECT_EQ(out.view().uint8(H::RuleOn), 1);
        EXPECT_EQ(out.view().int32(H::Kind), 0);
    }
}

// OK without edits returns the rule as it came (the drawing converts back to
// the same units); edits cancelled leave the record the page takes as
// loaded.
TEST_F(HumanoidRule, OkWithoutEditsKeepsTheRuleAndCancelDiscardsTheDrawing)
{
    Rule rules[] = {tripwire(1000, 500, 7000, 7600, 0), tripwire(5000, 7000, 5000, 1000, 1),
                    tripwire(123, 4567, 8000, 4567, 2), area({{1000, 1000}, {7000, 1200}, {4000, 7000}}, 1),
                    area({{500, 500}, {7500, 600}, {7400, 7700}, {3000, 8000}, {400, 7000}}, 2)};
    H dialog;
    dialog.show();
    for (Rule &r : rules) {
        r.view().setUInt8(H::RuleOn, 1);
        r.view().setInt32(H::Traces, 1);
        dialog.setRuleData(r.bytes.constData(), fullAbility().constData());
        dialog.onUpdateCapturePic(m_picture);
        dialog.onButtonOK();
        EXPECT_EQ(dialog.ruleData().toHex(), r.bytes.toHex());
    }
    Rule r = rules[0];
    dialog.setRuleData(r.bytes.constData(), fullAbility().constData());
    dialog.onUpdateCapturePic(m_picture);
    QSignalSpy confirmed(&dialog, &H::getStrRulePea);
    dialog.findChild<QRadioButton *>("radioButtonalertArea")->click();
    dialog.findChild<QToolButton *>("toolButton_6")->click();
    drag(dialog.drawing(), dialog.drawing()->vertex(0).toPoint(), QPoint(100, 100));
    button(&dialog, "Cancel")->click();
    EXPECT_EQ(confirmed.count(), 0);
    EXPECT_EQ(dialog.ruleData().toHex(), r.bytes.toHex());
}

// The motion page offers humanoid detection, opens the rule editor on the
// snapshot, and its save carries what real drags drew: a tripwire end moved,
// then an alert area of five corners with a corner moved. A read and a save
// without edits send the record back unchanged.
TEST_F(HumanoidRule, MotionPageSavesTheDrawnRule)
{
    const Rule rule = tripwire(4000, 0, 4000, 8000, 0);
    const QByteArray record = motionRecord(rule);
    CVDMotionDetect *page = openMotion(record);
    ASSERT_TRUE(page && page->readSucceeded());
    auto *box = page->findChild<QCheckBox *>("checkBoxHumanoidDetect");
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isChecked());
    ASSERT_TRUE(page->regionButton()->isEnabled());

    auto *tabs = qobject_cast<CVideoDetectConfig *>(window().page(23));
    tabs->onApply();
    settle();
    // (The page's own fields are the alarm pages' tests' concern.)
    EXPECT_EQ(analysistest::firstDifference(lastWrite().mid(2728, H::RuleSize), record.mid(2728, H::RuleSize)), -1);

    H *editor = page->humanoidRuleEditor();
    auto whileOpen = [&](std::function<void()> act, const char *close) {
        QTimer::singleShot(0, editor, [&, act, close] {
            act();
            button(editor, close)->click();
        });
        page->regionButton()->click();
        emit window().updateCapturePic(m_picture);
    };
    CPeaInHumanPedLabel *label = editor->drawing();
    whileOpen([&] { drag(label, label->vertex(1).toPoint(), QPoint(600, 300)); }, "OK");
    tabs->onApply();
    settle();
    QByteArray saved = lastWrite();
    ConfigRecord s(saved.data(), size_t(saved.size()));
    const size_t at = 2728;
    EXPECT_EQ(int16_t(s.uint16(at + H::LineStart)), 4000);
    EXPECT_EQ(int16_t(s.uint16(at + H::LineEnd)), 600 * 8192 / 800);
    EXPECT_EQ(int16_t(s.uint16(at + H::LineEnd + 2)), int(std::lround(300.0 * 8192 / 450)));
    EXPECT_EQ(s.uint8(at), 1);

    QPointF corner3;
    whileOpen(
        [&] {
            editor->findChild<QRadioButton *>("radioButtonalertArea")->click();
            editor->findChild<QToolButton *>("toolButton_6")->click(); // five corners
            drag(label, label->vertex(0).toPoint(), QPoint(380, 40));
            corner3 = label->vertex(3);
        },
        "OK");
    // A cancelled drawing after it changes nothing.
    whileOpen([&] { drag(label, QPoint(380, 40), QPoint(20, 20)); }, "Cancel");
    tabs->onApply();
    settle();
    saved = lastWrite();
    s = ConfigRecord(saved.data(), size_t(saved.size()));
    EXPECT_EQ(s.int32(at + H::Kind), 1);
    EXPECT_EQ(s.int32(at + H::AreaCount), 5);
    EXPECT_EQ(int16_t(s.uint16(at + H::AreaCorners)), int(std::lround(380.0 * 8192 / 800)));
    EXPECT_EQ(int16_t(s.uint16(at + H::AreaCorners + 2)), int(std::lround(40.0 * 8192 / 450)));
    EXPECT_EQ(int16_t(s.uint16(at + H::AreaCorners + 12)), int(std::lround(corner3.x() * 8192 / 800)));
    // The line the device holds stays as the first OK left it.
    EXPECT_EQ(int16_t(s.uint16(at + H::LineEnd)), 600 * 8192 / 800);
    // Bytes the editor does not own went back as read.
    EXPECT_EQ(s.int32(at + H::Line + 40), 0x5A5A1234);
    EXPECT_EQ(s.int32(at + 1000), 77);
}

} // namespace
