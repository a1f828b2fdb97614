#pragma once

#include "BallastRecords.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>

class CLightControlDialog;
class QLabel;
class QTimer;

namespace Ui {
class CBallastChannelSet;
}

// One of the four ballast channels in the set panel: name and state, output
// power with four gear buttons, a power slider and OFF, boot and shutdown
// times, control mode and the value of that control. Button presses become
// channel records for the set panel to write; "Set" re-reads the channel
// and then opens its settings dialog.
class CBallastChannelSetWidget : public QWidget
{
    Q_OBJECT
public:
    // number: 1 to 4.
    CBallastChannelSetWidget(QWidget *parent, int number);
    ~CBallastChannelSetWidget() override;

    Ui::CBallastChannelSet *form() const { return m_ui.get(); }
    CLightControlDialog *dialog() const { return m_dialog.get(); }
    int channelIndex() const { return m_index; }
    const Halvo_EBM_Cfg &channelRecord() const { return m_all.Channels[m_index]; }
    QString defaultName() const { return m_defaultName; }
    QString modeText() const { return m_modeText; }
    bool watching() const { return m_watch; }
    bool protectionBlinking() const { return m_protectionBlink; }
    bool abnormalBlinking() const { return m_abnormalBlink; }
    int gear(int k) const { return m_gears[k]; }

    void setDeviceTimeOffset(int seconds) { m_offset = seconds; }
    int deviceTimeOffset() const { return m_offset; }
    void setFahrenheit(bool on) { m_fahrenheit = on; }

    // How the settings dialog is run (modal by default) and what "now" is;
    // for callers that cannot block or wait for the wall clock.
    void setDialogRunner(std::function<int(CLightControlDialog &)> run) { m_runDialog = std::move(run); }
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

signals:
    void ballastCfgChange(Halvo_EBM_Cfg *cfg, int channel, int offset, int powerCommand);
    void refreshBtnClicked(int channel);
    void ballastStatusThreadControl(bool run);
    void powerChange(int percent);

public slots:
    void btnAClicked();
    void btnBClicked();
    void btnCClicked();
    void btnDClicked();
    void btnOpenClicked();
    void powerStatusChange(int percent);
    void powerSave();
    void setDialog();
    void btnReFreshClicked();
    void blinkStatus();
    void decInfoChange(Halvo_EBM_CfgAll *all);
    void updateDevInfo(Halvo_EBM_Cfg cfg);
    void updateBallastStatus(Halvo_EBMSensorInfo *status);
    void clearBallastCfg();
    void updateChannelStatus(uint mask);
    void updateData();

private:
    // What a channel record or a status record says about the channel.
    struct View
    {
        int power;
        int mode;
        int alarm;
        int bootHour, bootMinute, shutdownHour, shutdownMinute;
        int temperature;  // Celsius
        int illumination; // lux
        bool fromStatus;
    };
    void showView(const View &v);
    void showPower(int powerValue);
    void showOff();
    void checkGear(int percent);
    void gearCommand(int k);
    void powerCommand();
    QDateTime controllerTime() const;

    std::unique_ptr<Ui::CBallastChannelSet> m_ui;
    std::unique_ptr<CLightControlDialog> m_dialog;
    int m_gears[4] = {100, 80, 50, 20};
    QString m_modeText;
    QString m_defaultName;
    QString m_valueText;
    int m_offset = 0;
    bool m_protectionBlink = false;
    bool m_abnormalBlink = false;
    bool m_watch = false;
    bool m_openDialog = false;
    bool m_protectionPhase = false;
    bool m_abnormalPhase = true;
    bool m_fahrenheit = false;
    int m_index;
    Halvo_EBM_CfgAll m_all{};
    QTimer *m_blink;
    std::function<int(CLightControlDialog &)> m_runDialog;
    std::function<QDateTime()> m_now;
};
