/*
 * Shows a captured picture of the channel with the title, the time and the privacy masks laid over
 * it as movable widgets, and converts their places between screen pixels and the record's units.
 * readRecord first decides which controls apply to the channel, then fills them and places the
 * widgets; writeRecord saves only the parts whose controls are shown. The labels and masks are
 * children of the page and are measured against pictureArea. Several check box and text slots also
 * run while readRecord sets the controls, so the order of its steps matters.
 */
#include "COutputModeConfig.h"

#include "ui_COutputModeConfig.h"

#include "CChannelNameSet.h"
#include "CConfigTarget.h"
#include "CGlobalLogic.h"
#include "COverplayOSDWidget.h"
#include "CRegionalCoverageWidget.h"
#include "ConfigLog.h"
#include "FancyMessageBox.h"

#include <QGridLayout>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

// Positions are stored as parts of 8192 of the picture's width or height, so they do not depend on
// the size of the picture on screen.
constexpr int Units = 8192;
constexpr size_t ShowAll = 6, AnalogCount = 8, DigitalCount = 12;
// A table is given as base, entry size and number of entries. The blocks follow each other: 16 +
// 64 * 360 = 23056 is where Names begins, and 23056 + 64 * 64 = 27152 is Transparency.
constexpr ConfigTable Overlays{16, 360, 64};
// Eight mask items of 28 bytes fill the first 224 bytes of an overlay entry. The title item, the
// time item and the shown name come after them and end at 280 + 80 = 360, the size of the entry.
constexpr ConfigTable OverlayItems{0, 28, 8};
constexpr size_t TitleItem = 224, TimeItem = 252, ShownName = 280, ShownNameWidth = 80;
// Offsets inside one 28-byte item; masks, title and time share this layout.
constexpr size_t Left = 8, Top = 12, Right = 16, Bottom = 20, Enabled = 25;
constexpr ConfigTable Names{23056, 64, 64};
constexpr size_t Transparency = 27152, AlarmStatus = 27158, RecordStatus = 27159, AntiShake = 27166;
constexpr size_t ResolutionCount = 27168;
constexpr ConfigTable Resolutions{27172, 10, 32};
constexpr size_t ResolutionSecond = 27492, ResolutionFirst = 27496;
// The bitmap's room ends at 78480 + 36864 = 115344, where NameBlock starts, so writing more rows
// than fit would run into the names.
constexpr size_t BitmapWidth = 78472, BitmapHeight = 78476, Bitmap = 78480, BitmapRoom = 36864;
constexpr size_t NameBlock = 115344, NameBlockSize = 1238784, NameExtra = 1354128, NameExtraSize = 13696;
constexpr size_t General = 1367824;
constexpr size_t Year = 8620, Month = 8624, Day = 8628, Hour = 8636, Minute = 8640, Second = 8644, DateFormat = 8744,
                 DateSeparator = 8748, TimeFormat = 8752;
constexpr int NameBytes = 42, LabelHeight = 24;

// Counts bytes and not characters, because the name limit is in bytes: a letter outside ASCII can
// take more than one.
int localBytes(const QString &text)
{
    return int(text.toLocal8Bit().size());
}

} // namespace

