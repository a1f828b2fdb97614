// The OSD and privacy mask page on the fake host: label and mask positions
// between 1/8192 units and pixels, the time text, the name checks, the title
// bitmap, the visibility by channel and the channel name dialog.
#include "CChannelNameSet.h"
#include "COutputModeConfig.h"
#include "COverplayOSDWidget.h"
#include "CRegionalCoverageWidget.h"
#include "CameraPageFields.h"
#include "CameraPageHarness.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int Function = 43;
constexpr int Type = COutputModeConfig::Type;
constexpr int Length = COutputModeConfig::Length;

// Each channel's block is 360 bytes and starts after the first 16: channel 1 begins at 376.
size_t overlay(int ch)
{
    return 16 + size_t(ch) * 360;
}
size_t item(int ch, int j) // masks 0..3, title 8, time 9
{
    // Entries are 28 bytes. Ten of them fill 280 bytes, which is why the title text starts at
    // overlay + 280; its 80 bytes end exactly at the next channel's block.
    return overlay(ch) + size_t(j) * 28;
}

// A zeroed record with the counts of analog channels at 8 and digital channels at 12. The setters
// return the object, so a test can chain them in one statement.
struct Osd
{
    QByteArray r = QByteArray(Length, '\0');
    uint8_t *p() { return reinterpret_cast<uint8_t *>(r.data()); }
    Osd(int analog = 4, int digital = 4) { set(8, analog).set(12, digital).set(27152, 200); }
    Osd &set(size_t offset, int32_t v)
    {
        RecordField::setInt32(p(), Length, offset, v);
        return *this;
    }
    Osd &byte(size_t offset, uint8_t v)
    {
        r[qsizetype(offset)] = char(v);
        return *this;
    }
    Osd &text(size_t offset, size_t width, const QString &t)
    {
        RecordField::setText(p(), Length, offset, width, t);
        return *this;
    }
    // Takes left, top, right and bottom in 1/8192 units of the picture and puts the enabled flag
    // at byte 25. The member hides the free function of the same name, hence the leading colons.
    Osd &item(int ch, int j, int l, int t, int rr, int b, bool on)
    {
        const size_t e = ::item(ch, j);
        return set(e + 8, l).set(e + 12, t).set(e + 16, rr).set(e + 20, b).byte(e + 25, on);
    }
};

int32_t at(const QByteArray &r, size_t offset)
{
    return RecordField::getInt32(reinterpret_cast<const uint8_t *>(r.constData()), size_t(r.size()), offset);
}

class OutputModeConfigTest : public CameraPageHarness
{
protected:
    COutputModeConfig *show(const QByteArray &record, int ch = 0)
    {
        return qobject_cast<COutputModeConfig *>(showPage(Function, Type, record, ch));
    }
    COutputModeConfig *page() { return qobject_cast<COutputModeConfig *>(window().page(Function)); }
    template <class T> T *get(const char *name) { return page()->findChild<T *>(name); }
    // Asks whether the widget would show once the page does, so the result depends on the page's
    // own hiding and not on whether the window is on screen. The name must exist, as the lookup is
    // not checked.
    bool visible(const char *name) { return page()->findChild<QWidget *>(name)->isVisibleTo(page()); }
    // The two tool buttons carry the style sheet's object names.
    bool visible(QToolButton *b) { return b->isVisibleTo(page()); }
    QByteArray apply() { return applyPage(Function, Type); }
};

// Runs the shared page checks for channel 1 and for the device itself, which is channel -1. Two
// different random records make it unlikely that a changed byte happens to match.
TEST_F(OutputModeConfigTest, KeepsWhatItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    for (int ch : {1, -1}) {
        confharness::PageCase c = confharness::PageCase::forFunction(Function, Type, Length);
        c.channel = ch;
        c.ownedFields = camerafields::overlay;
        for (uint32_t seed : {2u, 23u})
            EXPECT_TRUE(checkPreservesUnownedBytes(c, seed)) << "channel " << ch;
        EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
        EXPECT_TRUE(checkIgnoresForeignAnswers(c));
    }
}

