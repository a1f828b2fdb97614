/*
 * Turns the device's system record into editable controls and the controls back into the same
 * record. The constructor sets up the buffer and fills the time zone list; readRecord then loads
 * each answer, and writeRecord puts the controls' values back before a save. Both work on the
 * bytes behind record(), so a field that neither touches keeps what the device sent. The clock
 * needs extra state: readRecord notes the time read and starts a timer, and writeClock uses both
 * later. The daylight-saving points skip writeRecord, because onBtnDstSetting stores them in the
 * record as soon as its dialog is accepted.
 */
#include "CSystemConfig.h"

#include "ui_CSystemConfig.h"

#include "CDSTSettingDlg.h"
#include "CStrictIntValidator.h"
#include "ConfigListMapping.h"
#include "ConfigLog.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <cstring>

namespace {

// Byte positions in the record. The two zone flags are single bytes, the other numbers are 32-bit
// integers.
constexpr size_t ZoneFlagA = 0, ZoneFlagB = 1, TimeZoneOffset = 220;
constexpr size_t LanguageCountOffset = 228, NameWidth = 64;
// 128 names of 64 bytes from 232 end at 8424, exactly where the count of video standards follows.
constexpr ConfigTable Languages{232, NameWidth, 128};
constexpr size_t StandardCountOffset = 8424;
// Three names of 64 bytes from 8428 end at 8620, where the year begins.
constexpr ConfigTable Standards{8428, NameWidth, 3};
constexpr size_t YearOffset = 8620, MonthOffset = 8624, DayOffset = 8628;
constexpr size_t HourOffset = 8636, MinuteOffset = 8640, SecondOffset = 8644;
constexpr size_t DiskFullOffset = 8656, StandbyOffset = 8732, StandardOffset = 8736, LanguageOffset = 8740;
constexpr size_t DateFormatOffset = 8744, SeparatorOffset = 8748, TimeFormatOffset = 8752, DstOffset = 8756;
// The two points lie 24 bytes apart and 8788 + 24 is the record's Length of 8812, so a DST_POINT
// larger than 24 bytes would run from the start into the end.
constexpr size_t DstStartOffset = 8764, DstEndOffset = 8788;

// Item data: the UTC offset as hours * 100 + minutes, with its sign.
constexpr int TimeZones[] = {-1200, -1100, -1000, -900, -800, -700, -600, -500, -400, -330, -300,
                             -200,  -100,  0,     100,  200,  300,  330,  400,  430,  500,  530,
                             545,   600,   630,   700,  800,  900,  930,  1000, 1100, 1200, 1300};

// The language code the device stores is the position of its name here.
const char *const LanguageNames[] = {
    QT_TRANSLATE_NOOP("CSystemConfig", "English"),     QT_TRANSLATE_NOOP("CSystemConfig", "SimpChinese"),
    QT_TRANSLATE_NOOP("CSystemConfig", "TradChinese"), QT_TRANSLATE_NOOP("CSystemConfig", "Italian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Spanish"),     QT_TRANSLATE_NOOP("CSystemConfig", "Japanese"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Russian"),     QT_TRANSLATE_NOOP("CSystemConfig", "French"),
    QT_TRANSLATE_NOOP("CSystemConfig", "German"),      QT_TRANSLATE_NOOP("CSystemConfig", "Portugal"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Turkey"),      QT_TRANSLATE_NOOP("CSystemConfig", "Poland"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Romanian"),    QT_TRANSLATE_NOOP("CSystemConfig", "Hungarian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Finnish"),     QT_TRANSLATE_NOOP("CSystemConfig", "Estonian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Korean"),      QT_TRANSLATE_NOOP("CSystemConfig", "Farsi"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Dansk"),       QT_TRANSLATE_NOOP("CSystemConfig", "Thai"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Greek"),       QT_TRANSLATE_NOOP("CSystemConfig", "Vietnamese"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Ukrainian"),   QT_TRANSLATE_NOOP("CSystemConfig", "Brazilian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Hebrew"),      QT_TRANSLATE_NOOP("CSystemConfig", "Indonesian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Arabic"),      QT_TRANSLATE_NOOP("CSystemConfig", "Swedish"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Czech"),       QT_TRANSLATE_NOOP("CSystemConfig", "Bulgarian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Slovakia"),    QT_TRANSLATE_NOOP("CSystemConfig", "Dutch"),
};

// The value the device keeps for an entry: minutes west of UTC.
int storedZone(int itemData)
{
    // Division and remainder both keep the sign in C++, so half hours work on either side of UTC:
    // 330 becomes -330, then -3 * 60 - 30 = -210, and -330 gives 210.
    const int v = -itemData;
    return v / 100 * 60 + v % 100;
}

// The sign is split off first so that hours and minutes are padded as positive numbers: -330 gives
// "[UTC-03:30]" and 0 gives "[UTC+00:00]". The result is also the key for the translation, so a
// change of format loses the translated entries.
QString zoneText(int itemData)
{
    const int a = itemData < 0 ? -itemData : itemData;
    return QStringLiteral("[UTC%1%2:%3]")
        .arg(itemData < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(a / 100, 2, 10, QLatin1Char('0'))
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

// One runner shared by all pages, created at first use. While it is empty, onBtnDstSetting falls
// back to the dialog's own exec().
CSystemConfig::DialogRunner &dialogRunner()
{
    static CSystemConfig::DialogRunner runner;
    return runner;
}

// Copies the bytes instead of casting a pointer into the record, so alignment does not matter. If
// the record yields fewer bytes than a point needs, the result stays all zero.
DST_POINT pointAt(const ConfigRecord &r, size_t offset)
{
    DST_POINT p{};
    const QByteArray bytes = r.bytes(offset, sizeof p);
    if (bytes.size() == int(sizeof p))
        std::memcpy(&p, bytes.constData(), sizeof p);
    return p;
}

// The struct's memory image is what the record holds, so changing the members or packing of
// DST_POINT changes the data sent.
void setPointAt(ConfigRecord &r, size_t offset, const DST_POINT &p)
{
    r.setBytes(offset, QByteArray(reinterpret_cast<const char *>(&p), sizeof p));
}

} // namespace

CSystemConfig::CSystemConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CSystemConfig>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CSystemConfig"));
    initConfigBuffer(Type, &m_pConfig, Length);
    // From here on the four buttons share one object name, which a style sheet can select. They
    // can no longer be told apart by findChild, only through ui.
    for (QToolButton *b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel, ui->toolButtonDSTSetting})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    // The text is for display only; reading and saving go by the item data.
    for (int data : TimeZones) {
        const QByteArray text = zoneText(data).toLatin1();
        ui->comboBoxTimeZone->addItem(QCoreApplication::translate("CSystemConfig", text.constData()), data);
    }
    // Restricts typing only. setText in readRecord is not checked, so a device value above 60 is
    // still shown.
    ui->lineEditStandbyTime->setValidator(new CStrictIntValidator(0, 60, ui->lineEditStandbyTime));

    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CConfigPageBase::onOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CConfigPageBase::onApply);
    connect(ui->toolButtonDSTSetting, &QToolButton::clicked, this, &CSystemConfig::onBtnDstSetting);
    connect(ui->checkBoxDST, &QCheckBox::stateChanged, this, &CSystemConfig::onEnableDst);
    connect(ui->dateEditDate, &QDateEdit::dateChanged, this, [this] { m_clockEdited = true; });
    connect(ui->timeEditTime, &QTimeEdit::timeChanged, this, [this] { m_clockEdited = true; });
}

