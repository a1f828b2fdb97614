// The face and plate detection tabs of the intelligent alarm container, their
// area dialogs and the plate-prefix table on the fake configuration host:
// what each page keeps of its record, where the area and plate settings
// travel, the units of a drawn area and the plate dialog's choices.
#include "CDetectAreaLabel.h"
#include "CFaceDetectConfig.h"
#include "CFaceDetectSelectAreaConfig.h"
#include "CIntelligentAlarmConfig.h"
#include "CLPRConfig.h"
#include "CLPRDetectConfig.h"
#include "ConfigPageHarness.h"
#include "PlatePrefixTable.h"
#include "RecordBytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace confharness;

std::ostream &operator<<(std::ostream &os, const CDetectAreaLabel::Area &a)
{
    return os << "{" << a.x << ", " << a.y << ", " << a.width << ", " << a.height << "}";
}

namespace {

constexpr int IntelligentAlarm = 29;
constexpr int FaceType = 74, FaceSize = 2596, PlateType = 72, PlateSize = 2736;

using Area = CDetectAreaLabel::Area;

// The places a linkage block at base may write on a save.
Fields linkageFields(size_t base)
{
    return Fields{{20, 1},           {base, 132},     {base + 132, 128}, {base + 260, 128},
                  {base + 388, 128}, {base + 644, 8}, {base + 652, 512}, {base + 2340, 13}};
}

// A record the linkage checks accept: 2 + 2 channels, 2 outputs, delays of
// 30 seconds.
void acceptableLinkage(QByteArray &r, size_t base)
{
    put32(r, 8, 2);
    put32(r, 12, 2);
    put32(r, 16, 2);
    put32(r, base + 128, 30);
    put32(r, base + 648, 30);
    r[int(base + 2344)] = 1; // written 1 by every save
}

CIntelligentAlarmConfig *containerOf(QWidget *opened)
{
    auto *c = qobject_cast<CIntelligentAlarmConfig *>(opened);
    if (c && c->tabs()->count() == 0)
        CDeviceConfigWidget::instance()->onFunctionSelected(IntelligentAlarm);
    return c;
}

// The offsets at which two records differ, for a failure message.
std::string differences(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::string out;
    for (int i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            out += std::to_string(i) + " ";
    return out;
}

void drag(QWidget *w, QPoint from, QPoint to)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

class FacePlatePages : public ConfigPageHarness
{
protected:
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }

    void offer(std::initializer_list<int> bytes)
    {
        QByteArray ability(204, '\0');
        for (int b : bytes)
            ability[b] = 1;
        host().setRecord(1, 0, 0, ability);
    }

    CIntelligentAlarmConfig *openWith(std::initializer_list<std::pair<int, QByteArray>> records,
                                      std::initializer_list<int> abilities)
    {
        makeWindow();
        offer(abilities);
        for (const auto &r : records)
            host().setRecord(1, 0, r.first, r.second);
        bind(1, 0);
        return containerOf(open(IntelligentAlarm));
    }

    QByteArray saveOf(CConfigPageBase *page)
    {
        host().forget();
        page->onSaveConfig();
        settle();
        QByteArray out;
        for (const FakeConfigHost::Write &w : host().writes())
            if (w.type == page->configType())
                out = w.record;
        return out;
    }

    // A picture file of that size.
    QString picture(int width, int height)
    {
        const QString path = m_dir.filePath(QStringLiteral("shot-%1x%2.png").arg(width).arg(height));
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 40));
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QTemporaryDir m_dir;
};

QByteArray faceRecord(const Area &area)
{
    QByteArray r(FaceSize, '\0');
    acceptableLinkage(r, 40);
    r[20] = 1;
    CFaceDetectSelectAreaConfig::writeArea(area, r.data() + 24);
    return r;
}

