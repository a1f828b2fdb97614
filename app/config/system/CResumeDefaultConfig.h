#pragma once

#include "CConfigPageBase.h"

#include <memory>

class QCheckBox;
namespace Ui {
class CResumeDefaultConfig;
}

// Asks the current device to restore the factory defaults of the groups the
// user ticks. The record (14 bytes) tells which of three groups the device
// offers (bytes 0-2) and carries one byte per group to restore (3-12).
class CResumeDefaultConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 40;
    static constexpr int Length = 14;

    explicit CResumeDefaultConfig(QWidget *parent = nullptr);
    ~CResumeDefaultConfig() override;

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    // Restoring destroys the device's settings: the user confirms first.
    void onSaveConfig() override;
    void onStateChangedAllDefault(bool checked);
    // One routine watching one group box and looking at the nine others.
    void onStateChangedGeneralConfig(int state);
    void onStateChangedEncodeConfig(int state);
    void onStateChangedRecordConfig(int state);
    void onStateChangedNetService(int state);
    void onStateChangedNetCommonConfig(int state);
    void onStateChangedAlarmConfig(int state);
    void onStateChangedCommConfig(int state);
    void onStateChangedUserManager(int state);
    void onStateChangedDisplayConfig(int state);
    void onStateChangedCameraPara(int state);

protected:
    bool writeRecord() override;

private:
    struct Group
    {
        QCheckBox *box;
        int byte;
    };
    void onGroupStateChanged(QCheckBox *box, int state);

    std::unique_ptr<Ui::CResumeDefaultConfig> ui;
    char *m_pConfig = nullptr;
    QList<Group> m_groups;
};
