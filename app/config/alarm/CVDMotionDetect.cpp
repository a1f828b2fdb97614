/*
 * Extends the linkage page with motion settings: sensitivity, alarm sound, a cell region and a
 * humanoid rule for the current channel. Loading a record fills the widgets and offers both region
 * dialogs the same masks; the region button only emits catchPicture(), and onUpdateCapturePic()
 * then opens the editor that fits the humanoid box and the record's flags. Edits stay in the
 * dialogs until writeOwn() copies them into the record when the page saves.
 */
#include "CVDMotionDetect.h"

#include "CAreaSelect.h"
#include "CConfigTarget.h"
#include "CPeaInHumanPed.h"
#include "CQivAreaSelect.h"
#include "ConfigListMapping.h"
#include "SensitivityList.h"
#include "ui_CVDMotionDetect.h"

#include <cstring>

namespace {

constexpr size_t HumanoidA = 6, HumanoidB = 7, HumanoidRules = 8, SoundList = 9;
constexpr size_t Rows = 24, Columns = 28, EnableByte = 32, Sensitivity = 36, Region = 40;
constexpr size_t AlarmSound = 2517, SoundId = 2716, GridValid = 2724;
// The pieces follow each other: 2728 + 64 * 1056 = 70312 starts the ability table, and 70312 + 64
// * 36 = 72616 is the sound count.
constexpr ConfigTable HumanoidTable{2728, 1056, 64};
constexpr ConfigTable HumanoidAbilityTable{70312, 36, 64};
constexpr size_t SoundCount = 72616;
constexpr ConfigTable Sounds{72620, 156, 100};
// These are 32 row masks of 4 bytes; from offset 40 they end at 168, where the linkage block
// begins.
constexpr size_t RegionBytes = 128;

LinkagePageLayout motionLayout()
{
    LinkagePageLayout l;
    l.type = CVDMotionDetect::Type;
    l.size = CVDMotionDetect::Size;
    l.block = 168;
    l.enableByte = EnableByte;
    l.channelsA = 12;
    l.channelsB = 16;
    l.alarmOutputs = 20;
    l.context = "CVDMotionDetect";
    l.debugLine = "update VDMotionDetect";
    l.interval = true;
    return l;
}

} // namespace

CVDMotionDetect::CVDMotionDetect(QWidget *parent) : CLinkagePage(parent, motionLayout()), m_ui(new Ui::CVDMotionDetect)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVDMotionDetect"));
    m_ui->setupUi(this);
    SensitivityList::fill(m_ui->comboBoxSensitivity, "CVDMotionDetect");
    m_ui->comboBoxAlarmSound->addItem(tr("OFF"));
    m_ui->comboBoxAlarmSound->addItem(tr("ON"));
    // The dialogs must exist before setUpLinkage() connects the enable box, whose handler passes
    // them to the enable rule.
    m_qivArea = new CQivAreaSelect(this);
    m_qivArea->hide();
    m_area = new CAreaSelect(this);
    m_area->hide();
    m_humanoid = new CPeaInHumanPed(this);
    m_humanoid->hide();
    setUpLinkage(m_ui->checkBoxEnable);
    connect(m_ui->comboBoxAlarmSound, &QComboBox::currentIndexChanged, this, &CVDMotionDetect::onAlarmSoundSelected);
    connect(m_ui->checkBoxHumanoidDetect, &QCheckBox::stateChanged, this,
            &CVDMotionDetect::onUpdateHumanoidDetectCheckState);
    connect(m_ui->toolButtonRegionSetting, &QToolButton::clicked, this, &CVDMotionDetect::onBtnRegionSetting);
    m_ui->toolButtonRegionSetting->setObjectName(QStringLiteral("NormalControlButton"));
    m_ui->checkBoxHumanoidDetect->hide();
}

CVDMotionDetect::~CVDMotionDetect()
{
    delete m_ui;
}

QToolButton *CVDMotionDetect::regionButton() const
{
    return m_ui->toolButtonRegionSetting;
}

// Looks at the counts alone, while gridRows() and gridColumns() also need the GridValid byte and
// give 0 without it.
bool CVDMotionDetect::hasGrid() const
{
    return record().int32(Rows) > 0 && record().int32(Columns) > 0;
}

short CVDMotionDetect::gridRows() const
{
    return record().uint8(GridValid) ? short(record().int32(Rows)) : 0;
}

short CVDMotionDetect::gridColumns() const
{
    return record().uint8(GridValid) ? short(record().int32(Columns)) : 0;
}

