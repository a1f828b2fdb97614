#pragma once

#include "CConfigPageBase.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace Ui {
class COtherToolFunctionConfig;
}

// Maintenance of the current device: firmware upgrade from a local file or
// to the version the device found online, automatic reboot, deletion and
// online upgrade, and export and import of its configuration as a .cfg
// file holding the data area of the export record.
class COtherToolFunctionConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 68;
    static constexpr int Length = 3084;
    static constexpr int TransferType = 69;
    static constexpr int TransferLength = 65604;
    static constexpr int DataRoom = 65536;
    static constexpr int OnlineRecordLength = 144;

    // The file and folder choosers and the clock; tests answer them.
    struct Seams
    {
        std::function<QString(QWidget *parent)> chooseUpgradeFile;
        std::function<QString(QWidget *parent)> chooseExportFolder;
        std::function<QString(QWidget *parent)> chooseImportFile;
        std::function<QDateTime()> now;
    };
    static void setSeams(const Seams &seams);

    explicit COtherToolFunctionConfig(QWidget *parent = nullptr);
    ~COtherToolFunctionConfig() override;

signals:
    void startUpgrade(char *pData, int nLen, int nKind);

public slots:
    void onBtnLocalUpgradeBrowse();
    void onBtnLocalUpgradeUpgrade();
    void onBtnOnlineUpgradeUpgrade();
    void onAutoRebootDayChanged(int index);
    void onAutoDeleteChanged(int index);
    void onDaysAgoChanged(const QString &text);
    void onBtnImportConfig();
    void onBtnExportConfig();
    void onUpdateExportDeviceConfig(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void onUpdateDeviceImportConfigResult(long lDeviceID, int nChannel, int nType, int nResult);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    bool showLocalRow(const ConfigRecord &r);
    bool showOnlineRow(const ConfigRecord &r);

    std::unique_ptr<Ui::COtherToolFunctionConfig> ui;
    char *m_pConfig = nullptr;
    // An export answer is written here by the window while an import may be
    // going out from its own buffer: the two never share one.
    std::unique_ptr<char[]> m_exportBuffer;
    std::unique_ptr<char[]> m_importBuffer;
    char m_onlineRecord[OnlineRecordLength] = {};
    QString m_exportFolder;
    // The device and channel the last import went to; 0 when none is
    // awaiting its answer.
    long m_importDevice = 0;
    int m_importChannel = 0;
};