TEST_F(OutputModeConfigTest, UnitsAndPixelsConvertBothWaysIncludingTheEdges)
{
    struct Case
    {
        int extent, units, pixels, back;
    };
    // Both conversions cut towards zero: 8191 x 650 / 8192 gives 649, and 649 x 8192 / 650 gives
    // 8179, so a round trip may lose some units. -100 becomes -7 and not -8. Values outside 0 to
    // 8192 are converted without being limited, as 9000 to 714 shows.
    const Case cases[] = {
        {650, 0, 0, 0}, {650, 8192, 650, 8192}, {650, 4096, 325, 4096}, {500, 4096, 250, 4096}, {500, 8192, 500, 8192},
        {650, 1, 0, 0}, {650, 8191, 649, 8179}, {500, 100, 6, 98},      {650, 9000, 714, 8998}, {650, -100, -7, -88},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(COutputModeConfig::toPixels(k.extent, k.units), k.pixels) << k.extent << " " << k.units;
        EXPECT_EQ(COutputModeConfig::toUnits(k.extent, k.pixels), k.back) << k.extent << " " << k.pixels;
    }

    // On the page: the title placed from the record, moved, saved; masks
    // across the whole picture and at a corner go back as they came.
    Osd osd;
    // The title is stored at the far bottom right corner, where it would lie wholly outside the
    // picture, and the time at the top left. Mask 2 is disabled but has edges of its own, to see
    // that they survive a save.
    osd.text(overlay(0) + 280, 80, "Gate 1").item(0, 8, 8192, 8192, 0, 0, true).item(0, 9, 0, 0, 0, 0, true);
    osd.item(0, 0, 0, 0, 8192, 8192, true)
        .item(0, 1, 4096, 4096, 8192, 8192, true)
        .item(0, 2, 100, 200, 300, 400, false);
    show(osd.r);
    const QRect a = page()->pictureArea();
    EXPECT_EQ(a.size(), QSize(650, 500));
    COverplayOSDWidget *title = page()->label(0);
    ASSERT_TRUE(title);
    // Gate 1 has six characters counted at 8 pixels each, so the left edge is held at 650 - 48 =
    // 602, and the top at 500 - 24.
    EXPECT_EQ(title->pos(), QPoint(a.x() + 650 - 8 * 6, a.y() + 500 - 24)) << "held inside by the estimated width";
    EXPECT_EQ(title->height(), 24);
    EXPECT_EQ(title->width() % 8, 0);
    EXPECT_EQ(page()->label(1)->pos(), a.topLeft());
    EXPECT_EQ(page()->mask(0)->geometry(), a);
    // 4096 units are half the picture, 325 of 650 and 250 of 500 pixels, and the mask reaches from
    // there to the far edges.
    EXPECT_EQ(page()->mask(1)->geometry(), QRect(a.x() + 325, a.y() + 250, 325, 250));
    EXPECT_TRUE(page()->mask(2)->isHidden());

    QByteArray r = apply();
    ASSERT_EQ(r.size(), Length);
    EXPECT_EQ(at(r, item(0, 0) + 8), 0);
    EXPECT_EQ(at(r, item(0, 0) + 16), 8192);
    EXPECT_EQ(at(r, item(0, 0) + 20), 8192);
    EXPECT_EQ(at(r, item(0, 1) + 8), 4096);
    EXPECT_EQ(at(r, item(0, 1) + 12), 4096);
    EXPECT_EQ(r[qsizetype(item(0, 2) + 25)], 0);
    EXPECT_EQ(at(r, item(0, 2) + 16), 300) << "a hidden mask keeps its edges";
    EXPECT_EQ(at(r, item(0, 9) + 8), 0);
    // The title is saved from where the label stands, so the stored 8192 becomes 602 x 8192 / 650
    // = 7587.
    EXPECT_EQ(at(r, item(0, 8) + 8), COutputModeConfig::toUnits(650, 650 - 48));

    // Dragged to the top-left corner and to the centre.
    const auto drag = [&](QWidget *w, QPoint to) {
        // Grips the widget at (2, 2) and sends press, move and release directly to it. The
        // pointer's global position shifts by the distance from the current position to the wanted
        // one, while the local position stays the same in all three events.
        const QPoint from = w->mapToGlobal(QPoint(2, 2));
        const QPoint target = from + (to - w->pos());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(target), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(target), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    drag(title, a.topLeft());
    r = apply();
    EXPECT_EQ(at(r, item(0, 8) + 8), 0);
    EXPECT_EQ(at(r, item(0, 8) + 12), 0);
    drag(title, a.topLeft() + QPoint(325, 250));
    r = apply();
    EXPECT_EQ(at(r, item(0, 8) + 8), 4096);
    EXPECT_EQ(at(r, item(0, 8) + 12), 4096);
    drag(title, a.topLeft() + QPoint(5000, -300));
    // right() of a QRect is the last column inside it, so the edge behind it is right() + 1. The
    // drag overshoots to the right and above, which checks both limits at once.
    EXPECT_EQ(title->pos(), QPoint(a.right() + 1 - title->width(), a.y())) << "held inside the picture";

    // The masks: a fifth press changes nothing; unchecking clears the enabled
    // bytes and keeps the edges.
    for (int i = 0; i < 3; ++i)
        buttonByText(page(), "+")->click();
    // Masks 0 and 1 were already shown, so two of the three presses bring out masks 2 and 3 and
    // the last one finds none left.
    for (int j = 0; j < 4; ++j)
        EXPECT_FALSE(page()->mask(j)->isHidden()) << j;
    get<QCheckBox>("checkBoxReginMaskOverLay")->setChecked(false);
    EXPECT_FALSE(buttonByText(page(), "+")->isEnabled());
    r = apply();
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(r[qsizetype(item(0, j) + 25)], 0) << j;
    EXPECT_EQ(at(r, item(0, 1) + 8), 4096);
}

TEST_F(OutputModeConfigTest, TheTimeTextFollowsTheDeviceFormats)
{
    struct Case
    {
        int dateFormat, separator, timeFormat, hour;
        QString text;
    };
    // Date format 0 is year, month, day; 1 is month, day, year; 2 is day, month, year. Separators
    // 0, 1 and 2 are a dot, a hyphen and a slash. Numbers are not padded with zeros. In time
    // format 1, hours 0 and 12 both show as 12, with AM and PM. An unknown value leaves its part
    // out but keeps the space between date and time.
    const Case cases[] = {
        {0, 0, 0, 9, "2026.3.7 9:5:2"},
        {0, 1, 0, 23, "2026-3-7 23:5:2"},
        {0, 2, 0, 0, "2026/3/7 0:5:2"},
        {1, 0, 0, 9, "3.7.2026 9:5:2"},
        {1, 1, 1, 9, "3-7-2026 9:5:2 AM"},
        {2, 2, 1, 13, "7/3/2026 1:5:2 PM"},
        {2, 0, 1, 12, "7.3.2026 12:5:2 PM"},
        {0, 1, 1, 0, "2026-3-7 12:5:2 AM"},
        {0, 1, 1, 23, "2026-3-7 11:5:2 PM"},
        {0, 9, 0, 9, "202637 9:5:2"},
        {5, 0, 0, 9, " 9:5:2"},
        {0, 0, 7, 9, "2026.3.7 "},
    };
    for (const Case &k : cases)
        EXPECT_EQ(COutputModeConfig::timeText(2026, 3, 7, k.hour, 5, 2, k.dateFormat, k.separator, k.timeFormat),
                  k.text)
            << k.dateFormat << "/" << k.separator << "/" << k.timeFormat << "/" << k.hour;

    // The label shows the embedded general record's time.
    Osd osd;
    // Start of the general record inside this one. Year, month and day are followed by an int that
    // is left 0, so the hour is at +8636 and not at +8632. Hour 0 in the 12-hour format gives the
    // expected 12:30:9 AM.
    const size_t g = 1367824;
    osd.set(g + 8620, 2025).set(g + 8624, 12).set(g + 8628, 31).set(g + 8636, 0).set(g + 8640, 30).set(g + 8644, 9);
    osd.set(g + 8744, 2).set(g + 8748, 1).set(g + 8752, 1).byte(item(0, 9) + 25, 1);
    show(osd.r);
    EXPECT_EQ(page()->label(1)->text(), "31-12-2025 12:30:9 AM");
    EXPECT_FALSE(page()->label(1)->isHidden());
    get<QCheckBox>("checkBoxEnableTime")->setChecked(false);
    EXPECT_TRUE(page()->label(1)->isHidden());
}

TEST_F(OutputModeConfigTest, TheChannelNameIsCheckedAsItIsTyped)
{
    Osd osd;
    // The name is stored twice, in the 64-byte name field at 23056 that the edit line uses and in
    // the title text of the overlay block.
    osd.text(23056, 64, "Yard").text(overlay(0) + 280, 80, "Yard").byte(item(0, 8) + 25, 1);
    show(osd.r);
    QLineEdit *name = get<QLineEdit>("lineEditChannelName");
    EXPECT_EQ(name->text(), "Yard");
    struct Case
    {
        QString typed, kept, toast;
    };
    const QString a41(41, QLatin1Char('a'));
    // The cases depend on their order, since a refused text leaves the one accepted before it. The
    // limit counts bytes: 42 letters fit, but 41 letters and é, which takes two bytes in UTF-8,
    // make 43 and are refused without a message.
    const Case cases[] = {
        {"Front door", "Front door", ""},
        {"Back\\door", "Front door", "Unsupport character"},
        {"Say \"hi\"", "Front door", "Unsupport character"},
        {QString(42, QLatin1Char('x')), QString(42, QLatin1Char('x')), ""},
        {a41 + QString::fromUtf8("é"), QString(42, QLatin1Char('x')), ""},
        {a41 + "b", a41 + "b", ""},
    };
    for (const Case &k : cases) {
        // Clears the last message, so an empty toast afterwards means that this case raised none.
        FancyMessageBox::showMessage(QString());
        name->setText(k.typed);
        EXPECT_EQ(name->text(), k.kept) << k.typed.toStdString();
        EXPECT_EQ(lastToast(), k.toast) << k.typed.toStdString();
    }
    name->setText("Lobby");
    EXPECT_EQ(page()->label(0)->text(), "Lobby") << "the title follows the name";
    // The text width is rounded down to a multiple of 8, so 45 pixels would give 40. The title
    // bitmap relies on this to pack its rows into whole bytes.
    EXPECT_EQ(page()->label(0)->width(), page()->label(0)->textWidth("Lobby") / 8 * 8);
    const QByteArray r = apply();
    // The sixth byte checks the terminator; the length is given because the string would otherwise
    // end before it.
    EXPECT_EQ(QByteArray(r.constData() + 23056, 6), QByteArray("Lobby\0", 6));
}

// Rebuilds the bitmap from a grab of the label and compares it dot by dot with the saved bytes.
// The int placed 36000 bytes behind the start of the bitmap is a marker that a save must not
// overwrite.
TEST_F(OutputModeConfigTest, TheTitleBitmapIsTheGrabbedLabel)
{
    Osd osd;
    osd.text(23056, 64, "CAM 7")
        .text(overlay(0) + 280, 80, "CAM 7")
        .byte(item(0, 8) + 25, 1)
        .set(78480 + 36000, 0x5a5a5a5a);
    show(osd.r);
    COverplayOSDWidget *title = page()->label(0);
    ASSERT_TRUE(title);
    const QByteArray r = apply();
    // The saved bitmap is twice as wide as the label and equally high, so the grab is stretched
    // the same way before the comparison.
    const int w = 2 * title->width(), h = title->height();
    EXPECT_EQ(at(r, 78472), w);
    EXPECT_EQ(at(r, 78476), h);
    const QImage grabbed = title->grab().toImage().scaled(w, h).convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb px = grabbed.pixel(x, y);
            const bool isDark = qRed(px) < 200 && qGreen(px) < 200 && qBlue(px) < 200;
            dark += isDark;
            // Rows take w / 8 bytes and the leftmost dot is the highest bit: x = 10 is byte 1 of
            // the row under the mask 0x20. A set bit means a dark dot, with red, green and blue
            // all below 200.
            const bool bit = uchar(r[qsizetype(78480 + (w / 8) * y + x / 8)]) & (0x80 >> (x % 8));
            ASSERT_EQ(bit, isDark) << x << "," << y;
        }
    }
    // Without this check an empty label and an empty bitmap would also match.
    EXPECT_GT(dark, 0) << "the title's text is drawn dark on white";
    EXPECT_EQ(at(r, 78480 + 36000), 0x5a5a5a5a) << "the area after the bitmap is left as it was";

    // A title taller than the area holds is cut at the area's end.
    QImage tall(800, 400, QImage::Format_RGB32);
    tall.fill(Qt::black);
    // The width passed is the label's, before doubling: 400 gives 800 dots or 100 bytes a row, and
    // 400 rows make 40000 bytes. The image is black, so the first byte has all its bits set.
    const QByteArray bits = COutputModeConfig::titleBitmap(tall, 400, 400);
    EXPECT_EQ(bits.size(), 100 * 400);
    EXPECT_EQ(uchar(bits[0]), 0xFF);
}

