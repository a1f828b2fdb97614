/*
 * Edits a registration record made of single header fields and two pairs of tables, one pair for
 * channels and one for alarm inputs. Each pair is described by a Table, and the same helpers serve
 * both. readRecord fills the header widgets and both lists; choosing a list item stores the shown
 * entry in the record and loads the chosen one. writeRecord stores the header and then the entry
 * on show, or all entries when "All" is chosen.
 */
#include "CNetSPVMNConfig.h"

#include "ui_CNetSPVMNConfig.h"

#include "CConfigTarget.h"
#include "ConfigLog.h"
#include "DeviceText.h"

#include <QIntValidator>
#include <QSignalBlocker>

namespace {

// The header ends where the tables begin: RegEffect is a four-byte value at 332, and 332 + 4 =
// 336. The ports take two bytes each, 66 to 67 and 68 to 69. TextWidth is the size of the five
// texts' fields and of a table identifier, not an offset.
enum Offset : size_t
{
    Enable = 0,
    SerIP = 1,
    SerPort = 66,
    LocalSer = 68,
    SerDNS = 134,
    DevNo = 198,
    RegPasswd = 262,
    HeartBeat = 328,
    RegEffect = 332,
    TextWidth = 64,
};

constexpr int SipAbility = 89;

void writeText(ConfigRecord &r, size_t offset, const QString &text)
{
    DeviceText::write(r, offset, TextWidth, text, DeviceText::FullWidth);
}

} // namespace

// Ties the two columns of a table to the widgets that show one entry. current is the entry whose
// values the edits hold, which differs from the list's index while "All" is chosen; count gives
// the number of entries and so also the index of "All".
struct CNetSPVMNConfig::Table
{
    ConfigTable ids;
    ConfigTable levels;
    QComboBox *list;
    QLineEdit *id;
    QLineEdit *level;
    int current = -1;
    int (*count)();
};

CNetSPVMNConfig::CNetSPVMNConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetSPVMNConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetSPVMNConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    // The columns lie end to end: 64 identifiers of 64 bytes from 336 reach 4432, and 64 levels of
    // 4 bytes reach 4688, where the alarm identifiers start. Those reach 8784 and their levels
    // 9040, inside the 9064-byte record.
    m_channels.reset(new Table{{336, 64, TableRoom},
                               {4432, 4, TableRoom},
                               ui->comboBoxChannel,
                               ui->lineEditChanSerialNo,
                               ui->lineEditChannelAlarmLevel,
                               -1,
                               &CNetSPVMNConfig::channelCount});
    m_alarms.reset(new Table{{4688, 64, TableRoom},
                             {8784, 4, TableRoom},
                             ui->comboBoxAlarm,
                             ui->lineEditAlarmSerialNo,
                             ui->lineEditAlarmLevel,
                             -1,
                             &CNetSPVMNConfig::alarmCount});
    ui->lineEditSerPort->setValidator(new QIntValidator(1, 65535, ui->lineEditSerPort));
    ui->lineEditLocalSer->setValidator(new QIntValidator(1, 65535, ui->lineEditLocalSer));
    connect(ui->comboBoxChannel, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CNetSPVMNConfig::onChangeCurrentIndexChannel);
    connect(ui->comboBoxAlarm, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CNetSPVMNConfig::onChangeCurrentIndexAlarm);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetSPVMNConfig::onCheckEnabledChanged);
}

// Defined here because the unique_ptr members need the full Ui class and Table to destroy them,
// and the header only declares both.
CNetSPVMNConfig::~CNetSPVMNConfig() = default;

// Adds both kinds of channel before limiting: 32 analog and 64 digital make 96, which is cut to
// the 64 entries a table can hold.
int CNetSPVMNConfig::channelCount()
{
    const CConfigTarget &t = CConfigTarget::current();
    return ConfigRecord::clampCount(t.nAnalogChannels + t.nDigitalChannels, TableRoom);
}

int CNetSPVMNConfig::alarmCount()
{
    return ConfigRecord::clampCount(CConfigTarget::current().nAlarmInputs, TableRoom);
}

void CNetSPVMNConfig::onCheckEnabledChanged(int state)
{
    const QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // The checkbox is left out so that the user can switch the page on again, and the base's
    // overlay is left alone too. Direct children are enough, since a disabled widget disables
    // those inside it.
    for (QWidget *child : children)
        if (child != ui->checkBoxEnable && child != overlay())
            child->setEnabled(state == Qt::Checked);
}

