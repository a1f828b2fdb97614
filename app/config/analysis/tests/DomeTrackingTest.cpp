// The dome tracking rule dialog and its shelter-area dialog: OK without
// edits keeps the block (values no list offers included), the cruise
// entries' interval check, adding and deleting, the preset list writing only
// on the user's choice, the over time of each type, the PTZ order before the
// shelter areas, the shelter areas' units, and the video analysis page that
// opens the dialog from its "Dome Camera" rule and copies what it confirms.
#include "AnalysisTestSupport.h"
#include "AreaUnits.h"
#include "CDomeCameraPresetPoint.h"
#include "CRegionalCoverageWidget.h"
#include "CRegulationDomeCamera.h"
#include "CVideoAnalyseConfig.h"
#include "ConfigPageHarness.h"
#include "FancyMessageBox.h"
#include "RecordBytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace confharness;

namespace {

using Dome = CRegulationDomeCamera;
using Shelter = CDomeCameraPresetPoint;

size_t entryAt(int line, int entry)
{
    return Dome::Cruises + 40 * size_t(line) + 2 * size_t(entry);
}

// A block of preset tracking with a cruise line 2 of five entries.
QByteArray block()
{
    QByteArray b(Dome::BlockSize, '\0');
    put32(b, 0, 1);
    put32(b, Dome::Enable, 1);
    put32(b, Dome::Speed, 2);
    put32(b, Dome::TargetSize, 1);
    put32(b, Dome::ChangedLimit, 7);
    put32(b, Dome::KeepWatch, 12);
    put32(b, Dome::PresetOverTime, 15);
    put32(b, Dome::CruiseOverTime, 25);
    put32(b, Dome::CruiseLine, 2);
    for (int k = 0; k < 5; ++k) {
        b[int(entryAt(2, k))] = char(k + 3);
        b[int(entryAt(2, k) + 1)] = char(10 + k);
    }
    for (int i : {32, 60, 308, 387})
        b[i] = char(0x5A);
    return b;
}

QByteArray shelter(int enable, const QList<std::pair<int, QRect>> &areas)
{
    QByteArray s(Shelter::RecordSize, '\0');
    put32(s, Shelter::Enable, enable);
    for (int i = 0; i < 6; ++i)
        put32(s, Shelter::States + 4 * size_t(i), 2);
    for (const auto &[i, r] : areas) {
        put32(s, Shelter::States + 4 * size_t(i), 1);
        const size_t at = Shelter::Rects + 16 * size_t(i);
        put32(s, at, r.x());
        put32(s, at + 4, r.y());
        put32(s, at + 8, r.width());
        put32(s, at + 12, r.height());
    }
    return s;
}

QList<QStringList> tableRows(Dome &dialog)
{
    auto *model = qobject_cast<QStandardItemModel *>(dialog.findChild<QTableView *>("tableView")->model());
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << QStringList{model->item(r, 0)->text(), model->item(r, 1)->text(), model->item(r, 2)->text()};
    return rows;
}

class DomeTracking : public ConfigPageHarness
{
protected:
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_picture = analysistest::writeSnapshot(m_dir, QSize(1000, 700));
        ASSERT_FALSE(m_picture.isEmpty());
    }