// Follows the channel that is current at the time of the call, which may have no entry, so callers
// test isValid() first.
ConfigRecord CVDMotionDetect::humanoidRule() const
{
    return record().entry(HumanoidTable, CConfigTarget::current().nChannel);
}

ConfigRecord CVDMotionDetect::humanoidAbility() const
{
    return record().entry(HumanoidAbilityTable, CConfigTarget::current().nChannel);
}

bool CVDMotionDetect::humanoidRules() const
{
    return m_ui->checkBoxHumanoidDetect->isChecked() && record().uint8(HumanoidRules) != 0;
}

LinkageHeader CVDMotionDetect::header(const ConfigRecord &r) const
{
    LinkageHeader h = CLinkagePage::header(r);
    // On an IP camera the row is the camera's alarm light, where it has one.
    h.showMessage = h.showMessage || CConfigTarget::current().ability(186);
    return h;
}

// The general rule runs first; the region button and the sound type are then set again, because
// they depend on more than the enable box. The dialogs are spared since, as children of the page,
// they would be disabled with it.
void CVDMotionDetect::onEnableCheckStatusChanged(int state)
{
    linkage()->applyEnableRule(state, {m_ui->checkBoxEnable, m_area, m_qivArea, m_humanoid});
    // The rule editor needs no grid; the region does.
    m_ui->toolButtonRegionSetting->setEnabled(state == Qt::Checked && (humanoidRules() || hasGrid()));
    const bool sound = state == Qt::Checked && m_ui->comboBoxAlarmSound->currentIndex() == 1;
    m_ui->comboBoxSoundPlayType->setEnabled(sound);
    m_ui->labelSoundPlayType->setEnabled(sound);
}

// A ticked box without the HumanoidRules byte changes neither the label nor the button, because
// the region is then still edited as cells.
void CVDMotionDetect::onUpdateHumanoidDetectCheckState(int state)
{
    if (state != Qt::Unchecked) {
        if (record().uint8(HumanoidRules)) {
            m_ui->labelRegion->setText(tr("Rule"));
            m_ui->toolButtonRegionSetting->setEnabled(m_ui->checkBoxEnable->isChecked());
        }
        return;
    }
    m_ui->toolButtonRegionSetting->setEnabled(hasGrid());
    m_ui->labelRegion->setText(tr("Region"));
}

void CVDMotionDetect::onAlarmSoundSelected(int index)
{
    m_ui->comboBoxSoundPlayType->setEnabled(index != 0);
    m_ui->labelSoundPlayType->setEnabled(index != 0);
}

void CVDMotionDetect::readOwn(const ConfigRecord &r)
{
    SensitivityList::load(r, Sensitivity, m_ui->comboBoxSensitivity);
    if (CConfigTarget::current().nDeviceType == 2 && CConfigTarget::current().ability(186))
        m_ui->labelShowMessage->setText(tr("Alarm Lights"));
    else
        m_ui->labelShowMessage->setText(tr("Show Message"));
    const bool sound = CConfigTarget::current().ability(185);
    m_ui->labelAlarmSound->setVisible(sound);
    m_ui->comboBoxAlarmSound->setVisible(sound);
    ConfigListMapping::load(r, AlarmSound, ConfigListMapping::Byte, m_ui->comboBoxAlarmSound);
    const bool soundOn = r.uint8(AlarmSound) != 0;
    m_ui->comboBoxSoundPlayType->setEnabled(soundOn);
    m_ui->labelSoundPlayType->setEnabled(soundOn);
    m_ui->comboBoxSoundPlayType->clear();
    const bool list = r.uint8(SoundList) != 0;
    m_ui->comboBoxSoundPlayType->setVisible(list);
    m_ui->labelSoundPlayType->setVisible(list);
    if (list) {
        const int n = r.count(SoundCount, Sounds.room);
        // With ids 3, 7, 9 and 7 stored, entry 1 is chosen; an unknown id leaves the first entry
        // and an empty list gives -1. The id goes in as item data, where writeOwn() reads it back.
        int chosen = 0;
        for (int k = 0; k < n; ++k) {
            const ConfigRecord e = r.entry(Sounds, k);
            m_ui->comboBoxSoundPlayType->addItem(e.text(4, 152), e.int32(0));
            if (e.int32(0) == r.int32(SoundId))
                chosen = k;
        }
        m_ui->comboBoxSoundPlayType->setCurrentIndex(n > 0 ? chosen : -1);
    }
    m_ui->labelRegion->setText(tr("Region"));
    const ConfigRecord rule = humanoidRule();
    const bool humanoid = (r.uint8(HumanoidA) || r.uint8(HumanoidB)) && rule.isValid();
    {
        // Blocked so that the handler does not run before the rule editor has its data; it is
        // called directly below, which also covers a box whose state did not change.
        const QSignalBlocker block(m_ui->checkBoxHumanoidDetect);
        m_ui->checkBoxHumanoidDetect->setVisible(humanoid);
        m_ui->checkBoxHumanoidDetect->setChecked(humanoid && rule.uint8(0) != 0);
    }
    // The editor holds the channel's rule from every read on; a channel
    // outside the record's tables has none.
    m_humanoid->setRuleData(rule.isValid() ? rule.data() : nullptr, humanoidAbility().data());
    // The order matters: with the box clear the first call enables the region button from the grid
    // alone, and the second then takes the enable box into account.
    onUpdateHumanoidDetectCheckState(m_ui->checkBoxHumanoidDetect->checkState());
    onEnableCheckStatusChanged(m_ui->checkBoxEnable->checkState());
    unsigned int masks[CRegionDialog::MaxRows] = {};
    std::memcpy(masks, r.bytes(Region, RegionBytes).constData(), RegionBytes);
    // Without a valid grid both counts are 0, and setRegion() refuses them, keeping what the
    // dialog held.
    m_area->setRegion(gridRows(), gridColumns(), masks);
    m_qivArea->setRegion(gridRows(), gridColumns(), masks);
}