QByteArray plateRecord()
{
    QByteArray r(PlateSize, '\0');
    acceptableLinkage(r, 180);
    r[20] = 1;
    put32(r, 24, 16); // letter S
    put32(r, 28, 2);  // 沪
    CFaceDetectSelectAreaConfig::writeArea(Area{1024, 4096, 6144, 3072}, r.data() + 24 + 32);
    put32(r, 24 + 144, 200);
    put32(r, 24 + 148, 60);
    return r;
}

} // namespace

TEST_F(FacePlatePages, BothPagesKeepTheBytesTheyDoNotOwnAndSaveOnlyAfterTheirOwnRead)
{
    // The area and the plate block are not among the owned places: a load
    // and a save without an edit give them back as they came.
    PageCase face = PageCase::forFunction(IntelligentAlarm, FaceType, FaceSize);
    face.ownedFields = [](int) { return linkageFields(40); };
    face.prepareRecord = [](QByteArray &r) { acceptableLinkage(r, 40); };
    face.findPage = [](QWidget *opened) -> CConfigPageBase * {
        CIntelligentAlarmConfig *c = containerOf(opened);
        return c ? c->facePage() : nullptr;
    };
    PageCase plate = PageCase::forFunction(IntelligentAlarm, PlateType, PlateSize);
    plate.ownedFields = [](int) { return linkageFields(180); };
    plate.prepareRecord = [](QByteArray &r) { acceptableLinkage(r, 180); };
    plate.findPage = [](QWidget *opened) -> CConfigPageBase * {
        CIntelligentAlarmConfig *c = containerOf(opened);
        return c ? c->platePage() : nullptr;
    };
    for (PageCase *c : {&face, &plate}) {
        SCOPED_TRACE(c->type);
        c->containerApply = [](QWidget *opened) { qobject_cast<CIntelligentAlarmConfig *>(opened)->onApply(); };
        makeWindow();
        // Only the page under test is a tab, so it is the one in front.
        offer({c->type == FaceType ? CIntelligentAlarmConfig::FaceAbility : CIntelligentAlarmConfig::PlateAbility});
        for (uint32_t seed : {1u, 2u, 3u})
            EXPECT_TRUE(checkPreservesUnownedBytes(*c, seed));
        EXPECT_TRUE(checkNoSaveWithoutGoodRead(*c));
        EXPECT_TRUE(checkIgnoresForeignAnswers(*c));
    }
}

TEST_F(FacePlatePages, TabsFollowTheAbilityBytesInBlurPlateFaceOrder)
{
    const struct
    {
        std::initializer_list<int> bytes;
        QStringList titles;
    } cases[] = {
        {{31, 175, 178}, {"Blur Detect", "Plate Detect", "Face Detect"}},
        {{178}, {"Face Detect"}},
        {{175, 31}, {"Blur Detect", "Plate Detect"}},
        {{}, {}},
    };
    CIntelligentAlarmConfig *container = openWith({}, {31, 175, 178});
    ASSERT_TRUE(container);
    CLPRDetectConfig *plate = container->platePage();
    CFaceDetectConfig *face = container->facePage();
    ASSERT_TRUE(plate && face);
    for (const auto &k : cases) {
        window().onReturnMainPanel();
        offer(k.bytes);
        bind(1, 0);
        open(IntelligentAlarm);
        QStringList titles;
        for (int i = 0; i < container->tabs()->count(); ++i)
            titles << container->tabs()->tabText(i);
        EXPECT_EQ(titles, k.titles);
    }
    EXPECT_EQ(container->platePage(), plate) << "pages outlive their tabs";
    EXPECT_EQ(container->facePage(), face);
}

