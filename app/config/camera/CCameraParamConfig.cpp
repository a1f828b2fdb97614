/*
 * Moves the camera settings of the current channel between the device's binary record and the
 * form. readRecord fills the lists, fields and sliders, and writeRecord puts them back at the same
 * offsets; header flags and device abilities decide which optional controls are shown or stored.
 * The sorted shutter times in m_exposures tie the two together, because the stored exposure mode
 * is a position in that order, so a read has to come before a write. Apply and OK both go through
 * saveCameraParam, which learns from m_written whether writeRecord accepted the form.
 */
#include "CCameraParamConfig.h"

#include "ui_CCameraParamConfig.h"

#include "CConfigTarget.h"
#include "ConfigListMapping.h"
#include "ConfigLog.h"
#include "FancyMessageBox.h"

#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

// Header flags of the record.
constexpr size_t ClearFogFlag = 2, FisheyeFlag = 4, SmartAlertFlag = 5, DayNightAdjustFlag = 6;
// Ability flags of the device.
constexpr int NoColourModesA = 34, NoColourModesB = 189, ImageModeAbility = 171, PlateDetectAbility = 175;

// A table is given by the offset of its first row, the size of a row and the number of rows. The
// blocks follow each other without gaps: 8 + 264 * 64 = 16904 is where Param starts, so a changed
// size here shifts everything behind it.
constexpr ConfigTable ParamEx{8, 264, 64};
// Offsets inside one row, not inside the whole record.
constexpr size_t WideDynamicUpper = 0, WideDynamic = 4, VideoProfile = 8, ImageMode = 32, DayNightAdjust = 48;

// Row 2, for example, starts at 16904 + 2 * 84 = 17072, and its day and night mode lies at 17076.
constexpr ConfigTable Param{16904, 84, 64};
constexpr size_t SceneMode = 0, DayNightMode = 4, AeReference = 8, AutoIris = 12, BackLight = 16, ExposureMode = 20,
                 ExposureLower = 24, ExposureUpper = 28, AgcUpper = 32, Agc = 36, Flip = 40, Mirror = 44,
                 AntiFlashing = 48, SlowShutter = 52, IrCut = 56, DncThreshold = 60, AeSensitivity = 64,
                 DayNtLevel = 68, NightNtLevel = 72, IrSwap = 76;

// Follows the last Param row: 16904 + 84 * 64 = 22280.
constexpr size_t ExposureCount = 22280;
// This table is indexed by position in the list of shutter times and not by channel; all channels
// share it.
constexpr ConfigTable Exposures{22284, 4, 43};
constexpr ConfigTable ClearFog{22456, 12, 64};
constexpr size_t ClearFogOn = 0, ClearFogLevel = 4;
// Single values of the whole record, not rows per channel.
constexpr size_t FisheyeMount = 23224, FisheyeView = 23228;
constexpr ConfigTable SmartAlert{23288, 1056, 64};

constexpr int SmartAlertCode = 3;
// In microseconds, so 0.1 ms to 80 ms; both ends are allowed.
constexpr int ShortestExposure = 100, LongestExposure = 80000;

bool isSet(const ConfigRecord &r, size_t flag)
{
    return r.uint8(flag) != 0;
}

// Text that is no unsigned number, such as an empty field or "-5", counts as 0.
uint32_t unsignedText(const QString &text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    return ok ? value : 0;
}

