/*
 * Shows one ballast channel and turns the operator's input into changed channel records, which it
 * hands out through signals. Configuration records arrive through updateDevInfo and are kept in
 * m_all; status records arrive through updateBallastStatus and are only displayed. Both end in
 * showView, which sets the labels, the enabled controls and the flags that the half-second timer
 * in blinkStatus acts on. Power input first changes PowerValue in m_all and then goes out through
 * powerCommand. Settings take a longer way: setDialog requests a fresh record, and the
 * updateDevInfo call that follows runs the dialog and emits the result.
 */
#include "CBallastChannelSetWidget.h"

#include "BallastLook.h"

#include "CLightControlDialog.h"
#include "ui_CBallastChannelSet.h"

#include <QDebug>
#include <QSignalBlocker>
#include <QTimer>

#include <cstring>

using namespace BallastValues;

namespace {

using BallastLook::Cyan;
using BallastLook::Green;
using BallastLook::paint;

} // namespace

// The record starts zeroed, so the channel first appears abnormal, with mode 0 and its controls
// disabled. number is 1-based; m_index is the 0-based position in the records, bounded to 0 to 3
// because it indexes their arrays unchecked.
CBallastChannelSetWidget::CBallastChannelSetWidget(QWidget *parent, int number)
    : QWidget(parent), m_ui(std::make_unique<Ui::CBallastChannelSet>()),
      m_dialog(std::make_unique<CLightControlDialog>(number - 1)), m_index(qBound(0, number - 1, ChannelCount - 1)),
      m_blink(new QTimer(this)), m_runDialog([](CLightControlDialog &d) { return d.exec(); }),
      m_now([] { return QDateTime::currentDateTime(); })
{
    m_ui->setupUi(this);
    m_defaultName = QStringLiteral("%1%2").arg(number).arg(tr("Control bus"));

    // The style sheet below selects by object name, so widgets that share a look share a name.
    // This has to come after setupUi, which creates the widgets and gives them their form names;
    // from here on they can't be looked up by those names.
    for (QLabel *l : {m_ui->label_title, m_ui->label_gear, m_ui->label_power, m_ui->label_adj, m_ui->label_boot,
                      m_ui->label_shut, m_ui->label_run, m_ui->label_14})
        l->setObjectName(QStringLiteral("WLabel"));
    for (QLabel *l : {m_ui->label_channelStatus, m_ui->label_status, m_ui->label_bootTime, m_ui->label_shutdownTime,
                      m_ui->label_runstatus, m_ui->label_tempcontrol, m_ui->label_3})
        l->setObjectName(QStringLiteral("StatusLabel"));
    // label_Ctype is the sixth caption; it keeps its own name in the form
    // so its text can change, and takes the caption look.
    m_ui->label_Ctype->setObjectName(QStringLiteral("WLabel"));
    for (QPushButton *b :
         {m_ui->btnA, m_ui->btnB, m_ui->btnC, m_ui->btnD, m_ui->btnOpen, m_ui->btnSet, m_ui->btnRefresh})
        b->setObjectName(QStringLiteral("BallastBtn"));
    setStyleSheet(QStringLiteral(
        "#BallastBtn{border-radius:6px;border:1px solid;border-color:rgb(111,111,111);background-color:rgb(36,136,208);"
        "color:rgb(255,255,255);}#BallastBtn:disabled{border-radius:6px;border:1px solid;color:rgb(111,111,111);"
        "background-color:rgb(204,255,255);}#BallastBtn::hover{border-radius:6px;border:1px solid;border-color:rgb(255,"
        "255,255);background-color:rgb(212,159,46);color:rgb(255,255,255)}#BallastBtn::checked{border-radius:6px;"
        "border:"
        "1px solid;border-color:rgb(255,255,255);background-color:rgb(212,159,46);color:rgb(255,255,255)}#WLabel{color:"
        "rgb(255,255,255);font-size:16px}#StatusLabel{font-size:18px}"));

    connect(m_ui->btnA, &QPushButton::clicked, this, &CBallastChannelSetWidget::btnAClicked);
    connect(m_ui->btnB, &QPushButton::clicked, this, &CBallastChannelSetWidget::btnBClicked);
    connect(m_ui->btnC, &QPushButton::clicked, this, &CBallastChannelSetWidget::btnCClicked);
    connect(m_ui->btnD, &QPushButton::clicked, this, &CBallastChannelSetWidget::btnDClicked);
    connect(m_ui->btnOpen, &QPushButton::clicked, this, &CBallastChannelSetWidget::btnOpenClicked);
    connect(m_ui->btnRefresh, &QPushButton::clicked, this, &CBallastChannelSetWidget::btnReFreshClicked);
    for (QPushButton *b : {m_ui->btnA, m_ui->btnB, m_ui->btnC, m_ui->btnD, m_ui->btnOpen}) {
        b->setCheckable(true);
        b->setChecked(false);
    }

    m_blink->setInterval(500);
    connect(m_blink, &QTimer::timeout, this, &CBallastChannelSetWidget::blinkStatus);
    m_blink->start();

    m_ui->horizontalSlider->setRange(0, 100);
    m_ui->horizontalSlider->setSingleStep(1);
    m_ui->horizontalSlider->setPageStep(1);

    // Runs before the slider is connected and before anyone outside can listen, so this first pass
    // only fills the display. The zeroed record has no name, hence the default title set right
    // after it.
    updateDevInfo(m_all.Channels[m_index]);
    m_ui->label_title->setText(m_defaultName);

    connect(m_ui->btnSet, &QPushButton::clicked, this, &CBallastChannelSetWidget::setDialog);
    connect(m_ui->horizontalSlider, &QSlider::valueChanged, this, &CBallastChannelSetWidget::powerStatusChange);
    connect(m_ui->horizontalSlider, &QSlider::sliderReleased, this, &CBallastChannelSetWidget::powerSave);
    // Emitting powerChange has the same effect as moving the slider: display and record follow,
    // but no command goes out.
    connect(this, &CBallastChannelSetWidget::powerChange, this, &CBallastChannelSetWidget::powerStatusChange);

    m_fahrenheit = false;
    paint(m_ui->label_3, Cyan);
    // showView enables these again as soon as a record or status reports a mode other than 0 and
    // 255.
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->btnSet, m_ui->btnA, m_ui->btnB, m_ui->btnC, m_ui->btnD,
                                                       m_ui->btnOpen, m_ui->horizontalSlider})
        w->setEnabled(false);
    m_ui->btnRefresh->hide();
}