// Neither record has a place for a detection sensitivity: neither page offers
// one, so no choice of the operator is silently dropped.
TEST_F(FacePlatePages, NeitherPageOffersASensitivityItCannotStore)
{
    CIntelligentAlarmConfig *container = openWith({}, {31, 175, 178});
    ASSERT_TRUE(container);
    for (QWidget *page :
         {static_cast<QWidget *>(container->platePage()), static_cast<QWidget *>(container->facePage())}) {
        ASSERT_TRUE(page);
        auto *combo = page->findChild<QComboBox *>(QStringLiteral("comboBoxSensitivity"));
        auto *label = page->findChild<QLabel *>(QStringLiteral("label"));
        ASSERT_TRUE(combo && label) << page->objectName().toStdString();
        EXPECT_FALSE(combo->isVisibleTo(page)) << page->objectName().toStdString();
        EXPECT_FALSE(label->isVisibleTo(page)) << page->objectName().toStdString();
        EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("label_2"))->isVisibleTo(page)) << "the rest stays";
    }
}

// Where the face record keeps what the page shows: the interval, the delays,
// a PTZ entry and the reactions, and the area handed to the dialog.
TEST_F(FacePlatePages, FacePageShowsItsRecordAndSavesTheAreaTheDialogKeeps)
{
    QByteArray r = faceRecord(Area{2048, 2048, 4096, 4096});
    put32(r, 684, 45);
    put32(r, 168, 40);
    put32(r, 688, 70);
    r[4] = 1; // PTZ offered
    put32(r, 692, 1);
    put32(r, 696, 5);
    r[2388] = 1; // buzzer
    CIntelligentAlarmConfig *container = openWith({{FaceType, r}}, {178});
    ASSERT_TRUE(container);
    CFaceDetectConfig *page = container->facePage();
    ASSERT_TRUE(page && page->readSucceeded());
    EXPECT_EQ(page->findChild<QLineEdit *>("lineEditInterval")->text(), "45");
    EXPECT_EQ(page->findChild<QLineEdit *>("lineEditRecordDelay")->text(), "40");
    EXPECT_EQ(page->findChild<QLineEdit *>("lineEditAlarmOutDelay")->text(), "70");
    EXPECT_EQ(page->findChild<QComboBox *>("comboBoxPTZActivitionChannel")->itemText(0), "Channel1-Preset-5");
    EXPECT_EQ(page->findChild<QComboBox *>("comboBoxBuzzer")->currentIndex(), 1);
    EXPECT_EQ(page->areaDialog()->area(), (Area{2048, 2048, 4096, 4096}));

    // A snapshot opens the dialog over it; a drag and OK keep the new area
    // in the dialog, and the save puts it at 24.
    const QString shot = picture(800, 400);
    CFaceDetectSelectAreaConfig *dialog = page->areaDialog();
    emit window().updateCapturePic(shot);
    EXPECT_FALSE(dialog->isVisible()) << "a snapshot the page did not ask for";
    page->onBtnLprInfoSetting();
    emit window().updateCapturePic(shot);
    ASSERT_TRUE(dialog->isVisible());
    CDetectAreaLabel *label = dialog->picture();
    ASSERT_EQ(label->size(), QSize(711, 355)) << "the dialog's width at the picture's proportions";
    drag(label, {100, 50}, {400, 300});
    dialog->onOK();
    EXPECT_FALSE(dialog->isVisible());
    QByteArray saved = saveOf(page);
    ASSERT_EQ(saved.size(), FaceSize);
    EXPECT_EQ(CFaceDetectSelectAreaConfig::readArea(saved.constData() + 24), (Area{1152, 1154, 3457, 5769}));

    // Drawn, confirmed but not saved: the next opening starts from the
    // record again, and Cancel leaves the dialog's area as it was given.
    page->onBtnLprInfoSetting();
    emit window().updateCapturePic(shot);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(label->area(), (Area{1152, 1154, 3457, 5769}));
    drag(label, {300, 200}, {150, 20});
    EXPECT_EQ(label->area(), (Area{3457, 4615, -1728, -4154})) << "a drag to the upper left keeps its direction";
    dialog->onCancel();
    EXPECT_EQ(dialog->area(), (Area{1152, 1154, 3457, 5769}));
    EXPECT_EQ(label->area(), (Area{1152, 1154, 3457, 5769}));
    saved = saveOf(page);
    EXPECT_EQ(CFaceDetectSelectAreaConfig::readArea(saved.constData() + 24), (Area{1152, 1154, 3457, 5769}));

    // A click and a drag under 5 pixels both ways change nothing.
    page->onBtnLprInfoSetting();
    emit window().updateCapturePic(shot);
    ASSERT_TRUE(dialog->isVisible());
    drag(label, {200, 200}, {200, 200});
    drag(label, {200, 200}, {204, 196});
    EXPECT_FALSE(label->dragging());
    EXPECT_EQ(label->area(), (Area{1152, 1154, 3457, 5769}));
    dialog->onOK();
    EXPECT_EQ(dialog->area(), (Area{1152, 1154, 3457, 5769}));

    // Asked, then the page left the front: the late snapshot is not taken,
    // neither behind the blur tab nor after the page is back.
    page->onBtnLprInfoSetting();
    window().onReturnMainPanel();
    offer({31, 178});
    bind(1, 0);
    open(IntelligentAlarm);
    ASSERT_EQ(container->tabs()->currentIndex(), 0);
    emit window().updateCapturePic(shot);
    EXPECT_FALSE(dialog->isVisible());
    container->tabs()->setCurrentIndex(1);
    settle();
    emit window().updateCapturePic(shot);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(FacePlatePages, PlatePageHandsItsBlockToTheDialogAndOkWithoutEditsChangesNoByte)
{
    QByteArray r = plateRecord();
    // Bytes of the block the dialog does not edit.
    for (size_t k : {8, 31, 48, 100, 143, 152, 155})
        r[int(24 + k)] = char(0xA0 + k);
    CIntelligentAlarmConfig *container = openWith({{PlateType, r}}, {175});
    ASSERT_TRUE(container);
    CLPRDetectConfig *page = container->platePage();
    ASSERT_TRUE(page && page->readSucceeded());
    CLPRConfig *dialog = page->plateDialog();
    EXPECT_EQ(dialog->findChild<QComboBox *>("comboBoxProvinceName")->currentText(), QString::fromUtf8("上海市_沪"));
    EXPECT_EQ(dialog->findChild<QLabel *>("labellabelLicensePlatePrefixShow")->text(), QString::fromUtf8("沪S"));
    EXPECT_EQ(dialog->findChild<QLineEdit *>("lineEditMaxWidth")->text(), "200");
    EXPECT_EQ(dialog->findChild<QLineEdit *>("lineEditMinWidth")->text(), "60");

    const QString shot = picture(800, 400);
    page->onBtnLprInfoSetting();
    emit window().updateCapturePic(shot);
    ASSERT_TRUE(dialog->isVisible());
    dialog->onOK();
    EXPECT_EQ(differences(saveOf(page), r), "") << "open, OK and save without edits";

    // Province, letter, widths and a drawn area reach the record; Cancel
    // first throws away what it was shown.
    page->onBtnLprInfoSetting();
    emit window().updateCapturePic(shot);
    ASSERT_TRUE(dialog->isVisible());
    auto *provinces = dialog->findChild<QComboBox *>("comboBoxProvinceName");
    auto *cities = dialog->findChild<QComboBox *>("comboBoxCityName");
    provinces->setCurrentIndex(6); // 粤
    cities->setCurrentIndex(1);    // B
    drag(dialog->picture(), {50, 40}, {450, 200});
    dialog->onCancel();
    EXPECT_EQ(differences(saveOf(page), r), "") << "cancelled";
    EXPECT_EQ(dialog->findChild<QLabel *>("labellabelLicensePlatePrefixShow")->text(), QString::fromUtf8("沪S"));

    page->onBtnLprInfoSetting();
    emit window().updateCapturePic(shot);
    ASSERT_EQ(dialog->picture()->size(), QSize(540, 270));
    provinces->setCurrentIndex(6);
    cities->setCurrentIndex(1);
    EXPECT_EQ(dialog->findChild<QLabel *>("labellabelLicensePlatePrefixShow")->text(), QString::fromUtf8("粤B"));
    dialog->findChild<QLineEdit *>("lineEditMaxWidth")->setText("250");
    dialog->findChild<QLineEdit *>("lineEditMinWidth")->setText("50");
    drag(dialog->picture(), {50, 40}, {450, 200});
    dialog->onOK();
    const QByteArray saved = saveOf(page);
    ASSERT_EQ(saved.size(), PlateSize);
    EXPECT_EQ(get32(saved, 24), 1);
    EXPECT_EQ(get32(saved, 28), 6);
    EXPECT_EQ(CFaceDetectSelectAreaConfig::readArea(saved.constData() + 56), (Area{759, 1214, 6068, 4855}));
    EXPECT_EQ(get32(saved, 168), 250);
    EXPECT_EQ(get32(saved, 172), 50);
    QByteArray expected = r;
    expected.replace(24, 8, saved.mid(24, 8));
    expected.replace(56, 16, saved.mid(56, 16));
    expected.replace(168, 8, saved.mid(168, 8));
    EXPECT_EQ(differences(saved, expected), "") << "nothing else of the block or the record changed";
}

// The widths: 50 to 250, the minimum not above the maximum. A refused pair
// stores neither the widths nor the prefix, and OK still closes.
TEST_F(FacePlatePages, PlateWidthsAreCheckedBeforeAnythingIsStored)
{
    const struct
    {
        const char *max, *min;
        bool stored;
    } cases[] = {{"250", "50", true},   {"120", "120", true}, {"251", "100", false}, {"160", "49", false},
                 {"100", "120", false}, {"49", "49", false},  {"abc", "100", false}, {"", "100", false}};
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.max) + "/" + k.min);
        CLPRConfig dialog;
        QByteArray block(CLPRConfig::BlockSize, '\0');
        put32(block, CLPRConfig::MaxWidth, 160);
        put32(block, CLPRConfig::MinWidth, 100);
        dialog.setLprInfo(block.constData(), QString());
        dialog.findChild<QComboBox *>("comboBoxProvinceName")->setCurrentIndex(2);
        dialog.findChild<QLineEdit *>("lineEditMaxWidth")->setText(k.max);
        dialog.findChild<QLineEdit *>("lineEditMinWidth")->setText(k.min);
        dialog.show();
        dialog.onOK();
        EXPECT_FALSE(dialog.isVisible());
        const QByteArray out = dialog.block();
        EXPECT_EQ(get32(out, CLPRConfig::MaxWidth), k.stored ? QByteArray(k.max).toInt() : 160);
        EXPECT_EQ(get32(out, CLPRConfig::MinWidth), k.stored ? QByteArray(k.min).toInt() : 100);
        EXPECT_EQ(get32(out, CLPRConfig::Province), k.stored ? 2 : 0);
        if (!k.stored) {
            EXPECT_EQ(lastToast(), "MaxWidth or MinWidth error.");
        }
    }
}

