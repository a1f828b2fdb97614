/*
 * Shows and saves the maintenance record of the current device, and starts upgrades, configuration
 * exports and imports from the same page. readRecord and writeRecord move the record to and from
 * the controls, while the upgrade buttons emit startUpgrade and leave the page. Export and import
 * each work in two steps: a button slot prepares a buffer and emits a request, and an onUpdate
 * slot later handles the answer. What the second step needs is kept in members in between: the
 * export folder and buffer, and the device and channel of the import.
 */
#include "COtherToolFunctionConfig.h"

#include "ui_COtherToolFunctionConfig.h"

#include "CConfigTarget.h"
#include "CGlobalLogic.h"
#include "CStrictIntValidator.h"
#include "ConfigListMapping.h"
#include "ConfigLog.h"
#include "ConfigRestart.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "SafePath.h"

#include <QFile>
#include <QFileDialog>

#include <cstring>

namespace {

// Byte offsets into the record of Length bytes. The board text ends at 96 + 64 = 160, just where
// the build date begins.
constexpr size_t UpgradeFlagA = 0, RebootDay = 4, RebootHour = 8, DeleteDays = 12, UpgradeFlagB = 16;
constexpr size_t AutoUpgrade = 84;
constexpr size_t BoardText = 96, BoardWidth = 64, BuildYear = 160, BuildMonth = 164, BuildDay = 168;
constexpr size_t OnlineQuery = 192, OnlinePresent = 196, OnlineAvailable = 200, OnlineRecord = 204;
// Name and date lie back to back: 128 + 16 = 144 bytes, which is OnlineRecordLength.
// onBtnOnlineUpgradeUpgrade hands out that block whole.
constexpr size_t OnlineName = OnlineRecord, OnlineNameWidth = 128, OnlineDate = OnlineRecord + 128,
                 OnlineDateWidth = 16;
constexpr int MaxUpgradePath = 256;

// The board of one device model whose firmware of 2014-09-26 cannot take a
// local upgrade.
constexpr char LockedBoard[] = "HI3520D_4CH_A";

// One set of choosers and clock shared by every instance of the page. An empty function means that
// the real dialog or system clock is used.
COtherToolFunctionConfig::Seams &seams()
{
    static COtherToolFunctionConfig::Seams s;
    return s;
}

QDateTime now()
{
    return seams().now ? seams().now() : QDateTime::currentDateTime();
}

} // namespace

void COtherToolFunctionConfig::setSeams(const Seams &s)
{
    seams() = s;
}

COtherToolFunctionConfig::COtherToolFunctionConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::COtherToolFunctionConfig>()),
      m_exportBuffer(new char[TransferLength]()), m_importBuffer(new char[TransferLength]())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_COtherToolFunctionConfig"));
    initConfigBuffer(Type, &m_pConfig, Length);

    // The lists are filled before the signals are connected, so the first item becoming current
    // does not run the slots yet.
    ui->comboBoxAutoReboot->addItems({tr("Never"), tr("Everyday"), tr("Sunday"), tr("Monday"), tr("Tuesday"),
                                      tr("Wednesday"), tr("Thursday"), tr("Friday"), tr("Saturday")});
    for (int h = 0; h < 24; ++h)
        ui->comboBoxAtTime->addItem(QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
    ui->comboBoxAutoDelete->addItems({tr("DeleteNever"), tr("DeleteCustom")});
    ui->lineEditDaysAgo->setValidator(new CStrictIntValidator(0, 255, ui->lineEditDaysAgo));
    ui->toolButtonImportLog->hide();
    ui->toolButtonExportLog->hide();
    ui->toolButtonApply->hide();

    connect(ui->toolButtonBrowse, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnLocalUpgradeBrowse);
    connect(ui->toolButtonLocalUpgrade, &QToolButton::clicked, this,
            &COtherToolFunctionConfig::onBtnLocalUpgradeUpgrade);
    connect(ui->toolButtonOnlineUpgrade, &QToolButton::clicked, this,
            &COtherToolFunctionConfig::onBtnOnlineUpgradeUpgrade);
    connect(ui->comboBoxAutoReboot, &QComboBox::currentIndexChanged, this,
            &COtherToolFunctionConfig::onAutoRebootDayChanged);
    connect(ui->comboBoxAutoDelete, &QComboBox::currentIndexChanged, this,
            &COtherToolFunctionConfig::onAutoDeleteChanged);
    connect(ui->lineEditDaysAgo, &QLineEdit::textChanged, this, &COtherToolFunctionConfig::onDaysAgoChanged);
    connect(ui->toolButtonImportConfig, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnImportConfig);
    connect(ui->toolButtonExportConfig, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnExportConfig);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CConfigPageBase::onOK);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CConfigPageBase::onApply);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);

    // Several widgets get the same object name here and below, so a lookup by name cannot tell
    // them apart; reach them through ui.
    for (QGroupBox *g : {ui->groupBoxUpgrade, ui->groupBoxAutoMaintenance, ui->groupBoxImportAndExport})
        g->setObjectName(QStringLiteral("ButtonPanelGroup"));
    for (QToolButton *b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel, ui->toolButtonBrowse,
                           ui->toolButtonLocalUpgrade, ui->toolButtonOnlineUpgrade, ui->toolButtonImportConfig,
                           ui->toolButtonExportConfig, ui->toolButtonImportLog, ui->toolButtonExportLog})
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

