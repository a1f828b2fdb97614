#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class CConfigPageBase;
class QTabWidget;
class QToolButton;

// The network section of the configuration window: one tab per network
// service the device's ability record offers, the TCP/IP tab always first,
// and Apply, OK and Cancel acting on the tab in front. A page is made the
// first time its tab is needed and lives as long as the container; the
// container holds no record of its own. It relays the e-mail test result,
// the DDNS results and the Wi-Fi search between the window and their pages.
// GUI thread only.
class CNetworkConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CNetworkConfig(QWidget *parent = nullptr);

    QTabWidget *tabWidget() const { return m_tabs; }
    // The page of a tab title's row, null until its tab was first needed.
    CConfigPageBase *page(const QString &title) const;

signals:
    void returnToMainPanel();
    void updateNetEmailTestResult(long lDeviceID, int nChannel, int nResult);
    void updateDDNSStatus(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void emitSearchWifiDevices(char *pList);
    void getSeviceWifiDevices(char *pList);

public slots:
    void onApply();
    void onOk();
    void onCancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Tab
    {
        const char *title;
        int ability; // -1: always offered
        // Makes the page with the container as parent and connects its
        // relays.
        std::function<CConfigPageBase *(CNetworkConfig *)> make;
    };
    static const std::vector<Tab> &tabs();
    void rebuildTabs();

    QTabWidget *m_tabs = nullptr;
    std::vector<CConfigPageBase *> m_pages;
};
