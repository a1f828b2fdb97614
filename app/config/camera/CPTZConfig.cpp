/*
 * Edits two serial ports of one channel with the same pair of functions. port() supplies the
 * widgets and the constants supply the offsets, so loadPort and storePort need not know which port
 * they handle. readRecord fills both sets of widgets from the page's record, and writeRecord puts
 * them back into the same record. The channel is asked of CConfigTarget on each call and is not
 * kept here.
 */
#include "CPTZConfig.h"

#include "ui_CPTZConfig.h"

#include "CConfigTarget.h"
#include "ConfigListMapping.h"
#include "ConfigLog.h"

namespace {

// The regions touch: 64 entries of 60 bytes from 3084 end at 6924, where the name count stands,
// and 100 names of 32 bytes from 6928 end at 10128, where the RS485 entries start.
constexpr size_t PtzEntries = 3084, PtzNameCount = 6924, PtzNames = 6928;
// The same layout again; its last name ends at 17172, which is Length.
constexpr size_t Rs485Entries = 10128, Rs485NameCount = 13968, Rs485Names = 13972;
constexpr int EntrySize = 60, Channels = 64, NameWidth = 32, NameRoom = 100;
// Offsets within one entry. The protocol name fills the 32 bytes before Address.
constexpr size_t Protocol = 0, Address = 32, DataBits = 44, StopBits = 48, Parity = 52, BaudRate = 56;
constexpr int HighestAddress = 255;

} // namespace

CPTZConfig::CPTZConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CPTZConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CPTZConfig"));
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->setupUi(this);
    for (QLineEdit *address : {ui->lineEditAddress, ui->lineEditAddress485}) {
        // Four characters leave room to type a number such as 2555, which clampAddress then turns
        // into 255.
        address->setMaxLength(4);
        connect(address, &QLineEdit::textChanged, this, [address] { clampAddress(address); });
    }
    for (QToolButton *b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CConfigPageBase::onOK);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CConfigPageBase::onApply);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares it.
CPTZConfig::~CPTZConfig() = default;

// Its own setText raises textChanged and runs it once more; that run finds 255 or 1 in range and
// stops. Empty text or a lone minus sign fails the conversion and stays, so typing can go on.
void CPTZConfig::clampAddress(QLineEdit *address)
{
    bool ok = false;
    const int value = address->text().toInt(&ok);
    if (ok && value > HighestAddress)
        address->setText(QString::number(HighestAddress));
    else if (ok && value < 0)
        address->setText(QStringLiteral("1"));
}

// The values are matched to Port's members by position. Five of them are QComboBox pointers, so a
// wrong order would still compile.
CPTZConfig::Port CPTZConfig::port(bool rs485) const
{
    if (rs485)
        return {ui->comboBoxProtocol485, ui->comboBoxBaudRate485, ui->comboBoxDataBits485,
                ui->comboBoxStopBits485, ui->comboBoxPartity485,  ui->lineEditAddress485};
    return {ui->comboBoxProtocol, ui->comboBoxBaudRate, ui->comboBoxDataBits,
            ui->comboBoxStopBits, ui->comboBoxPartity,  ui->lineEditAddress};
}

void CPTZConfig::loadPort(const Port &port, size_t entries, size_t names, size_t count)
{
    const ConfigRecord r = record();
    const ConfigRecord e = r.entry(ConfigTable{entries, EntrySize, Channels}, CConfigTarget::current().nChannel);
    const QString name = e.text(Protocol, NameWidth);
    port.protocol->clear();
    const ConfigTable list{names, NameWidth, NameRoom};
    const int n = r.count(count, NameRoom);
    for (int i = 0; i < n; ++i)
        port.protocol->addItem(r.entry(list, i).text(0, NameWidth));
    // An empty list has no current item, and storePort then leaves the stored name alone. Among
    // equal names the last one is selected.
    int current = port.protocol->count() ? 0 : -1;
    for (int i = 0; i < port.protocol->count(); ++i)
        if (port.protocol->itemText(i) == name)
            current = i;
    port.protocol->setCurrentIndex(current);
    // This also runs clampAddress, so a stored 300 is shown as 255 and the next save writes 255.
    port.address->setText(QString::number(e.int32(Address)));
    // The rate is looked up by its text. One that is not in the list gives -1, which storePort
    // takes as a sign to keep the stored rate.
    port.baudRate->setCurrentIndex(e.isValid() ? port.baudRate->findText(QString::number(e.int32(BaudRate))) : -1);
    // storePort repeats these fields with the same 5 and 1; change both sides together.
    ConfigListMapping::load(e, DataBits, ConfigListMapping::Int32, port.dataBits, 5);
    ConfigListMapping::load(e, StopBits, ConfigListMapping::Int32, port.stopBits, 1);
    ConfigListMapping::load(e, Parity, ConfigListMapping::Int32, port.parity);
}

void CPTZConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "Update PTZ Config";
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    // Both ports are loaded even when nResult is 0.
    loadPort(port(false), PtzEntries, PtzNames, PtzNameCount);
    loadPort(port(true), Rs485Entries, Rs485Names, Rs485NameCount);
}

void CPTZConfig::storePort(const Port &port, size_t entries)
{
    ConfigRecord e = record().entry(ConfigTable{entries, EntrySize, Channels}, CConfigTarget::current().nChannel);
    // A list without a current item (a name or rate the device does not
    // offer) sends back what the device gave.
    if (port.protocol->currentIndex() >= 0)
        e.setText(Protocol, NameWidth, port.protocol->currentText());
    bool ok = false;
    const int address = port.address->text().toInt(&ok);
    // Text that is not a number, such as an empty field, is stored as 0.
    e.setInt32(Address, ok ? address : 0);
    if (port.baudRate->currentIndex() >= 0)
        e.setInt32(BaudRate, port.baudRate->currentText().toInt());
    ConfigListMapping::store(e, DataBits, ConfigListMapping::Int32, port.dataBits, 5);
    ConfigListMapping::store(e, StopBits, ConfigListMapping::Int32, port.stopBits, 1);
    ConfigListMapping::store(e, Parity, ConfigListMapping::Int32, port.parity);
}

bool CPTZConfig::writeRecord()
{
    storePort(port(false), PtzEntries);
    storePort(port(true), Rs485Entries);
    // No input refuses the save, as storePort has a result for each case.
    return true;
}