// A province or letter the table does not offer is shown as no choice and
// written back as it came.
TEST_F(FacePlatePages, PlateDialogKeepsAProvinceOrLetterOutsideTheTable)
{
    const struct
    {
        int province, letter;
        const char *prefix;
    } cases[] = {{35, 0, ""}, {-1, 3, ""}, {0, 3, ""}, {2, 16, "沪S"}, {0, 23, ""}};
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(k.province) + "/" + std::to_string(k.letter));
        CLPRConfig dialog;
        QByteArray block(CLPRConfig::BlockSize, '\0');
        put32(block, CLPRConfig::Province, k.province);
        put32(block, CLPRConfig::Letter, k.letter);
        put32(block, CLPRConfig::MaxWidth, 160);
        put32(block, CLPRConfig::MinWidth, 100);
        dialog.setLprInfo(block.constData(), QString());
        EXPECT_EQ(dialog.findChild<QLabel *>("labellabelLicensePlatePrefixShow")->text(), QString::fromUtf8(k.prefix));
        dialog.onOK();
        EXPECT_EQ(dialog.block(), block);
    }
}

TEST_F(FacePlatePages, ProvinceChoiceOffersItsLettersAndMakesTheFirstCurrent)
{
    CLPRConfig dialog;
    auto *provinces = dialog.findChild<QComboBox *>("comboBoxProvinceName");
    auto *cities = dialog.findChild<QComboBox *>("comboBoxCityName");
    auto *prefix = dialog.findChild<QLabel *>("labellabelLicensePlatePrefixShow");
    ASSERT_EQ(provinces->count(), 31);
    EXPECT_EQ(provinces->itemText(0), QString::fromUtf8("北京市_京"));
    EXPECT_EQ(prefix->text(), QString::fromUtf8("京A"));
    EXPECT_EQ(dialog.findChild<QLineEdit *>("lineEditMaxWidth")->text(), "160");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("lineEditMinWidth")->text(), "100");
    const struct
    {
        int province;
        const char *letters;
        const char *first;
        const char *firstText;
    } cases[] = {{2, "ABCDS", "沪A", "上海市_A"},
                 {0, "ABCEFG", "京A", "北京市_A"},
                 {3, "ABCDEF", "渝A", "重庆市区（江南）_A"},
                 {30, "ABCDEFGH", "宁A", "银川市_A"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.province);
        provinces->setCurrentIndex(k.province);
        QString letters;
        for (int i = 0; i < cities->count(); ++i)
            letters += QChar::fromLatin1(PlatePrefixTable::letterAt(cities->itemData(i).toInt()));
        EXPECT_EQ(letters, k.letters);
        EXPECT_EQ(cities->currentIndex(), 0);
        EXPECT_EQ(cities->itemText(0), QString::fromUtf8(k.firstText));
        EXPECT_EQ(prefix->text(), QString::fromUtf8(k.first));
    }
    provinces->setCurrentIndex(0);
    cities->setCurrentIndex(1);
    EXPECT_EQ(cities->currentText(), QString::fromUtf8("出租车以及营运车辆_B"));
    EXPECT_EQ(prefix->text(), QString::fromUtf8("京B"));
}