    template <class T> static T *child(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }
    // The OK and Cancel buttons carry the style sheet's name: found by text,
    // among the dialog's own (not those of a dialog it holds).
    static QPushButton *button(QWidget *w, const char *text)
    {
        for (QPushButton *b : w->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
            if (b->text() == QLatin1String(text))
                return b;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }

    // The analysis page on a record of the dome algorithm for the channel.
    CVideoAnalyseConfig *openPage(const QByteArray &record, int channel)
    {
        makeWindow();
        QByteArray ability(204, '\0');
        ability[29] = 1;
        ability[CVideoAnalyseConfig::DomeAbility] = 1;
        host().setRecord(1, channel, 0, ability);
        host().setRecord(1, channel, CVideoAnalyseConfig::Type, record);
        bind(1, channel);
        return qobject_cast<CVideoAnalyseConfig *>(open(24));
    }

    QTemporaryDir m_dir;
    QString m_picture;
};

// Opened and confirmed without edits, the block and the shelter record come
// back as they went in, for every type and for values no list offers.
TEST_F(DomeTracking, OkWithoutEditsKeepsTheBlock)
{
    QByteArray cruise = block();
    put32(cruise, Dome::Type, 1);
    QByteArray odd = block();
    put32(odd, Dome::Enable, 3);
    put32(odd, Dome::Type, 7);
    put32(odd, Dome::Speed, -1);
    put32(odd, Dome::KeepWatch, 40);
    put32(odd, Dome::PresetOverTime, 3);
    put32(odd, Dome::CruiseLine, 9);
    odd[int(entryAt(0, 0))] = char(50);
    const QByteArray shelters = shelter(1, {{0, {100, 200, 3000, 4000}}, {4, {4096, 4096, 1234, 777}}});
    Dome dialog;
    for (const QByteArray &b : {block(), cruise, odd}) {
        dialog.setRuleData(b.constData(), 3, shelters.constData());
        QSignalSpy confirmed(&dialog, &Dome::getStrRuleBCT);
        button(&dialog, "OK")->click();
        EXPECT_EQ(confirmed.count(), 1);
        EXPECT_EQ(dialog.trackingData().toHex(), b.toHex());
        EXPECT_EQ(dialog.shelterData().toHex(), shelters.toHex());
    }
}

// Intervals of 5 and 120 are refused with the message, 6 and 119 accepted
// into the first empty places; a full line takes nothing; deleting the third
// of five entries closes the gap and the table renumbers.
TEST_F(DomeTracking, CruiseEntriesAreCheckedPackedAndDeleted)
{
    QByteArray b = block();
    put32(b, Dome::Type, 1);
    Dome dialog;
    dialog.setRuleData(b.constData(), 0, nullptr);
    auto *time = child<QLineEdit>(&dialog, "lineEditTime");
    auto *add = child<QPushButton>(&dialog, "pushButtonAdd");
    child<QComboBox>(&dialog, "comboBoxPreset")->setCurrentIndex(8);
    struct Case
    {
        const char *text;
        bool added;
    } cases[] = {{"5", false}, {"120", false}, {"x", false}, {"6", true}, {"119", true}};
    int entries = 5;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        FancyMessageBox::showMessage(QStringLiteral("-"));
        time->setText(QLatin1String(k.text));
        add->click();
        entries += k.added;
        EXPECT_EQ(tableRows(dialog).size(), entries);
        EXPECT_EQ(lastToast(), k.added
                                   ? QStringLiteral("-")
                                   : QStringLiteral("The time interval must be more than 5 and less than 120 minutes"));
    }
    EXPECT_EQ(uint8_t(dialog.trackingData()[int(entryAt(2, 5))]), 9);
    EXPECT_EQ(uint8_t(dialog.trackingData()[int(entryAt(2, 6) + 1)]), 119);

    time->setText("30");
    for (int k = entries; k < 25; ++k)
        add->click();
    EXPECT_EQ(tableRows(dialog).size(), 20);

    dialog.setRuleData(b.constData(), 0, nullptr);
    auto *table = child<QTableView>(&dialog, "tableView");
    table->selectRow(2);
    child<QPushButton>(&dialog, "pushButtonDelete")->click();
    EXPECT_EQ(tableRows(dialog),
              (QList<QStringList>{{"1", "3", "10"}, {"2", "4", "11"}, {"3", "6", "13"}, {"4", "7", "14"}}));
    EXPECT_EQ(dialog.trackingData().mid(int(entryAt(2, 4)), 2), QByteArray(2, '\0'));
}