COtherToolFunctionConfig::~COtherToolFunctionConfig() = default;

// Hides the local upgrade controls only when both the board text and the exact build date match;
// the same board with another build keeps them. The result tells readRecord whether the row is
// shown.
bool COtherToolFunctionConfig::showLocalRow(const ConfigRecord &r)
{
    const bool locked = r.text(BoardText, BoardWidth).contains(QLatin1String(LockedBoard)) &&
                        r.int32(BuildYear) == 2014 && r.int32(BuildMonth) == 9 && r.int32(BuildDay) == 26;
    for (QWidget *w : {static_cast<QWidget *>(ui->labelLocalUpgrade), static_cast<QWidget *>(ui->labelFileName),
                       static_cast<QWidget *>(ui->lineEditFilePath), static_cast<QWidget *>(ui->toolButtonBrowse),
                       static_cast<QWidget *>(ui->toolButtonLocalUpgrade)})
        w->setVisible(!locked);
    return !locked;
}

bool COtherToolFunctionConfig::showOnlineRow(const ConfigRecord &r)
{
    const bool present = r.uint8(OnlinePresent) != 0;
    ui->labelUpgradeOnlineUpgrade->setVisible(present);
    ui->labelOnlineUpgradeVersion->setVisible(present);
    // Hidden first and shown again only at the very end, so each early return leaves the row
    // without an upgrade button.
    ui->toolButtonOnlineUpgrade->setVisible(false);
    if (!present)
        return false;
    if (r.int32(OnlineQuery) <= 0) {
        ui->labelOnlineUpgradeVersion->setText(tr("Online Failed"));
        return true;
    }
    // Zero-padded to the form 2014-09-26, so that comparing bytes compares dates: a release of
    // 2015-03-01 sorts after it and counts as newer. An equal date does not.
    const QByteArray build =
        QString::asprintf("%04d-%02d-%02d", r.int32(BuildYear), r.int32(BuildMonth), r.int32(BuildDay)).toLatin1();
    QByteArray release = r.bytes(OnlineDate, OnlineDateWidth);
    // The date field is padded to a fixed width, so it is cut at its first zero byte; without one,
    // all 16 bytes count.
    release.truncate(release.indexOf('\0') < 0 ? release.size() : release.indexOf('\0'));
    // Byte for byte, as the device's dates are written.
    if (r.int32(OnlineAvailable) <= 0 || std::strcmp(release.constData(), build.constData()) <= 0) {
        ui->labelOnlineUpgradeVersion->setText(tr("Online Version New"));
        return true;
    }
    const QString name = r.text(OnlineName, OnlineNameWidth);
    // Only the version part is shown: for a name such as ABC_V4.02, "_V" is found at 3 and the
    // text from 4 on is V4.02. A name without "_V" is shown whole.
    const int v = name.indexOf(QLatin1String("_V"));
    ui->labelOnlineUpgradeVersion->setText(v >= 0 ? name.mid(v + 1) : name);
    ui->toolButtonOnlineUpgrade->setVisible(true);
    return true;
}

void COtherToolFunctionConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update OtherToolFunctionConfig";
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    const ConfigRecord r = record();
    ui->lineEditFilePath->clear();
    const bool local = showLocalRow(r);
    const bool online = showOnlineRow(r);
    // The group box goes only when neither row is left in it.
    ui->groupBoxUpgrade->setVisible(local || online);

    // Through no selection, so the dependent fields follow every record.
    for (QComboBox *c : {ui->comboBoxAutoReboot, ui->comboBoxAtTime, ui->comboBoxAutoDelete})
        c->setCurrentIndex(-1);
    // Coming from index -1, even a value equal to the previous record's is a change of index, so
    // the slots that show or hide the dependent fields run again.
    ConfigListMapping::load(r, RebootDay, ConfigListMapping::Int32, ui->comboBoxAutoReboot);
    ConfigListMapping::load(r, RebootHour, ConfigListMapping::Int32, ui->comboBoxAtTime);
    const int days = r.int32(DeleteDays);
    // Zero or less means never delete. The days field then holds 1, ready for a switch to the
    // custom choice. A larger number such as 300 is cut to 255 by onDaysAgoChanged as the text is
    // set.
    ui->comboBoxAutoDelete->setCurrentIndex(days > 0 ? 1 : 0);
    ui->lineEditDaysAgo->setText(days > 0 ? QString::number(days) : QStringLiteral("1"));

    // Both flags must be set for the automatic upgrade to be offered; writeRecord relies on the
    // check box being hidden otherwise.
    const bool offered = r.uint8(UpgradeFlagA) != 0 && r.uint8(UpgradeFlagB) != 0;
    ui->labelOnlineUpgrade->setVisible(offered);
    ui->checkBoxAutoUpgrade->setVisible(offered);
    if (offered)
        ui->checkBoxAutoUpgrade->setChecked(r.uint8(AutoUpgrade) != 0);
}

