#pragma once

#include "CConfigPageBase.h"

#include <QModelIndex>

#include <memory>
#include <vector>

class QStandardItemModel;
namespace Ui {
class CNetWifiConfig;
}

// The device's wireless client (type 21, 452 bytes): on/off, the network to
// join (typed from the record or chosen from the device's access-point
// search, type 22), its key, and DHCP or a fixed address, mask and gateway.
// The search answer is copied into the page's own list; a count beyond its
// 32 entries is cut to them.
class CNetWifiConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 21;
    static constexpr int Length = 452;
    static constexpr int ListLength = 4484;
    static constexpr int ListRoom = 32;

    explicit CNetWifiConfig(QWidget *parent = nullptr);
    ~CNetWifiConfig() override;

    // The entry of the list that the next save copies, or -1.
    int chosenAccessPoint() const { return m_chosen; }

signals:
    void emitSearchWifiDevices(char *pList);

public slots:
    void onstateChangedWifi(int state);
    void onstateChangedDHCP(int state);
    void onIndexChangedKeyType(int index);
    void onbtnSearch();
    void ongetSeviceWifiDevices(char *pList);
    void onClickedRow(const QModelIndex &index);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    void setAddressesEditable(bool on);
    void setKeyTypeShown(bool shown);

    std::unique_ptr<Ui::CNetWifiConfig> ui;
    char *m_pConfig = nullptr;
    std::vector<char> m_list;
    QStandardItemModel *m_model = nullptr;
    int m_lastKeyType = 1;
    int m_chosen = -1;
    bool m_searching = false;
};