int signedText(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// The signals are connected only after the widgets have their starting state, so none of the slots
// runs during the setup. The record's values arrive later through readRecord.
CCameraParamConfig::CCameraParamConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CCameraParamConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CCameraParamConfig"));
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->setupUi(this);
    // From here on the three buttons share one object name, so they can be told apart only through
    // ui and not by a search for their name.
    for (QToolButton *b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));

    // Up to two digits with up to three decimals, or exactly 100. This checks the shape only: 99.5
    // passes here and is turned down by the range check in writeRecord.
    const QRegularExpression time(QStringLiteral("100|\\d{1,2}(\\.\\d{1,3})?"));
    for (QLineEdit *e : {ui->lineEditExposureModeTimeLower, ui->lineEditExposureModeTimeUpper})
        e->setValidator(new QRegularExpressionValidator(time, e));
    const QRegularExpression level(QStringLiteral("100|\\d{1,2}"));
    for (QLineEdit *e :
         {ui->lineEditAEReference, ui->lineEditAGCUpper, ui->lineEditWideDynamicUpper, ui->lineEditClearFogLevel})
        e->setValidator(new QRegularExpressionValidator(level, e));
    // No choice until a record is read. followSwitches compares with index 0 only, so an empty
    // choice does not lock the level field.
    ui->comboBoxClearFog->setCurrentIndex(-1);
    ui->comboBoxFisheyeApp->setEnabled(false);
    for (QWidget *w :
         {static_cast<QWidget *>(ui->SoftPhotoAdjustLabel), static_cast<QWidget *>(ui->SoftPhotoAdjustSlider),
          static_cast<QWidget *>(ui->SoftPhotoAdjustSliderValue)})
        w->hide();

    connect(ui->lineEditExposureModeTimeLower, &QLineEdit::textChanged, this,
            &CCameraParamConfig::onLeExposureModeTimeChanged);
    connect(ui->lineEditExposureModeTimeUpper, &QLineEdit::textChanged, this,
            &CCameraParamConfig::onLeExposureModeTimeChanged);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CCameraParamConfig::onOK);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CCameraParamConfig::onApply);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
    connect(ui->horizontalSliderDNCThreshold, &QSlider::valueChanged, ui->label_13, qOverload<int>(&QLabel::setNum));
    connect(ui->horizontalSliderAESensitivity, &QSlider::valueChanged, ui->label_14, qOverload<int>(&QLabel::setNum));
    connect(ui->SoftPhotoAdjustSlider, &QSlider::valueChanged, ui->SoftPhotoAdjustSliderValue,
            qOverload<int>(&QLabel::setNum));
    connect(ui->comboBoxExposureMode, &QComboBox::currentIndexChanged, this,
            &CCameraParamConfig::onCurrentIndexChangedScene);
    for (QComboBox *c : {ui->comboBoxAGC, ui->comboBoxWideDynamic, ui->comboBoxClearFog})
        connect(c, &QComboBox::currentIndexChanged, this, &CCameraParamConfig::followSwitches);
    connect(ui->comboBoxDayNightMode, &QComboBox::currentIndexChanged, this,
            &CCameraParamConfig::onCurrentIndexDayNightModeChanged);
}

CCameraParamConfig::~CCameraParamConfig() = default;

// The division drops the remainder: 40000 gives 1/25, and 8333 gives 1/120.
QString CCameraParamConfig::exposureText(uint32_t microseconds)
{
    // A time of 0 is no fraction of a second; it is shown as it is.
    const QString fraction = microseconds ? QStringLiteral("1/%1").arg(1000000u / microseconds) : QStringLiteral("0");
    return tr("HandOper") + fraction;
}

// Adds a tenth of a microsecond before cutting off the decimals. A product such as 1.001 * 1000
// can land just below 1001 and would otherwise lose a whole microsecond. Text that is no number
// converts to 0.
int CCameraParamConfig::exposureMicroseconds(const QString &milliseconds)
{
    const double value = milliseconds.toDouble();
    const double us = (value + 0.0001) * 1000.0;
    // Texts the fields cannot hold still convert without overflow.
    if (!(us > -1e9 && us < 1e9))
        return us > 0 ? 1000000000 : -1000000000;
    return int(us);
}

// Keeps the upper time from lying below the lower one by copying the lower text over it: with 40
// as the upper time, entering 50 as the lower one makes both 50. Setting the text fires this slot
// again, but the two are equal by then, so it ends there. It serves both fields, so an upper time
// typed below the lower one is replaced as well.
void CCameraParamConfig::onLeExposureModeTimeChanged()
{
    const QString lower = ui->lineEditExposureModeTimeLower->text();
    if (lower.toDouble() > ui->lineEditExposureModeTimeUpper->text().toDouble())
        ui->lineEditExposureModeTimeUpper->setText(lower);
}

// Index 0 is the automatic mode, the only one that uses a range of times. With a fixed shutter
// time, or with no choice while the list is being rebuilt, the range is hidden.
void CCameraParamConfig::onCurrentIndexChangedScene(int index)
{
    for (QWidget *w :
         {static_cast<QWidget *>(ui->labelExposureTime), static_cast<QWidget *>(ui->lineEditExposureModeTimeLower),
          static_cast<QWidget *>(ui->labelExposureTimeDash), static_cast<QWidget *>(ui->lineEditExposureModeTimeUpper),
          static_cast<QWidget *>(ui->labelExposureTimeUnit)})
        w->setVisible(index == 0);
}