bool COtherToolFunctionConfig::writeRecord()
{
    ConfigRecord r = record();
    ConfigListMapping::store(r, RebootDay, ConfigListMapping::Int32, ui->comboBoxAutoReboot);
    ConfigListMapping::store(r, RebootHour, ConfigListMapping::Int32, ui->comboBoxAtTime);
    // With no row selected the stored days stay as they are. Row 0 stores 0, the other row the
    // number in the field.
    if (ui->comboBoxAutoDelete->currentIndex() >= 0)
        r.setInt32(DeleteDays, ui->comboBoxAutoDelete->currentIndex() == 0 ? 0 : ui->lineEditDaysAgo->text().toInt());
    // isHidden tells whether readRecord hid the box itself. isVisible would also be false whenever
    // the page around it is not on screen, and the choice would then be skipped.
    if (!ui->checkBoxAutoUpgrade->isHidden())
        r.setUInt8(AutoUpgrade, ui->checkBoxAutoUpgrade->isChecked() ? 1 : 0);
    return true;
}

void COtherToolFunctionConfig::onAutoRebootDayChanged(int index)
{
    // Index -1 is the passing state set by readRecord; the real index follows. Row 0 is "Never",
    // which needs no hour.
    if (index < 0)
        return;
    ui->labelAt->setVisible(index != 0);
    ui->comboBoxAtTime->setVisible(index != 0);
}

void COtherToolFunctionConfig::onAutoDeleteChanged(int index)
{
    if (index < 0)
        return;
    ui->lineEditDaysAgo->setVisible(index != 0);
    ui->labelDaysAgo->setVisible(index != 0);
}

void COtherToolFunctionConfig::onDaysAgoChanged(const QString &text)
{
    // Setting the text runs this slot once more, now with a number in range, so it ends there.
    // Empty text reads as 0 and becomes 1, and 999 becomes 255.
    const int days = text.toInt();
    if (days > 255)
        ui->lineEditDaysAgo->setText(QStringLiteral("255"));
    else if (days < 1)
        ui->lineEditDaysAgo->setText(QStringLiteral("1"));
}

void COtherToolFunctionConfig::onBtnLocalUpgradeBrowse()
{
    const QString path =
        seams().chooseUpgradeFile
            ? seams().chooseUpgradeFile(this)
            : QFileDialog::getOpenFileName(this, tr("Upgrade File"), QStringLiteral("/"), QStringLiteral("*zip *.bin"));
    // An empty path means that the chooser was cancelled; the path chosen earlier stays.
    if (path.isEmpty())
        return;
    if (path.size() > MaxUpgradePath) {
        FancyMessageBox::showMessage(tr("The upgrade filepath is too long!"));
        return;
    }
    ui->lineEditFilePath->setText(path);
}

void COtherToolFunctionConfig::onBtnLocalUpgradeUpgrade()
{
    const QString path = ui->lineEditFilePath->text();
    if (path.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select a upgrade file!"));
        return;
    }
    // A typed path is held to the limit of a chosen one.
    if (path.size() > MaxUpgradePath) {
        FancyMessageBox::showMessage(tr("The upgrade filepath is too long!"));
        return;
    }
    // The bytes belong to this local, so the pointer is valid only while the signal is being
    // emitted; a receiver that needs the path later must copy it. The last argument is 0 for a
    // file and 1 for the online version.
    QByteArray local = path.toUtf8();
    emit startUpgrade(local.data(), int(path.size()), 0);
    emit returnToMainPanel();
}

