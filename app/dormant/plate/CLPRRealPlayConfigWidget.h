#pragma once

#include "LprRecords.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class CLPRPlateAreaSetDialog;
class CLprConfigDialog;
class CLprFunctionExchange;
class QStandardItemModel;
namespace Ui {
class CLPRRealPlayConfigWidget;
}

// The side panel of one live-view window showing a licence-plate camera:
// its light and recognition mode, a recognition trigger, the gate, the
// plate area, the camera's configuration dialog, one LED line, and the
// latest plates the camera reported.
class CLPRRealPlayConfigWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxPlateRows = 1000;

    explicit CLPRRealPlayConfigWidget(QWidget *parent = nullptr);
    ~CLPRRealPlayConfigWidget() override;

    void setWindowIndex(int window);
    void addPlateRecord(long device, int channel, int window, const QString &picturePath, char *data,
                        const QString &text);

    Ui::CLPRRealPlayConfigWidget *form() const { return m_ui; }
    QStandardItemModel *plateModel() const { return m_plates; }
    long device() const { return m_device; }
    int channel() const { return m_channel; }
    CLprConfigDialog *configDialog() const { return m_config; }
    CLPRPlateAreaSetDialog *areaDialog() const { return m_area; }
    // The modal runs of the two dialogs, replaceable by tests.
    using Runner = void (*)(QDialog &dialog);
    static void setDialogRunner(Runner runner);

public slots:
    void onBtnLedConfig();
    void onBtnRecognize();
    void onLightModeChanged(int index);
    void onLightLevelChanged(int index);
    void onRecognizeModeChanged(int index);
    void onBtnSaveLedShow();
    void onShowTypeChanged(int index);
    void onLineNoChanged(int index);
    void onBtnOpenGate();
    void onBtnSetArea();
    void onCapturePictureByPlateFunction(long device, int channel, int window, const QString &path);
    void onOpenVideoResult(int window, long packed);
    void onCloseVideoResult(int window);

private:
    void bindExchanges();
    void writeLight();
    void onLightRead(int result);
    void onModeRead(int result);
    void retitle();
    QString deviceName(long device) const;

    Ui::CLPRRealPlayConfigWidget *m_ui;
    CLprConfigDialog *m_config = nullptr;
    CLPRPlateAreaSetDialog *m_area = nullptr;
    QStandardItemModel *m_plates;
    int m_window = 0;
    long m_device = 0;
    int m_channel = 0;
    std::array<uint8_t, 4> m_light{};
    uint8_t m_trigger = 0;
    std::array<uint8_t, 4> m_mode{};
    LprLedShowRecord m_ledShow;
    std::array<uint8_t, 8> m_openGate{};
    CLprFunctionExchange *m_lightX, *m_modeX, *m_ledX, *m_gateX;
    // Filling the combos from a read sends nothing back to the camera.
    bool m_filling = false;
};
