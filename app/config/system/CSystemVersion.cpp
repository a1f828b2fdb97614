/*
 * Shows the device's version record in one of two layouts and never writes it back; the only
 * connected button returns to the main panel. For each answer readRecord picks the layout from the
 * login type of the current device, switches the rows, and lets readUuidLayout or
 * readStandardLayout fill them. The UUID path ends in drawQrCode, which keeps its encoder, pixel
 * buffer and last image between calls. Rows must be switched before they are filled, because
 * filling may hide the QR label again.
 */
#include "CSystemVersion.h"

#include "ui_CSystemVersion.h"

#include "CConfigTarget.h"
#include "CQrCodeEncoder.h"
#include "CSkinManager.h"
#include "ConfigLog.h"

#include <QDateTime>
#include <QPixmap>

#include <cstring>

namespace {

constexpr size_t VersionText = 0, VersionWidth = 64;
constexpr size_t ChannelsA = 64, ChannelsB = 68, ExtraChannels = 72, AlarmIns = 76, AlarmOuts = 80, RunValue = 84;
constexpr size_t CloudFlag = 88;
constexpr size_t BuildYear = 92, BuildMonth = 96, BuildDay = 100, BuildHour = 108, BuildMinute = 112, BuildSecond = 116;
constexpr size_t NatCode = 124, NatText = 128, NatWidth = 256;
// The text blocks join without gaps: 128 + 256 = 384, 384 + 128 = 512 and 512 + 128 = 640.
constexpr size_t CloudText = 384, CloudCondition = 512, CloudWidth = 128;
constexpr size_t HardwarePresent = 640, HardwareModel = 644, ModelWidth = 32;
// The UUID's room ends the record: 756 + 320 is the Length of 1076.
constexpr size_t SecondVersion = 676, UuidPresent = 680, UuidText = 756, UuidWidth = 320;

// ModulePixels is both the side of one module and the left and top margin, and drawQrCode's index
// arithmetic depends on the two being equal.
constexpr int ModulePixels = 5, QrShown = 115;

// Texts the page takes byte for byte, up to their NUL inside their room.
QString latin1Text(const ConfigRecord &r, size_t offset, size_t width)
{
    const QByteArray bytes = r.bytes(offset, width);
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

// Leaves the bytes undecoded because the QR encoder takes them as they are. Text without a NUL
// fills its whole width.
QByteArray rawText(const ConfigRecord &r, size_t offset, size_t width)
{
    const QByteArray bytes = r.bytes(offset, width);
    const int end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.left(end);
}

QDateTime buildTime(const ConfigRecord &r)
{
    const QDate date(r.int32(BuildYear), r.int32(BuildMonth), r.int32(BuildDay));
    return QDateTime(date, QTime(r.int32(BuildHour), r.int32(BuildMinute), r.int32(BuildSecond)));
}

QString buildTimeText(const ConfigRecord &r)
{
    const QDateTime t = buildTime(r);
    // Date and time are tested separately because isValid() on the whole can also fail for a local
    // time that a daylight-saving change skips. A month of 0, for example, gives an empty text.
    return t.date().isValid() && t.time().isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QString natName(int code)
{
    switch (code) {
    case 0:
        return CSystemVersion::tr("Disabled");
    case 1:
        return CSystemVersion::tr("Detecting DNS");
    case 2:
        return CSystemVersion::tr("Connecting");
    case 3:
        return CSystemVersion::tr("Connected");
    default:
        // An unknown code leaves nothing after the slash in the NAT label.
        return QString();
    }
}

} // namespace

CSystemVersion::CSystemVersion(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CSystemVersion>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CSystemVersion"));
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->toolButtonOK->setObjectName(QStringLiteral("CommonToolButton"));
    ui->toolButtonUpdate->setObjectName(QStringLiteral("BtnUpdate"));
    ui->toolButtonUpdate->setIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/buttons/update.png")));
    // These widgets appear in neither list of setLayoutKind, so switching layouts does not bring
    // them back.
    ui->toolButtonUpdate->hide();
    ui->labelMVProgress->hide();
    ui->label_7->hide();
    ui->labelExChansInfo->hide();
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
}

CSystemVersion::~CSystemVersion() = default;

void CSystemVersion::setLayoutKind(int kind)
{
    const bool uuid = kind == UuidLayout;
    // The casts give all elements one type, without which the list's type could not be deduced.
    for (QWidget *w : {static_cast<QWidget *>(ui->labelFirmwareVersion),
                       static_cast<QWidget *>(ui->labelFirmwareVersion_2), static_cast<QWidget *>(ui->labelDeviceName),
                       static_cast<QWidget *>(ui->labelDeviceName_2), static_cast<QWidget *>(ui->labelModel),
                       static_cast<QWidget *>(ui->labelModel_2), static_cast<QWidget *>(ui->labelUUID),
                       static_cast<QWidget *>(ui->labelUUID_2), static_cast<QWidget *>(ui->labelTUTKVersion),
                       static_cast<QWidget *>(ui->labelTUTKVersion_2), static_cast<QWidget *>(ui->labelSnQRCode)})
        w->setVisible(uuid);
    for (QWidget *w : {ui->label_4, ui->labelCloudID, ui->label_2, ui->labelBuilTimeInfo, ui->label_3,
                       ui->labelRunStatusInfo, ui->label_6, ui->labelRecordChansInfo, ui->label_8,
                       ui->labelAlarmInChannels, ui->label_9, ui->labelAlarmOutChannels})
        w->setVisible(!uuid);
    ui->label->setText(uuid ? tr("Hardware Version") : tr("Version"));
}

QString CSystemVersion::secondVersionText(uint32_t value)
{
    // Each byte holds two decimal digits, so the value is written as eight hex digits and every
    // pair is read as a decimal number: 0x01020314 becomes "01020314" and then V1.2.3.14. A pair
    // with a letter, such as 1A, is no decimal number and counts as 0.
    const QString hex = QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
    QStringList parts;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int part = hex.mid(i * 2, 2).toInt(&ok, 10);
        parts << QString::number(ok ? part : 0);
    }
    return QStringLiteral("V%1.%2.%3.%4").arg(parts[0], parts[1], parts[2], parts[3]);
}

void CSystemVersion::readRecord(int nResult)
{
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonOK);
    const Halvo_DeviceInfo device = CConfigTarget::deviceRecord(CConfigTarget::current().lDeviceID);
    const int kind = device.LoginType == UuidLayout ? UuidLayout : -1;
    // Runs before the rows are filled: it makes the QR label visible, and readUuidLayout hides it
    // again when there is no UUID or no symbol.
    setLayoutKind(kind);
    qCDebug(lcConfig) << "Update System Version";
    const ConfigRecord r = record();
    if (kind == UuidLayout) {
        ui->labelVersionInfo->setText(latin1Text(r, VersionText, VersionWidth));
        readUuidLayout(r);
    } else {
        readStandardLayout(r);
    }
    ui->labelNatStatus->setText(
        QStringLiteral("%1/%2").arg(latin1Text(r, NatText, NatWidth), natName(r.int32(NatCode))));
}

