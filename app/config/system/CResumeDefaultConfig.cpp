/*
 * Lets the user pick groups of settings to be put back to their defaults and sends the choice to
 * the device. m_groups ties each check box to its byte in the record, and loading, saving and "All
 * Default" all walk that list. A click on "All Default" sets every group box, and each group box
 * reports back through onGroupStateChanged, which keeps "All Default" in step. Saving asks for
 * confirmation before the base class goes on.
 */
#include "CResumeDefaultConfig.h"

#include "ui_CResumeDefaultConfig.h"

#include "CMessageBox.h"

#include <QApplication>
#include <QSignalBlocker>

CResumeDefaultConfig::CResumeDefaultConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CResumeDefaultConfig>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CResumeDefaultConfig"));
    initConfigBuffer(Type, &m_pConfig, Length);
    for (QToolButton *b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));

    // The number is the byte of the record that carries the group's tick. A new group needs an
    // entry here and also a connected slot below, or "All Default" would not follow its box.
    m_groups = {{ui->checkBoxGeneralConfig, 3}, {ui->checkBoxEncodeConfig, 4},    {ui->checkBoxRecordConfig, 5},
                {ui->checkBoxNetService, 6},    {ui->checkBoxNetCommonConfig, 7}, {ui->checkBoxAlarmConfig, 8},
                {ui->checkBoxCommConfig, 9},    {ui->checkBoxUserManager, 10},    {ui->checkBoxDisplayConfig, 11},
                {ui->checkBoxCameraPara, 12}};
    connect(ui->checkBoxGeneralConfig, &QCheckBox::stateChanged, this,
            &CResumeDefaultConfig::onStateChangedGeneralConfig);
    connect(ui->checkBoxEncodeConfig, &QCheckBox::stateChanged, this,
            &CResumeDefaultConfig::onStateChangedEncodeConfig);
    connect(ui->checkBoxRecordConfig, &QCheckBox::stateChanged, this,
            &CResumeDefaultConfig::onStateChangedRecordConfig);
    connect(ui->checkBoxNetService, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedNetService);
    connect(ui->checkBoxNetCommonConfig, &QCheckBox::stateChanged, this,
            &CResumeDefaultConfig::onStateChangedNetCommonConfig);
    connect(ui->checkBoxAlarmConfig, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedAlarmConfig);
    connect(ui->checkBoxCommConfig, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedCommConfig);
    connect(ui->checkBoxUserManager, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedUserManager);
    connect(ui->checkBoxDisplayConfig, &QCheckBox::stateChanged, this,
            &CResumeDefaultConfig::onStateChangedDisplayConfig);
    connect(ui->checkBoxCameraPara, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedCameraPara);
    // Connected to clicked, unlike the group boxes: stateChanged would also fire when the code
    // sets this box, and unticking one group would then untick them all.
    connect(ui->checkBoxAllDefault, &QCheckBox::clicked, this, &CResumeDefaultConfig::onStateChangedAllDefault);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CConfigPageBase::onOK);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CConfigPageBase::onApply);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
}

CResumeDefaultConfig::~CResumeDefaultConfig() = default;

void CResumeDefaultConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isOwnAnswer(nType, lDeviceID, nChannel))
        return;
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    const ConfigRecord r = record();
    // Bytes 0 to 2 say which of three optional groups the device offers; the ticks start at byte
    // 3.
    ui->checkBoxEncodeConfig->setVisible(r.uint8(2) != 0);
    ui->checkBoxCameraPara->setVisible(r.uint8(1) != 0);
    ui->checkBoxCommConfig->setVisible(r.uint8(0) != 0);
    // "All Default" follows through the group slots.
    for (const Group &g : m_groups)
        g.box->setChecked(false);
    // The base class runs last, after the boxes have been cleared for the new record.
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

void CResumeDefaultConfig::onSaveConfig()
{
    // Checked before the question, so that the user is not asked to confirm a save that cannot
    // take place.
    if (!saveAllowed())
        return;
    // The result is the number of the button: 0 is Yes, which is also the default. Escape gives
    // -1, so it cancels just as No does.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                              tr("Are you sure to restore the selected items to default?"), tr("Yes"), tr("No"),
                              QString(), 0, -1) != 0)
        return;
    CConfigPageBase::onSaveConfig();
}

bool CResumeDefaultConfig::writeRecord()
{
    ConfigRecord r = record();
    // Each group is written, ticked or not, so no tick of an earlier save stays behind. With only
    // the general and alarm boxes ticked, bytes 3 and 8 become 1 and the others from 4 to 12
    // become 0. Bytes 0 to 2 are left alone.
    for (const Group &g : m_groups)
        r.setUInt8(size_t(g.byte), g.box->isChecked() ? 1 : 0);
    return true;
}

// Every setChecked that changes a box runs its group slot at once. While ticking, those slots
// return early until the last box is set, so "All Default" does not flicker. Visibility plays no
// part: hidden boxes are set too.
void CResumeDefaultConfig::onStateChangedAllDefault(bool checked)
{
    for (const Group &g : m_groups)
        g.box->setChecked(checked);
}

void CResumeDefaultConfig::onGroupStateChanged(QCheckBox *box, int state)
{
    // "All Default" listens to clicks only, so setting it here never
    // re-enters onStateChangedAllDefault.
    if (state != Qt::Checked) {
        ui->checkBoxAllDefault->setChecked(false);
        return;
    }
    // The box that sent the signal is known to be ticked, so only the others are looked at; the
    // first unticked one settles it.
    for (const Group &g : m_groups)
        if (g.box != box && !g.box->isChecked())
            return;
    ui->checkBoxAllDefault->setChecked(true);
}

// This slot and the ones after it only add which box changed, since stateChanged carries the state
// but not the sender.
void CResumeDefaultConfig::onStateChangedGeneralConfig(int state)
{
    onGroupStateChanged(ui->checkBoxGeneralConfig, state);
}

void CResumeDefaultConfig::onStateChangedEncodeConfig(int state)
{
    onGroupStateChanged(ui->checkBoxEncodeConfig, state);
}

void CResumeDefaultConfig::onStateChangedRecordConfig(int state)
{
    onGroupStateChanged(ui->checkBoxRecordConfig, state);
}

void CResumeDefaultConfig::onStateChangedNetService(int state)
{
    onGroupStateChanged(ui->checkBoxNetService, state);
}

void CResumeDefaultConfig::onStateChangedNetCommonConfig(int state)
{
    onGroupStateChanged(ui->checkBoxNetCommonConfig, state);
}

void CResumeDefaultConfig::onStateChangedAlarmConfig(int state)
{
    onGroupStateChanged(ui->checkBoxAlarmConfig, state);
}

void CResumeDefaultConfig::onStateChangedCommConfig(int state)
{
    onGroupStateChanged(ui->checkBoxCommConfig, state);
}

void CResumeDefaultConfig::onStateChangedUserManager(int state)
{
    onGroupStateChanged(ui->checkBoxUserManager, state);
}

void CResumeDefaultConfig::onStateChangedDisplayConfig(int state)
{
    onGroupStateChanged(ui->checkBoxDisplayConfig, state);
}

// This box may be hidden by onUpdateConfig, yet it stays in m_groups and still counts towards "All
// Default".
void CResumeDefaultConfig::onStateChangedCameraPara(int state)
{
    onGroupStateChanged(ui->checkBoxCameraPara, state);
}
