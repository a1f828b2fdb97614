/*
 * Edits one channel's settings on a working copy of its record. initLightSet() copies the record
 * in and fills the form from it, the small slots keep the check boxes and units consistent while
 * the user works, and setBtnClicked() gathers the form back into the copy and accepts the dialog.
 * Nothing is sent to the device from here; the caller fetches the record and clock offset
 * afterwards. The two model lists are the exception to the gathering, as they write into the copy
 * as soon as they change.
 */
#include "CLightControlDialog.h"

#include "BallastLook.h"
#include "CSkinManager.h"
#include "ui_CLightControlDialog.h"

#include <QIntValidator>
#include <QSignalBlocker>

using namespace BallastValues;

CLightControlDialog::CLightControlDialog(int channelIndex, QWidget *parent)
    : CBoxDialog(parent), m_ui(std::make_unique<Ui::cLightControlDialog>()), m_channel(channelIndex)
{
    m_ui->setupUi(this);
    setWindowTitle(tr("Light Control Config"));
    setWindowIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/icons/torvin.png")));

    m_ui->dateTimeEdit_system->setCalendarPopup(true);
    m_ui->dateTimeEdit_system->setDateTime(QDateTime::currentDateTime());

    m_ui->label_channelNum->setObjectName(QStringLiteral("CHANNELNUM"));
    setStyleSheet(QStringLiteral("#cLightControlDialog{border:1px solid rgb(255,255,255);color:rgb(255,255,255);"
                                 "background-color:rgb(50,68,65);}#CHANNELNUM{font-size:18px;}"));

    // The validators limit what can be typed, not what setText() puts in, so loaded values are
    // shown even outside these ranges.
    for (QLineEdit *edit : {m_ui->lineEdit_A, m_ui->lineEdit_B, m_ui->lineEdit_C, m_ui->lineEdit_D})
        edit->setValidator(new QIntValidator(0, 100, edit));
    setPower();

    // The clicked signal is used because it does not fire on setChecked(). The slots can therefore
    // switch the opposite box, and initLightSet() can load all four, without setting each other
    // off.
    connect(m_ui->checkBox_remote, &QCheckBox::clicked, this, &CLightControlDialog::checkBtnRemoteClicked);
    connect(m_ui->checkBox_time, &QCheckBox::clicked, this, &CLightControlDialog::checkBtnTimeClicked);
    connect(m_ui->checkBox_temp, &QCheckBox::clicked, this, &CLightControlDialog::checkBtnTempClicked);
    connect(m_ui->checkBox_lllumination, &QCheckBox::clicked, this, &CLightControlDialog::checkBtnLlluminationClicked);
    connect(m_ui->lineEdit_CName, &QLineEdit::textChanged, this, &CLightControlDialog::OnControlNameChange);
    // After the form's accept(): both run before the modal run returns.
    connect(m_ui->BtnSet, &QPushButton::clicked, this, &CLightControlDialog::setBtnClicked);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CLightControlDialog::reject);

    // Filled before the connection is made: the first item added moves the current index from -1
    // to 0, which would otherwise run the conversion in tempModeChanged(). The model lists below
    // follow the same order.
    m_ui->comboBox_temp->addItem(tr("Celsius"));
    m_ui->comboBox_temp->addItem(tr("Fahrenheit"));
    connect(m_ui->comboBox_temp, &QComboBox::currentIndexChanged, this, &CLightControlDialog::tempModeChanged);

    for (QWidget *edit : {static_cast<QWidget *>(m_ui->dateTimeEdit_system),
                          static_cast<QWidget *>(m_ui->timeEdit_Open), static_cast<QWidget *>(m_ui->timeEdit_Close)})
        edit->setObjectName(QStringLiteral("TIMEEDIT"));
    m_ui->timeEdit_Open->setTime(QTime(18, 0));
    m_ui->timeEdit_Close->setTime(QTime(6, 0));

    m_ui->lineEdit_temp->setText(QStringLiteral("55"));
    m_ui->lineEdit_temp->setValidator(new QIntValidator(0, 1000, m_ui->lineEdit_temp));
    m_ui->lineEdit_lllumination->setValidator(new QIntValidator(0, 65535, m_ui->lineEdit_lllumination));

    fillModelList(m_ui->comboBox_tempSet);
    connect(m_ui->comboBox_tempSet, &QComboBox::currentIndexChanged, this,
            &CLightControlDialog::tempControlModelChange);

    // m_channel counts from 0, so index 0 is shown as number 1.
    m_ui->label_channelNum->setText(QStringLiteral("%1%2").arg(tr("CH")).arg(m_channel + 1));
    BallastLook::paint(m_ui->label_channelNum, BallastLook::Cyan);

    m_ui->lineEdit_lllumination->setText(QStringLiteral("1000"));
    fillModelList(m_ui->comboBox_llluminationSet);
    connect(m_ui->comboBox_llluminationSet, &QComboBox::currentIndexChanged, this,
            &CLightControlDialog::lightControlModelChange);
}