CSystemConfig::~CSystemConfig() = default;

// Applies to every page until it is replaced; an empty function brings back exec().
void CSystemConfig::setDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

void CSystemConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "updateSystemConfig";
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    const ConfigRecord r = record();

    // The zone is offered only with the first flag set and the second clear: 1 and 0 show it, 1
    // and 1 hide it. A hidden list is still loaded and saved, which returns the same value.
    const bool zoneShown = r.uint8(ZoneFlagA) != 0 && r.uint8(ZoneFlagB) == 0;
    ui->comboBoxTimeZone->setVisible(zoneShown);
    ui->labelTimeZone->setVisible(zoneShown);
    // A value no entry has leaves the list without a current entry, so the
    // save sends it back as read (not the entry of the previous device).
    int zone = -1;
    for (int i = 0; i < ui->comboBoxTimeZone->count(); ++i)
        if (storedZone(ui->comboBoxTimeZone->itemData(i).toInt()) == r.int32(TimeZoneOffset))
            zone = i;
    ui->comboBoxTimeZone->setCurrentIndex(zone);

    const bool dst = r.int32(DstOffset) != 0;
    ui->checkBoxDST->setChecked(dst);
    // Has to follow both setChildWidgetsEnabled and setChecked: the latter can fire onEnableDst,
    // which knows nothing of nResult and would enable the button after a failed answer.
    ui->toolButtonDSTSetting->setEnabled(dst && nResult != 0);

    const QDate date(r.int32(YearOffset), r.int32(MonthOffset), r.int32(DayOffset));
    const QTime time(r.int32(HourOffset), r.int32(MinuteOffset), r.int32(SecondOffset), 0);
    {
        const QSignalBlocker blockDate(ui->dateEditDate);
        const QSignalBlocker blockTime(ui->timeEditTime);
        ui->dateEditDate->setDate(date);
        ui->timeEditTime->setTime(time);
    }
    // Cleared after the controls hold the device's clock, so from here on the flag stands for a
    // later change of date or time.
    m_clockEdited = false;
    // UTC: the device's wall clock, with no local daylight-saving gaps.
    m_readClock = date.isValid() && time.isValid() ? QDateTime(date, time, QTimeZone::utc()) : QDateTime();
    m_sinceRead.start();

    ConfigListMapping::load(r, DateFormatOffset, ConfigListMapping::Int32, ui->comboBoxDateFormat);
    ConfigListMapping::load(r, SeparatorOffset, ConfigListMapping::Int32, ui->comboBoxDateSeparator);
    ConfigListMapping::load(r, TimeFormatOffset, ConfigListMapping::Int32, ui->comboBoxTimeFormat);
    readLanguages(r);
    ConfigListMapping::load(r, DiskFullOffset, ConfigListMapping::Int32, ui->comboBoxOprWhenDiskFull);
    readVideoStandards(r);
    ui->lineEditStandbyTime->setText(QString::number(r.int32(StandbyOffset)));
}

