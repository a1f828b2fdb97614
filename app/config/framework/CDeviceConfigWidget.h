#pragma once

#include "CDropWidget.h"
#include "ConfigPageTable.h"
#include "IDeviceSelectable.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>

#include <map>
#include <vector>

class CDeviceConfigPanel;
class CDeviceTreeWidget;
class QScrollArea;
class QStackedLayout;

// The remote configuration window (function page 13): the device tree
// beside a stack of the function panel and the configuration pages. It keeps
// the current device and channel, relays the pages' reads and writes to the
// library for them, and routes the answers back by configuration type.
//
// Every request goes out in a buffer lent by the facade, never in a page's
// own: an answer is copied into the requesting page's record only when it is
// the answer of that request for the current target and fits the request, so
// a late or foreign answer never touches a page, and a window or page gone
// with a request outstanding leaves the buffer to the facade. GUI thread.
class CDeviceConfigWidget : public CDropWidget, public IDeviceSelectable
{
    Q_OBJECT
public:
    explicit CDeviceConfigWidget(QWidget *parent = nullptr,
                                 const QList<ConfigPageEntry> &pages = ConfigPageTable::entries());
    ~CDeviceConfigWidget() override;

    // The program's window (the one made last), or null.
    static CDeviceConfigWidget *instance();

    void selectDevice(long lDeviceID) override;

    CDeviceConfigPanel *panel() const { return m_panel; }
    // The stack's page that shows the panel (its scroll area).
    QWidget *panelPage() const;
    CDeviceTreeWidget *deviceTree() const { return m_deviceTree; }
    QStackedLayout *stack() const { return m_stack; }
    // The page or container that a function id opens, or null.
    QWidget *page(int nFunctionID) const { return m_pages.value(nFunctionID); }
    long currentDevice() const { return m_lDeviceID; }
    int currentChannel() const { return m_nChannel; }
    int rulePictureIndex() const { return m_nRulePictureIndex; }
    // Requests whose answer has not come yet.
    int outstandingReads() const { return int(m_reads.size()); }
    int outstandingWrites() const { return int(m_writes.size()); }

signals:
    void updateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult);
    void updateEncodeBitRateValue(int nStream, QByteArray values, int nPreset);
    void updateQualifiedRate(int nStreamType, QByteArray rate);
    void notifySaveConfigResult(int nType, int nResult);
    void notifyUpdateConfigResult(int nType, int nResult);
    void getSeviceWifiDevices(char *pList);
    void updateCapturePic(QString strFile);
    void updateRuleCapturePic(QString strFile, int nIndex);
    void updateNetPMSClearPhoneInfoNum(int nResult);
    void updateUserManagerResult(long lDeviceID, int nChannel, int nType, int nResult);
    void updateUserManagerInfo(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void updateNetEmailTestResult(long lDeviceID, int nChannel, int nResult);
    void deviceChanged(long lDeviceID, int nChannel);
    void updateDigRemoteChannelConfig(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void updateDigRemoteChannelSearchDevice(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult,
                                            int nLen);
    void updateDigitalChannelModifyDeviceIP(long lDeviceID, int nChannel, int nType, int nResult);
    void updateDeviceExportConfig(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void updateDeviceImportConfigResult(long lDeviceID, int nChannel, int nType, int nResult);
    void updateSaveOpertionStorageInfoResult(long lDeviceID, int nChannel, int nType, int nResult);
    void bindDeviceChannel(long lDeviceID, int nChannel);
    void updateDDNSStatus(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);

public slots:
    void onFunctionSelected(int nFunctionID);
    void onReturnMainPanel();
    void onGetDeviceConfig(int nType, char *pBuf, int nLen);
    // A read of another channel than the window's, with the kind the library
    // passes on (the device search's protocol, -1 for none): the remote
    // channel dialog's capabilities and searches.
    void onGetDeviceConfigFor(int nChannel, int nType, char *pBuf, int nLen, int nKind);
    void onSaveDeviceConfig(int nType, char *pBuf, int nLen);
    void onDeviceConfigUpdate(long lDeviceID, int nChannel, int nType, const char *pConfig, int nLen, int nResult);
    void onDeviceConfigSaved(long lDeviceID, int nChannel, int nType, int nResult);
    void onBindDeviceChannel(long lDeviceID, int nChannel);
    void onDeviceConfigGetEncodeBitRateValue(long lDeviceID, int nChannel, int nStream, QByteArray values, int nPreset);
    void onUpdateQualifiedRate(long lDeviceID, int nChannelID, int nStreamType, QByteArray rate);
    void onUpdateCurrentConfigPage();
    void ongetCodeStearmValue(char *pEncode, int nChannel, int nStream, int *pPrevious);
    void ongetCodeStearmValueByFrameChanged(char *pEncode, int nChannel, char *pFormat, int nStream, int *pUnused);
    void onSearchWifiDevices(char *pBuf);
    void onClearPboneInfoNum(int nType, char *pBuf, int nLen);
    void onPtzControllOrder(int nCommand, int nValue, int nTarget, int nSpeed, int nPictureIndex);
    void onCatchRulePicture(int nIndex);
    void onCatchPicture();
    void onCapturePictureByDeviceConfig(long lDeviceID, int nChannel, int nWindow, QString strFile);
    void onGetCurrentDeviceID(long &lDeviceID);
    void onStartUpgrade(char *pData, int nLen, int nKind);
    void onUpdateDeviceDisconnectStatus(long lDeviceID, int nStatus);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct PendingRead
    {
        QPointer<QObject> requester;
        bool hadRequester = false; // false: a direct call, not a page's signal
        char *destination = nullptr;
        int length = 0;
        int type = 0;
        long device = 0;
        int channel = 0;
    };
    struct PendingWrite
    {
        const char *lent = nullptr;
        long device = 0;
        int channel = 0;
        int type = 0;
    };

    void addPages(const QList<ConfigPageEntry> &pages);
    void sendRead(QObject *requester, int nChannel, int nType, char *pBuf, int nLen, int nKind);
    bool isPageVisible(int nFunctionID) const;
    void sendWrite(int nType, const char *pBuf, int nLen);
    // Takes the read request that lent buffer answers; false when it is none
    // of this window's.
    bool takeRead(const char *buffer, PendingRead &out);
    void release(const char *buffer);
    void routeReadAnswer(long lDeviceID, int nChannel, int nType, const char *pConfig, int nLen, int nResult,
                         const PendingRead *request);

    QStackedLayout *m_stack = nullptr;
    CDeviceTreeWidget *m_deviceTree = nullptr;
    CDeviceConfigPanel *m_panel = nullptr;
    QScrollArea *m_panelScroll = nullptr;
    QMap<int, QWidget *> m_pages;
    long m_lDeviceID = 0;
    int m_nChannel = 0;
    int m_nRulePictureIndex = 0;
    // The snapshot asked for last (device, channel), until its answer: a
    // picture of another device or channel, or one nothing asked for, is
    // nobody's.
    long m_pictureDevice = 0;
    int m_pictureChannel = -1;
    std::map<const char *, PendingRead> m_reads;
    std::vector<PendingWrite> m_writes;
    std::vector<const char *> m_wifiSearches;
};