void CSystemVersion::readUuidLayout(const ConfigRecord &r)
{
    const Halvo_DeviceInfo device = CConfigTarget::deviceRecord(CConfigTarget::current().lDeviceID);
    if (r.int32(HardwarePresent) < 1) {
        for (QLabel *l : {ui->labelBuilTimeInfo, ui->labelFirmwareVersion_2, ui->labelDeviceName_2, ui->labelModel_2})
            l->clear();
    } else {
        const QString model = latin1Text(r, HardwareModel, ModelWidth);
        ui->labelBuilTimeInfo->setText(buildTimeText(r));
        // Model and build date are joined, so 5 March 2024 ends the text in "_20240305". An
        // invalid date leaves nothing after the underscore.
        ui->labelFirmwareVersion_2->setText(
            QStringLiteral("%1_%2").arg(model, buildTime(r).date().toString(QStringLiteral("yyyyMMdd"))));
        // The number is the sum of both channel counts, 8 and 4 giving "B-12". It is added in 64
        // bits so that large counts cannot overflow.
        const QString name =
            QStringLiteral("%1B-%2").arg(model).arg(qint64(device.AnalogChan) + qint64(device.DigitalChan));
        ui->labelDeviceName_2->setText(name);
        ui->labelModel_2->setText(name);
        ui->labelTUTKVersion_2->setText(secondVersionText(uint32_t(r.int32(SecondVersion))));
    }
    if (r.int32(UuidPresent) > 0) {
        const QByteArray uuid = rawText(r, UuidText, UuidWidth);
        ui->labelUUID_2->setText(QString::fromLatin1(uuid));
        drawQrCode(uuid);
    } else {
        ui->labelUUID_2->clear();
        ui->labelSnQRCode->hide();
    }
}