void COtherToolFunctionConfig::onBtnOnlineUpgradeUpgrade()
{
    // Copied into a member, which outlives this slot, unlike the path of a local upgrade. Clearing
    // first leaves zeros behind a shorter copy.
    std::memset(m_onlineRecord, 0, sizeof m_onlineRecord);
    const QByteArray online = record().bytes(OnlineRecord, OnlineRecordLength);
    std::memcpy(m_onlineRecord, online.constData(), size_t(online.size()));
    emit startUpgrade(m_onlineRecord, OnlineRecordLength, 1);
    emit returnToMainPanel();
}

void COtherToolFunctionConfig::onBtnExportConfig()
{
    const QString folder = seams().chooseExportFolder
                               ? seams().chooseExportFolder(this)
                               : QFileDialog::getExistingDirectory(this, tr("Export Config File"), QStringLiteral("/"),
                                                                   QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    // Kept for onUpdateExportDeviceConfig, which writes the file once the answer is in. The buffer
    // is cleared so that nothing of an earlier export remains in it.
    m_exportFolder = folder;
    std::memset(m_exportBuffer.get(), 0, TransferLength);
    emit getConfig(TransferType, m_exportBuffer.get(), TransferLength);
}

void COtherToolFunctionConfig::onUpdateExportDeviceConfig(long lDeviceID, int nChannel, int nType, char *, int nResult)
{
    // isOwnAnswer is given the page's own Type, so it serves for device and channel here; the
    // transfer type is compared separately. Without a chosen folder there is nothing to write.
    if (nResult <= 0 || !isOwnAnswer(Type, lDeviceID, nChannel) || nType != TransferType || m_exportFolder.isEmpty())
        return;
    const ConfigRecord r(m_exportBuffer.get(), TransferLength);
    // The transfer record holds the data length at 0, a 64-byte text at 4 and the data from 68 on:
    // 68 + 65536 = 65604, the TransferLength. The length comes from the answer, so it must fit
    // DataRoom before it is used.
    const int length = r.int32(0);
    if (length < 0 || length > DataRoom) {
        qCDebug(lcConfig) << "export answer with a data length of" << length << "refused";
        return;
    }
    // The text is part of the answer too, so it passes through SafePath before it becomes a file
    // name. With the text NVR1, left unchanged, at 14:05 on 31 January 2024 the name is
    // Cfg_NVR1_202401311405_.cfg.
    const QString name = QStringLiteral("Cfg_") + SafePath::component(r.text(4, 64)) + QStringLiteral("_") +
                         now().toString(QStringLiteral("yyyyMMddhhmm")) + QStringLiteral("_.cfg");
    const QString path = m_exportFolder + QStringLiteral("/") + name;
    if (!SafePath::isInside(m_exportFolder, path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Success is reported only after every byte was written; an empty data area gives an empty
    // file.
    if (file.write(r.bytes(68, size_t(length))) != length)
        return;
    file.close();
    FancyMessageBox::showMessage(tr("Export Config Success!"));
}

void COtherToolFunctionConfig::onBtnImportConfig()
{
    const QString path =
        seams().chooseImportFile
            ? seams().chooseImportFile(this)
            : QFileDialog::getOpenFileName(this, tr("Import Config File"), QStringLiteral("/"), tr("Cfg (*.cfg)"));
    if (path.isEmpty())
        return;
    std::memset(m_importBuffer.get(), 0, TransferLength);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Reads at most what the data area holds. The record is laid out as in an export, with the
    // text at 4 left zero.
    const QByteArray data = file.read(DataRoom);
    ConfigRecord r(m_importBuffer.get(), TransferLength);
    r.setInt32(0, int32_t(data.size()));
    r.setBytes(68, data);
    const CConfigTarget &target = CConfigTarget::current();
    // Noted before the signal goes out, so that an answer arriving during the emit is already
    // matched.
    m_importDevice = target.lDeviceID;
    m_importChannel = target.nChannel;
    emit saveConfig(TransferType, m_importBuffer.get(), TransferLength);
}

void COtherToolFunctionConfig::onUpdateDeviceImportConfigResult(long lDeviceID, int nChannel, int, int nResult)
{
    // Only the answer of the device the import went to counts, and a reboot
    // it needs goes to that device.
    if (m_importDevice <= 0 || lDeviceID != m_importDevice || nChannel != m_importChannel)
        return;
    const long device = m_importDevice;
    // Cleared before any message is shown, so one import takes one answer and a repeated one is
    // ignored.
    m_importDevice = 0;
    // -100 counts as success as well, but the device must restart for it.
    if (nResult > 0 || nResult == -100) {
        FancyMessageBox::showMessage(tr("Import Config Success!"));
        // A restart the import needs is asked for, as after a save.
        if (nResult == -100 && ConfigRestart::ask(device, tr("Import Config Success!"), QStringLiteral(" ")))
            emit returnToMainPanel();
        return;
    }
    FancyMessageBox::showMessage(tr("Import Config Failed!"));
}