CLightControlDialog::~CLightControlDialog() = default;

// The position in the list is the value kept in TempModel and IllModel, for instance 2 for the
// second shut-down entry. Reordering the items would change the meaning of stored records.
void CLightControlDialog::fillModelList(QComboBox *box)
{
    const QString shut = tr("Shut down");
    const QString adjust = tr("Adjust the brightness");
    box->addItem(QStringLiteral("%1 1").arg(shut));
    box->addItem(QStringLiteral("%1 1").arg(adjust));
    box->addItem(QStringLiteral("%1 2").arg(shut));
    box->addItem(QStringLiteral("%1 2").arg(adjust));
}

// Loads a channel before the dialog is run. The device time has to be set beforehand, since both
// the clock field and the offset come from it. The record and the gears are copied before
// setPower(), which reads its texts from them.
void CLightControlDialog::initLightSet(const Halvo_EBM_Cfg &cfg)
{
    m_record = cfg;
    m_gears[0] = cfg.PowerGearA;
    m_gears[1] = cfg.PowerGearB;
    m_gears[2] = cfg.PowerGearC;
    m_gears[3] = cfg.PowerGearD;
    setPower();

    const int mode = cfg.ControlMode;
    m_ui->checkBox_remote->setChecked(isRemote(mode));
    m_ui->checkBox_time->setChecked(!isRemote(mode));
    const Control c = control(mode);
    m_ui->checkBox_lllumination->setChecked(c == Control::Illumination);
    m_ui->checkBox_temp->setChecked(c == Control::Temperature);

    m_ui->dateTimeEdit_system->setDateTime(m_deviceTime);
    // Positive when the controller is ahead: local 10:00:00 against 10:05:00 on the device gives
    // 300.
    m_offset = int(QDateTime::currentDateTime().secsTo(m_deviceTime));

    m_ui->timeEdit_Open->setTime(QTime(cfg.BootHour, cfg.BootMinute));
    m_ui->timeEdit_Close->setTime(QTime(cfg.ShutdownHour, cfg.ShutdownMinute));
    m_ui->lineEdit_lllumination->setText(QString::number(cfg.IllSet));

    {
        // The value is shown in the unit of the record; the selector only
        // follows, without converting it a second time.
        const QSignalBlocker quiet(m_ui->comboBox_temp);
        const bool fahrenheitShown = mode >= 16;
        m_ui->lineEdit_temp->setText(
            QStringLiteral("%1 ").arg(fahrenheitShown ? toFahrenheit(cfg.ProtectTemperature) : cfg.ProtectTemperature));
        m_ui->comboBox_temp->setCurrentIndex(fahrenheitShown ? 1 : 0);
        m_fahrenheit = fahrenheitShown;
        m_ui->label_temp->setText(fahrenheitShown ? tr("F") : tr("C"));
    }

    // Without the blockers, a model number beyond the four entries would set the box to -1, and
    // the slot would then overwrite the loaded value in the record.
    const QSignalBlocker quietTemp(m_ui->comboBox_tempSet);
    const QSignalBlocker quietIll(m_ui->comboBox_llluminationSet);
    m_ui->comboBox_tempSet->setCurrentIndex(cfg.TempModel);
    m_ui->comboBox_llluminationSet->setCurrentIndex(cfg.IllModel);
}

