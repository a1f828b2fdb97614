#pragma once

#include "CConfigPageBase.h"

#include <QMap>
#include <QModelIndex>

#include <memory>

namespace Ui {
class CChannelModeConfig;
}

class CChnDAModeWnd;
class QButtonGroup;
class QGridLayout;
class QStandardItemModel;

// The channel mode of a hybrid recorder: one row per mode the device
// offers, with its analog and digital channels per resolution; on devices
// that allow it, a custom assignment of the chosen mode's channels to analog
// or digital by per-channel switches, analog channels always first.
class CChannelModeConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 71;
    static constexpr int Length = 4696;

    explicit CChannelModeConfig(QWidget *parent = nullptr);
    ~CChannelModeConfig() override;

    QStandardItemModel *model() const { return m_model; }
    QButtonGroup *radioGroup() const { return m_group; }
    // The switch of channel k (1-based), null when none was made.
    CChnDAModeWnd *channelSwitch(int k) const { return m_switches.value(k); }
    QGridLayout *switchLayout() const { return m_grid; }
    int selectedMode() const { return m_mode; }

public slots:
    void onClickedDevicesTable(const QModelIndex &index);
    void onCheckBoxCustomClicked();
    void onButtonGroupClicked(int id);
    void SetChannelMode(int nChnNum);
    void RefushAllChannelMode();
    void RefushChannelMode(int nChm);
    bool CheckChannelModule(int nChannel);
    void onUpdateChannelMode(int nId);
    void ChangeChannelMode(int nChm);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    void buildTable();
    void setPlayback(int mode);
    void offerRadios(int mode);
    void restoreCustom();
    void uncheckRadios();
    void layoutSwitches(int count);
    ConfigRecord custom(int mode) const;
    int typeOf(int k) const;

    std::unique_ptr<Ui::CChannelModeConfig> ui;
    char *m_pConfig = nullptr;
    QStandardItemModel *m_model = nullptr;
    QButtonGroup *m_group = nullptr;
    QGridLayout *m_grid = nullptr;
    int m_checkColumn = -1;
    int m_mode = -1;
    int m_count = 0;
    int m_countBound = 0;
    int m_analogTotal = 0;
    bool m_radioAllowed = false;
    QMap<int, CChnDAModeWnd *> m_switches;
};