CBallastChannelSetWidget::~CBallastChannelSetWidget() = default;

// The controller's clock is kept only as an offset in seconds from the local one, so it runs on
// between reads.
QDateTime CBallastChannelSetWidget::controllerTime() const
{
    return m_now().addSecs(m_offset);
}

// Checks the button of the first gear equal to percent and unchecks the others. With gears 100,
// 80, 50 and 20, a value of 80 checks B and 60 checks none; callers pass -1 to clear all four.
void CBallastChannelSetWidget::checkGear(int percent)
{
    QPushButton *gears[4] = {m_ui->btnA, m_ui->btnB, m_ui->btnC, m_ui->btnD};
    int match = -1;
    for (int k = 0; k < 4 && match < 0; ++k)
        if (m_gears[k] == percent)
            match = k;
    for (int k = 0; k < 4; ++k)
        gears[k]->setChecked(k == match);
}

void CBallastChannelSetWidget::showOff()
{
    m_ui->btnOpen->setText(tr("OFF"));
    m_ui->label_status->setText(tr("OFF"));
    paint(m_ui->label_status, Qt::red);
    // Unblocked, the slider's valueChanged would run powerStatusChange, which overwrites
    // PowerValue in the record and paints the status green again.
    const QSignalBlocker quiet(m_ui->horizontalSlider);
    m_ui->horizontalSlider->setValue(0);
    m_ui->label_14->setText(tr("0 %"));
}

void CBallastChannelSetWidget::showPower(int powerValue)
{
    // Has to come before the division: 255 is a marker for off and would otherwise show as 2 %.
    if (isOff(powerValue)) {
        showOff();
        checkGear(-1);
        m_ui->btnOpen->setChecked(true);
        return;
    }
    // Hundredths are cut off, not rounded: 8000 and 8050 both show as 80 % and both match a gear
    // of 80.
    const int p = powerValue / 100;
    {
        // Showing a value is no command: the record keeps what was read.
        const QSignalBlocker quiet(m_ui->horizontalSlider);
        m_ui->horizontalSlider->setValue(p);
    }
    m_ui->label_14->setText(QStringLiteral("%1 %").arg(p));
    m_ui->label_status->setText(QStringLiteral("%1 %").arg(p));
    paint(m_ui->label_status, Green);
    checkGear(p);
    m_ui->btnOpen->setChecked(false);
}

