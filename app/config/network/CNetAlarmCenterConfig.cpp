/*
 * Edits one protocol entry of the record at a time. readRecord rebuilds the protocol list, gives
 * each item the index of its entry and shows the first one. A change of selection reaches
 * updateChangedType, which stores the form into the entry being left before it loads the new one;
 * m_shown remembers which item the form belongs to. writeRecord therefore has only the entry on
 * screen left to store.
 */
#include "CNetAlarmCenterConfig.h"

#include "ui_CNetAlarmCenterConfig.h"

#include "ConfigLog.h"
#include "DeviceFormRules.h"
#include "DeviceText.h"

#include <QIntValidator>
#include <QRegularExpressionValidator>

namespace {

// Start, size and number of the entries: 5 * 276 = 1380 bytes, the whole record.
constexpr ConfigTable Entries{0, 276, 5};

enum Offset : size_t
{
    Enable = 0,
    Protocol = 1,
    ProtocolWidth = 67,
    Server = 68,
    ServerWidth = 68,
    ServerChars = 15,
    Port = 136,
    AlarmReport = 272,
    LogReport = 273,
};

} // namespace

CNetAlarmCenterConfig::CNetAlarmCenterConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetAlarmCenterConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetAlarmCenterConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->lineEditServerName->setInputMask(QStringLiteral("000.000.000.000"));
    ui->lineEditServerName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(DeviceFormRules::maskedIPv4Pattern()), this));
    ui->lineEditFtpHostPort->setValidator(new QIntValidator(1, 65535, ui->lineEditFtpHostPort));
    connect(ui->checkBoxEnableAlarmCenter, &QCheckBox::stateChanged, this, &CNetAlarmCenterConfig::onstateChanged);
    connect(ui->comboBoxProtoType, &QComboBox::currentIndexChanged, this, &CNetAlarmCenterConfig::updateChangedType);
}

CNetAlarmCenterConfig::~CNetAlarmCenterConfig() = default;

void CNetAlarmCenterConfig::onstateChanged(int state)
{
    for (QWidget *w :
         {static_cast<QWidget *>(ui->lineEditServerName), static_cast<QWidget *>(ui->lineEditFtpHostPort),
          static_cast<QWidget *>(ui->checkBoxEnableAlarmReport), static_cast<QWidget *>(ui->checkBoxEnableLogReport)})
        w->setEnabled(state != Qt::Unchecked);
}

int CNetAlarmCenterConfig::entryOf(int item) const
{
    // An item's number is not its entry's number: if entry 1 is named "NONE", item 1 carries entry
    // 2. An item that does not exist has no valid data and gives entry 0.
    const QVariant data = ui->comboBoxProtoType->itemData(item);
    return data.isValid() ? data.toInt() : 0;
}

void CNetAlarmCenterConfig::showEntry(int entry)
{
    const ConfigRecord e = record().entry(Entries, entry);
    ui->checkBoxEnableAlarmCenter->setChecked(e.uint8(Enable) != 0);
    ui->lineEditServerName->setText(DeviceText::read(e, Server, ServerWidth));
    ui->lineEditFtpHostPort->setText(QString::number(e.int32(Port)));
    ui->checkBoxEnableAlarmReport->setChecked(e.uint8(AlarmReport) != 0);
    ui->checkBoxEnableLogReport->setChecked(e.uint8(LogReport) != 0);
}

void CNetAlarmCenterConfig::storeEntry(int entry)
{
    ConfigRecord e = record().entry(Entries, entry);
    e.setUInt8(Enable, ui->checkBoxEnableAlarmCenter->isChecked() ? 1 : 0);
    // The address as Latin-1 with its NUL; the bytes behind the NUL stay as
    // the device sent them.
    // An emptied field (the mask's bare dots) is an empty address.
    QByteArray server = ui->lineEditServerName->text().toLatin1().left(ServerChars);
    if (server == "...")
        server.clear();
    e.setBytes(Server, server + QByteArray(1, '\0'));
    e.setInt32(Port, ui->lineEditFtpHostPort->text().toInt());
    e.setUInt8(AlarmReport, ui->checkBoxEnableAlarmReport->isChecked() ? 1 : 0);
    e.setUInt8(LogReport, ui->checkBoxEnableLogReport->isChecked() ? 1 : 0);
}

void CNetAlarmCenterConfig::updateChangedType(int index)
{
    // m_shown still names the item being left. A cleared selection (-1) stores the form too, but
    // loads nothing and leaves m_shown as it was.
    if (index != m_shown && index != -1)
        storeEntry(entryOf(m_shown));
    if (index == -1)
        return;
    showEntry(entryOf(index));
    m_shown = index;
}

void CNetAlarmCenterConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "updateAlarmCenterConfig";
    setChildWidgetsEnabled(nResult != 0);
    {
        // Rebuilding the list stores nothing into any entry.
        const QSignalBlocker quiet(ui->comboBoxProtoType);
        ui->comboBoxProtoType->clear();
        const ConfigRecord r = record();
        for (int i = 0; i < Entries.room; ++i) {
            const ConfigRecord e = r.entry(Entries, i);
            if (DeviceText::bytes(e, Protocol, ProtocolWidth) != "NONE")
                ui->comboBoxProtoType->addItem(DeviceText::read(e, Protocol, ProtocolWidth), i);
        }
    }
    // The list was filled with its signals blocked, so updateChangedType has not run and the first
    // entry is loaded here.
    showEntry(entryOf(0));
    // setChecked emits nothing when the box keeps its state, so the fields are matched to the
    // switch by hand.
    onstateChanged(ui->checkBoxEnableAlarmCenter->checkState());
    m_shown = 0;
}

bool CNetAlarmCenterConfig::writeRecord()
{
    storeEntry(entryOf(ui->comboBoxProtoType->currentIndex()));
    return true;
}
