#pragma once

#include "BallastRecords.h"
#include "CBoxDialog.h"

#include <QDateTime>

#include <memory>

class QComboBox;

namespace Ui {
class cLightControlDialog;
}

// The settings of one ballast channel: display name, control mode, the four
// power gears, boot and shutdown times, protection temperature with its unit
// and model, illumination set point with its model, and the controller's
// clock. The channel panel loads the channel into it, runs it and, when it
// is accepted, takes record() and deviceTimeOffset() to write them.
class CLightControlDialog : public CBoxDialog
{
    Q_OBJECT
public:
    explicit CLightControlDialog(int channelIndex, QWidget *parent = nullptr);
    ~CLightControlDialog() override;

    Ui::cLightControlDialog *form() const { return m_ui.get(); }

    const Halvo_EBM_Cfg &record() const { return m_record; }
    int deviceTimeOffset() const { return m_offset; }
    // The name the panel shows, used while the record has none.
    void setNameText(const QString &name) { m_nameText = name; }
    // The controller's date and time, set by the panel before each run.
    void setDeviceDateTime(const QDateTime &when) { m_deviceTime = when; }

    int gear(int k) const { return m_gears[k]; }
    QString modeText() const { return m_modeText; }
    QString valueText() const { return m_valueText; }
    bool illuminationControl() const { return m_illumination; }
    bool fahrenheit() const { return m_fahrenheit; }

signals:
    void dialogExit();

public slots:
    void initLightSet(const Halvo_EBM_Cfg &cfg);
    void setBtnClicked();
    void tempModeChanged(int index);
    void tempControlModelChange(int index);
    void lightControlModelChange(int index);
    void checkBtnRemoteClicked();
    void checkBtnTimeClicked();
    void checkBtnTempClicked();
    void checkBtnLlluminationClicked();
    void OnControlNameChange();
    void setPower();
    void getPower();
    void updateTime();

private:
    void fillModelList(QComboBox *box);

    std::unique_ptr<Ui::cLightControlDialog> m_ui;
    int m_channel;
    Halvo_EBM_Cfg m_record{};
    int m_offset = 0;
    QDateTime m_deviceTime;
    int m_gears[4] = {100, 75, 50, 20};
    QString m_modeText;
    QString m_valueText;
    QString m_nameText;
    bool m_illumination = false;
    bool m_fahrenheit = false;
};