// The built-in prefix table: the number of letters of every province, the
// letter sequence without I and O, and the special series.
TEST(PlatePrefixTableTest, RowsHoldTheirRegionLettersInOrder)
{
    const PlatePrefixTable &t = PlatePrefixTable::instance();
    ASSERT_EQ(t.rowCount(), 42);
    const int counts[31] = {6,  4,  5,  6,  3,  16, 20, 17, 17, 17, 14, 14, 14, 15, 7, 11,
                            11, 11, 15, 14, 14, 12, 11, 10, 8,  9,  9,  4,  16, 20, 8};
    int total = 0;
    for (int i = 0; i < PlatePrefixTable::ProvinceRows; ++i) {
        SCOPED_TRACE(i);
        const PlatePrefixTable::Row &row = t.row(i);
        EXPECT_EQ(row.index, i);
        EXPECT_EQ(row.abbreviation.size(), 1);
        ASSERT_EQ(row.regions.size(), counts[i]);
        total += int(row.regions.size());
        for (int k = 0; k < row.regions.size(); ++k) {
            const PlatePrefixTable::Region &r = row.regions.at(k);
            EXPECT_FALSE(r.name.isEmpty());
            EXPECT_EQ(PlatePrefixTable::letterAt(r.letterPosition), r.letter);
            if (k > 0) { // strictly in letter order, no letter twice
                EXPECT_GT(r.letterPosition, row.regions.at(k - 1).letterPosition);
            }
        }
    }
    EXPECT_EQ(total, 358);
    for (int i = PlatePrefixTable::ProvinceRows; i < 42; ++i) {
        const PlatePrefixTable::Row &row = t.row(i);
        ASSERT_EQ(row.regions.size(), 1);
        EXPECT_EQ(row.regions.at(0).letter, 'A');
        EXPECT_EQ(row.regions.at(0).name, row.fullName);
    }
    EXPECT_EQ(t.row(41).abbreviation, QString::fromUtf8("使"));
    EXPECT_EQ(t.row(2).regions.at(4).name, QString::fromUtf8("崇明、长兴、横沙三岛, 不准上陆地"));
    const struct
    {
        char letter;
        int position;
    } letters[] = {{'A', 0}, {'H', 7}, {'J', 8}, {'N', 12}, {'P', 13}, {'Z', 23}, {'I', -1}, {'O', -1}, {'a', -1}};
    for (const auto &k : letters) {
        EXPECT_EQ(PlatePrefixTable::positionOf(k.letter), k.position) << k.letter;
        if (k.position >= 0) {
            EXPECT_EQ(PlatePrefixTable::letterAt(k.position), k.letter);
        }
    }
    EXPECT_EQ(PlatePrefixTable::letterAt(24), '\0');
}