COutputModeConfig::COutputModeConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CEncodeOverlayConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_COutputModeConfig"));
    initConfigBuffer(Type, &m_pConfig, Length);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 20, 0);
    grid->setSpacing(10);
    // The designed form gets a widget of its own, so that the three buttons can sit below it in
    // the page's grid.
    m_form = new QWidget(this);
    ui->setupUi(m_form);
    grid->addWidget(m_form, 0, 0, 4, 12);
    m_apply = new QToolButton(this);
    m_ok = new QToolButton(this);
    m_cancel = new QToolButton(this);
    int column = 9;
    // The first pair spells out its type, which the braces after it then take. The buttons fill
    // columns 9, 10 and 11 of row 7.
    for (auto [b, text] : {std::pair{m_apply, tr("Apply")}, {m_ok, tr("OK")}, {m_cancel, tr("Cancel")}}) {
        b->setText(text);
        b->setFixedSize(80, 35);
        b->setObjectName(QStringLiteral("NormalControlButton"));
        grid->addWidget(b, 7, column++);
    }
    ui->toolButtonChannelNameSetting->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonAddReginMask->setObjectName(QStringLiteral("NormalFunctionToolButton"));
    setMouseTracking(true);

    connect(m_apply, &QToolButton::clicked, this, &CConfigPageBase::onApply);
    connect(m_ok, &QToolButton::clicked, this, &CConfigPageBase::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
    connect(ui->toolButtonAddReginMask, &QToolButton::clicked, this, &COutputModeConfig::onAddReginMask);
    connect(ui->checkBoxReginMaskOverLay, &QCheckBox::stateChanged, this, &COutputModeConfig::onReginMaskStateChanged);
    connect(ui->checkBoxEnableChannel, &QCheckBox::stateChanged, this, &COutputModeConfig::onChannelStateChanegd);
    connect(ui->checkBoxEnableTime, &QCheckBox::stateChanged, this, &COutputModeConfig::onTimeStateChanged);
    connect(ui->lineEditChannelName, &QLineEdit::textChanged, this, &COutputModeConfig::onChannelNameChanged);
    connect(ui->toolButtonChannelNameSetting, &QToolButton::clicked, this, &COutputModeConfig::onChannelNameSetting);
    connect(ui->horizontalSliderTransparency, &QSlider::valueChanged, this, &COutputModeConfig::onSliderValueChanged);
}

COutputModeConfig::~COutputModeConfig() = default;