// Codes 0 to 2 show the threshold slider and every other code shows the soft light slider, so
// exactly one of the two groups is visible.
void CCameraParamConfig::showDayNightGroups(int code)
{
    const bool threshold = code >= 0 && code <= 2;
    for (QWidget *w : {static_cast<QWidget *>(ui->label_11), static_cast<QWidget *>(ui->horizontalSliderDNCThreshold),
                       static_cast<QWidget *>(ui->label_13)})
        w->setVisible(threshold);
    for (QWidget *w :
         {static_cast<QWidget *>(ui->SoftPhotoAdjustLabel), static_cast<QWidget *>(ui->SoftPhotoAdjustSlider),
          static_cast<QWidget *>(ui->SoftPhotoAdjustSliderValue)})
        w->setVisible(!threshold);
}

// Clearing the list reports index -1, which is ignored so that the groups do not flicker to a mode
// nobody chose. The code comes from the item's data because the index does not match it.
void CCameraParamConfig::onCurrentIndexDayNightModeChanged(int index)
{
    if (index >= 0)
        showDayNightGroups(ui->comboBoxDayNightMode->itemData(index).toInt());
}

// Index 0 locks the level field next to its list; any other index, also -1 for no choice, leaves
// it open.
void CCameraParamConfig::followSwitches()
{
    ui->lineEditAGCUpper->setEnabled(ui->comboBoxAGC->currentIndex() != 0);
    ui->lineEditWideDynamicUpper->setEnabled(ui->comboBoxWideDynamic->currentIndex() != 0);
    ui->lineEditClearFogLevel->setEnabled(ui->comboBoxClearFog->currentIndex() != 0);
}

// Offers only the modes the device supports, so an entry's position says nothing about its mode.
// With ability 34 and the smart alert flag set, for example, index 1 holds code 3. Readers
// therefore have to use the item data.
void CCameraParamConfig::fillDayNightList()
{
    const CConfigTarget &t = CConfigTarget::current();
    const ConfigRecord r = record();
    QComboBox *c = ui->comboBoxDayNightMode;
    c->clear();
    c->addItem(tr("StarlightInfrared"), 0);
    if (!t.ability(NoColourModesB) && !t.ability(NoColourModesA)) {
        c->addItem(tr("WiteFullColor"), 1);
        c->addItem(tr("BlackWhite"), 2);
    }
    if (isSet(r, SmartAlertFlag))
        c->addItem(tr("Smart alert"), SmartAlertCode);
    if (isSet(r, DayNightAdjustFlag)) {
        c->addItem(tr("IntelligentVariableLight"), 4);
        c->addItem(tr("IntelligentInfrared"), 5);
    }
    if (t.ability(PlateDetectAbility))
        c->addItem(tr("Plate Detect"), 6);
}

// The view codes have gaps and depend on the mount: ORIG is 0 for mount 0 but 3 for mount 2. Any
// other mount leaves the list empty, which writeRecord stores as view 0.
void CCameraParamConfig::fillFisheyeViews(int mount)
{
    QComboBox *c = ui->comboBoxFisheyeSecene;
    c->clear();
    if (mount == 0) {
        c->addItem(QStringLiteral("ORIG"), 0);
        c->addItem(QStringLiteral("R"), 1);
        c->addItem(QStringLiteral("P360_SEPE"), 6);
        c->addItem(QStringLiteral("RRRR_R"), 10);
    } else if (mount == 2) {
        c->addItem(QStringLiteral("ORIG"), 3);
    }
}