// Common display path for configuration and status records. It changes labels, controls and flags
// but never m_all, so a status value can't end up in a later write.
void CBallastChannelSetWidget::showView(const View &v)
{
    showPower(v.power);
    paint(m_ui->label_3, Cyan);
    paint(m_ui->label_tempcontrol, Green);
    m_ui->label_bootTime->setText(time(v.bootHour, v.bootMinute));
    m_ui->label_shutdownTime->setText(time(v.shutdownHour, v.shutdownMinute));
    paint(m_ui->label_bootTime, Green);
    paint(m_ui->label_shutdownTime, Green);
    // The protection temperature or measured temperature is the default text; the illumination and
    // Fahrenheit cases below replace it. The unit stands apart in label_3.
    m_valueText = QStringLiteral("%1 ").arg(v.temperature);
    m_modeText.clear();

    QWidget *controls[] = {m_ui->btnSet,          m_ui->btnA, m_ui->btnB, m_ui->btnC, m_ui->btnD, m_ui->btnOpen,
                           m_ui->horizontalSlider};
    // Without an answering ballast no command makes sense, so all seven controls are disabled and
    // the status label blinks until a normal mode arrives.
    if (isAbnormal(v.mode)) {
        m_ui->label_channelStatus->setText(tr("channelAbnormal"));
        paint(m_ui->label_channelStatus, Qt::red);
        m_ui->label_channelStatus->show();
        checkGear(-1);
        m_ui->btnOpen->setChecked(false);
        for (QWidget *w : controls)
            w->setEnabled(false);
        m_abnormalBlink = true;
    } else {
        m_abnormalBlink = false;
        for (QWidget *w : controls)
            w->setEnabled(true);
        m_ui->label_channelStatus->setText(tr("channelNormal"));
        m_ui->label_channelStatus->hide();
        if (isRemote(v.mode)) {
            m_watch = false;
            m_modeText += tr("RemoteC");
        } else {
            m_watch = true;
            paint(m_ui->label_bootTime, Qt::yellow);
            paint(m_ui->label_shutdownTime, Qt::yellow);
            m_modeText += tr("TimeC");
        }
        switch (control(v.mode)) {
        case Control::Illumination:
            m_watch = true;
            paint(m_ui->label_tempcontrol, Qt::yellow);
            m_modeText += tr("+ illC");
            m_ui->label_3->setText(tr("Lux"));
            paint(m_ui->label_3, Cyan);
            m_valueText = QStringLiteral("%1 ").arg(v.illumination);
            m_ui->label_Ctype->setText(tr("illumination control"));
            break;
        case Control::Temperature: {
            m_watch = true;
            paint(m_ui->label_tempcontrol, Qt::yellow);
            m_modeText += tr("+ TempC");
            // The smallest temperature mode carrying the Fahrenheit bit is 16 + 4 = 20, so
            // comparing with 16 is enough here. m_fahrenheit forces the unit whatever the mode
            // says. The record itself stays in Celsius; only the text is converted.
            const bool fahrenheit = v.mode > 16 || m_fahrenheit;
            m_ui->label_3->setText(fahrenheit ? tr("F") : tr("C"));
            m_valueText = QStringLiteral("%1 ").arg(fahrenheit ? toFahrenheit(v.temperature) : v.temperature);
            m_ui->label_Ctype->setText(tr("temp control"));
            break;
        }
        case Control::None:
            m_watch = false;
            break;
        }
    }
    // Evaluated outside the mode branches, so an active protection blinks on an abnormal channel
    // too.
    m_protectionBlink = v.alarm == 224 || v.alarm == 225;
    m_ui->label_runstatus->setText(m_modeText);
    paint(m_ui->label_runstatus, Green);
    m_ui->label_tempcontrol->setText(m_valueText);
}