void CSystemVersion::readStandardLayout(const ConfigRecord &r)
{
    ui->labelVersionInfo->setText(latin1Text(r, VersionText, VersionWidth));
    ui->labelBuilTimeInfo->setText(buildTimeText(r));
    // Whole division drops the rest: 150 shows as 2.
    ui->labelRunStatusInfo->setText(QString::number(r.int32(RunValue) / 60));
    ui->labelRecordChansInfo->setText(QString::number(qint64(r.int32(ChannelsA)) + qint64(r.int32(ChannelsB))));
    ui->labelExChansInfo->setText(QString::number(0));
    ui->labelAlarmInChannels->setText(QString::number(r.int32(AlarmIns)));
    ui->labelAlarmOutChannels->setText(QString::number(r.int32(AlarmOuts)));
    ui->labelExtraChannel->setText(QString::number(r.int32(ExtraChannels)));
    // The record's own cloud ID counts only if the condition text is not empty and the flag is
    // set; otherwise the ID kept with the current target is shown. strnlen stops at the array's
    // end in case that ID has no NUL.
    const bool own = !r.text(CloudCondition, CloudWidth).isEmpty() && r.uint8(CloudFlag) != 0;
    const CConfigTarget &target = CConfigTarget::current();
    ui->labelCloudID->setText(
        own ? r.text(CloudText, CloudWidth)
            : QString::fromUtf8(target.szCloudID, qsizetype(strnlen(target.szCloudID, sizeof target.szCloudID))));
}

bool CSystemVersion::drawQrCode(const QByteArray &text)
{
    if (!m_encoder)
        m_encoder = std::make_unique<CQrCodeEncoder>();
    // Empty text is turned away before the encoder sees it.
    if (text.isEmpty() || !m_encoder->encode(1, 0, true, -1, reinterpret_cast<const unsigned char *>(text.constData()),
                                             int(text.size()))) {
        ui->labelSnQRCode->hide();
        return false;
    }
    const int m = m_encoder->symbolSize;
    // Five pixels of margin, five per module and six more of margin: 21 modules give 116 pixels,
    // and a row of 348 bytes.
    const int n = m * ModulePixels + 11;
    m_pixels.assign(size_t(n) * size_t(n) * 3, uchar(255));
    const int inner = m * ModulePixels + 5;
    for (int y = ModulePixels; y < inner; ++y) {
        for (int x = ModulePixels; x < inner; ++x) {
            // With the margin one module wide, subtracting 1 leads back to the module: pixels 5 to
            // 9 are module 0, and for 21 modules pixel 109 is module 20. The column is the first
            // index.
            if (m_encoder->modules[x / ModulePixels - 1][y / ModulePixels - 1])
                std::memset(&m_pixels[(size_t(y) * size_t(n) + size_t(x)) * 3], 0, 3);
        }
    }
    ui->labelSnQRCode->show();
    // n * 3 is a multiple of 4 for every symbol size: rows need no padding.
    m_qrImage = QImage(m_pixels.data(), n, n, n * 3, QImage::Format_RGB888).copy();
    if (m_qrImage.isNull()) {
        ui->labelSnQRCode->hide();
        return false;
    }
    // The label gets a fixed size whatever the symbol's. Fast scaling picks existing pixels, so
    // the modules stay black and white without grey edges.
    ui->labelSnQRCode->setFixedSize(QrShown, QrShown);
    ui->labelSnQRCode->setPixmap(
        QPixmap::fromImage(m_qrImage.scaled(QrShown, QrShown, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    return true;
}