// Fills the form from the record. Each list that depends on the device is rebuilt before its
// stored value is selected, and the dependent labels and groups are then refreshed by hand,
// because Qt sends no change signal when a value stays the same.
void CCameraParamConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "Update CameraParam Config";
    // After a failed read everything but Cancel is locked, so the page can still be left.
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    const CConfigTarget &t = CConfigTarget::current();
    const ConfigRecord r = record();
    const ConfigRecord p = r.entry(Param, t.nChannel);
    const ConfigRecord ex = r.entry(ParamEx, t.nChannel);

    // The camera's shutter times, longest first; the list never reaches past
    // its room whatever count the device gives.
    m_exposures.clear();
    const int count = r.count(ExposureCount, Exposures.room);
    for (int i = 0; i < count; ++i)
        m_exposures << uint32_t(r.entry(Exposures, i).int32(0));
    std::stable_sort(m_exposures.begin(), m_exposures.end(), std::greater<uint32_t>());
    // Auto takes index 0, so index n stands for m_exposures[n - 1]. The entries have to be there
    // before the stored mode is selected.
    ui->comboBoxExposureMode->clear();
    ui->comboBoxExposureMode->addItem(tr("Auto"));
    for (uint32_t us : m_exposures)
        ui->comboBoxExposureMode->addItem(exposureText(us));
    ConfigListMapping::load(p, ExposureMode, ConfigListMapping::Int32, ui->comboBoxExposureMode);
    // Called directly because selecting an index that is already current sends no signal.
    onCurrentIndexChangedScene(ui->comboBoxExposureMode->currentIndex());

    ConfigListMapping::load(p, SceneMode, ConfigListMapping::Int32, ui->comboBoxSceneMode);
    const int lower = p.int32(ExposureLower), upper = p.int32(ExposureUpper);
    if (lower == 0 && upper == 0) {
        ui->lineEditExposureModeTimeLower->setText(QStringLiteral("0"));
        ui->lineEditExposureModeTimeUpper->setText(QStringLiteral("80.0"));
    } else {
        // Three decimals keep every microsecond: 8333 is shown as 8.333. Setting the lower time
        // first may push up the upper time left from an earlier record, but the next line replaces
        // that with the stored one.
        ui->lineEditExposureModeTimeLower->setText(QString::asprintf("%0.3f", lower / 1000.0));
        ui->lineEditExposureModeTimeUpper->setText(QString::asprintf("%0.3f", upper / 1000.0));
    }
    ConfigListMapping::load(p, BackLight, ConfigListMapping::Int32, ui->comboBoxBlacklight);
    ConfigListMapping::load(p, AutoIris, ConfigListMapping::Int32, ui->comboBoxAutoIris);

    fillDayNightList();
    if (isSet(r, DayNightAdjustFlag))
        ui->SoftPhotoAdjustSlider->setValue(ex.int32(DayNightAdjust));
    const int code = p.int32(DayNightMode);
    // Set from the stored code itself, since the loop below sends no signal when the matching
    // entry is already the current one.
    showDayNightGroups(code);
    for (int i = 0; i < ui->comboBoxDayNightMode->count(); ++i) {
        if (ui->comboBoxDayNightMode->itemData(i).toInt() == code) {
            ui->comboBoxDayNightMode->setCurrentIndex(i);
            break;
        }
    }

    ConfigListMapping::load(p, Agc, ConfigListMapping::Int32, ui->comboBoxAGC);
    // Shown as unsigned; unsignedText turns the number back into the same 32 bits when the form is
    // written.
    ui->lineEditAGCUpper->setText(QString::number(uint32_t(p.int32(AgcUpper))));
    ui->lineEditAEReference->setText(QString::number(uint32_t(p.int32(AeReference))));
    ConfigListMapping::load(ex, WideDynamic, ConfigListMapping::Int32, ui->comboBoxWideDynamic);
    const bool imageMode = t.ability(ImageModeAbility);
    ui->labelMode->setVisible(imageMode);
    ui->comboBoxParamMode->setVisible(imageMode);
    if (imageMode)
        ConfigListMapping::load(ex, ImageMode, ConfigListMapping::Int32, ui->comboBoxParamMode);
    ui->lineEditWideDynamicUpper->setText(QString::number(uint32_t(ex.int32(WideDynamicUpper))));

    // The record holds twice the list index, so 4 selects index 2. A negative value becomes a huge
    // unsigned one, fails the range check and selects nothing, as does any value beyond the end of
    // the list.
    const uint32_t slow = uint32_t(p.int32(SlowShutter)) >> 1;
    ui->comboBoxSlowShutter->setCurrentIndex(
        p.isValid() && slow < uint32_t(ui->comboBoxSlowShutter->count()) ? int(slow) : -1);
    ConfigListMapping::load(p, IrCut, ConfigListMapping::Int32, ui->comboBoxIRCUT);
    ConfigListMapping::load(p, DayNtLevel, ConfigListMapping::Int32, ui->comboBoxDayNTLevel);
    ConfigListMapping::load(p, NightNtLevel, ConfigListMapping::Int32, ui->comboBoxNightNTLevel);
    ui->horizontalSliderDNCThreshold->setValue(p.int32(DncThreshold));
    ui->horizontalSliderAESensitivity->setValue(p.int32(AeSensitivity));
    ConfigListMapping::load(p, AntiFlashing, ConfigListMapping::Int32, ui->comboBoxAntiFlashing);
    ConfigListMapping::load(p, Flip, ConfigListMapping::Int32, ui->comboBoxFlip);
    ConfigListMapping::load(p, Mirror, ConfigListMapping::Int32, ui->comboBoxMirror);
    ConfigListMapping::load(p, IrSwap, ConfigListMapping::Int32, ui->comboBoxIRSwap);
    ConfigListMapping::load(ex, VideoProfile, ConfigListMapping::Int32, ui->comboBoxVideoProfile);

    const bool clearFog = isSet(r, ClearFogFlag);
    ui->clearFogLabel->setVisible(clearFog);
    ui->comboBoxClearFog->setVisible(clearFog);
    ui->clearFogLevelLabel->setVisible(clearFog);
    ui->lineEditClearFogLevel->setVisible(clearFog);
    if (clearFog) {
        const ConfigRecord fog = r.entry(ClearFog, t.nChannel);
        ConfigListMapping::load(fog, ClearFogOn, ConfigListMapping::Byte, ui->comboBoxClearFog);
        ui->lineEditClearFogLevel->setText(QString::number(fog.int32(ClearFogLevel)));
    }

    const bool fisheye = isSet(r, FisheyeFlag);
    for (QWidget *w : {static_cast<QWidget *>(ui->fisheyeSceneLabel), static_cast<QWidget *>(ui->comboBoxFisheyeSecene),
                       static_cast<QWidget *>(ui->fisheyeAppLabel), static_cast<QWidget *>(ui->comboBoxFisheyeApp)})
        w->setVisible(fisheye);
    if (fisheye) {
        const int mount = r.int32(FisheyeMount);
        ConfigListMapping::load(r, FisheyeMount, ConfigListMapping::Int32, ui->comboBoxFisheyeApp);
        fillFisheyeViews(mount);
        // A view that is not in the list gives index -1; writeRecord then keeps the stored view as
        // long as the list has entries.
        ui->comboBoxFisheyeSecene->setCurrentIndex(ui->comboBoxFisheyeSecene->findData(r.int32(FisheyeView)));
    }
    // The mount is shown, never edited.
    ui->comboBoxFisheyeApp->setEnabled(false);

    // Left out after a failed read, as it would open level fields that were locked above.
    if (nResult != 0)
        followSwitches();
    // The labels otherwise follow valueChanged, which stays silent when the slider already had the
    // value.
    ui->label_13->setNum(ui->horizontalSliderDNCThreshold->value());
    ui->label_14->setNum(ui->horizontalSliderAESensitivity->value());
    ui->SoftPhotoAdjustSliderValue->setNum(ui->SoftPhotoAdjustSlider->value());
}