// Stores and shows a configuration record, then opens the settings dialog if setDialog asked for
// it. cfg is taken by value because callers pass m_all's own channel, the very element that is
// assigned here.
void CBallastChannelSetWidget::updateDevInfo(Halvo_EBM_Cfg cfg)
{
    qDebug() << "updateDevInfo:" << m_index + 1;
    emit ballastStatusThreadControl(true);
    Halvo_EBM_Cfg &channel = m_all.Channels[m_index];
    channel = cfg;
    const QString recorded = name(channel);
    if (!recorded.isEmpty())
        m_ui->label_title->setText(recorded);
    m_gears[0] = channel.PowerGearA;
    m_gears[1] = channel.PowerGearB;
    m_gears[2] = channel.PowerGearC;
    m_gears[3] = channel.PowerGearD;
    {
        // A new range can move the slider's value. Unblocked, that would reach powerStatusChange
        // and replace the PowerValue just stored, before showView reads it.
        const QSignalBlocker quiet(m_ui->horizontalSlider);
        m_ui->horizontalSlider->setRange(m_gears[3], m_gears[0]);
    }
    showView({channel.PowerValue, channel.ControlMode, channel.AlarmState, channel.BootHour, channel.BootMinute,
              channel.ShutdownHour, channel.ShutdownMinute, channel.ProtectTemperature, channel.IllSet, false});

    if (!m_openDialog) {
        emit ballastStatusThreadControl(true);
        return;
    }
    // Cleared before the dialog runs, so that neither the nested updateDevInfo call below nor a
    // record arriving meanwhile opens it a second time.
    m_openDialog = false;
    m_dialog->setNameText(m_ui->label_title->text());
    m_dialog->setDeviceDateTime(controllerTime());
    m_dialog->initLightSet(channel);
    // Cancelling leaves the record as it was read and sends nothing.
    if (m_runDialog(*m_dialog) != QDialog::Accepted)
        return;
    channel = m_dialog->record();
    m_offset = m_dialog->deviceTimeOffset();
    // Shows the accepted values. This call emits ballastStatusThreadControl(true), so the false
    // that precedes the write has to follow it.
    updateDevInfo(channel);
    emit ballastStatusThreadControl(false);
    // The last argument 0 marks a parameter write; powerCommand passes 1. The pointer leads into
    // this widget's own m_all, so the receiver sees later changes to the record as well.
    emit ballastCfgChange(&m_all.Channels[m_index], m_index, m_offset, 0);
}

// Keeps the whole record, header included, but displays only this widget's channel. A null pointer
// is ignored.
void CBallastChannelSetWidget::decInfoChange(Halvo_EBM_CfgAll *all)
{
    if (!all)
        return;
    std::memcpy(&m_all, all, sizeof m_all);
    updateDevInfo(m_all.Channels[m_index]);
}

// Times come packed as hour * 100 + minute: 730 splits into 730 / 100 = 7 and 730 % 100 = 30.
// m_all stays untouched, so the gears and the times blinkStatus watches remain those of the last
// configuration record.
void CBallastChannelSetWidget::updateBallastStatus(Halvo_EBMSensorInfo *status)
{
    if (!status)
        return;
    const int c = m_index;
    const int boot = status->ChannelBootTime[c];
    const int shutdown = status->ChannelShutdownTime[c];
    showView({status->ChannelPower[c], status->ChannelMode[c], status->ChannelAlarmState[c], boot / 100, boot % 100,
              shutdown / 100, shutdown % 100, status->ChannelTemperature[c], status->ChannelIllumination[c], true});
    if (!isAbnormal(status->ChannelMode[c]) && isRemote(status->ChannelMode[c])) {
        paint(m_ui->label_bootTime, Green);
        paint(m_ui->label_shutdownTime, Green);
    }
}

// Takes a new percentage into display and record, 75 becoming 7500 hundredths, without sending it.
// A drag can therefore pass through many values while powerSave sends one command on release.
void CBallastChannelSetWidget::powerStatusChange(int percent)
{
    {
        const QSignalBlocker quiet(m_ui->horizontalSlider);
        m_ui->horizontalSlider->setValue(percent);
    }
    m_all.Channels[m_index].PowerValue = percent * 100;
    m_ui->label_14->setText(QStringLiteral("%1 %").arg(percent));
    m_ui->label_status->setText(QStringLiteral("%1 %").arg(percent));
    paint(m_ui->label_status, Green);
    checkGear(percent);
    const bool matched = std::find(std::begin(m_gears), std::end(m_gears), percent) != std::end(m_gears);
    if (!matched)
        m_ui->btnOpen->setChecked(percent == 0);
}

// The false goes out ahead of the change, so listeners hear of the pause before they get the
// write.
void CBallastChannelSetWidget::powerCommand()
{
    emit ballastStatusThreadControl(false);
    emit ballastCfgChange(&m_all.Channels[m_index], m_index, m_offset, 1);
}

void CBallastChannelSetWidget::gearCommand(int k)
{
    powerStatusChange(m_gears[k]);
    QPushButton *gears[4] = {m_ui->btnA, m_ui->btnB, m_ui->btnC, m_ui->btnD};
    // checkGear picks the first of equal gears. With 100, 50, 50 and 20, pressing C would leave B
    // checked, so the pressed button is set explicitly.
    for (int i = 0; i < 4; ++i)
        gears[i]->setChecked(i == k);
    m_ui->btnOpen->setChecked(false);
    powerCommand();
}

void CBallastChannelSetWidget::btnAClicked()
{
    gearCommand(0);
}

void CBallastChannelSetWidget::btnBClicked()
{
    gearCommand(1);
}

void CBallastChannelSetWidget::btnCClicked()
{
    gearCommand(2);
}

