#pragma once

#include "CConfigPageBase.h"

#include <QModelIndex>

#include <array>
#include <memory>

class CRemoteChannelDlg;
class QStandardItemModel;
namespace Ui {
class CDigitalChannelConfig;
}

// The digital (IP) channels of a recorder, one at a time or all at once:
// whether a channel is on, whether it shows one remote device or tours over
// several, the tour time, the time synchronisation, the decode priority and
// the channel's list of up to 32 remote devices, added and edited in the
// remote channel dialog. The page edits the whole record in place and sends
// it whole. GUI thread only.
class CDigitalChannelConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 63;
    static constexpr int Length = 1239336;
    static constexpr int Channels = 64;
    static constexpr int Slots = 32;
    static constexpr int SlotSize = 604;

    explicit CDigitalChannelConfig(QWidget *parent = nullptr);
    ~CDigitalChannelConfig() override;

    QStandardItemModel *model() const { return m_model; }
    // Whether the record of the last read fills the page; a container clears
    // it when it is left, so no edit goes into a record read before.
    bool isConfigLoaded() const { return m_loaded; }
    void clearConfigLoaded() { m_loaded = false; }
    CRemoteChannelDlg *remoteDialog() const { return m_dialog; }
    // The text of a device type value.
    static QString deviceTypeText(int type);

signals:
    void updateDigRemoteChannelConfig(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void updateDigRemoteChannelSearchDevice(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult,
                                            int nLen);
    void updateDigitalChannelModifyDeviceIP(long lDeviceID, int nChannel, int nType, int nResult);

public slots:
    void onChangedChannel(int index);
    void onChangedMode(int index);
    void onBtnAdd();
    void onBtnDelete();
    void onSetBtnEnable(int state);
    void onDoubleClickedRow(const QModelIndex &index);
    void onClickedRow(const QModelIndex &index);
    void onTourTimeChanged(const QString &text);
    void onTourTimeEditingFinished();

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    void showChannel(int k);
    void saveChannel(int k);
    void saveDeviceList(int mode);
    void rebuildMarkers(int c);
    // The channel the form edits: channel 0 for "All".
    int editedChannel() const;
    int count() const;
    ConfigRecord item(int k) const;
    ConfigRecord slot(int k, int i) const;
    void setRow(int row, const ConfigRecord &device, Qt::CheckState state);
    // The time list forced to "Zone Time" by an enabled device of type 3.
    void forceTime();
    bool rowChecked(int row) const;
    void setRowChecked(int row, bool on);

    std::unique_ptr<Ui::CDigitalChannelConfig> ui;
    char *m_pConfig = nullptr;
    CRemoteChannelDlg *m_dialog = nullptr;
    QStandardItemModel *m_model = nullptr;
    bool m_loaded = false;
    int m_current = -1;
    int m_mode = -1;
    int m_selectedRow = -1;
    uint8_t m_header0 = 0;
    uint8_t m_header1 = 0;
    bool m_timeForced = false;
    std::array<std::array<bool, Slots>, Channels> m_markers{};
};
