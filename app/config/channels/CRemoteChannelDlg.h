#pragma once

#include "CBoxDialog.h"

#include <QByteArray>
#include <QModelIndex>

#include <map>
#include <memory>

namespace Ui {
class CRemoteChannelDlg;
}
class CRemoteNetSetDlg;
class QStandardItemModel;

// One remote device of an NVR's digital channel (name, type, protocol,
// remote channel, stream, address, port, credentials) in its 604-byte
// record. Each opening reads the NVR's remote channel capabilities, which
// decide the offered protocols and fill the form; the dialog can search the
// NVR's network (the extended list or the older one), take a found device
// into the form, and change a found device's network settings through the
// NVR. Its requests go to the configuration window; the window's answers
// reach it through the page. GUI thread only.
class CRemoteChannelDlg : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int EntrySize = 604;
    static constexpr int RemoteInfoSize = 216;
    static constexpr int SearchListSize = 143364;
    static constexpr int LegacyListSize = 72000;
    static constexpr int ModifySize = 220;

    // The search filter values the extended search takes.
    static constexpr int SearchNetIp = 129;
    static constexpr int SearchOnvif = 65534;
    static constexpr int SearchMac = 65535;
    static constexpr int SearchAll = 65536;

    explicit CRemoteChannelDlg(QWidget *parent = nullptr, int = 0);
    ~CRemoteChannelDlg() override;

    // Prepares an opening: entry (604 bytes) to edit, or null to add the
    // entry number index + 1; then exec(). The entry itself is not changed.
    void initRemoteDevice(const char *entry, int index, int, long lDeviceID, int nChannel);
    // The edited record, after exec() returned Accepted.
    QByteArray getRemoteDevice() const { return m_entry; }

    QStandardItemModel *model() const { return m_model; }
    CRemoteNetSetDlg *netSetDialog() const { return m_netSet; }

signals:
    void searchStateChanged(bool searching);
    void getDeviceConfigFor(int nChannel, int nType, char *pBuf, int nLen, int nKind);
    void saveDeviceConfig(int nType, char *pBuf, int nLen);

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onbtnSearch();
    void onbtnSetNetConfig();
    void onProtocolChanged(int index);
    void onUpdateDeviceCofnig(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void onUpdateDigRemoteChannelConfig(long lDeviceID, int nChannel, int nType);
    void onClickedRow(const QModelIndex &index);
    void onUpdateSearchDevice(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult, int nLen);
    void onUpdateModifyDeviceIP(long lDeviceID, int nChannel, int nType, int nResult);

private:
    enum class Rows
    {
        None,
        Extended,
        Legacy
    };

    void connectToWindow();
    void clearRows();
    void appendRow(const QStringList &cells);
    void selectProtocolValue(int value);
    int protocolValue() const;
    bool otherAddressShown() const;
    // Element row of the extended list, 560 bytes; empty when the rows are
    // not the extended list's or row is not one of them.
    QByteArray element(int row) const;
    // The entry of a legacy row, 144 bytes; empty likewise.
    QByteArray legacyEntry(int row) const;
    static QByteArray toNetCommon(const QByteArray &element);
    QString addressText(int offset) const;

    std::unique_ptr<Ui::CRemoteChannelDlg> ui;
    QStandardItemModel *m_model = nullptr;
    CRemoteNetSetDlg *m_netSet = nullptr;
    // The buffers the window fills for a request; each lives as long as the
    // dialog, so none is freed or moved while a request is outstanding.
    std::unique_ptr<char[]> m_remoteInfo;
    std::unique_ptr<char[]> m_searchList;
    std::unique_ptr<char[]> m_legacyList;
    QByteArray m_entry;
    QByteArray m_storedDevice;
    QByteArray m_modifyRecord;
    std::map<int32_t, QByteArray> m_legacyMap;
    Rows m_rows = Rows::None;
    int m_extendedCount = 0;
    long m_lDeviceID = 0;
    int m_nChannel = 0;
    int m_newIndex = -1;
    bool m_extendedSearch = false;
    int m_selectedRow = -1;
    int m_previousRow = -1;
    bool m_locked = false; // an entry of the device type the list does not offer
    // Requests this dialog sent whose answer has not come.
    bool m_capabilitiesOutstanding = false;
    std::map<int, int> m_searchesOutstanding; // kind -> count
    bool m_modifyOutstanding = false;
};