// Loading and switching lines write no preset; the user's choice rewrites
// the first place of the current line (one in use). Switching the type
// shows the other over time, and confirming writes only that of the type.
TEST_F(DomeTracking, PresetChoiceAndOverTimes)
{
    QByteArray b = block();
    Dome dialog;
    dialog.setRuleData(b.constData(), 0, nullptr);
    auto *preset = child<QComboBox>(&dialog, "comboBoxPreset");
    EXPECT_EQ(preset->currentText(), "3");
    child<QComboBox>(&dialog, "comboBoxCruise")->setCurrentIndex(4);
    EXPECT_EQ(dialog.currentCruiseLine(), 4);
    EXPECT_EQ(dialog.trackingData().toHex(), b.toHex());
    child<QComboBox>(&dialog, "comboBoxCruise")->setCurrentIndex(2);
    preset->setCurrentIndex(20);
    emit preset->activated(20);
    EXPECT_EQ(uint8_t(dialog.trackingData()[int(entryAt(2, 0))]), 21);
    EXPECT_EQ(tableRows(dialog).first(), (QStringList{"1", "21", "10"}));

    auto *type = child<QComboBox>(&dialog, "comboBoxType");
    auto *overTime = child<QComboBox>(&dialog, "comboBoxOverTime");
    EXPECT_EQ(overTime->currentText(), "15");
    type->setCurrentIndex(1);
    EXPECT_EQ(overTime->currentText(), "25");
    EXPECT_TRUE(child<QTableView>(&dialog, "tableView")->isVisibleTo(&dialog));
    EXPECT_FALSE(child<QPushButton>(&dialog, "pushButton")->isVisibleTo(&dialog));
    overTime->setCurrentIndex(0);
    dialog.onSaveDomeConfigInfo();
    EXPECT_EQ(get32(dialog.trackingData(), Dome::CruiseOverTime), 10);
    EXPECT_EQ(get32(dialog.trackingData(), Dome::PresetOverTime), 15);
    EXPECT_EQ(get32(dialog.trackingData(), Dome::Type), 1);
}

// "Regional Block" turns the dome to the keep-watch preset at the chosen
// speed and asks for a dome picture before the shelter areas open, also with
// tracking off; the areas confirmed there become the shelter record.
TEST_F(DomeTracking, ShelterAreasOpenAfterThePtzOrder)
{
    QByteArray b = block();
    put32(b, Dome::Enable, 0);
    const QByteArray none = shelter(2, {});
    Dome dialog;
    dialog.setRuleData(b.constData(), 5, none.constData());
    QSignalSpy orders(&dialog, &Dome::ptzControllOrder);
    Shelter *areas = dialog.shelterDialog();
    int ordersWhenShown = -1;
    QTimer::singleShot(0, areas, [&] {
        ordersWhenShown = int(orders.count());
        EXPECT_FALSE(child<QCheckBox>(areas, "checkBoxEnable")->isChecked());
        emit dialog.updateCapturePic(m_picture);
        EXPECT_FALSE(child<QToolButton>(areas, "toolButtonAddReginMask")->isEnabled());
        child<QCheckBox>(areas, "checkBoxEnable")->setChecked(true);
        auto *add = child<QToolButton>(areas, "toolButtonAddReginMask");
        for (int k = 0; k < 3; ++k)
            add->click();
        areas->area(1)->closeButton()->click();
        button(areas, "OK")->click();
    });
    child<QPushButton>(&dialog, "pushButton")->click();
    ASSERT_EQ(orders.count(), 1);
    EXPECT_EQ(ordersWhenShown, 1);
    EXPECT_EQ(orders.first(), (QList<QVariant>{19, 12, 5, 3, 4}));
    const QByteArray s = dialog.shelterData();
    EXPECT_EQ(get32(s, Shelter::Enable), 1);
    // A 60 x 80 area at the top-left corner of the 500 x 350 picture.
    const QList<int> expectedStates = {1, 2, 1, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(get32(s, Shelter::States + 4 * size_t(i)), expectedStates[i]);
        const size_t at = Shelter::Rects + 16 * size_t(i);
        const QRect r(get32(s, at), get32(s, at + 4), get32(s, at + 8), get32(s, at + 12));
        EXPECT_EQ(r, expectedStates[i] == 1 ? QRect(0, 0, 983, 1872) : QRect(0, 0, 0, 0));
    }
}

