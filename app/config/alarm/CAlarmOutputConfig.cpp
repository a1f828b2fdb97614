/*
 * Shows the mode and status of up to eight alarm outputs from one configuration record and writes
 * them back on save. readRecord fills as many rows as outputCount allows, and writeRecord turns
 * the same rows into integers again. The radio buttons drive each other through signals: a button
 * of the All row sets a whole column through allToggled, and a change in one output comes back
 * through outputToggled, which works out the state of the All button for that mode.
 */
#include "CAlarmOutputConfig.h"

#include "CConfigTarget.h"
#include "ConfigLog.h"
#include "ui_CAlarmOutputConfig.h"

#include <QButtonGroup>

namespace {

constexpr size_t Count = 12;

// Each output takes 8 bytes, the mode first and the status 4 bytes later: output 0 has them at 16
// and 20, output 7 at 72 and 76.
size_t modeOffset(int i)
{
    return 16 + 8 * size_t(i);
}

size_t statusOffset(int i)
{
    return 20 + 8 * size_t(i);
}

} // namespace

CAlarmOutputConfig::CAlarmOutputConfig(QWidget *parent) : CConfigPageBase(parent), m_ui(new Ui::CAlarmOutputConfig)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CAlarmOutputConfig"));
    m_ui->setupUi(this);
    initConfigBuffer(Type, &m_config, Size);
    m_all[0] = m_ui->radioButton0_1;
    m_all[1] = m_ui->radioButton0_2;
    m_all[2] = m_ui->radioButton0_3;
    m_headers = {m_ui->label,   m_ui->label_2, m_ui->label_3, m_ui->label_4,
                 m_ui->label_5, m_ui->label_6, m_ui->label_7, m_ui->label_8};
    // The form's names count from 1, because 0 is the All row, while the lists count from 0:
    // radioButton3_2 becomes m_modes[1][2].
    for (int i = 1; i <= MaxOutputs; ++i) {
        for (int mode = 0; mode < 3; ++mode)
            m_modes[mode].append(findChild<QRadioButton *>(QStringLiteral("radioButton%1_%2").arg(i).arg(mode + 1)));
        m_status.append(findChild<QCheckBox *>(QStringLiteral("checkBox%1").arg(i)));
    }
    // The order follows the mode values, so that toggles[mode] recounts its own column.
    void (CAlarmOutputConfig::*const toggles[3])(bool) = {&CAlarmOutputConfig::onAutoBtnToggled,
                                                          &CAlarmOutputConfig::onManualBtnToggled,
                                                          &CAlarmOutputConfig::onCloseBtnToggled};
    for (int i = 0; i < MaxOutputs; ++i) {
        // One group per output keeps its three modes exclusive without touching the other outputs.
        auto *group = new QButtonGroup(this);
        for (int mode = 0; mode < 3; ++mode) {
            group->addButton(m_modes[mode][i]);
            connect(m_modes[mode][i], &QRadioButton::toggled, this, toggles[mode]);
        }
        m_groups.append(group);
        m_status[i]->setEnabled(false);
    }
    connect(m_ui->toolButtonOK, &QToolButton::clicked, this, &CConfigPageBase::onOK);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CConfigPageBase::onApply);
    connect(m_all[0], &QRadioButton::toggled, this, &CAlarmOutputConfig::onAutoAllToggled);
    connect(m_all[1], &QRadioButton::toggled, this, &CAlarmOutputConfig::onManualAllToggled);
    connect(m_all[2], &QRadioButton::toggled, this, &CAlarmOutputConfig::onCloseAllToggled);
    for (QToolButton *b : {m_ui->toolButtonApply, m_ui->toolButtonOK, m_ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

CAlarmOutputConfig::~CAlarmOutputConfig()
{
    delete m_ui;
}

// Callers index lists of eight with this result, so a count of 9 becomes 0 and is not cut down to
// 8.
int CAlarmOutputConfig::outputCount() const
{
    const int n = record().int32(Count);
    return n >= 1 && n <= MaxOutputs ? n : 0;
}

void CAlarmOutputConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update AlarmOutputConfig";
    setChildWidgetsEnabled(nResult != 0, m_ui->toolButtonCancel);
    // Has to follow the page-wide call, which spares only Cancel: the status is shown here, not
    // edited.
    for (QCheckBox *box : m_status)
        box->setEnabled(false);
    const int n = outputCount();
    if (n == 0) {
        // A count the page cannot show: nothing but Cancel is usable, and
        // nothing can be saved.
        setChildWidgetsEnabled(false, m_ui->toolButtonCancel);
        return;
    }
    // The All row goes by the target's number of outputs, not by the record's count.
    const bool all = CConfigTarget::current().nAlarmOutputs > 1;
    m_ui->labelAll->setVisible(all);
    for (QRadioButton *b : m_all)
        b->setVisible(all);
    for (int i = 0; i < MaxOutputs; ++i) {
        for (int mode = 0; mode < 3; ++mode)
            m_modes[mode][i]->setVisible(i < n);
        m_status[i]->setVisible(i < n);
        m_headers[i]->setVisible(i < n);
    }
    const ConfigRecord r = record();
    for (int i = 0; i < n; ++i) {
        const int mode = r.int32(modeOffset(i));
        // A mode outside 0 to 2 leaves the row's buttons as they were. Where a button does change,
        // its toggled signal brings the All row up to date.
        if (mode >= 0 && mode <= 2)
            m_modes[mode][i]->setChecked(true);
        m_status[i]->setChecked(r.int32(statusOffset(i)) != 0);
    }
}

bool CAlarmOutputConfig::writeRecord()
{
    ConfigRecord r = record();
    const int n = outputCount();
    if (n == 0)
        return false;
    for (int i = 0; i < n; ++i) {
        // Auto is what remains when neither Manual nor Closed is checked, so a row without a
        // choice is saved as 0.
        int mode = 0;
        if (m_modes[1][i]->isChecked())
            mode = 1;
        else if (m_modes[2][i]->isChecked())
            mode = 2;
        r.setInt32(modeOffset(i), mode);
        // The status goes back as the page shows it, the device's own.
        r.setInt32(statusOffset(i), m_status[i]->isChecked() ? 1 : 0);
    }
    return true;
}

// Checking a button makes its group uncheck the output's former mode. With on false the loop
// changes nothing, since Qt refuses to uncheck the checked button of an exclusive group. So
// clearing the other All buttons, which can lead back here through their slots, leaves the outputs
// alone.
void CAlarmOutputConfig::allToggled(int mode, bool on)
{
    const int n = outputCount();
    for (int i = 0; i < n; ++i)
        m_modes[mode][i]->setChecked(on);
    if (on)
        for (int other = 0; other < 3; ++other)
            if (other != mode)
                m_all[other]->setChecked(false);
}

void CAlarmOutputConfig::outputToggled(int mode)
{
    const int n = outputCount();
    int checked = 0;
    for (int i = 0; i < MaxOutputs; ++i)
        if (m_modes[mode][i]->isChecked())
            ++checked;
    // The All button only reports here: 4 of 4 outputs in this mode ask for checked, 3 of 4 for
    // unchecked. Without the blocker its toggled signal would run allToggled as if the user had
    // clicked it.
    const QSignalBlocker block(m_all[mode]);
    m_all[mode]->setChecked(n > 0 && checked == n);
}

void CAlarmOutputConfig::onAutoAllToggled(bool on)
{
    allToggled(0, on);
}

void CAlarmOutputConfig::onManualAllToggled(bool on)
{
    allToggled(1, on);
}

void CAlarmOutputConfig::onCloseAllToggled(bool on)
{
    allToggled(2, on);
}

void CAlarmOutputConfig::onAutoBtnToggled(bool)
{
    outputToggled(0);
}

void CAlarmOutputConfig::onManualBtnToggled(bool)
{
    outputToggled(1);
}

void CAlarmOutputConfig::onCloseBtnToggled(bool)
{
    outputToggled(2);
}