void CBallastChannelSetWidget::btnDClicked()
{
    gearCommand(3);
}

void CBallastChannelSetWidget::btnOpenClicked()
{
    showOff();
    // showOff blocks the slider's signals, so the record has to be zeroed here or the command
    // would carry the old power.
    m_all.Channels[m_index].PowerValue = 0;
    checkGear(-1);
    // A click toggles a checkable button; pressing OFF twice would otherwise leave it unchecked
    // while the output is off.
    m_ui->btnOpen->setChecked(true);
    powerCommand();
}

// Runs on slider release; valueChanged has already put the final percentage into the record by
// then.
void CBallastChannelSetWidget::powerSave()
{
    powerCommand();
}

void CBallastChannelSetWidget::setDialog()
{
    // Set before the request, because a directly connected receiver may deliver the record before
    // the emit returns. The next updateDevInfo call consumes the flag.
    m_openDialog = true;
    emit ballastStatusThreadControl(false);
    emit refreshBtnClicked(m_index);
}

void CBallastChannelSetWidget::btnReFreshClicked()
{
    emit refreshBtnClicked(m_index);
}

// Each tick flips a phase, so a blinking label is hidden for 500 ms and shown for 500 ms. The two
// blinks keep separate phases and can run together. When protection ends the labels are only shown
// again; their colour comes back with the next showView.
void CBallastChannelSetWidget::blinkStatus()
{
    if (m_protectionBlink) {
        if (m_protectionPhase) {
            paint(m_ui->label_tempcontrol, Qt::red);
            m_ui->label_tempcontrol->show();
            m_ui->label_3->show();
            m_protectionPhase = false;
        } else {
            m_ui->label_tempcontrol->hide();
            m_ui->label_3->hide();
            m_protectionPhase = true;
        }
    } else {
        m_ui->label_tempcontrol->show();
        m_ui->label_3->show();
    }

    if (m_abnormalBlink) {
        if (m_abnormalPhase) {
            m_abnormalPhase = false;
            paint(m_ui->label_channelStatus, Qt::red);
            m_ui->label_channelStatus->show();
        } else {
            m_ui->label_channelStatus->hide();
            m_abnormalPhase = true;
        }
    } else {
        m_ui->label_channelStatus->hide();
    }

    // Requests a fresh read when the controller's clock reaches the recorded boot or shutdown
    // time, since the output may change then. The comparison ignores seconds, so it holds on every
    // tick of that minute.
    if (m_watch) {
        const QTime now = controllerTime().time();
        const Halvo_EBM_Cfg &c = m_all.Channels[m_index];
        const bool boot = now.hour() == c.BootHour && now.minute() == c.BootMinute;
        const bool shutdown = now.hour() == c.ShutdownHour && now.minute() == c.ShutdownMinute;
        if (boot || shutdown)
            emit refreshBtnClicked(m_index);
    }
}

// Empties the display only; the record, the gears and the blink flags keep their values.
void CBallastChannelSetWidget::clearBallastCfg()
{
    showOff();
    m_ui->label_bootTime->clear();
    m_ui->label_shutdownTime->clear();
    m_ui->label_runstatus->clear();
    checkGear(-1);
    m_ui->btnOpen->setChecked(false);
}

void CBallastChannelSetWidget::updateChannelStatus(uint mask)
{
    if (mask & (1u << m_index)) {
        m_ui->label_channelStatus->setText(tr("channelAbnormal"));
        m_ui->btnSet->setEnabled(true);
    } else {
        m_ui->btnSet->setEnabled(false);
        m_ui->label_channelStatus->setText(tr("channelNormal"));
    }
}

// Brings the dialog's gears, mode and control value into the display without changing m_all. The
// times are blanked, and the next showView fills them in again.
void CBallastChannelSetWidget::updateData()
{
    for (int k = 0; k < 4; ++k)
        m_gears[k] = m_dialog->gear(k);
    m_modeText = m_dialog->modeText();
    m_ui->label_runstatus->setText(m_modeText);
    if (m_dialog->illuminationControl()) {
        m_ui->label_tempcontrol->setText(QStringLiteral("%1 %2").arg(m_dialog->valueText(), tr("Lux")));
        m_ui->label_Ctype->setText(tr("illumination control"));
    } else {
        m_ui->label_tempcontrol->setText(
            QStringLiteral("%1 %2").arg(m_dialog->valueText(), m_dialog->fahrenheit() ? tr("F") : tr("C")));
        m_ui->label_Ctype->setText(tr("temp control"));
    }
    m_ui->label_bootTime->clear();
    m_ui->label_shutdownTime->clear();
}