// Puts the form back into the record. p and ex are views of the channel's rows, so setting their
// fields changes the record itself. The only check that can refuse the form comes before the first
// change, so a refused form leaves the record as it was.
bool CCameraParamConfig::writeRecord()
{
    const CConfigTarget &t = CConfigTarget::current();
    ConfigRecord r = record();
    ConfigRecord p = r.entry(Param, t.nChannel);
    ConfigRecord ex = r.entry(ParamEx, t.nChannel);
    using M = ConfigListMapping;

    // With a fixed shutter time the hidden range is neither checked nor stored, so the old limits
    // stay in the record.
    if (ui->comboBoxExposureMode->currentIndex() == 0) {
        const int lower = exposureMicroseconds(ui->lineEditExposureModeTimeLower->text());
        const int upper = exposureMicroseconds(ui->lineEditExposureModeTimeUpper->text());
        // "0.1" gives 100 and "80" gives 80000, and both pass; "100" gets through the field's
        // validator but gives 100000 and is refused.
        const auto inWindow = [](int us) { return us >= ShortestExposure && us <= LongestExposure; };
        if (!inWindow(lower) || !inWindow(upper)) {
            FancyMessageBox::showMessage(tr("The exposure time must be more than 0.1 ms and less than 80 ms"));
            return false;
        }
        p.setInt32(ExposureLower, lower);
        p.setInt32(ExposureUpper, upper);
    }
    M::store(p, SceneMode, M::Int32, ui->comboBoxSceneMode);

    // Without a choice the stored mode and its smart alert switch are both left alone.
    if (ui->comboBoxDayNightMode->currentIndex() >= 0) {
        const int code = ui->comboBoxDayNightMode->currentData().toInt();
        p.setInt32(DayNightMode, code);
        // The smart alert table has its own switch, which has to agree with the mode: code 3 sets
        // it to 1 and any other code to 0.
        r.entry(SmartAlert, t.nChannel).setUInt8(0, code == SmartAlertCode ? 1 : 0);
    }

    M::store(p, AutoIris, M::Int32, ui->comboBoxAutoIris);
    M::store(p, Agc, M::Int32, ui->comboBoxAGC);
    p.setInt32(AgcUpper, int32_t(unsignedText(ui->lineEditAGCUpper->text())));
    M::store(p, BackLight, M::Int32, ui->comboBoxBlacklight);
    p.setInt32(AeReference, int32_t(unsignedText(ui->lineEditAEReference->text())));
    M::store(ex, WideDynamic, M::Int32, ui->comboBoxWideDynamic);
    ex.setInt32(WideDynamicUpper, int32_t(unsignedText(ui->lineEditWideDynamicUpper->text())));
    // The list is shown under this same ability; without it the stored image mode stays untouched.
    if (t.ability(ImageModeAbility))
        M::store(ex, ImageMode, M::Int32, ui->comboBoxParamMode);
    // The reverse of the halving in readRecord: index 3 is stored as 6, and no choice keeps the
    // old value.
    if (ui->comboBoxSlowShutter->currentIndex() >= 0)
        p.setInt32(SlowShutter, ui->comboBoxSlowShutter->currentIndex() * 2);
    M::store(p, IrCut, M::Int32, ui->comboBoxIRCUT);
    M::store(p, DayNtLevel, M::Int32, ui->comboBoxDayNTLevel);
    M::store(p, NightNtLevel, M::Int32, ui->comboBoxNightNTLevel);
    p.setInt32(DncThreshold, ui->horizontalSliderDNCThreshold->value());
    p.setInt32(AeSensitivity, ui->horizontalSliderAESensitivity->value());
    M::store(p, AntiFlashing, M::Int32, ui->comboBoxAntiFlashing);
    M::store(p, Mirror, M::Int32, ui->comboBoxMirror);
    M::store(p, Flip, M::Int32, ui->comboBoxFlip);
    M::store(p, IrSwap, M::Int32, ui->comboBoxIRSwap);
    M::store(ex, VideoProfile, M::Int32, ui->comboBoxVideoProfile);
    // Stored as a list position, which is why the sorted times have to be written back along with
    // it.
    M::store(p, ExposureMode, M::Int32, ui->comboBoxExposureMode);
    // The shutter times go back in the order the list shows them, so the
    // stored mode picks the time the user saw.
    for (int i = 0; i < m_exposures.size(); ++i)
        r.entry(Exposures, i).setInt32(0, int32_t(m_exposures[i]));

    const ConfigRecord header = r;
    if (isSet(header, ClearFogFlag) && ui->comboBoxClearFog->currentIndex() >= 0) {
        ConfigRecord fog = r.entry(ClearFog, t.nChannel);
        // Any choice other than the first is stored as 1.
        fog.setUInt8(ClearFogOn, ui->comboBoxClearFog->currentIndex() != 0 ? 1 : 0);
        fog.setInt32(ClearFogLevel, signedText(ui->lineEditClearFogLevel->text()));
    }
    if (isSet(header, FisheyeFlag)) {
        const QComboBox *views = ui->comboBoxFisheyeSecene;
        // An empty list means the mount has no views to offer, so 0 is stored; a filled list
        // without a choice keeps the old view.
        if (views->count() == 0)
            r.setInt32(FisheyeView, 0);
        else if (views->currentIndex() >= 0)
            r.setInt32(FisheyeView, views->currentData().toInt());
    }
    if (t.ability(NoColourModesB))
        ex.setInt32(DayNightAdjust, ui->SoftPhotoAdjustSlider->value());
    // Reached only when the form was accepted; saveCameraParam reads it after the save.
    m_written = true;
    return true;
}

// Runs the base class's save and reports through m_written whether writeRecord went through. The
// flag is cleared first, or an earlier success would hide a refusal. True means that the form
// reached the record; it says nothing about the device's answer.
bool CCameraParamConfig::saveCameraParam()
{
    if (!saveAllowed())
        return false;
    m_written = false;
    CConfigPageBase::onSaveConfig();
    return m_written;
}

// Stays on the page whatever the result, so the result is not needed.
void CCameraParamConfig::onApply()
{
    saveCameraParam();
}

// Leaves the page only after an accepted form; with a refused exposure time it stays open so that
// the entry can be corrected.
void CCameraParamConfig::onOK()
{
    if (saveCameraParam())
        emit returnToMainPanel();
}