void CNetSPVMNConfig::readRecord(int nResult)
{
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    const bool on = r.uint8(Enable) != 0;
    // Called directly because setChecked sends no signal when the box already has this state.
    onCheckEnabledChanged(on ? Qt::Checked : Qt::Unchecked);
    ui->checkBoxEnable->setChecked(on);

    const bool sip = CConfigTarget::current().ability(SipAbility);
    ui->labelSip->setVisible(sip);
    ui->lineEditSip->setVisible(sip);
    const bool alarms = alarmCount() != 0;
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui->labelAlarm, ui->comboBoxAlarm, ui->labelAlarmSerialNo,
                                          ui->lineEditAlarmSerialNo, ui->labelAlarmLevel, ui->lineEditAlarmLevel})
        w->setVisible(alarms);

    // The device number is the one field behind both number edits.
    ui->lineEditSerSerialNo->setText(DeviceText::read(r, DevNo, TextWidth));
    ui->lineEditSerDNS->setText(DeviceText::read(r, SerDNS, TextWidth));
    ui->lineEditSerIP->setText(DeviceText::read(r, SerIP, TextWidth));
    ui->lineEditSerPort->setText(QString::number(r.uint16(SerPort)));
    ui->lineEditDevNo->setText(DeviceText::read(r, DevNo, TextWidth));
    ui->lineEditRegPasswd->setText(DeviceText::read(r, RegPasswd, TextWidth));
    ui->lineEditLocalSer->setText(QString::number(r.uint16(LocalSer)));
    ui->lineEditEffect->setText(QString::number(r.int32(RegEffect)));
    ui->lineEditHeartBeat->setText(QString::number(r.int32(HeartBeat)));

    fillList(*m_channels, channelCount());
    fillList(*m_alarms, alarmCount());
}

// Loads entry 0 and rebuilds the list as 1 to count plus "All", leaving the first item chosen so
// that list and edits agree. With a count of 0, "All" is the sole item and sits at index 0.
void CNetSPVMNConfig::fillList(Table &t, int count)
{
    showEntry(t, 0);
    // Without the block, clearing and refilling the list would run changeEntry, which stores the
    // edits into the record in the middle of the rebuild.
    const QSignalBlocker block(t.list);
    t.list->clear();
    for (int i = 1; i <= count; ++i)
        t.list->addItem(QString::number(i));
    t.list->addItem(tr("All"));
    t.list->setCurrentIndex(0);
}

void CNetSPVMNConfig::showEntry(Table &t, int entry)
{
    const ConfigRecord r = record();
    t.current = entry;
    t.id->setText(DeviceText::read(r.entry(t.ids, entry), 0, TextWidth));
    t.level->setText(QString::number(r.entry(t.levels, entry).int32(0)));
}

// Writes through views of the record, so the values land in the page's buffer without being copied
// back.
void CNetSPVMNConfig::storeEntry(const Table &t, int entry)
{
    const ConfigRecord r = record();
    ConfigRecord id = r.entry(t.ids, entry);
    writeText(id, 0, t.id->text());
    r.entry(t.levels, entry).setInt32(0, t.level->text().toInt());
}

// Keeps edits when the user moves between entries. Going from item 1 to item 3 stores the edits in
// entry 0, then loads entry 2. From "All" back to the entry shown before it, nothing is stored or
// reloaded, as current never moved.
void CNetSPVMNConfig::changeEntry(Table &t, int index)
{
    // A negative index means that the list has no selection.
    if (index == t.current || index < 0)
        return;
    storeEntry(t, t.current);
    // "All" keeps the entry shown before it; its values reach every entry
    // only through a save made while it is still chosen.
    if (index == t.count())
        return;
    showEntry(t, index);
}

void CNetSPVMNConfig::onChangeCurrentIndexChannel(int index)
{
    changeEntry(*m_channels, index);
}

void CNetSPVMNConfig::onChangeCurrentIndexAlarm(int index)
{
    changeEntry(*m_alarms, index);
}

void CNetSPVMNConfig::saveTable(const Table &t, int count)
{
    const int selected = t.list->currentIndex();
    // "All" sits right behind the entries: with 3 channels the items have indexes 0 to 3, and
    // index 3 equals the count. This relies on the count being the same as when fillList built the
    // list.
    if (selected == count) {
        for (int i = 0; i < count; ++i)
            storeEntry(t, i);
    } else if (selected >= 0) {
        storeEntry(t, selected);
    }
}

bool CNetSPVMNConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    writeText(r, SerDNS, ui->lineEditSerDNS->text());
    writeText(r, SerIP, ui->lineEditSerIP->text());
    // The cast keeps the low 16 bits; the edit's validator holds typed ports to 65535, and an
    // empty edit gives 0.
    r.setUInt16(SerPort, uint16_t(ui->lineEditSerPort->text().toUInt()));
    writeText(r, DevNo, ui->lineEditSerSerialNo->text());
    writeText(r, DevNo, ui->lineEditDevNo->text());
    writeText(r, RegPasswd, ui->lineEditRegPasswd->text());
    r.setUInt16(LocalSer, uint16_t(ui->lineEditLocalSer->text().toUInt()));
    r.setInt32(RegEffect, ui->lineEditEffect->text().toInt());
    r.setInt32(HeartBeat, ui->lineEditHeartBeat->text().toInt());
    // Entries left earlier were already stored by changeEntry, so just the one on show, or the
    // "All" case, remains.
    saveTable(*m_channels, channelCount());
    saveTable(*m_alarms, alarmCount());
    return true;
}