// Collects the form into the record. Fields that have no control here keep what initLightSet()
// loaded. The mode text is put together from the time or remote part plus, if chosen, the
// temperature or illumination part.
void CLightControlDialog::setBtnClicked()
{
    getPower();
    bool timeControl = m_ui->checkBox_time->isChecked();
    m_modeText = timeControl ? tr("TimeC") : tr("RemoteC");
    Control c = Control::None;
    if (m_ui->checkBox_temp->isChecked()) {
        c = Control::Temperature;
        m_modeText += tr("+ TempC");
        m_illumination = false;
    } else if (m_ui->checkBox_lllumination->isChecked()) {
        c = Control::Illumination;
        m_modeText += tr("+ illC");
        m_illumination = true;
    }

    m_valueText = m_ui->lineEdit_temp->text();
    // The text may still carry the trailing blank that initLightSet() adds, hence the trimming.
    const int shown = m_ui->lineEdit_temp->text().trimmed().toInt();
    const bool fahrenheit = m_ui->comboBox_temp->currentIndex() != 0;
    // The record holds Celsius whatever the display shows; the chosen unit is handed to modeOf()
    // and so travels in ControlMode.
    m_record.ProtectTemperature = fahrenheit ? toCelsius(shown) : shown;
    m_valueText = c == Control::Illumination ? m_ui->lineEdit_lllumination->text() : m_valueText;
    m_record.IllSet = m_ui->lineEdit_lllumination->text().toInt();

    m_record.ControlMode = modeOf(timeControl, c, fahrenheit);
    m_record.PowerGearA = m_gears[0];
    m_record.PowerGearB = m_gears[1];
    m_record.PowerGearC = m_gears[2];
    m_record.PowerGearD = m_gears[3];
    setName(m_record, m_ui->lineEdit_CName->text());

    const QTime shutdown = m_ui->timeEdit_Close->time();
    const QTime boot = m_ui->timeEdit_Open->time();
    m_record.ShutdownHour = uint8_t(shutdown.hour());
    m_record.ShutdownMinute = uint8_t(shutdown.minute());
    m_record.BootHour = uint8_t(boot.hour());
    m_record.BootMinute = uint8_t(boot.minute());

    m_deviceTime = m_ui->dateTimeEdit_system->dateTime();
    // Worked out again because the user may have edited the clock field since loading.
    m_offset = int(QDateTime::currentDateTime().secsTo(m_deviceTime));
    accept();
}

// Converts the displayed number in place, taking it to be in the other unit. It must therefore run
// only on a real change of unit, which is why initLightSet() blocks the signal while it sets both.
void CLightControlDialog::tempModeChanged(int index)
{
    const int shown = m_ui->lineEdit_temp->text().trimmed().toInt();
    m_fahrenheit = index != 0;
    if (m_fahrenheit) {
        m_ui->lineEdit_temp->setText(QString::number(toFahrenheit(shown)));
        m_ui->label_temp->setText(tr("F"));
    } else {
        m_ui->lineEdit_temp->setText(QString::number(toCelsius(shown)));
        m_ui->label_temp->setText(tr("C"));
    }
}

// Changes the working copy at once, even if the dialog is cancelled later; the next initLightSet()
// replaces the copy as a whole.
void CLightControlDialog::tempControlModelChange(int index)
{
    m_record.TempModel = index;
}

void CLightControlDialog::lightControlModelChange(int index)
{
    m_record.IllModel = index;
}

// Remote and time control are opposites: clearing one box ticks the other, so a click always
// leaves exactly one of them set.
void CLightControlDialog::checkBtnRemoteClicked()
{
    m_ui->checkBox_time->setChecked(!m_ui->checkBox_remote->isChecked());
}

void CLightControlDialog::checkBtnTimeClicked()
{
    m_ui->checkBox_remote->setChecked(!m_ui->checkBox_time->isChecked());
}

// Temperature and illumination control exclude each other, but both may be off, which
// setBtnClicked() records as Control::None.
void CLightControlDialog::checkBtnTempClicked()
{
    if (m_ui->checkBox_lllumination->isChecked())
        m_ui->checkBox_lllumination->setChecked(false);
}

void CLightControlDialog::checkBtnLlluminationClicked()
{
    if (m_ui->checkBox_temp->isChecked())
        m_ui->checkBox_temp->setChecked(false);
}

void CLightControlDialog::OnControlNameChange()
{
    m_ui->label_Set->setText(m_ui->lineEdit_CName->text() + tr("parameter settings"));
}

// Relies on m_record being loaded already: its name is preferred, and m_nameText only fills in
// when that name is empty. Setting the name also refreshes the heading through
// OnControlNameChange().
void CLightControlDialog::setPower()
{
    QLineEdit *edits[4] = {m_ui->lineEdit_A, m_ui->lineEdit_B, m_ui->lineEdit_C, m_ui->lineEdit_D};
    for (int k = 0; k < 4; ++k)
        edits[k]->setText(QString::number(m_gears[k]));
    const QString recorded = name(m_record);
    m_ui->lineEdit_CName->setText(recorded.isEmpty() ? m_nameText : recorded);
}

// A field left empty yields 0, because toInt() returns 0 for text that is not a number.
void CLightControlDialog::getPower()
{
    QLineEdit *edits[4] = {m_ui->lineEdit_A, m_ui->lineEdit_B, m_ui->lineEdit_C, m_ui->lineEdit_D};
    for (int k = 0; k < 4; ++k)
        m_gears[k] = edits[k]->text().toInt();
}

// Changes the field only. The offset follows in setBtnClicked(), where it comes out near 0 if the
// dialog is confirmed right away.
void CLightControlDialog::updateTime()
{
    m_ui->dateTimeEdit_system->setDateTime(QDateTime::currentDateTime());
}
