// The plate-area label and dialog on the offscreen platform over a scripted
// library: the unit conversions both ways, the hit test and the drag rules
// of the label, the prefix combos, the masks and widths the dialog collects,
// and which answers the dialog takes.
#include "CCheckCombox.h"
#include "CLPRPlateAreaSetDialog.h"
#include "CLabelPlateArea.h"
#include "PlateTestSupport.h"
#include "ui_CLPRPlateAreaSetDialog.h"

#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Positions are in units of 1/8192 of the picture's width or height, while plate widths use
// another scale. The line runs from the left to the right edge of the area at one height, which is
// the shape the label itself keeps.
LprPlateAreaRecord areaRecord(int left, int top, int width, int height, int lineY, int maxW = 160, int minW = 100)
{
    LprPlateAreaRecord r;
    r.areaLeft = left;
    r.areaTop = top;
    r.areaWidth = width;
    r.areaHeight = height;
    r.lineX1 = left;
    r.lineX2 = left + width;
    r.lineY1 = r.lineY2 = lineY;
    r.maxPlateWidth = maxW;
    r.minPlateWidth = minW;
    return r;
}

// The file name is fixed, so a second snapshot in the same directory replaces the first. The file
// goes when the directory object does, so dir has to outlive the use of the returned path.
QString snapshot(QTemporaryDir &dir, int w, int h)
{
    const QString path = dir.filePath(QStringLiteral("snap.png"));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    image.save(path);
    return path;
}

