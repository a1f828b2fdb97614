/*
 * Edits a table of five DDNS entries through one set of widgets. readRecord fills the combo box
 * with the usable entries and shows the first. Choosing another item stores the widgets into the
 * entry shown before and then loads the new one, so edits to several entries gather in the record.
 * m_shownItem remembers which combo item the widgets currently belong to.
 */
#include "CNetARSPConfig.h"

#include "ui_CNetARSPConfig.h"

#include "ConfigLog.h"
#include "DeviceText.h"

#include <QIntValidator>
#include <QSignalBlocker>

namespace {

// Five entries of 344 bytes from offset 0 take up 1720 bytes.
constexpr ConfigTable Entries{0, 344, 5};

// Offsets within one entry, not within the whole record, so they are valid only on a view returned
// by entry.
enum Offset : size_t
{
    Enable = 0,
    Kind = 1,
    KindWidth = 67,
    UpdateInterval = 68,
    Server = 136,
    Port = 204,
    UserName = 208,
    Password = 272,
    TextWidth = 64,
};

} // namespace

CNetARSPConfig::CNetARSPConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetARSPConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetARSPConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->lineEditHostPort->setValidator(new QIntValidator(1, 65535, this));
    connect(ui->checkBoxEnableDDNS, &QCheckBox::stateChanged, this, &CNetARSPConfig::onstateChanged);
    connect(ui->comboBoxDDNSType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CNetARSPConfig::onchangedDDNSType);
}

CNetARSPConfig::~CNetARSPConfig() = default;

void CNetARSPConfig::onstateChanged(int state)
{
    if (state != Qt::Unchecked && state != Qt::Checked)
        return;
    const bool on = state == Qt::Checked;
    ui->lineEditHostIP->setEditEnabled(on);
    for (QLineEdit *edit :
         {ui->lineEditHostPort, ui->lineEditUpdateInterval, ui->lineEditFtpUser, ui->lineEditPassWord})
        edit->setEnabled(on);
}

// Combo positions differ from table indexes because "None" entries are left out: if entry 0 is
// "None", item 0 carries index 1. An item out of range, such as -1 from an empty list, maps to
// entry 0.
int CNetARSPConfig::entryOf(int item) const
{
    return item >= 0 && item < ui->comboBoxDDNSType->count() ? ui->comboBoxDDNSType->itemData(item).toInt() : 0;
}

void CNetARSPConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "updateARSPConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    {
        // Clearing and refilling changes the current index. Without the blocker onchangedDDNSType
        // would run and could store the old widget contents over the record just read.
        const QSignalBlocker block(ui->comboBoxDDNSType);
        ui->comboBoxDDNSType->clear();
        for (int i = 0; i < Entries.room; ++i) {
            const QString kind = DeviceText::read(r.entry(Entries, i), Kind, KindWidth);
            if (kind == QLatin1String("None"))
                continue;
            // The replacement name is for display only; storeEntry doesn't write Kind, so the
            // record keeps its own text.
            ui->comboBoxDDNSType->addItem(kind == QLatin1String("NanRui") ? QStringLiteral("IPServer") : kind, i);
        }
        ui->comboBoxDDNSType->setCurrentIndex(0);
    }
    // Set by hand because the blocked signal didn't do it; a stale value would make the next
    // switch store into the wrong entry.
    m_shownItem = 0;
    showEntry(entryOf(0));
    // After a failed read the address editor and the edits still follow the
    // entry's switch.
    const bool on = ui->checkBoxEnableDDNS->isChecked();
    ui->lineEditHostIP->setEnabled(true);
    // Needed even if the checkbox kept its state, since setChecked then emits no signal.
    onstateChanged(on ? Qt::Checked : Qt::Unchecked);
}

void CNetARSPConfig::showEntry(int entry)
{
    const ConfigRecord e = record().entry(Entries, entry);
    ui->checkBoxEnableDDNS->setChecked(e.uint8(Enable) != 0);
    ui->lineEditHostIP->setText(DeviceText::read(e, Server, TextWidth));
    // Taken back from the editor rather than from the record, so a change the editor makes to the
    // text on its own doesn't count as a user edit.
    m_shownServer = ui->lineEditHostIP->text();
    ui->lineEditHostPort->setText(QString::number(e.int32(Port)));
    ui->lineEditUpdateInterval->setText(QString::number(e.int32(UpdateInterval)));
    ui->lineEditFtpUser->setText(DeviceText::read(e, UserName, TextWidth));
    ui->lineEditPassWord->setText(DeviceText::read(e, Password, TextWidth));
}

void CNetARSPConfig::storeEntry(int entry)
{
    ConfigRecord e = record().entry(Entries, entry);
    e.setUInt8(Enable, ui->checkBoxEnableDDNS->isChecked() ? 1 : 0);
    // An untouched server field keeps its original bytes in the record.
    if (ui->lineEditHostIP->text() != m_shownServer)
        DeviceText::write(e, Server, TextWidth, ui->lineEditHostIP->text());
    // toInt gives 0 for an empty or non-numeric text, and that 0 is stored.
    e.setInt32(Port, ui->lineEditHostPort->text().toInt());
    e.setInt32(UpdateInterval, ui->lineEditUpdateInterval->text().toInt());
    DeviceText::write(e, UserName, TextWidth, ui->lineEditFtpUser->text());
    DeviceText::write(e, Password, TextWidth, ui->lineEditPassWord->text());
}

void CNetARSPConfig::onchangedDDNSType(int index)
{
    if (index < 0)
        return;
    // The store has to precede showEntry, which overwrites the widgets and would lose the edits to
    // the previous entry.
    if (index != m_shownItem)
        storeEntry(entryOf(m_shownItem));
    showEntry(entryOf(index));
    m_shownItem = index;
}

bool CNetARSPConfig::writeRecord()
{
    // Storing the current entry is enough, because the others were stored when the selection moved
    // away from them.
    storeEntry(entryOf(ui->comboBoxDDNSType->currentIndex()));
    return true;
}
