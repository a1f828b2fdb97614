/*
 * Edits the serial port record: onUpdateConfig fills the lists from an answer and writeRecord
 * stores the selections in the same record. Function and baud rate are matched by their text,
 * while data bits, stop bits and parity go through ConfigListMapping. A value without a matching
 * entry leaves its list unselected, and the field then keeps what the device sent.
 */
#include "cuartconfig.h"

#include "ui_cuartconfig.h"

#include "ConfigListMapping.h"
#include "ConfigLog.h"

namespace {

constexpr size_t FunctionOffset = 0, NameWidth = 32;
constexpr size_t DataBitsOffset = 36, StopBitsOffset = 40, ParityOffset = 44, BaudOffset = 48;
constexpr size_t NameCountOffset = 104;
// 100 names of 32 bytes from 108 end at 3308, the record's Length.
constexpr ConfigTable Names{108, NameWidth, 100};

} // namespace

cuartconfig::cuartconfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::cuartconfig>())
{
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->setupUi(this);
    for (QToolButton *b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("CommonToolButton"));
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CConfigPageBase::onOK);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CConfigPageBase::onApply);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
}

cuartconfig::~cuartconfig() = default;

void cuartconfig::showEvent(QShowEvent *event)
{
    CConfigPageBase::showEvent(event);
}

void cuartconfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    // Answers for another type, device or channel must not overwrite what the user sees here.
    if (!isOwnAnswer(nType, lDeviceID, nChannel))
        return;
    qCDebug(lcConfig) << "update UartConfig";
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    const ConfigRecord r = record();

    // The list is rebuilt for each answer, because the names come from the device and would
    // otherwise pile up.
    ui->comboBoxFunction->clear();
    const int names = r.count(NameCountOffset, Names.room);
    for (int i = 0; i < names; ++i)
        ui->comboBoxFunction->addItem(r.entry(Names, i).text(0, NameWidth));
    ui->comboBoxFunction->setCurrentIndex(ui->comboBoxFunction->findText(r.text(FunctionOffset, NameWidth)));
    // The entry's text is the number itself, 9600 being found as "9600", so entries must be plain
    // digits for writeRecord to read them back.
    ui->comboBoxBaudRate->setCurrentIndex(ui->comboBoxBaudRate->findText(QString::number(r.int32(BaudOffset))));
    ConfigListMapping::load(r, ParityOffset, ConfigListMapping::Int32, ui->comboBoxPartity);
    // The last argument, 5 here and 1 for the stop bits, has to be the same in load and in
    // writeRecord's store, or a save would change an untouched setting.
    ConfigListMapping::load(r, DataBitsOffset, ConfigListMapping::Int32, ui->comboBoxDataBits, 5);
    ConfigListMapping::load(r, StopBitsOffset, ConfigListMapping::Int32, ui->comboBoxStopBits, 1);

    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

bool cuartconfig::writeRecord()
{
    ConfigRecord r = record();
    // A list without a current item (a value the page does not know) sends
    // back what the device gave.
    if (ui->comboBoxFunction->currentIndex() >= 0)
        r.setText(FunctionOffset, NameWidth, ui->comboBoxFunction->currentText());
    if (ui->comboBoxBaudRate->currentIndex() >= 0)
        r.setInt32(BaudOffset, ui->comboBoxBaudRate->currentText().toInt());
    ConfigListMapping::store(r, DataBitsOffset, ConfigListMapping::Int32, ui->comboBoxDataBits, 5);
    ConfigListMapping::store(r, StopBitsOffset, ConfigListMapping::Int32, ui->comboBoxStopBits, 1);
    ConfigListMapping::store(r, ParityOffset, ConfigListMapping::Int32, ui->comboBoxPartity);
    return true;
}