// Rows follow the device's order and names missing from LanguageNames are skipped, so a row number
// says nothing about the code. With "English" and "German" offered, German is row 1 but carries
// code 8, and a stored 8 selects row 1 through findData.
void CSystemConfig::readLanguages(const ConfigRecord &r)
{
    ui->comboBoxLanguage->clear();
    const int count = r.count(LanguageCountOffset, Languages.room);
    for (int j = 0; j < count; ++j) {
        const QString name = r.entry(Languages, j).text(0, NameWidth);
        for (int code = 0; code < int(std::size(LanguageNames)); ++code) {
            if (name == QLatin1String(LanguageNames[code])) {
                ui->comboBoxLanguage->addItem(QCoreApplication::translate("CSystemConfig", LanguageNames[code]), code);
                break;
            }
        }
    }
    const int current = ui->comboBoxLanguage->findData(r.int32(LanguageOffset));
    // An unlisted code selects the first row, and a save then stores that row's code. An empty
    // list stays at -1, and the save leaves the field alone.
    ui->comboBoxLanguage->setCurrentIndex(current >= 0 ? current : (ui->comboBoxLanguage->count() > 0 ? 0 : -1));
}

// Every name is added, even one without a translation, so that a row number stays the name's
// position in the device's table. The list must be filled before load can select in it.
void CSystemConfig::readVideoStandards(const ConfigRecord &r)
{
    ui->comboBoxVideoStandard->clear();
    const int count = r.count(StandardCountOffset, Standards.room);
    for (int m = 0; m < count; ++m) {
        const QByteArray name = r.entry(Standards, m).text(0, NameWidth).toUtf8();
        ui->comboBoxVideoStandard->addItem(QCoreApplication::translate("CSystemConfig", name.constData()));
    }
    ConfigListMapping::load(r, StandardOffset, ConfigListMapping::Int32, ui->comboBoxVideoStandard);
}

