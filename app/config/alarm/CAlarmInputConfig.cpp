/*
 * Shows and edits one alarm entry at a time out of a record that holds both kinds. readRecord()
 * works out which kinds the current channel has, fills the type list and passes the first one to
 * showAlarmEntry(), which points the linkage at that entry's block and loads the widgets. Choosing
 * another type runs the same loading again from the record. On a save, collect() writes the
 * entry's own fields, then lets the linkage check and store the rest, and the linkage's answer
 * decides whether the save goes on.
 */
#include "CAlarmInputConfig.h"

#include "CAlarmLinkage.h"
#include "CAlarmPeriod.h"
#include "CConfigTarget.h"
#include "ConfigListMapping.h"
#include "ConfigLog.h"
#include "ui_CAlarmInputConfig.h"

namespace {

// Record bytes that tell which linkage rows are offered, in the order LinkageHeader::read() takes
// them: phone report, record, snapshot, FTP, PTZ, write log.
constexpr int Offers[6] = {0, 9, 10, 4, 8, 5};
// Offsets from the start of the record, unlike the next group.
constexpr size_t AlarmTypeRow = 2, IpcEnableChangeable = 11, LocalInputs = 12, Digital = 16, Analog = 20;
// SensorType and Block count from the start of an entry, MobileMsg and MultiMedia from the start
// of its block. MobileMsg is thus at 8 + 2552 = 2560 in the entry, within its 2564 bytes.
constexpr size_t SensorType = 4, Block = 8, MobileMsg = 2552, MultiMedia = 2553;

} // namespace

CAlarmInputConfig::CAlarmInputConfig(QWidget *parent) : CAlarmEventPage(parent), m_ui(new Ui::CAlarmInputConfig)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CAlarmInputConfig"));
    m_ui->setupUi(this);
    m_alarmPeriod = new CAlarmPeriod(this);
    initConfigBuffer(Type, &m_config, Size);
    m_ui->comboBoxType->clear();
    m_ui->comboBoxType->addItem(tr("Normal Close"));
    m_ui->comboBoxType->addItem(tr("Normal Open"));
    // Has to come after setupUi() and the period dialog: the linkage looks up its widgets by
    // object name in its constructor and connects to the dialog there.
    m_linkage = new CAlarmLinkage(this, "CAlarmInputConfig", m_alarmPeriod, true);
    m_linkage->setModelessPeriod(true);
    for (QComboBox *c : {m_ui->comboBoxMobileMsg, m_ui->comboBoxMultiMedia}) {
        c->clear();
        c->addItem(tr("OFF"));
        c->addItem(tr("ON"));
    }
    // From here on these buttons cannot be found by their form names; use the m_ui pointers.
    for (QToolButton *b : {m_ui->toolButtonApply, m_ui->toolButtonOK, m_ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(m_ui->toolButtonOK, &QToolButton::clicked, this, &CAlarmEventPage::onOkUnlessRefused);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CConfigPageBase::onApply);
    connect(m_ui->comboBoxAlarmType, &QComboBox::currentIndexChanged, this, &CAlarmInputConfig::onAlarmTypeSelected);
    connect(m_ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CAlarmInputConfig::onEnableCheckStatusChanged);
}

CAlarmInputConfig::~CAlarmInputConfig()
{
    delete m_ui;
}

// The camera table ends at 28 + 64 * 2564 = 164124, exactly where the local entry begins. A record
// too short for the local entry gives an invalid one, so callers test isValid() before they use
// the result.
ConfigRecord CAlarmInputConfig::entry(int kind) const
{
    const ConfigRecord r = record();
    if (kind == 0)
        return r.fits(LocalEntry, EntrySize) ? ConfigRecord(r.data() + LocalEntry, EntrySize) : ConfigRecord();
    return r.entry(IpcEntries, m_ipcAlarmIndex);
}

// Row 0 of the type list means the local input just when the channel has one. With a camera alarm
// alone, row 0 is the camera's, and the result is 1.
int CAlarmInputConfig::chosenKind() const
{
    return m_ui->comboBoxAlarmType->currentIndex() == 0 && m_hasLocalAlarm ? 0 : 1;
}

void CAlarmInputConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update AlarmInputConfig";
    m_linkage->setAllChildrenEnabled(nResult != 0, m_ui->toolButtonCancel);
    const ConfigRecord r = record();
    const int channel = CConfigTarget::current().nChannel;
    const int analog = r.int32(Analog);
    // Both flags are cleared before the type list is refilled. clear() and the first addItem()
    // emit currentIndexChanged, and with the flags down onAlarmTypeSelected() does nothing. The
    // new values are therefore gathered in locals and set after the list is complete.
    m_hasLocalAlarm = m_hasIpcAlarm = false;
    // Digital channels follow the analog ones: with 4 analog channels, channel 6 uses camera entry
    // 2. For an analog channel the index keeps its former value, and no camera row is offered.
    if (channel >= analog)
        m_ipcAlarmIndex = channel - analog;
    for (QWidget *w : {static_cast<QWidget *>(m_ui->comboBoxMobileMsg), static_cast<QWidget *>(m_ui->labelMobileMsg),
                       static_cast<QWidget *>(m_ui->comboBoxMultiMedia), static_cast<QWidget *>(m_ui->labelMultiMedia)})
        w->hide();
    const bool typeRow = r.uint8(AlarmTypeRow) != 0;
    m_ui->labelAlarmType->setVisible(typeRow);
    m_ui->comboBoxAlarmType->setVisible(typeRow);
    m_ui->comboBoxAlarmType->clear();
    const int local = r.int32(LocalInputs);
    bool hasLocal = false, hasIpc = false;
    if (local != 0 && channel >= 0 && channel < local) {
        m_ui->comboBoxAlarmType->addItem(tr("Local Alarm"));
        hasLocal = true;
    }
    // A digital channel past the record's 64 camera entries has no entry.
    if (r.int32(Digital) != 0 && channel >= analog && r.entry(IpcEntries, m_ipcAlarmIndex).isValid()) {
        m_ui->comboBoxAlarmType->addItem(tr("IPC Alarm"));
        hasIpc = true;
    }
    m_hasLocalAlarm = hasLocal;
    m_hasIpcAlarm = hasIpc;
    // Local goes first, to match row 0 of the list when the channel has both kinds.
    if (m_hasLocalAlarm)
        showAlarmEntry(0, true);
    else if (m_hasIpcAlarm)
        showAlarmEntry(1, true);
}