TEST_F(OutputModeConfigTest, ControlsFollowTheChannelAndTheShowAllFlag)
{
    struct Case
    {
        const char *name;
        int channel;
        bool showAll;
        bool nameRow, channelRow, deviceRow, resolution;
    };
    // The record has four analog and four digital channels, so channel 5 is a digital one and -1
    // is the device. The device cases come first because they also expect that no mask exists yet,
    // and a channel case creates the masks.
    const Case cases[] = {
        {"the device", -1, false, false, false, true, true},
        {"the device, show all", -1, true, true, true, true, true},
        {"an analog channel", 1, false, true, true, false, false},
        {"a digital channel", 5, false, true, false, false, false},
        {"an analog channel, show all", 2, true, true, true, true, false},
    };
    for (const Case &k : cases) {
        Osd osd;
        // Three resolution texts of 10 bytes each follow their count at 27168. The current size is
        // kept apart from them, width at 27496 and height at 27492.
        osd.byte(6, k.showAll).set(27168, 3).text(27172, 10, "1920*1080").text(27182, 10, "704*576");
        osd.text(27192, 10, "704*5").set(27496, 704).set(27492, 576);
        show(osd.r, k.channel);
        EXPECT_EQ(visible("lineEditChannelName"), k.nameRow) << k.name;
        EXPECT_EQ(visible("checkBoxEnableChannel"), k.channelRow) << k.name;
        EXPECT_EQ(visible(buttonByText(page(), "+")), k.channelRow) << k.name;
        EXPECT_EQ(visible("horizontalSliderTransparency"), k.deviceRow) << k.name;
        EXPECT_EQ(visible("comboBoxResolution"), k.resolution) << k.name;
        EXPECT_FALSE(visible(buttonByText(page(), "Setting"))) << k.name;
        if (k.resolution) {
            // Both 704*576 and the shortened 704*5 agree with the start of the current size, and
            // the later entry is the one selected.
            EXPECT_EQ(get<QComboBox>("comboBoxResolution")->currentText(), "704*5") << "the last prefix wins";
            get<QComboBox>("comboBoxResolution")->setCurrentIndex(0);
            const QByteArray r = apply();
            // Picking the first entry saves the two numbers of its text, width and height, into
            // their separate fields.
            EXPECT_EQ(at(r, 27496), 1920);
            EXPECT_EQ(at(r, 27492), 1080);
        }
        if (k.channel < 0) { // and no channel was placed before
            EXPECT_FALSE(page()->mask(0)) << "no mask is made for the device";
        }
    }
    // A channel beyond the counts leaves the rows as they were.
    show(Osd(2, 1).r, 1);
    // Two analog and one digital channel make 0 to 2 valid, so 3 is out of range. Channel 1 is
    // shown first to leave the channel row visible, which is the state that has to remain.
    show(Osd(2, 1).r, 3);
    EXPECT_TRUE(visible("checkBoxEnableChannel"));
}