void CVDMotionDetect::writeOwn(ConfigRecord &r)
{
    SensitivityList::store(r, Sensitivity, m_ui->comboBoxSensitivity);
    if (r.uint8(SoundList) && m_ui->comboBoxSoundPlayType->currentIndex() >= 0)
        r.setInt32(SoundId, m_ui->comboBoxSoundPlayType->currentData().toInt());
    ConfigListMapping::store(r, AlarmSound, ConfigListMapping::Byte, m_ui->comboBoxAlarmSound);
    ConfigRecord rule = humanoidRule();
    if (rule.isValid() && (r.uint8(HumanoidA) || r.uint8(HumanoidB))) {
        rule.setBytes(0, m_humanoid->ruleData());
        // The editor's bytes start at offset 0 and overwrite the flag there, so the check box is
        // written after them.
        rule.setUInt8(0, m_ui->checkBoxHumanoidDetect->isChecked() ? 1 : 0);
    }
    // Without a valid grid in the record the dialogs hold no region of its,
    // and the device's bytes go back as read.
    if (gridRows() <= 0 || gridColumns() <= 0)
        return;
    unsigned int masks[CRegionDialog::MaxRows] = {};
    // The humanoid box decides which drawing counts: the rectangle when ticked, the free cells
    // otherwise. The other dialog then takes the same masks, so both show the saved region after a
    // switch.
    CRegionDialog *from = m_ui->checkBoxHumanoidDetect->isChecked() ? static_cast<CRegionDialog *>(m_qivArea) : m_area;
    CRegionDialog *to = from == m_area ? static_cast<CRegionDialog *>(m_qivArea) : m_area;
    from->getRegion(masks);
    r.setBytes(Region, QByteArray(reinterpret_cast<const char *>(masks), RegionBytes));
    to->setRegion(gridRows(), gridColumns(), masks);
}

void CVDMotionDetect::onBtnRegionSetting()
{
    emit catchPicture();
}

void CVDMotionDetect::onUpdateCapturePic(QString strFile)
{
    // A picture that comes in after the page is hidden, or while an editor is open, is dropped.
    if (!isVisible() || m_area->isVisible() || m_qivArea->isVisible() || m_humanoid->isVisible())
        return;
    CRegionDialog *dialog = m_area;
    if (humanoidRules()) {
        if (!humanoidRule().isValid())
            return;
        // Every opening starts from the rule the page holds: a cancelled
        // drawing is gone.
        const QByteArray held = m_humanoid->ruleData();
        m_humanoid->setRuleData(held.constData(), humanoidAbility().data());
        m_humanoid->onUpdateCapturePic(strFile);
        // Events are still processed until the editor closes, so another picture can arrive
        // meanwhile; the visibility test above drops it.
        m_humanoid->exec();
        return;
    }
    if (m_ui->checkBoxHumanoidDetect->isChecked())
        dialog = m_qivArea;
    dialog->setPicture(strFile);
    // Modal for the user; the page does not wait on it (the region reaches
    // the record when the page saves).
    dialog->open();
}