// The shelter dialog alone: a record switched off opens unchecked with no
// area and confirms as it was; an enabled one shows its areas where their
// units put them, keeps their units when confirmed untouched, and an area
// dragged to the right edge stays inside the picture.
TEST_F(DomeTracking, ShelterDialogPlacesAndKeepsItsAreas)
{
    Shelter dialog;
    QByteArray off = shelter(2, {{3, {1000, 1000, 2000, 2000}}});
    dialog.setShelterData(off.constData());
    emit dialog.updateCapturePic(m_picture);
    EXPECT_FALSE(child<QCheckBox>(&dialog, "checkBoxEnable")->isChecked());
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(!dialog.area(i) || dialog.area(i)->isHidden());
    dialog.onSaveRegionMask();
    EXPECT_EQ(dialog.shelterData().toHex(), off.toHex());

    const QRect units(4096, 2048, 1234, 3001);
    const QByteArray on = shelter(1, {{0, units}, {5, {0, 0, 8192, 8192}}});
    dialog.setShelterData(on.constData());
    emit dialog.updateCapturePic(m_picture);
    const QRect picture = dialog.pictureRect();
    EXPECT_EQ(picture, QRect(20, 45, 500, 350));
    EXPECT_EQ(dialog.area(0)->geometry(), AreaUnits::toPixels(units, picture));
    EXPECT_EQ(dialog.area(5)->geometry(), picture);
    dialog.onSaveRegionMask();
    EXPECT_EQ(dialog.shelterData().toHex(), on.toHex());

    CRegionalCoverageWidget *a = dialog.area(0);
    const QPoint from(a->width() / 2, a->height() / 2);
    QMouseEvent hover(QEvent::MouseMove, QPointF(from), QPointF(a->mapToGlobal(from)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(a, &hover);
    QTest::mousePress(a, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(900, 0)), QPointF(a->mapToGlobal(from + QPoint(900, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(a, &move);
    QTest::mouseRelease(a, Qt::LeftButton);
    dialog.onSaveRegionMask();
    const size_t at = Shelter::Rects;
    EXPECT_EQ(get32(dialog.shelterData(), at + 8), units.width());
    EXPECT_LE(get32(dialog.shelterData(), at) + get32(dialog.shelterData(), at + 8), 8192);
}

// The page's "Dome Camera" rule opens the dialog on the record; confirming
// copies the tracking block but its first word and last 64 bytes, and the
// channel's shelter record (the record's last 124 bytes for channel 63);
// Cancel copies nothing.
TEST_F(DomeTracking, PageCopiesTheConfirmedRuleOfItsChannel)
{
    for (int channel : {1, 63}) {
        SCOPED_TRACE(channel);
        QByteArray r(CVideoAnalyseConfig::Size, '\0');
        put32(r, 8, 1);
        put32(r, 16, 1);
        put32(r, 704 + 128, 20);
        put32(r, 704 + 648, 20);
        r[696] = 1;
        r[704 + 2344] = 1; // the PTZ linkage switch the page always sets
        put32(r, CVideoAnalyseConfig::Algorithm, 4);
        r.replace(int(CVideoAnalyseConfig::Dome), Dome::BlockSize, block());
        const size_t shelterAt = CVideoAnalyseConfig::Shelters + 124 * size_t(channel);
        r.replace(int(shelterAt), 124, shelter(2, {}));
        CVideoAnalyseConfig *page = openPage(r, channel);
        ASSERT_TRUE(page && page->readSucceeded());
        Dome *dialog = page->domeEditor();
        auto *rule = page->findChild<QToolButton *>("toolButtonRegulationSetting");

        QTimer::singleShot(0, dialog, [&] { button(dialog, "Cancel")->click(); });
        rule->click();
        page->onApply();
        settle();
        EXPECT_EQ(analysistest::firstDifference(analysistest::lastWriteOf(host(), CVideoAnalyseConfig::Type), r), -1);

        QTimer::singleShot(0, dialog, [&] {
            child<QComboBox>(dialog, "comboBoxTrackSpeed")->setCurrentIndex(0);
            Shelter *areas = dialog->shelterDialog();
            QTimer::singleShot(0, areas, [&, areas] {
                emit page->updateRuleCapturePic(m_picture, 4);
                child<QCheckBox>(areas, "checkBoxEnable")->setChecked(true);
                child<QToolButton>(areas, "toolButtonAddReginMask")->click();
                button(areas, "OK")->click();
            });
            child<QPushButton>(dialog, "pushButton")->click();
            button(dialog, "OK")->click();
        });
        rule->click();
        page->onApply();
        settle();
        const QByteArray saved = analysistest::lastWriteOf(host(), CVideoAnalyseConfig::Type);
        QByteArray expected = r;
        put32(expected, CVideoAnalyseConfig::Dome + Dome::Speed, 0);
        expected.replace(int(shelterAt), 124, shelter(1, {{0, {0, 0, 983, 1872}}}));
        EXPECT_EQ(analysistest::firstDifference(saved, expected), -1);
        // The PTZ order reached the window for the page's channel.
        EXPECT_EQ(window().rulePictureIndex(), 4);
    }
}

} // namespace
