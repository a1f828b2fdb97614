/*
 * Shows the function buttons of the bound device and keeps the program-wide target in step with
 * it. A binding writes CConfigTarget, applies a first set of visibility rules and requests the
 * ability record; the answer applies a refined set. A button is visible only when the rules show
 * it and the window holds a page for it, which is why m_shown and m_available are kept apart.
 * Enabling works separately, on whole groups, and depends on the device's id, its vendor and a
 * running upgrade.
 */
#include "CDeviceConfigPanel.h"

#include "CButtonPanel.h"
#include "CConfigTarget.h"
#include "CModelManager.h"
#include "CSkinManager.h"
#include "ConfigPanelRules.h"
#include "FixedText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QVBoxLayout>

#include <cstring>

const QList<CDeviceConfigPanel::Function> &CDeviceConfigPanel::functions()
{
// Only marks the texts for extraction under the window's context; the window translates them with
// its own tr when it appends the buttons.
#define F(text) QT_TRANSLATE_NOOP("CDeviceConfigWidget", text)
    // The first number is the group that group() resolves, the second the id under which the
    // window registers pages. Ids must stay unique, because groupOf takes the first match and
    // m_shown is keyed by id.
    static const QList<Function> table = {
        {3, 33, "SystemConfig", "SystemConfig", F("System Config"), F("System Config")},
        {3, 17, "Network", "Network", F("Network"), F("Network")},
        {3, 18, "EncodeConfig", "EncodeConfig", F("Encode Config"), F("Encode Config")},
        {3, 20, "CameraParam", "CameraParam", F("Camera Param"), F("Camera Param")},
        {3, 43, "OutputMode", "OutputMode", F("Overlay"), F("Overlay")},
        {3, 19, "PTZConfig", "PTZConfig", F("PTZ Config"), F("PTZ Config")},
        {3, 21, "Network", "Network", F("UART Config"), F("UART Config")},
        {3, 34, "VersionInfo", "VersionInfo", F("Version Info"), F("Version Info")},
        {4, 23, "VideoDetect", "VideoDetect", F("Video Detect"), F("Video Detect")},
        {4, 51, "VideoDetect", "VideoDetect", F("Smart alert"), F("Smart alert")},
        {4, 22, "ExceptionHandling", "ExceptionHandling", F("Abnormality"), F("Exception Handling")},
        {4, 24, "AlarmInfoVideoAnalyse", "AlarmInfoVideoAnalyse", F("Intelligent Analyse"), F("Intelligent Analyse")},
        {4, 25, "FaceMotionDetect", "FaceMotionDetect", F("Face Detect"), F("Face Detect")},
        {4, 26, "LicensePlateDetect", "LicensePlateDetect", F("License Plate Detect"), F("License Plate Detect")},
        {4, 27, "AlarmIn", "AlarmIn", F("Alarm Input"), F("Alarm Input")},
        {4, 28, "AlarmOut", "AlarmOut", F("Alarm Output"), F("Alarm Output")},
        {4, 29, "IntelligentAlarm", "LicensePlateRecognition", F("IntelligentAlarm"), F("IntelligentAlarm")},
        {5, 30, "DiskManager", "DiskManager", F("Disk Manager"), F("Disk Manager")},
        {5, 31, "RecordSettings", "RecordSettings", F("Record Config"), F("Record Config")},
        {5, 32, "Pictures", "Pictures", F("Snap Config"), F("Snap Config")},
        {5, 52, "Pictures", "Pictures", F("Snap Config"), F("Snap Config")},
        {6, 40, "DigitalChannel", "DigitalChannel", F("Digital Channel"), F("Digital Channel")},
        {6, 41, "ChannelMode", "ChannelMode", F("Channel Mode"), F("Channel Mode")},
        {6, 42, "ChannelStatus", "ChannelStatus", F("Channel Status"), F("Channel Status")},
        {6, 36, "DeviceUserManager", "DeviceUserManager", F("User Manager"), F("User Manager")},
        {6, 37, "Default", "Default", F("Default"), F("Default")},
        {6, 38, "MoreFunction", "MoreFunction", F("More"), F("More")},
    };
#undef F
    return table;
}