// A label of 640 x 360 loaded from a 16:9 snapshot.
struct LoadedLabel
{
    QTemporaryDir dir;
    CLabelPlateArea label;
    explicit LoadedLabel(const LprPlateAreaRecord &r)
    {
        // The height of 200 does not last: loading the 1280 x 720 picture sets it to 640 * 720 /
        // 1280 = 360, and the pixel values in the tests are for that size.
        label.resize(640, 200);
        label.setPlateAreaConfig(&r, snapshot(dir, 1280, 720));
    }
    void press(QPointF p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    // A move event names no button as its cause and lists the held ones separately. The helper
    // lists the left button while the label is dragging, so the same call serves for hovering and
    // for dragging.
    void move(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, label.dragging() ? Qt::LeftButton : Qt::NoButton); }
    void release(QPointF p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void send(QEvent::Type type, QPointF p, Qt::MouseButton b, Qt::MouseButtons bs)
    {
        QMouseEvent e(type, p, label.mapToGlobal(p), b, bs, Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &e);
    }
};

TEST(PlateAreaLabel, ConvertsUnitsToPixelsAndBackExactly)
{
    struct Case
    {
        const char *name;
        int left, top, width, height, lineY;
        QRectF pixels; // on the 640 x 360 label
    };
    // Left 1024 of 8192 on 640 pixels is 80, and top 2048 on 360 pixels is 90. Left 1000 gives
    // 78.125; rounded to 78 it would come back as 998, so the label has to keep fractions. Values
    // beyond 8192 are not clamped: top 9000 lies at 395.5, below the label.
    const Case cases[] = {
        {"round values", 1024, 2048, 4096, 4096, 6144, QRectF(QPointF(80, 90), QPointF(400, 270))},
        {"values between pixels", 1000, 777, 3333, 1234, 2000,
         QRectF(QPointF(78.125, 34.1455078125), QPointF(338.515625, 88.3740234375))},
        {"all zero", 0, 0, 0, 0, 0, QRectF()},
        {"beyond the picture", 8000, 9000, 1000, 100, 9050,
         QRectF(QPointF(625, 395.5078125), QPointF(703.125, 399.90234375))},
    };
    for (const Case &c : cases) {
        const LprPlateAreaRecord in = areaRecord(c.left, c.top, c.width, c.height, c.lineY);
        LoadedLabel l(in);
        ASSERT_EQ(l.label.size(), QSize(640, 360)) << c.name;
        EXPECT_DOUBLE_EQ(l.label.area().left(), c.pixels.left()) << c.name;
        EXPECT_DOUBLE_EQ(l.label.area().top(), c.pixels.top()) << c.name;
        EXPECT_DOUBLE_EQ(l.label.area().right(), c.pixels.right()) << c.name;
        EXPECT_DOUBLE_EQ(l.label.area().bottom(), c.pixels.bottom()) << c.name;
        LprPlateAreaRecord out;
        // The 0x5a bytes mark what the label does not write. The comparisons below split the
        // record in three: 16 bytes before the line, 32 for the eight line and area fields, and
        // the rest from byte 48. Moving a field in the struct breaks these numbers.
        std::memset(static_cast<void *>(&out), 0x5a, sizeof out);
        const LprPlateAreaRecord before = out;
        l.label.getPlateAreaConfig(&out);
        EXPECT_EQ(0, std::memcmp(&out.lineX1, &in.lineX1, 32)) << c.name << ": line and area as read";
        EXPECT_EQ(0, std::memcmp(&out, &before, 16)) << c.name << ": nothing before the line";
        EXPECT_EQ(0, std::memcmp(&out.unused48, &before.unused48, sizeof out - 48)) << c.name;
    }
}

TEST(PlateAreaLabel, ScalesPlateWidthsToTheLabel)
{
    // Plate widths are counted in pixels of a picture 1280 wide: 160 * 640 / 1280 = 80. The height
    // is a third of the scaled width with the fraction dropped, so 80 gives 26 and 50 gives 16.
    struct Case
    {
        int plate, labelWidth;
        QSize size;
    } const cases[] = {{160, 640, {80, 26}}, {100, 640, {50, 16}}, {250, 1280, {250, 83}}, {0, 640, {0, 0}}};
    for (const Case &c : cases)
        EXPECT_EQ(CLabelPlateArea::plateSize(c.plate, c.labelWidth), c.size) << c.plate << " at " << c.labelWidth;
}

TEST(PlateAreaLabel, RefusesPicturesWithoutSizeAndStoresZeroOnAnEmptyLabel)
{
    QTemporaryDir dir;
    CLabelPlateArea label;
    label.resize(640, 200);
    const LprPlateAreaRecord r = areaRecord(1024, 2048, 4096, 4096, 6144);
    // A picture that cannot be loaded does not make the call fail; a null record does.
    EXPECT_TRUE(label.setPlateAreaConfig(&r, dir.filePath("missing.png")));
    EXPECT_FALSE(label.hasPicture());
    EXPECT_EQ(label.size(), QSize(640, 200)) << "no proportions taken from a picture that is not there";
    EXPECT_FALSE(label.setPlateAreaConfig(nullptr, QString()));

    CLabelPlateArea empty;
    empty.resize(0, 0);
    empty.setPlateAreaConfig(&r, QString());
    // Starts as a filled record, so the 0 below can only have been written by the label, while the
    // 160 shows that it leaves the plate widths alone.
    LprPlateAreaRecord out = r;
    empty.getPlateAreaConfig(&out);
    EXPECT_EQ(out.areaWidth, 0) << "no division by a zero size";
    EXPECT_EQ(out.maxPlateWidth, 160);
}

TEST(PlateAreaLabel, HitTestPrefersTheLineThenCornersThenEdges)
{
    // Area (80, 90)-(400, 270), line at y 270 along the bottom edge.
    LoadedLabel l(areaRecord(1024, 2048, 4096, 4096, 6144));
    // A point may be a little off the part it hits: (200, 271) is one pixel below the line and
    // (401, 150) one outside the right edge.
    struct Case
    {
        QPointF at;
        int part;
    } const cases[] = {
        {{80, 270}, CLabelPlateArea::PlateMoveDirection_InLine},  // line end on the bottom-left corner
        {{200, 271}, CLabelPlateArea::PlateMoveDirection_InLine}, // on the line
        {{81, 91}, CLabelPlateArea::PlateMoveDirection_TopLeft},
        {{399, 91}, CLabelPlateArea::PlateMoveDirection_TopRight},
        {{80, 150}, CLabelPlateArea::PlateMoveDirection_Left},
        {{401, 150}, CLabelPlateArea::PlateMoveDirection_Right},
        {{200, 89}, CLabelPlateArea::PlateMoveDirection_Top},
        {{200, 150}, CLabelPlateArea::PlateMoveDirection_None},
        {{10, 10}, CLabelPlateArea::PlateMoveDirection_None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(l.label.hitTest(c.at), c.part) << c.at.x() << "," << c.at.y();
    // The line is now at 4096 * 360 / 8192 = 180, away from the bottom edge, so the same corner
    // point finds the corner.
    LoadedLabel bottom(areaRecord(1024, 2048, 4096, 4096, 4096));
    EXPECT_EQ(bottom.label.hitTest({80, 270}), CLabelPlateArea::PlateMoveDirection_BottomLeft);
    EXPECT_EQ(bottom.label.hitTest({200, 270}), CLabelPlateArea::PlateMoveDirection_Bottom);
}

TEST(PlateAreaLabel, DragRulesHoldTheAreaAroundTheLargestPlate)
{
    // Area (80, 90)-(400, 270), line at y 180; the largest plate is 80 x 26.
    struct Case
    {
        const char *name;
        QPointF from;
        QList<QPointF> path;
        QRectF area;
        double lineY;
    };
    const QRectF start(QPointF(80, 90), QPointF(400, 270));
    // The plate box stands on the line, so its top is at 180 - 26 = 154. Touching already counts
    // as too far: the top edge is refused at 154, and the line at 116, where the box would reach
    // 116 - 26 = 90. The left edge may go to 300, which leaves 100 pixels, but not to 330, which
    // leaves 70 where the plate needs 80.
    const Case cases[] = {
        {"left edge stops at the plate width",
         {80, 150},
         {{300, 150}, {330, 150}},
         QRectF(QPointF(300, 90), QPointF(400, 270)),
         180},
        {"and continues from where it stopped",
         {80, 150},
         {{330, 150}, {200, 150}},
         QRectF(QPointF(200, 90), QPointF(400, 270)),
         180},
        {"line cannot reach the bottom edge", {200, 180}, {{200, 270}}, start, 180},
        {"line cannot push the plate box to the top edge", {200, 180}, {{200, 116}}, start, 180},
        {"line moves inside", {200, 180}, {{200, 200}}, start, 200},
        {"top edge cannot reach the plate box", {200, 90}, {{200, 154}}, start, 180},
        {"bottom edge may go above the line",
         {200, 270},
         {{200, 150}},
         QRectF(QPointF(80, 90), QPointF(400, 150)),
         180},
        {"leaving the inner frame freezes the drag",
         {400, 150},
         {{639, 150}, {500, 150}},
         QRectF(QPointF(80, 90), QPointF(500, 270)),
         180},
    };
    for (const Case &c : cases) {
        LoadedLabel l(areaRecord(1024, 2048, 4096, 4096, 4096));
        l.move(c.from);
        l.press(c.from);
        ASSERT_TRUE(l.label.dragging()) << c.name;
        for (const QPointF &p : c.path)
            l.move(p);
        // The last point may be one that was refused, such as 330 in the first case; releasing
        // there must not apply it either.
        l.release(c.path.last());
        EXPECT_FALSE(l.label.dragging()) << c.name;
        // After a refused step the next one is measured from the last
        // accepted point: 330 is refused, back to 200 moves by -100 from 300.
        EXPECT_EQ(l.label.area(), c.area) << c.name;
        EXPECT_DOUBLE_EQ(l.label.lineFirst().y(), c.lineY) << c.name;
        EXPECT_DOUBLE_EQ(l.label.lineFirst().x(), l.label.area().left()) << c.name << ": line follows the edges";
        EXPECT_DOUBLE_EQ(l.label.lineSecond().x(), l.label.area().right()) << c.name;
    }
}

TEST(PlateAreaLabel, PressWithoutAPartStartsNoDrag)
{
    LoadedLabel l(areaRecord(1024, 2048, 4096, 4096, 4096));
    l.move({200, 150});
    l.press({200, 150});
    EXPECT_FALSE(l.label.dragging());
    l.move({300, 100});
    EXPECT_EQ(l.label.area(), QRectF(QPointF(80, 90), QPointF(400, 270)));
    EXPECT_EQ(l.label.cursor().shape(), Qt::ArrowCursor);
    l.move({80, 150});
    EXPECT_EQ(l.label.cursor().shape(), Qt::SizeHorCursor);
}

class PlateAreaDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { platetest::start(); }
    void TearDown() override { platetest::stop(); }
    // Places the area record inside the larger detection record and fills the rest with a pattern:
    // byte i is (i * 37 + 11) mod 256, so byte 0 is 11, byte 1 is 48 and byte 7 is 14. The pattern
    // does not repeat within 256 bytes, so a lost or shifted byte shows in a comparison.
    static QByteArray deviceRecord(const LprPlateAreaRecord &area)
    {
        QByteArray r(PlateCheckRecordSize, '\0');
        for (int i = 0; i < r.size(); ++i)
            r[i] = char((i * 37 + 11) & 0xff);
        std::memcpy(r.data() + PlateAreaOffset, &area, sizeof area);
        return r;
    }
    // A dialog that read its record for device 7, channel 1.
    void openRead(CLPRPlateAreaSetDialog &dialog, const QByteArray &record, int result = 1)
    {
        platetest::script().records[{7, 1, LPRAreaSetConfig}] = record;
        dialog.setDeviceChannel(7, 1);
        // The area is to come from the read answered below, so a null record is passed along with
        // the picture. The answer is emitted after show(), once the read is outstanding.
        dialog.setPlateAreaConfig(nullptr, snapshot(m_dir, 1280, 720));
        dialog.show();
        emit CGlobalLogic::Instance()->updateGetDeviceConfigByFunction_LPRAreaSetConfig(7, 1, LPRAreaSetConfig, result);
        platetest::settle();
    }
    // Searches from the end for the newest write and gives an empty array if there is none, so a
    // caller that copies out of it has to check writes() first.
    QByteArray lastWrite() const
    {
        for (int i = int(platetest::script().requests.size()) - 1; i >= 0; --i)
            if (platetest::script().requests[i].write)
                return platetest::script().requests[i].record;
        return QByteArray();
    }
    int writes() const
    {
        int n = 0;
        for (const platetest::Request &r : platetest::script().requests)
            n += r.write;
        return n;
    }
    QTemporaryDir m_dir;
};

TEST_F(PlateAreaDialogTest, OffersTheProvincesAndKeepsPrefixAndCitiesInStep)
{
    CLPRPlateAreaSetDialog dialog;
    Ui::CLPRPlateAreaSetDialog *f = dialog.form();
    ASSERT_EQ(f->comboBoxProvinceName->count(), 31);
    EXPECT_EQ(f->comboBoxProvinceName->itemText(0), QString::fromUtf8("北京市_京"));
    EXPECT_EQ(f->comboBoxProvinceName->itemText(30), QString::fromUtf8("宁夏回族自治区_宁"));
    EXPECT_EQ(f->comboBoxCityName->itemText(0), QString::fromUtf8("北京市_A"));
    EXPECT_EQ(f->comboBoxCityName->itemText(1), QString::fromUtf8("出租车以及营运车辆_B"));
    EXPECT_EQ(f->labellabelLicensePlatePrefixShow->text(), QString::fromUtf8("京A"));
    // Choosing a province refills the city box, where the letter is the last character of an
    // entry. The letters have gaps: index 4 is S here, not E, so the letter has to be taken from
    // the entry and not counted from A.
    f->comboBoxProvinceName->setCurrentIndex(f->comboBoxProvinceName->findText(QString::fromUtf8("上海市_沪")));
    QString letters;
    for (int i = 0; i < f->comboBoxCityName->count(); ++i)
        letters += f->comboBoxCityName->itemText(i).right(1);
    EXPECT_EQ(letters, "ABCDS");
    f->comboBoxCityName->setCurrentIndex(4);
    EXPECT_EQ(f->labellabelLicensePlatePrefixShow->text(), QString::fromUtf8("沪S"));
    EXPECT_EQ(f->lineEditMaxWidth->text(), "160");
    EXPECT_EQ(f->lineEditMinWidth->text(), "100");
    EXPECT_TRUE(f->toolButtonApply->isHidden());
    EXPECT_TRUE(f->comboBoxPlateColorType->isHidden());
}

TEST_F(PlateAreaDialogTest, ReadFillsTheFormAndOkWithoutEditsStoresTheSameBytes)
{
    LprPlateAreaRecord area = areaRecord(1000, 777, 3333, 1234, 1500, 200, 60);
    area.lineY1 = 1400; // the second end's height is the one kept
    area.lineX2 = 1;
    area.province = 2;   // 沪
    area.cityLetter = 3; // D
    // 0x0a has bits 1 and 3 set, so entries 1 and 3 of the plate type box must come up checked and
    // entry 2 not.
    area.plateTypeMask = int8_t(0x0a);
    area.vehicleBrandMask = (1 << 0) | (1 << 23);
    area.vehicleSizeMask = 2;
    area.vehicleColorMask = 0x11;
    area.unused11 = 0x77;
    std::memset(area.unused48, 0xc3, sizeof area.unused48);
    const QByteArray record = deviceRecord(area);

    CLPRPlateAreaSetDialog dialog;
    openRead(dialog, record);
    Ui::CLPRPlateAreaSetDialog *f = dialog.form();
    EXPECT_EQ(platetest::toast(), "Get Area Set Config Success");
    EXPECT_EQ(f->lineEditMaxWidth->text(), "200");
    EXPECT_EQ(f->lineEditMinWidth->text(), "60");
    EXPECT_EQ(f->labellabelLicensePlatePrefixShow->text(), QString::fromUtf8("沪D"));
    EXPECT_TRUE(f->comboBoxPlateType->isItemChecked(1));
    EXPECT_TRUE(f->comboBoxPlateType->isItemChecked(3));
    EXPECT_FALSE(f->comboBoxPlateType->isItemChecked(2));
    EXPECT_EQ(f->labelPicture->largestPlate(), QSize(100, 33));
    EXPECT_DOUBLE_EQ(f->labelPicture->lineFirst().y(), 1500.0 * 360 / 8192);
    EXPECT_DOUBLE_EQ(f->labelPicture->lineSecond().x(), f->labelPicture->area().right());

    f->toolButtonOK->click();
    ASSERT_EQ(writes(), 1);
    QByteArray expected = record;
    LprPlateAreaRecord fixed = area;
    // The dialog lays the line from 1000 to 1000 + 3333 = 4333 with both ends at the second end's
    // height, 1500; the 1400 and the 1 set above are not kept.
    fixed.lineX1 = area.areaLeft;
    fixed.lineX2 = area.areaLeft + area.areaWidth;
    fixed.lineY1 = area.lineY2;
    std::memcpy(expected.data() + PlateAreaOffset, &fixed, sizeof fixed);
    EXPECT_EQ(lastWrite(), expected) << "every byte as read, the line laid across the area";
    EXPECT_TRUE(dialog.isVisible()) << "open until the answer";
    emit CGlobalLogic::Instance()->updateSetDeviceConfigByFunction_LPRAreaSetConfig(7, 1, LPRAreaSetConfig, 1);
    platetest::settle();
    EXPECT_EQ(platetest::toast(), "Set Area Set Config Success");
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PlateAreaDialogTest, CollectsMasksAndChecksTheWidths)
{
    // Both widths have to lie within 50 to 250 and the smaller must be truly below the larger: 250
    // with 50 passes at both limits, 100 with 100 fails, and an empty field is refused as well.
    struct Case
    {
        const char *max, *min;
        bool sent;
    } const cases[] = {{"250", "50", true},   {"100", "100", false}, {"49", "40", false},
                       {"251", "100", false}, {"120", "", false},    {"51", "50", true}};
    for (const Case &c : cases) {
        CLPRPlateAreaSetDialog dialog;
        openRead(dialog, deviceRecord(areaRecord(1024, 2048, 4096, 4096, 6144)));
        Ui::CLPRPlateAreaSetDialog *f = dialog.form();
        // Sets all ten entries one way or the other, so the mask does not depend on what the read
        // had checked: bits 1 and 3 give 2 + 8 = 10.
        for (int i = 0; i < 10; ++i)
            f->comboBoxPlateType->setItemChecked(i, i == 1 || i == 3);
        f->comboBoxVehicleBrondType->setItemChecked(0, true);
        f->comboBoxVehicleBrondType->setItemChecked(23, true);
        f->lineEditMaxWidth->setText(c.max);
        f->lineEditMinWidth->setText(c.min);
        const int before = writes();
        f->toolButtonOK->click();
        ASSERT_EQ(writes() - before, c.sent ? 1 : 0) << c.max << "/" << c.min;
        if (!c.sent) {
            EXPECT_EQ(platetest::toast(), "MaxWidth or MinWidth error.") << c.max << "/" << c.min;
            continue;
        }
        LprPlateAreaRecord sent;
        std::memcpy(&sent, lastWrite().constData() + PlateAreaOffset, sizeof sent);
        EXPECT_EQ(sent.plateTypeMask, 10);
        EXPECT_EQ(uint32_t(sent.vehicleBrandMask), (1u << 0) | (1u << 23));
        EXPECT_EQ(sent.maxPlateWidth, atoi(c.max));
        EXPECT_EQ(sent.minPlateWidth, atoi(c.min));
    }
}

TEST_F(PlateAreaDialogTest, TakesOnlyItsOwnAnswersAndKeepsARefusedSaveOpen)
{
    CLPRPlateAreaSetDialog dialog;
    // Another camera's answer while the read is outstanding fills nothing.
    platetest::script().records[{7, 1, LPRAreaSetConfig}] = deviceRecord(areaRecord(1024, 2048, 4096, 4096, 6144));
    dialog.setDeviceChannel(7, 1);
    dialog.show();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Device and channel must both match: the first answer has the wrong device, the second the
    // right device with the wrong channel.
    emit facade->updateGetDeviceConfigByFunction_LPRAreaSetConfig(8, 1, LPRAreaSetConfig, 1);
    emit facade->updateGetDeviceConfigByFunction_LPRAreaSetConfig(7, 2, LPRAreaSetConfig, 1);
    platetest::settle();
    EXPECT_FALSE(dialog.readSucceeded());
    // No write before a good read: the rest of the detection record is unknown.
    dialog.form()->toolButtonOK->click();
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(platetest::toast(), "Set Area Set Config Failed");

    // The read is still outstanding after the foreign answers and the refused OK, so the right
    // answer is taken now.
    emit facade->updateGetDeviceConfigByFunction_LPRAreaSetConfig(7, 1, LPRAreaSetConfig, 1);
    platetest::settle();
    ASSERT_TRUE(dialog.readSucceeded());
    dialog.form()->toolButtonOK->click();
    ASSERT_EQ(writes(), 1);
    emit facade->updateSetDeviceConfigByFunction_LPRAreaSetConfig(9, 1, LPRAreaSetConfig, 1);
    platetest::settle();
    EXPECT_TRUE(dialog.isVisible()) << "another camera's success does not close it";
    emit facade->updateSetDeviceConfigByFunction_LPRAreaSetConfig(7, 1, LPRAreaSetConfig, -1);
    platetest::settle();
    EXPECT_EQ(platetest::toast(), "Set Area Set Config Failed");
    EXPECT_TRUE(dialog.isVisible()) << "a refused save keeps the dialog and its values";
    EXPECT_EQ(dialog.form()->lineEditMaxWidth->text(), "160");
    dialog.form()->toolButtonCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(writes(), 1) << "cancel writes nothing";
}

TEST_F(PlateAreaDialogTest, FailedReadLeavesTheFormAndRecordOutOfTheCombos)
{
    CLPRPlateAreaSetDialog dialog;
    LprPlateAreaRecord foreign = areaRecord(1024, 2048, 4096, 4096, 6144, 200, 60);
    foreign.province = 35; // a special series, not offered
    foreign.cityLetter = 3;
    // The script holds a record with width 200, but the result is 0, so the form must keep its
    // 160, and the picture passed in openRead() is not loaded either.
    openRead(dialog, deviceRecord(foreign), 0);
    EXPECT_EQ(platetest::toast(), "Get Area Set Config Failed");
    EXPECT_EQ(dialog.form()->lineEditMaxWidth->text(), "160");
    EXPECT_FALSE(dialog.form()->labelPicture->hasPicture());

    dialog.hide();
    dialog.show();
    // Now the same record arrives with success. Province 35 is beyond the 31 rows offered, so row
    // 0 stays, and letter 3, which is D, is looked for among the cities of that row.
    emit CGlobalLogic::Instance()->updateGetDeviceConfigByFunction_LPRAreaSetConfig(7, 1, LPRAreaSetConfig, 1);
    platetest::settle();
    EXPECT_EQ(dialog.form()->comboBoxProvinceName->currentIndex(), 0) << "row 35 is not offered";
    EXPECT_EQ(dialog.form()->labellabelLicensePlatePrefixShow->text(), QString::fromUtf8("京A"))
        << "京 has no D: the city stays";
}

} // namespace