// Units of a drawn area, both ways: label corners to 1/8192 units (rounded,
// expectations from exact fractions), and stored areas back to the corners
// they came from.
TEST(DetectAreaUnitsTest, CornersAndUnitsConvertBothWays)
{
    const struct
    {
        QSize label;
        QPoint from, to;
        Area area;
    } drawn[] = {
        {{711, 400}, {100, 50}, {400, 300}, {1152, 1024, 3457, 5120}},
        {{711, 400}, {400, 300}, {100, 50}, {4609, 6144, -3457, -5120}},
        {{711, 400}, {0, 0}, {710, 399}, {0, 0, 8180, 8172}},
        {{711, 400}, {-30, 20}, {800, 500}, {-346, 410, 9563, 9830}},
        {{540, 304}, {5, 7}, {3, 200}, {76, 189, -30, 5201}},
        {{540, 304}, {400, 300}, {100, 50}, {6068, 8084, -4551, -6737}},
        {{640, 360}, {100, 50}, {400, 300}, {1280, 1138, 3840, 5689}},
        {{1000, 750}, {400, 300}, {100, 50}, {3277, 3277, -2458, -2731}},
    };
    for (const auto &k : drawn) {
        SCOPED_TRACE(testing::Message() << k.label.width() << "x" << k.label.height() << " " << k.from.x() << ","
                                        << k.from.y());
        const Area a = CDetectAreaLabel::toArea(QPointF(k.from), QPointF(k.to), k.label);
        EXPECT_EQ(a, k.area);
        // Shown again on the same label, the area lands within half a unit
        // of the pixels it was drawn from.
        QPointF c1, c2;
        CDetectAreaLabel::toCorners(a, k.label, &c1, &c2);
        const double halfUnitX = k.label.width() / 8192.0, halfUnitY = k.label.height() / 8192.0;
        EXPECT_NEAR(c1.x(), k.from.x(), halfUnitX);
        EXPECT_NEAR(c1.y(), k.from.y(), halfUnitY);
        EXPECT_NEAR(c2.x(), k.to.x(), 2 * halfUnitX);
        EXPECT_NEAR(c2.y(), k.to.y(), 2 * halfUnitY);
    }
    // Stored areas to label corners, and back to the same units on any
    // label: an area shown and not redrawn is stored unchanged.
    const struct
    {
        QSize label;
        Area area;
        QPointF c1, c2;
    } stored[] = {
        {{711, 355}, {2048, 2048, 4096, 4096}, {177.75, 88.75}, {533.25, 266.25}},
        {{540, 270}, {1024, 4096, 6144, 3072}, {67.5, 135}, {472.5, 236.25}},
        {{540, 360}, {8191, 1, -8191, 8191}, {539.93408203125, 0.0439453125}, {0, 360}},
        {{640, 360}, {-100, 9000, 300, -50}, {-7.8125, 395.5078125}, {15.625, 393.310546875}},
        {{1920, 1080}, {0, 0, 0, 0}, {0, 0}, {0, 0}},
    };
    for (const auto &k : stored) {
        SCOPED_TRACE(testing::Message() << k.area);
        QPointF c1, c2;
        CDetectAreaLabel::toCorners(k.area, k.label, &c1, &c2);
        EXPECT_NEAR(c1.x(), k.c1.x(), 1e-6);
        EXPECT_NEAR(c1.y(), k.c1.y(), 1e-6);
        EXPECT_NEAR(c2.x(), k.c2.x(), 1e-6);
        EXPECT_NEAR(c2.y(), k.c2.y(), 1e-6);
        EXPECT_EQ(CDetectAreaLabel::toArea(c1, c2, k.label), k.area);
    }
}