// An edited clock is sent exactly as shown, without adding the time since the edit. Otherwise the
// time elapsed since the read is added, with carry into the date: read at 23:59:50 and saved 20
// seconds later, it goes out as 00:00:10 of the next day.
void CSystemConfig::writeClock(ConfigRecord &r) const
{
    QDate date;
    QTime time;
    if (m_clockEdited) {
        date = ui->dateEditDate->date();
        time = ui->timeEditTime->time();
    } else if (m_readClock.isValid()) {
        const QDateTime now = m_readClock.addMSecs(m_sinceRead.elapsed());
        date = now.date();
        time = now.time();
    } else {
        return; // a clock the device gave that is no date goes back as read
    }
    r.setInt32(YearOffset, date.year());
    r.setInt32(MonthOffset, date.month());
    r.setInt32(DayOffset, date.day());
    r.setInt32(HourOffset, time.hour());
    r.setInt32(MinuteOffset, time.minute());
    r.setInt32(SecondOffset, time.second());
}

bool CSystemConfig::writeRecord()
{
    ConfigRecord r = record();
    // Without this check an empty selection would convert to 0 and set the device to UTC.
    if (ui->comboBoxTimeZone->currentIndex() >= 0)
        r.setInt32(TimeZoneOffset, storedZone(ui->comboBoxTimeZone->currentData().toInt()));
    r.setInt32(DstOffset, ui->checkBoxDST->isChecked() ? 1 : 0);
    writeClock(r);
    ConfigListMapping::store(r, DateFormatOffset, ConfigListMapping::Int32, ui->comboBoxDateFormat);
    ConfigListMapping::store(r, SeparatorOffset, ConfigListMapping::Int32, ui->comboBoxDateSeparator);
    ConfigListMapping::store(r, TimeFormatOffset, ConfigListMapping::Int32, ui->comboBoxTimeFormat);
    if (ui->comboBoxLanguage->currentIndex() >= 0)
        r.setInt32(LanguageOffset, ui->comboBoxLanguage->currentData().toInt());
    ConfigListMapping::store(r, DiskFullOffset, ConfigListMapping::Int32, ui->comboBoxOprWhenDiskFull);
    ConfigListMapping::store(r, StandardOffset, ConfigListMapping::Int32, ui->comboBoxVideoStandard);
    // An empty field is sent as 0, which is what toInt returns for text that is no number.
    r.setInt32(StandbyOffset, ui->lineEditStandbyTime->text().toInt());
    return true;
}

void CSystemConfig::onEnableDst(int state)
{
    ui->toolButtonDSTSetting->setEnabled(state == Qt::Checked);
}

void CSystemConfig::onBtnDstSetting()
{
    ConfigRecord r = record();
    // Both points take the year of the device's clock, kept even when the
    // dialog is cancelled.
    const int year = r.int32(YearOffset);
    // The year is the first integer of each point, so it is written before pointAt copies them and
    // the dialog starts with the right year.
    r.setInt32(DstEndOffset, year);
    r.setInt32(DstStartOffset, year);

    CDSTSettingDlg dialog;
    DST_POINT start = pointAt(r, DstStartOffset);
    DST_POINT end = pointAt(r, DstEndOffset);
    dialog.setDstPoints(&start, &end);
    const int result = dialogRunner() ? dialogRunner()(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    dialog.onSaveConfig();
    dialog.getDstPoints(&start, &end);
    // The accepted points only reach the record here; the device gets them with the page's next
    // save.
    setPointAt(r, DstStartOffset, start);
    setPointAt(r, DstEndOffset, end);
}