// Checks the dialog alone, for its layout and length warning, and then through the page, where its
// names have to arrive in the saved record.
TEST_F(OutputModeConfigTest, TheNameDialogListsTheChannelsAndItsOkReachesTheNextSave)
{
    CChannelNameSet dialog;
    QByteArray names(64 * 64, '\0');
    for (int i = 0; i < 5; ++i)
        FixedText::write(names.data() + i * 64, 64, QStringLiteral("N%1").arg(i));
    // Five channels, three analog and two digital. The name block holds 64 fields of 64 bytes, of
    // which the first five are filled.
    dialog.initChannelInfo(names, QByteArray(1238784, '\0'), QByteArray(13696, '\0'), 5, 3, 2);
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    ASSERT_TRUE(grid);
    const struct
    {
        int channel, row, column;
    } places[] = {{0, 0, 1}, {1, 0, 4}, {2, 1, 1}, {3, 1, 4}, {4, 2, 1}};
    // Two channels share a row, with their edit lines in columns 1 and 4: channel 3 is in row 1,
    // column 4. Five channels take three rows, so the buttons come in row 3.
    for (const auto &p : places) {
        QLayoutItem *it = grid->itemAtPosition(p.row, p.column);
        ASSERT_TRUE(it && it->widget()) << p.channel;
        EXPECT_EQ(it->widget(), dialog.edits()[p.channel]);
        EXPECT_EQ(dialog.edits()[p.channel]->text(), QStringLiteral("N%1").arg(p.channel));
    }
    EXPECT_TRUE(grid->itemAtPosition(3, 0) && grid->itemAtPosition(3, 0)->layout()) << "the buttons' row";
    struct Case
    {
        int length;
        bool warned;
    };
    // A field of 64 bytes holds 63 characters and the terminator, so the warning starts at 64.
    for (const Case &k : {Case{63, false}, Case{64, true}, Case{70, true}}) {
        FancyMessageBox::showMessage(QString());
        dialog.edits()[0]->setText(QString(k.length, QLatin1Char('n')));
        EXPECT_EQ(lastToast(), k.warned ? "The channel name is too long!" : "") << k.length;
    }

    // From the page: OK hands the names to the record of the next save, each
    // cut to its field.
    Osd osd(3, 2);
    for (int i = 0; i < 5; ++i)
        osd.text(23056 + size_t(i) * 64, 64, QStringLiteral("C%1").arg(i));
    show(osd.r, 0);
    // Queued before the dialog is opened, because onChannelNameSetting() returns when the dialog
    // has closed. The dialog is found among the top-level widgets, as the page gives no pointer to
    // it here.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<CChannelNameSet *>(w)) {
                d->edits()[0]->setText("Door");
                d->edits()[3]->setText(QString(80, QLatin1Char('z')));
                d->onBtnOk();
            }
        }
    });
    page()->onChannelNameSetting();
    EXPECT_EQ(get<QLineEdit>("lineEditChannelName")->text(), "Door");
    const QByteArray r = apply();
    EXPECT_EQ(FixedText::read(r.constData() + 23056, 64), "Door");
    // The 80 letters are cut to 63, which leaves room for the terminator. Channel 4 is read as
    // well, to see that the long name did not run into the field after it.
    EXPECT_EQ(FixedText::read(r.constData() + 23056 + 3 * 64, 64), QString(63, QLatin1Char('z')));
    EXPECT_EQ(FixedText::read(r.constData() + 23056 + 4 * 64, 64), "C4");
}

} // namespace