void CAlarmInputConfig::onAlarmTypeSelected(int index)
{
    if (index == 0 && m_hasLocalAlarm)
        showAlarmEntry(0, false);
    else if (m_hasIpcAlarm)
        showAlarmEntry(1, false);
}

// Fills the page from one entry. load is true for a newly read record and false when the user
// merely switches the type.
void CAlarmInputConfig::showAlarmEntry(int kind, bool load)
{
    const ConfigRecord e = entry(kind);
    if (!e.isValid())
        return;
    // Set before onEnableCheckStatusChanged() runs, which uses it to decide whether the enable box
    // may be changed.
    m_alarmKind = kind;
    m_linkage->setBlock(ConfigRecord(e.data() + Block, CAlarmLinkage::BlockSize));
    const bool on = e.uint8(0) != 0;
    // Called directly because setChecked() below emits stateChanged on a change of state alone;
    // two entries with the same state would otherwise skip the rule.
    onEnableCheckStatusChanged(on ? Qt::Checked : Qt::Unchecked);
    ConfigListMapping::load(e, SensorType, ConfigListMapping::Int32, m_ui->comboBoxType);
    m_ui->checkBoxEnable->setChecked(on);
    LinkageHeader h = LinkageHeader::read(record(), Offers, Digital, Analog, 24);
    // The show-message row gets its visibility decided again just for a local entry of a new
    // record; in the other cases it stays as it is.
    h.keepShowMessage = !(load && kind == 0);
    if (load && kind == 0)
        qCDebug(lcConfig) << "_alarmPeriod->setTimePreiod()";
    m_linkage->load(h);
    ConfigListMapping::load(e, Block + MobileMsg, ConfigListMapping::Byte, m_ui->comboBoxMobileMsg);
    ConfigListMapping::load(e, Block + MultiMedia, ConfigListMapping::Byte, m_ui->comboBoxMultiMedia);
}

void CAlarmInputConfig::onEnableCheckStatusChanged(int state)
{
    const bool on = state == Qt::Checked;
    for (QComboBox *c : findChildren<QComboBox *>())
        c->setEnabled(on);
    for (QLabel *l : findChildren<QLabel *>())
        l->setEnabled(on);
    for (QWidget *w :
         {static_cast<QWidget *>(m_ui->toolButtoPeriodSetting), static_cast<QWidget *>(m_ui->checkBoxEnableAlarmOut),
          static_cast<QWidget *>(m_ui->checkBoxEnableRecord), static_cast<QWidget *>(m_ui->checkBoxEnableSnapshot),
          static_cast<QWidget *>(m_ui->checkBoxEnableTour), static_cast<QWidget *>(m_ui->lineEditAlarmOutDelay),
          static_cast<QWidget *>(m_ui->lineEditRecordDelay), static_cast<QWidget *>(m_ui->lineEditPTZActivitionParam),
          static_cast<QWidget *>(m_ui->lineEditInterval)})
        w->setEnabled(on);
    // Overrides the page's rule for the box itself: a local input can be switched at any time, a
    // camera alarm just when the record permits it.
    m_ui->checkBoxEnable->setEnabled(m_alarmKind == 0 || record().uint8(IpcEnableChangeable) != 0);
    // The loops above also caught the type row. It is enabled again, or a switched-off entry would
    // leave no way to reach the other one.
    m_ui->labelAlarmType->setEnabled(true);
    m_ui->comboBoxAlarmType->setEnabled(true);
}

bool CAlarmInputConfig::collect()
{
    const int kind = chosenKind();
    ConfigRecord e = entry(kind);
    if (!e.isValid() || (kind == 0 && !m_hasLocalAlarm) || (kind == 1 && !m_hasIpcAlarm))
        return false; // nothing the page shows for this channel
    e.setUInt8(0, m_ui->checkBoxEnable->isChecked() ? 1 : 0);
    // The contact type is written for a local input alone; a camera entry keeps the value it was
    // read with.
    if (kind == 0)
        ConfigListMapping::store(e, SensorType, ConfigListMapping::Int32, m_ui->comboBoxType);
    // The block is set again so that the linkage saves into the entry chosen now.
    m_linkage->setBlock(ConfigRecord(e.data() + Block, CAlarmLinkage::BlockSize));
    return m_linkage->save();
}