// Turns stored units into pixels and drops the fraction: 4096 in a picture 704 wide gives 352, and
// 8192 gives the full 704.
int COutputModeConfig::toPixels(int extent, int value)
{
    // The value comes from the device: the product is taken in floating
    // point and the result kept within int.
    const double pixels = double(extent) * value / Units;
    return int(std::clamp(pixels, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// Inverse of toPixels, with the product taken in 64 bits so it cannot overflow. 352 of 704 pixels
// give 4096. An extent of 0 gives 0 and avoids the division.
int COutputModeConfig::toUnits(int extent, int pixels)
{
    return extent > 0 ? int(int64_t(pixels) * Units / extent) : 0;
}

// Builds the text of the time label from the codes in the record. Numbers are not padded with
// zeros: 7 March 2024, 0:05:09 with date format 1, separator 2 and time format 1 becomes "3/7/2024
// 12:5:9 AM". An unknown date or time format leaves its part empty, and an unknown separator joins
// the numbers directly.
QString COutputModeConfig::timeText(int year, int month, int day, int hour, int minute, int second, int dateFormat,
                                    int separator, int timeFormat)
{
    const QString sep = separator == 0   ? QStringLiteral(".")
                        : separator == 1 ? QStringLiteral("-")
                        : separator == 2 ? QStringLiteral("/")
                                         : QString();
    QList<int> parts;
    if (dateFormat == 0)
        parts = {year, month, day};
    else if (dateFormat == 1)
        parts = {month, day, year};
    else if (dateFormat == 2)
        parts = {day, month, year};
    QStringList date;
    for (int p : parts)
        date << QString::number(p);
    QString time;
    if (timeFormat == 0) {
        time = QStringLiteral("%1:%2:%3").arg(hour).arg(minute).arg(second);
    } else if (timeFormat == 1) {
        // Noon is 12 PM and midnight 12 AM on a 12-hour clock.
        const int shown = hour % 12 == 0 ? 12 : hour % 12;
        time = QStringLiteral("%1:%2:%3 %4")
                   .arg(shown)
                   .arg(minute)
                   .arg(second)
                   .arg(hour >= 12 && hour < 24 ? QStringLiteral("PM") : QStringLiteral("AM"));
    }
    return date.join(sep) + QStringLiteral(" ") + time;
}

// Turns a picture of the title into one bit per pixel at twice the width, rows from top to bottom.
// A dark pixel sets its bit and a light one leaves it clear. A width or height of zero gives an
// empty array.
QByteArray COutputModeConfig::titleBitmap(const QImage &grabbed, int width, int height)
{
    const int w = 2 * width, h = height;
    if (w <= 0 || h <= 0)
        return QByteArray();
    // The fast transformation repeats pixels and does not blend them, so no in-between colours
    // arise that the threshold below would have to judge.
    const QImage scaled =
        grabbed.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
    // Only whole bytes are kept in a row. A width of 10 doubles to 20 pixels and gives 2 bytes, so
    // the last 4 pixels are left out by the test on x / 8 below.
    const int rowBytes = w / 8;
    QByteArray bits(qsizetype(rowBytes) * h, '\0');
    for (int y = 0; y < h; ++y) {
        // This text line only draws the row in the debug log, indented by eight blanks.
        QString line(8, QLatin1Char(' '));
        for (int x = 0; x < w; ++x) {
            const QRgb px = scaled.pixel(x, y);
            const bool light = qRed(px) >= 200 || qGreen(px) >= 200 || qBlue(px) >= 200;
            line += light ? QLatin1Char(' ') : QLatin1Char('#');
            // The leftmost pixel is the highest bit of its byte: x = 10 falls into byte 1 with the
            // mask 0x80 >> 2 = 0x20.
            if (!light && x / 8 < rowBytes)
                bits[qsizetype(rowBytes) * y + x / 8] =
                    char(uchar(bits[qsizetype(rowBytes) * y + x / 8]) | (0x80 >> (x % 8)));
        }
        qCDebug(lcConfig).noquote() << line;
    }
    return bits;
}

// Given in the page's coordinates, because the labels and masks are children of the page and not
// of the form that holds the picture.
QRect COutputModeConfig::pictureArea() const
{
    return QRect(ui->Video->mapTo(this, QPoint(0, 0)), ui->Video->size());
}

// Asks whether the widget would be visible if the page were. A plain isVisible would be false for
// everything while the page itself is hidden, and reading or writing a record then would skip
// every part.
bool COutputModeConfig::shown(const QWidget *w) const
{
    return w && w->isVisibleTo(this);
}

void COutputModeConfig::showEvent(QShowEvent *event)
{
    emit capture();
    CConfigPageBase::showEvent(event);
}

void COutputModeConfig::onSliderValueChanged(int value)
{
    ui->label_5->setNum(value);
}

void COutputModeConfig::onAddReginMask()
{
    // Each click brings up one more mask, the first that is hidden. Nothing happens when all are
    // on show, or before placeMasks has created them.
    for (CRegionalCoverageWidget *m : m_masks) {
        if (m && m->isHidden()) {
            m->show();
            m->raise();
            return;
        }
    }
}

void COutputModeConfig::onUpdateCapturePic(QString path)
{
    const QPixmap picture(path);
    // A file that cannot be loaded leaves the former picture in place. The proportions are ignored
    // so that the picture fills the whole area against which positions are measured.
    if (!picture.isNull())
        ui->Video->setPixmap(picture.scaled(ui->Video->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void COutputModeConfig::onReginMaskStateChanged(int state)
{
    // Ticking the box only enables the button and shows no mask by itself; clearing it hides all
    // of them.
    ui->toolButtonAddReginMask->setEnabled(state != 0);
    if (state == 0)
        for (CRegionalCoverageWidget *m : m_masks)
            if (m)
                m->hide();
}

void COutputModeConfig::onChannelStateChanegd(int state)
{
    // The box can change before any label exists, for instance while readRecord sets it, so the
    // label is created here when needed.
    ensureLabel(0)->setVisible(state != 0);
}

void COutputModeConfig::onTimeStateChanged(int state)
{
    ensureLabel(1)->setVisible(state != 0);
}

// Accepts an edit or puts the last accepted name back. The name may not contain a backslash or a
// double quote and may take up to 42 bytes.
void COutputModeConfig::onChannelNameChanged(QString text)
{
    if (text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('"'))) {
        FancyMessageBox::showMessage(tr("Unsupport character"));
        // Setting the text calls this slot again with the accepted name. That inner call passes
        // both checks and ends at the comparison below, so it does not go on repeating.
        ui->lineEditChannelName->setText(m_acceptedName);
        return;
    }
    if (localBytes(text) > NameBytes) {
        ui->lineEditChannelName->setText(m_acceptedName);
        return;
    }
    if (text == m_acceptedName)
        return;
    m_acceptedName = text;
    // Before the first label is created there is nothing to resize; placeLabel sets the size
    // later.
    if (m_title)
        fitTitle(text);
}

void COutputModeConfig::onDeviceChanged(long lDeviceID, int nChannel)
{
    m_lDeviceID = lDeviceID;
    m_nChannel = std::max(nChannel, 0);
    bool ok = false;
    const Halvo_DeviceInfo info = CConfigTarget::deviceRecord(lDeviceID, &ok);
    // An unknown device leaves the mask controls as they are.
    if (!ok)
        return;
    // Masks are offered only for a device with analog channels.
    ui->checkBoxReginMaskOverLay->setVisible(info.AnalogChan > 0);
    ui->toolButtonAddReginMask->setVisible(info.AnalogChan > 0);
}

void COutputModeConfig::onChannelNameSetting()
{
    const ConfigRecord r = record();
    // The counts come from the device, so negative ones are taken as 0 before they size the
    // dialog.
    const int analog = std::max(0, r.int32(AnalogCount)), digital = std::max(0, r.int32(DigitalCount));
    CChannelNameSet dialog;
    dialog.initChannelInfo(r.bytes(Names.base, size_t(Names.stride) * Names.room), r.bytes(NameBlock, NameBlockSize),
                           r.bytes(NameExtra, NameExtraSize), analog + digital, analog, digital);
    // Reckons 35 pixels for every two channels plus 100: 16 channels make a height of 380.
    dialog.resize(550, (analog + digital) / 2 * 35 + 100);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The names are only kept here; writeRecord puts them into the record. A cancelled dialog
    // returns before this and leaves earlier names in place.
    m_dialogNames = dialog.names();
    const int ch = CConfigTarget::current().nChannel;
    // Goes through onChannelNameChanged like typed text, so the same limits apply and the title is
    // fitted again.
    if (ch >= 0 && ch < m_dialogNames.size() && shown(ui->lineEditChannelName))
        ui->lineEditChannelName->setText(m_dialogNames[ch]);
}

COverplayOSDWidget *COutputModeConfig::ensureLabel(int kind)
{
    // A reference to the member itself, so the label made below is remembered there. The page is
    // its parent and deletes it.
    COverplayOSDWidget *&l = kind ? m_time : m_title;
    if (!l)
        l = new COverplayOSDWidget(this, kind);
    return l;
}

// Needs an existing title label. The width is cut to a multiple of 8, so that the doubled bitmap
// row is a whole number of bytes: 100 becomes 96, and 192 pixels take 24 bytes.
void COutputModeConfig::fitTitle(const QString &text)
{
    m_title->setOsdInfo(pictureArea(), text);
    m_title->resize(m_title->textWidth(text) / 8 * 8, LabelHeight);
}

void COutputModeConfig::placeLabel(int kind, const ConfigRecord &item, const QString &text)
{
    COverplayOSDWidget *l = ensureLabel(kind);
    const QRect a = pictureArea();
    // Reckons 8 pixels for each byte of the text to keep the label inside the picture. A name of 9
    // bytes counts as 72 pixels, so in a picture 704 wide x goes no further than 632.
    const int w0 = 8 * localBytes(text);
    int x = toPixels(a.width(), item.int32(Left)), y = toPixels(a.height(), item.int32(Top));
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x > a.width() - w0)
        x = a.width() - w0;
    if (y > a.height() - LabelHeight)
        y = a.height() - LabelHeight;
    l->move(a.x() + x, a.y() + y);
    l->setOsdInfo(a, text);
    // The time label gets 8 pixels more than the rounded text width; the title keeps the exact
    // multiple of 8 its bitmap is made from.
    const int width = l->textWidth(text) / 8 * 8 + (kind ? 8 : 0);
    l->resize(width, LabelHeight);
    // Visibility follows the check box, so the caller has to set the box before placing the label.
    l->setVisible((kind ? ui->checkBoxEnableTime : ui->checkBoxEnableChannel)->isChecked());
    l->raise();
}

void COutputModeConfig::placeMasks(const ConfigRecord &overlay)
{
    const QRect a = pictureArea();
    for (int j = 0; j < Masks; ++j) {
        CRegionalCoverageWidget *&m = m_masks[size_t(j)];
        // Masks are created on first use and then reused for every later record.
        if (!m)
            m = new CRegionalCoverageWidget(a, this, true);
        const ConfigRecord item = overlay.entry(OverlayItems, j);
        if (item.uint8(Enabled)) {
            // The record holds the four edges, not a size. Each edge is converted alone and the
            // size is their difference: edges 2048 and 4096 in a width of 704 become 176 and 352,
            // a mask 176 wide.
            const int l = toPixels(a.width(), item.int32(Left)), t = toPixels(a.height(), item.int32(Top));
            const int r = toPixels(a.width(), item.int32(Right)), b = toPixels(a.height(), item.int32(Bottom));
            m->setCoverageRect(QRect(a.x() + l, a.y() + t, r - l, b - t));
            m->show();
            m->raise();
        } else {
            m->hide();
        }
    }
}

// Chooses which groups of controls suit the channel. With 4 analog and 8 digital channels, channel
// 2 gets the name and the channel controls, channel 10 only the name, and a negative channel only
// the device-wide controls. The flag at ShowAll shows all three groups whatever the channel.
void COutputModeConfig::applyVisibility(const ConfigRecord &r, int channel)
{
    const int analog = r.int32(AnalogCount), digital = r.int32(DigitalCount);
    int row = -1; // name, channel, device shown
    bool name = false, chan = false, device = false;
    if (r.uint8(ShowAll))
        name = chan = device = true, row = 0;
    else if (channel < 0)
        device = true, row = 1;
    else if (channel < analog)
        name = chan = true, row = 2;
    else if (int64_t(channel) < int64_t(analog) + digital)
        name = true, row = 3;
    // A channel beyond both counts leaves row at -1 and these groups as they were.
    if (row >= 0) {
        for (QWidget *w : {static_cast<QWidget *>(ui->label), static_cast<QWidget *>(ui->lineEditChannelName)})
            w->setVisible(name);
        for (QWidget *w :
             {static_cast<QWidget *>(ui->checkBoxEnableChannel), static_cast<QWidget *>(ui->checkBoxEnableTime),
              static_cast<QWidget *>(ui->checkBoxReginMaskOverLay), static_cast<QWidget *>(ui->toolButtonAddReginMask)})
            w->setVisible(chan);
        for (QWidget *w :
             {static_cast<QWidget *>(ui->label_4), static_cast<QWidget *>(ui->horizontalSliderTransparency),
              static_cast<QWidget *>(ui->label_5), static_cast<QWidget *>(ui->checkBoxRecordStatus),
              static_cast<QWidget *>(ui->checkBoxAlarmStatus), static_cast<QWidget *>(ui->checkBoxAntiShake)})
            w->setVisible(device);
    }
    ui->label_2->hide();
    ui->toolButtonChannelNameSetting->hide();
}

void COutputModeConfig::readRecord(int nResult)
{
    setChildWidgetsEnabled(nResult != 0, m_cancel);
    const CConfigTarget &t = CConfigTarget::current();
    m_lDeviceID = t.lDeviceID;
    m_nChannel = t.nChannel;
    // Names entered for an earlier record must not be written into this one.
    m_dialogNames.clear();
    const ConfigRecord r = record();
    const int ch = t.nChannel;
    const ConfigRecord overlay = r.entry(Overlays, ch);
    // Has to come before the rest, since the steps below ask shown() whether their controls apply.
    applyVisibility(r, ch);

    if (shown(ui->lineEditChannelName))
        ui->lineEditChannelName->setText(r.entry(Names, ch).text(0, Names.stride));

    if (shown(ui->checkBoxEnableChannel)) {
        const ConfigRecord item = overlay.entry(ConfigTable{TitleItem, 28, 1}, 0);
        // Set before the label is placed, because placeLabel reads the box to decide whether the
        // label is visible.
        ui->checkBoxEnableChannel->setChecked(item.uint8(Enabled) != 0);
        placeLabel(0, item, overlay.text(ShownName, ShownNameWidth));
    } else if (m_title) {
        m_title->hide();
    }
    if (shown(ui->checkBoxEnableTime)) {
        const ConfigRecord item = overlay.entry(ConfigTable{TimeItem, 28, 1}, 0);
        ui->checkBoxEnableTime->setChecked(item.uint8(Enabled) != 0);
        const auto g = [&](size_t field) { return r.int32(General + field); };
        placeLabel(1, item,
                   timeText(g(Year), g(Month), g(Day), g(Hour), g(Minute), g(Second), g(DateFormat), g(DateSeparator),
                            g(TimeFormat)));
    } else if (m_time) {
        m_time->hide();
    }

    ui->horizontalSliderTransparency->setValue(r.int32(Transparency));
    // The slider keeps the value within its own range and sends no signal when it does not change,
    // so the number is taken from the slider and set directly.
    ui->label_5->setNum(ui->horizontalSliderTransparency->value());
    ui->checkBoxRecordStatus->setChecked(r.uint8(RecordStatus) != 0);
    ui->checkBoxAlarmStatus->setChecked(r.uint8(AlarmStatus) != 0);
    ui->checkBoxAntiShake->setChecked(r.uint8(AntiShake) != 0);

    const int resolutions = r.count(ResolutionCount, Resolutions.room);
    // The output resolution belongs to the device as a whole, so its row appears only for channel
    // -1 and only when the record lists some.
    const bool resolutionRow = resolutions > 0 && ch == -1;
    if (resolutionRow) {
        ui->comboBoxResolution->clear();
        for (int i = 0; i < resolutions; ++i)
            ui->comboBoxResolution->addItem(r.entry(Resolutions, i).text(0, Resolutions.stride));
        const QString current = QStringLiteral("%1*%2").arg(r.int32(ResolutionFirst)).arg(r.int32(ResolutionSecond));
        for (int i = 0; i < ui->comboBoxResolution->count(); ++i)
            if (current.startsWith(ui->comboBoxResolution->itemText(i)))
                ui->comboBoxResolution->setCurrentIndex(i);
    }
    ui->comboBoxResolution->setVisible(resolutionRow);
    ui->label_3->setVisible(resolutionRow);

    if (shown(ui->toolButtonAddReginMask)) {
        bool any = false;
        for (int j = 0; j < Masks; ++j)
            any = any || overlay.entry(OverlayItems, j).uint8(Enabled) != 0;
        ui->checkBoxReginMaskOverLay->setChecked(any);
        // The slot behind the check box enables the button whenever the box becomes ticked and
        // does not run when its state stays the same. Setting the button again here covers both
        // cases and keeps it disabled after a failed read.
        ui->toolButtonAddReginMask->setEnabled(any && nResult != 0);
        // Without a channel there is no overlay entry to take masks from.
        if (ch >= 0)
            placeMasks(overlay);
    } else {
        for (CRegionalCoverageWidget *m : m_masks)
            if (m)
                m->hide();
    }
}

// Saves whether the label is on, and its place only while it is. A switched-off label keeps the
// position already in the record, so it returns to the same place later.
void COutputModeConfig::writeLabel(int kind, ConfigRecord item)
{
    const QCheckBox *box = kind ? ui->checkBoxEnableTime : ui->checkBoxEnableChannel;
    item.setUInt8(Enabled, box->isChecked() ? 1 : 0);
    const COverplayOSDWidget *l = label(kind);
    if (!box->isChecked() || !l)
        return;
    const QRect a = pictureArea();
    // The label's position is in page coordinates; taking off the picture's corner makes it
    // relative to the picture.
    const int left = toUnits(a.width(), l->position().x() - a.x()),
              top = toUnits(a.height(), l->position().y() - a.y());
    if (left < 0 || top < 0)
        qCDebug(lcConfig) << "overlay label outside the picture" << kind << left << top;
    item.setInt32(Left, left);
    item.setInt32(Top, top);
}

void COutputModeConfig::writeTitleBitmap(ConfigRecord &r)
{
    if (!m_title)
        return;
    // Must be doubled just as titleBitmap does it, or the stored width would not match the rows.
    const int w = 2 * m_title->width(), rowBytes = w / 8;
    const QByteArray bits = titleBitmap(m_title->grab().toImage(), m_title->width(), m_title->height());
    // The area holds a limited number of rows; a taller title is cut there.
    const int rows = rowBytes > 0 ? std::min<int>(m_title->height(), int(BitmapRoom) / rowBytes) : 0;
    r.setInt32(BitmapWidth, w);
    // The height stored is the number of rows really kept, so that it agrees with the bytes
    // written after it.
    r.setInt32(BitmapHeight, rows);
    r.setBytes(Bitmap, bits.left(qsizetype(rows) * rowBytes));
}

bool COutputModeConfig::writeRecord()
{
    ConfigRecord r = record();
    const int ch = CConfigTarget::current().nChannel;
    ConfigRecord overlay = r.entry(Overlays, ch);
    // Written before the edit line, so that for the current channel the text in the line wins over
    // the name from the dialog.
    for (int i = 0; i < m_dialogNames.size() && i < Names.room; ++i)
        r.entry(Names, i).setText(0, Names.stride, m_dialogNames[i]);
    if (shown(ui->lineEditChannelName)) {
        writeTitleBitmap(r);
        r.entry(Names, ch).setText(0, Names.stride, ui->lineEditChannelName->text());
    }
    if (shown(ui->checkBoxEnableChannel))
        writeLabel(0, overlay.entry(ConfigTable{TitleItem, 28, 1}, 0));
    if (shown(ui->checkBoxEnableTime))
        writeLabel(1, overlay.entry(ConfigTable{TimeItem, 28, 1}, 0));
    r.setInt32(Transparency, ui->horizontalSliderTransparency->value());
    r.setUInt8(AlarmStatus, ui->checkBoxAlarmStatus->isChecked() ? 1 : 0);
    r.setUInt8(RecordStatus, ui->checkBoxRecordStatus->isChecked() ? 1 : 0);
    r.setUInt8(AntiShake, ui->checkBoxAntiShake->isChecked() ? 1 : 0);
    if (shown(ui->comboBoxResolution)) {
        const QString text = ui->comboBoxResolution->currentText();
        // Splits "1280*720" into 1280 and 720. A text without a star is used for both numbers, and
        // one that is no number gives 0.
        const int star = text.indexOf(QLatin1Char('*'));
        const QString first = star < 0 ? text : text.left(star), second = star < 0 ? text : text.mid(star + 1);
        r.setInt32(ResolutionSecond, second.toInt());
        r.setInt32(ResolutionFirst, first.toInt());
    }
    if (shown(ui->toolButtonAddReginMask)) {
        const QRect a = pictureArea();
        for (int j = 0; j < Masks; ++j) {
            const CRegionalCoverageWidget *m = m_masks[size_t(j)];
            ConfigRecord item = overlay.entry(OverlayItems, j);
            // A mask that was never created has nothing to say about its item, which stays
            // unchanged here.
            if (!m)
                continue;
            // isHidden is true only for a mask hidden on its own account, not because the page is
            // hidden. Its item is switched off but keeps its old rectangle.
            if (m->isHidden()) {
                item.setUInt8(Enabled, 0);
                continue;
            }
            const QRect g = m->geometry();
            item.setUInt8(Enabled, 1);
            item.setInt32(Left, toUnits(a.width(), g.x() - a.x()));
            item.setInt32(Top, toUnits(a.height(), g.y() - a.y()));
            // The right edge is stored as x plus width, which placeMasks turns back into the same
            // width by subtracting the left edge.
            item.setInt32(Right, toUnits(a.width(), g.x() + g.width() - a.x()));
            item.setInt32(Bottom, toUnits(a.height(), g.y() + g.height() - a.y()));
        }
        // With the box cleared every item is switched off, including those for which no mask
        // widget exists and which the loop above passed over.
        if (!ui->checkBoxReginMaskOverLay->isChecked())
            for (int j = 0; j < Masks; ++j)
                overlay.entry(OverlayItems, j).setUInt8(Enabled, 0);
    }
    return true;
}