CDeviceConfigPanel::CDeviceConfigPanel(QWidget *parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigPanel"));
    initConfigBuffer(0, &m_ability, CConfigTarget::AbilitySize);
    // The target shares this buffer rather than a copy, so CConfigTarget::ability sees a new
    // record as soon as the window has copied the answer in.
    CConfigTarget::writable().pAbility = m_ability;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    const auto makeGroup = [this, layout](const QString &title) {
        auto *group = new CButtonPanel(this);
        group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        group->setTitle(title);
        layout->addWidget(group);
        // Groups start disabled; a binding to a device id above 0 enables them.
        group->setEnabled(false);
        connect(group, &CButtonPanel::btnClicked, this, &CDeviceConfigPanel::functionSelected);
        return group;
    };
    m_generalGroup = makeGroup(tr("General Config"));
    m_alarmGroup = makeGroup(tr("Alarm Config"));
    m_storageGroup = makeGroup(tr("Storage Config"));
    m_toolGroup = makeGroup(tr("System Tool"));
}

CDeviceConfigPanel::~CDeviceConfigPanel()
{
    // The base destructor frees the buffer after this one, so the shared pointer must go now. The
    // comparison spares the pointer of another panel that has registered its own buffer since.
    if (CConfigTarget::current().pAbility == m_ability)
        CConfigTarget::writable().pAbility = nullptr;
}

CButtonPanel *CDeviceConfigPanel::group(int nGroup) const
{
    switch (nGroup) {
    case 3:
        return m_generalGroup;
    case 4:
        return m_alarmGroup;
    case 5:
        return m_storageGroup;
    case 6:
        return m_toolGroup;
    default:
        return nullptr;
    }
}

int CDeviceConfigPanel::groupOf(int nFunctionID) const
{
    for (const Function &f : functions())
        if (f.id == nFunctionID)
            return f.group;
    return -1;
}

int CDeviceConfigPanel::appendFunction(int nGroup, const QString &caption, const QString &hint, QIcon icon,
                                       int nFunctionID, QString key)
{
    CButtonPanel *target = group(nGroup);
    if (!target)
        return -1;
    const QIcon normal(CSkinManager::skinPath() + QStringLiteral("/buttons/") + key + QStringLiteral("_normal.png"));
    const QList<QSize> sizes = normal.availableSizes();
    // The button takes its size from the first size of the normal image, or 100 by 100 when the
    // skin has no such image.
    const QSize size = sizes.isEmpty() ? QSize(100, 100) : sizes.first();
    const int id = target->appendButton(caption, hint, icon, nFunctionID, size, key);
    // Until its page exists a function is not offered.
    target->setButtonHidden(nFunctionID, !m_available.contains(nFunctionID));
    return id;
}

void CDeviceConfigPanel::setFunctionHidden(int nGroup, int nFunctionID, bool bHidden)
{
    // Asking to show a function is not enough: without a page its button stays hidden. An unknown
    // group is ignored.
    if (CButtonPanel *target = group(nGroup))
        target->setButtonHidden(nFunctionID, bHidden || !m_available.contains(nFunctionID));
}

void CDeviceConfigPanel::setAvailableFunctions(const QList<int> &ids)
{
    // The window calls this after appending the buttons. Until then m_available is empty, so each
    // button was appended hidden, and this pass reveals those with a page.
    m_available = QSet<int>(ids.begin(), ids.end());
    for (const Function &f : functions()) {
        // Every function is offered until a binding decides.
        const bool shown = m_shown.value(f.id, true);
        setFunctionHidden(f.group, f.id, !shown);
    }
}