// A picture that cannot be read or has no pixels leaves the label without
// one; the dialog still shows the area it was given.
TEST_F(FacePlatePages, UnreadablePicturesAreRefusedBeforeAnySizing)
{
    const QString empty = m_dir.filePath("empty.png");
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    CFaceDetectSelectAreaConfig dialog;
    const QSize before = dialog.picture()->size();
    char area[16];
    CFaceDetectSelectAreaConfig::writeArea(Area{1, 2, 3, 4}, area);
    for (const QString &path : {empty, m_dir.filePath("missing.jpg")}) {
        dialog.setAreaAndPicture(area, path);
        EXPECT_FALSE(dialog.picture()->hasPicture());
        EXPECT_EQ(dialog.picture()->size(), before);
        EXPECT_EQ(dialog.area(), (Area{1, 2, 3, 4}));
    }
    dialog.setAreaAndPicture(nullptr, picture(320, 240));
    EXPECT_TRUE(dialog.picture()->hasPicture());
    EXPECT_EQ(dialog.area(), (Area{1, 2, 3, 4})) << "a null area keeps the one held";
}

// The enable box: off, the setting buttons and the linkage rows follow it
// while the dialogs stay usable for the next time they open; the values are
// still saved, with the detector off.
TEST_F(FacePlatePages, EnableBoxSparesOnlyItselfAndTheDialog)
{
    QByteArray face = faceRecord(Area{2048, 2048, 4096, 4096});
    QByteArray plate = plateRecord();
    face[20] = 0;
    plate[20] = 0;
    CIntelligentAlarmConfig *container = openWith({{FaceType, face}, {PlateType, plate}}, {175, 178});
    ASSERT_TRUE(container);
    const struct
    {
        CConfigPageBase *page;
        QDialog *dialog;
        const char *button;
    } cases[] = {{container->platePage(), container->platePage()->plateDialog(), "Setting"},
                 {container->facePage(), container->facePage()->areaDialog(), "Setting"}};
    for (int i = 0; i < 2; ++i) {
        const auto &k = cases[i];
        SCOPED_TRACE(k.page->configType());
        container->tabs()->setCurrentIndex(i);
        settle();
        ASSERT_TRUE(k.page->readSucceeded());
        auto *enable = k.page->findChild<QCheckBox *>("checkBoxEnable");
        EXPECT_FALSE(enable->isChecked());
        EXPECT_TRUE(enable->isEnabled());
        EXPECT_FALSE(k.page->findChild<QComboBox *>("comboBoxRecordChannel")->isEnabled());
        EXPECT_TRUE(k.dialog->isEnabled());
        QList<QToolButton *> settings;
        for (QToolButton *b : k.page->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
            if (b->text() == k.button)
                settings << b;
        ASSERT_EQ(settings.size(), 2) << "the area and the period buttons";
        for (QToolButton *b : settings)
            EXPECT_FALSE(b->isEnabled());
        enable->setChecked(true);
        for (QToolButton *b : settings)
            EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(k.dialog->isEnabled());
        enable->setChecked(false);
        EXPECT_TRUE(k.dialog->isEnabled());
        const QByteArray saved = saveOf(k.page);
        ASSERT_FALSE(saved.isEmpty());
        EXPECT_EQ(saved[20], 0);
    }
}
