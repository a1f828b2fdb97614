#pragma once

#include "CBoxDialog.h"
#include "LprRecords.h"

#include <QString>

#include <array>

class CCheckCombox;
class CLprFunctionExchange;
namespace Ui {
class CLPRPlateAreaSetDialog;
}

// "Plate Area and Config": for one channel of a licence-plate camera, the
// plate detection area and line on a snapshot, the plate widths, the
// expected plate prefix and which plate types and vehicles are reported.
// Read from the camera on every show and written back on OK; every byte of
// the detection record outside the plate-area fields goes back as read.
class CLPRPlateAreaSetDialog : public CBoxDialog
{
    Q_OBJECT
public:
    explicit CLPRPlateAreaSetDialog(QWidget *parent = nullptr);
    ~CLPRPlateAreaSetDialog() override;

    void setDeviceChannel(long device, int channel);
    bool setPlateAreaConfig(const LprPlateAreaRecord *record, const QString &picturePath);
    bool getPlateAreaConfig(LprPlateAreaRecord *record) const;

    Ui::CLPRPlateAreaSetDialog *form() const { return m_ui; }
    const char *deviceRecord() const { return m_device.data(); }
    bool readSucceeded() const { return m_readOk; }
    // The plate-type mask as the form collects it (bits of the checked
    // items, low 8 bits kept).
    static int checkedMask(const CCheckCombox *combo);
    static void checkByMask(CCheckCombox *combo, int mask);

signals:
    void setMaxOrMinPlateSize(int maxWidth, int minWidth);

public slots:
    void onCurrentProvinecNameChanged(int index);
    void onCurrentCityNameChanged(int index);
    void onUpdateConfig();
    void onOK();
    void onApply();
    void onCancel();
    void onStateChanged(int state);
    void onMaxPlateCodeWidthChanged(const QString &text);
    void onMinPlateCodeWidthChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onReadAnswered(int result);
    void onWriteAnswered(int result);
    bool collect();
    void selectByData(QWidget *combo, int data);

    Ui::CLPRPlateAreaSetDialog *m_ui;
    std::array<char, PlateCheckRecordSize> m_device{};
    LprPlateAreaRecord m_area;
    QString m_picturePath;
    CLprFunctionExchange *m_exchange;
    bool m_readOk = false;
};