bool CDeviceConfigPanel::isFunctionShown(int nFunctionID) const
{
    CButtonPanel *target = group(groupOf(nFunctionID));
    QAbstractButton *button = target ? target->buttonGroup()->button(nFunctionID) : nullptr;
    // isHidden looks at the button's own state, so a function still counts as shown while another
    // page covers the panel.
    return button && !button->isHidden();
}

void CDeviceConfigPanel::setGroupsEnabled(bool on)
{
    // The bounds must match the cases of group(), whose null result for other numbers would be
    // dereferenced here.
    for (int g = 3; g <= 6; ++g)
        group(g)->setEnabled(on);
}

void CDeviceConfigPanel::apply(const QMap<int, bool> &shown)
{
    // The map replaces the earlier decisions as a whole. A button whose id is missing keeps its
    // present state until setAvailableFunctions runs again, which takes a missing id as shown.
    m_shown = shown;
    for (auto it = shown.begin(); it != shown.end(); ++it)
        setFunctionHidden(groupOf(it.key()), it.key(), !it.value());
}

ConfigPanelRules::Input CDeviceConfigPanel::rulesInput(int online) const
{
    const CConfigTarget &target = CConfigTarget::current();
    ConfigPanelRules::Input in;
    in.channel = target.nChannel;
    in.deviceType = target.nDeviceType;
    in.analog = target.nAnalogChannels;
    in.digital = target.nDigitalChannels;
    in.alarmInputs = target.nAlarmInputs;
    in.alarmOutputs = target.nAlarmOutputs;
    in.ability = m_ability;
    in.online = online;
    return in;
}

void CDeviceConfigPanel::onBindDeviceChannel(long lDeviceID, int nChannel)
{
    setGroupsEnabled(lDeviceID > 0);
    m_lBoundDeviceID = lDeviceID;
    // Unbinding only disables the groups; the target keeps the device it had.
    if (lDeviceID <= 0)
        return;
    const Halvo_DeviceInfo info = CConfigTarget::deviceRecord(lDeviceID);
    // Another vendor's device is still bound and its record requested, but its groups stay
    // disabled.
    if (!CConfigTarget::isMakerVendor(info.Vendor))
        setGroupsEnabled(false);
    // The target must be complete before the two calls at the end: rulesInput reads it, and
    // isOwnAnswer compares the coming answer with it.
    CConfigTarget &target = CConfigTarget::writable();
    target.lDeviceID = lDeviceID;
    target.nChannel = nChannel;
    target.nDeviceType = info.DeviceType;
    target.nAnalogChannels = info.AnalogChan;
    target.nDigitalChannels = info.DigitalChan;
    target.nAlarmInputs = info.AlarmInputChan;
    target.nAlarmOutputs = info.AlarmChan;
    FixedText::write(target.szCloudID, FixedText::bytes(info.CloudID));
    target.pAbility = m_ability;
    // The channel is taken as online (1) for now; the answer brings the rules the state the model
    // manager reports.
    apply(ConfigPanelRules::atBinding(rulesInput(1)));
    requestRecord();
}

void CDeviceConfigPanel::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    // The base repeats this check, but its return would come too late to keep a foreign answer
    // from changing the buttons.
    if (!isOwnAnswer(nType, lDeviceID, nChannel))
        return;
    const int online = CModelManager::Instance()->isChannelOnline(lDeviceID, nChannel);
    // After a good read the window has already filled m_ability, so the rules work on the new
    // record. The decisions made at the binding go in as the starting point.
    apply(ConfigPanelRules::onAnswer(rulesInput(online), m_shown));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

void CDeviceConfigPanel::onUpdateDeviceUpgradeProgress(long lDeviceID, long lHandle, int nKind, int nProgress,
                                                       int nState, int nError)
{
    showUpgradeProgress(lDeviceID, lHandle, nKind, nProgress, nState, nError);
    // Progress is passed on for whichever device reports it, but only the bound device loses its
    // groups. They stay disabled until the next binding enables them.
    if (lDeviceID == m_lBoundDeviceID)
        setGroupsEnabled(false);
}
