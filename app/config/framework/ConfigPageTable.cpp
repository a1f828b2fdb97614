/*
 * Builds the list that ties function ids to the code creating their configuration pages. Each
 * entry holds an id and a captureless lambda, so building the list makes no page; one comes into
 * being when its lambda is run with a window. The lambda passes that window to the page's
 * constructor and, where the page needs it, connects signals: requests run from the page to the
 * window's slots, answers from the window's signals to the page. A window signal reaches each page
 * connected to it, not just the one that asked.
 */
#include "ConfigPageTable.h"

#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "CCameraParamConfig.h"
#include "CCarParkingConfig.h"
#include "CChannelModeConfig.h"
#include "CDeviceConfigWidget.h"
#include "CDigitalChannelConfig.h"
#include "CDigitalChannelStatusConfig.h"
#include "CDiskConfig.h"
#include "CEncodeConfig.h"
#include "CExceptionHandling.h"
#include "CFaceMotionDetectConfig.h"
#include "CIntelligentAlarmConfig.h"
#include "CNetworkConfig.h"
#include "COtherToolFunctionConfig.h"
#include "COutputModeConfig.h"
#include "CPTZConfig.h"
#include "CRecordConfig.h"
#include "CResumeDefaultConfig.h"
#include "CSnapConfig.h"
#include "CSnapScheduleConfig.h"
#include "CSystemConfig.h"
#include "CSystemVersion.h"
#include "CUserManagerConfig.h"
#include "CVideoAnalyseConfig.h"
#include "CVideoDetectConfig.h"
#include "cuartconfig.h"

QList<ConfigPageEntry> ConfigPageTable::entries()
{
    // The window keeps its pages in a map with one widget per id, so a new entry needs an id that
    // is not used here yet. The ids do not run in numeric order.
    return {
        {{19}, [](CDeviceConfigWidget *w) -> QWidget * { return new CPTZConfig(w); }},
        {{20}, [](CDeviceConfigWidget *w) -> QWidget * { return new CCameraParamConfig(w); }},
        {{18},
         [](CDeviceConfigWidget *w) -> QWidget * {
             auto *p = new CEncodeConfig(w);
             // Lets the page itself lead back to the function panel; the entries 18, 23, 29 and 17
             // have this connection. As p and w are its two ends, Qt removes it when either is
             // destroyed.
             QObject::connect(p, &CEncodeConfig::returnToMainPanel, w, &CDeviceConfigWidget::onReturnMainPanel);
             // The signal carries stream, values and preset but no device or channel, so the page
             // cannot tell from it which target the values belong to.
             QObject::connect(w, &CDeviceConfigWidget::updateEncodeBitRateValue, p,
                              &CEncodeConfig::updateEncodeBitRateValue);
             QObject::connect(w, &CDeviceConfigWidget::updateQualifiedRate, p, &CEncodeConfig::updateQualifiedRate);
             // This signal and the next pass raw pointers. Page and window share the GUI thread,
             // so the default connection runs the slot before the emit returns; a queued one could
             // run it after the page's buffers are gone.
             QObject::connect(p, &CEncodeConfig::getCodeStearmValue, w, &CDeviceConfigWidget::ongetCodeStearmValue);
             QObject::connect(p, &CEncodeConfig::getCodeStreamValueByFrameChanged, w,
                              &CDeviceConfigWidget::ongetCodeStearmValueByFrameChanged);
             // The snapshot page's saves reach the window through the page
             // base once it was shown; the container's relay of them is not
             // wired a second time, or each save would go out twice.
             return p;
         }},
        {{41}, [](CDeviceConfigWidget *w) -> QWidget * { return new CChannelModeConfig(w); }},
        {{43},
         [](CDeviceConfigWidget *w) -> QWidget * {
             auto *p = new COutputModeConfig(w);
             QObject::connect(p, &COutputModeConfig::capture, w, &CDeviceConfigWidget::onCatchPicture);
             // Four pages listen to this signal (43, 23, 26 and 29), and it carries just a file
             // name. Each of them that exists is told of a picture, whichever one asked for it.
             QObject::connect(w, &CDeviceConfigWidget::updateCapturePic, p, &COutputModeConfig::onUpdateCapturePic);
             QObject::connect(w, &CDeviceConfigWidget::deviceChanged, p, &COutputModeConfig::onDeviceChanged);
             // Connected at creation, so a save reaches the window even if the page has not been
             // shown yet.
             QObject::connect(p, &COutputModeConfig::saveBuf, w, &CDeviceConfigWidget::onSaveDeviceConfig);
             return p;
         }},
        {{21}, [](CDeviceConfigWidget *w) -> QWidget * { return new cuartconfig(w); }},
        {{33}, [](CDeviceConfigWidget *w) -> QWidget * { return new CSystemConfig(w); }},
        {{34}, [](CDeviceConfigWidget *w) -> QWidget * { return new CSystemVersion(w); }},
        {{37}, [](CDeviceConfigWidget *w) -> QWidget * { return new CResumeDefaultConfig(w); }},
        {{36},
         [](CDeviceConfigWidget *w) -> QWidget * {
             auto *p = new CUserManagerConfig(w);
             // The first signal brings a result code alone, the second a config pointer as well.
             // That pointer comes without a length, so the page must know the record's size by
             // other means, such as nType.
             QObject::connect(w, &CDeviceConfigWidget::updateUserManagerResult, p,
                              &CUserManagerConfig::onUpdateUserManagerResult);
             QObject::connect(w, &CDeviceConfigWidget::updateUserManagerInfo, p,
                              &CUserManagerConfig::onUpdateUserManagerInfo);
             return p;
         }},
        {{38},
         [](CDeviceConfigWidget *w) -> QWidget * {
             auto *p = new COtherToolFunctionConfig(w);
             // An export answers with a config pointer and a result, an import with the result
             // only, hence two signals.
             QObject::connect(w, &CDeviceConfigWidget::updateDeviceExportConfig, p,
                              &COtherToolFunctionConfig::onUpdateExportDeviceConfig);
             QObject::connect(w, &CDeviceConfigWidget::updateDeviceImportConfigResult, p,
                              &COtherToolFunctionConfig::onUpdateDeviceImportConfigResult);
             QObject::connect(p, &COtherToolFunctionConfig::startUpgrade, w, &CDeviceConfigWidget::onStartUpgrade);
             return p;
         }},
        {{40},
         [](CDeviceConfigWidget *w) -> QWidget * {
             auto *p = new CDigitalChannelConfig(w);
             QObject::connect(w, &CDeviceConfigWidget::updateDigRemoteChannelConfig, p,
                              &CDigitalChannelConfig::updateDigRemoteChannelConfig);
             // Of the three signals wired here this is the one with a length, nLen, which tells
             // the page how much of pConfig it may read.
             QObject::connect(w, &CDeviceConfigWidget::updateDigRemoteChannelSearchDevice, p,
                              &CDigitalChannelConfig::updateDigRemoteChannelSearchDevice);
             QObject::connect(w, &CDeviceConfigWidget::updateDigitalChannelModifyDeviceIP, p,
                              &CDigitalChannelConfig::updateDigitalChannelModifyDeviceIP);
             return p;
         }},
        {{42}, [](CDeviceConfigWidget *w) -> QWidget * { return new CDigitalChannelStatusConfig(w); }},
        {{31}, [](CDeviceConfigWidget *w) -> QWidget * { return new CRecordConfig(w); }},
        {{32}, [](CDeviceConfigWidget *w) -> QWidget * { return new CSnapConfig(w); }},
        {{52}, [](CDeviceConfigWidget *w) -> QWidget * { return new CSnapScheduleConfig(w); }},
        {{30},
         [](CDeviceConfigWidget *w) -> QWidget * {
             auto *p = new CDiskConfig(w);
             // The slot takes type, buffer and length but no target: the read goes to the window's
             // current device and channel, not to one the page names.
             QObject::connect(p, &CDiskConfig::getConfigByRefush, w, &CDeviceConfigWidget::onGetDeviceConfig);
             QObject::connect(w, &CDeviceConfigWidget::updateSaveOpertionStorageInfoResult, p,
                              &CDiskConfig::onUpdateSaveOpertionStorageInfoResult);
             return p;
         }},
        {{23},
         [](CDeviceConfigWidget *w) -> QWidget * {
             auto *p = new CVideoDetectConfig(w);
             QObject::connect(p, &CVideoDetectConfig::returnToMainPanel, w, &CDeviceConfigWidget::onReturnMainPanel);
             // The request has no arguments; the window picks the target and remembers only the
             // snapshot asked for last, so a second request replaces the first. The file name
             // comes back later through updateCapturePic.
             QObject::connect(p, &CVideoDetectConfig::catchPicture, w, &CDeviceConfigWidget::onCatchPicture);
             QObject::connect(w, &CDeviceConfigWidget::updateCapturePic, p, &CVideoDetectConfig::updateCapturePic);
             return p;
         }},
        {{27}, [](CDeviceConfigWidget *w) -> QWidget * { return new CAlarmInputConfig(w); }},
        {{28}, [](CDeviceConfigWidget *w) -> QWidget * { return new CAlarmOutputConfig(w); }},
        {{22}, [](CDeviceConfigWidget *w) -> QWidget * { return new CExceptionHandling(w); }},
        {{25}, [](CDeviceConfigWidget *w) -> QWidget * { return new CFaceMotionDetectConfig(w); }},
        {{26},
         [](CDeviceConfigWidget *w) -> QWidget * {
             auto *p = new CCarParkingConfig(w);
             QObject::connect(p, &CCarParkingConfig::catchPicture, w, &CDeviceConfigWidget::onCatchPicture);
             QObject::connect(w, &CDeviceConfigWidget::updateCapturePic, p, &CCarParkingConfig::onUpdateCapturePic);
             return p;
         }},
        {{29},
         [](CDeviceConfigWidget *w) -> QWidget * {
             auto *p = new CIntelligentAlarmConfig(w);
             QObject::connect(p, &CIntelligentAlarmConfig::returnToMainPanel, w,
                              &CDeviceConfigWidget::onReturnMainPanel);
             QObject::connect(p, &CIntelligentAlarmConfig::catchPicture, w, &CDeviceConfigWidget::onCatchPicture);
             QObject::connect(w, &CDeviceConfigWidget::updateCapturePic, p, &CIntelligentAlarmConfig::updateCapturePic);
             return p;
         }},
        {{24},
         [](CDeviceConfigWidget *w) -> QWidget * {
             auto *p = new CVideoAnalyseConfig(w);
             // Rule pictures have their own pair of signals beside the plain snapshot. Request and
             // answer both carry an index, which lets the page match a picture to its place, and
             // the pages listening to updateCapturePic are not told of it.
             QObject::connect(p, &CVideoAnalyseConfig::catchRulePicture, w, &CDeviceConfigWidget::onCatchRulePicture);
             QObject::connect(p, &CVideoAnalyseConfig::ptzControllOrder, w, &CDeviceConfigWidget::onPtzControllOrder);
             QObject::connect(w, &CDeviceConfigWidget::updateRuleCapturePic, p,
                              &CVideoAnalyseConfig::updateRuleCapturePic);
             return p;
         }},
        {{17},
         [](CDeviceConfigWidget *w) -> QWidget * {
             auto *c = new CNetworkConfig(w);
             QObject::connect(c, &CNetworkConfig::returnToMainPanel, w, &CDeviceConfigWidget::onReturnMainPanel);
             // The list arrives as a bare char pointer, without length, result or device, so both
             // sides must agree on its layout and size beforehand.
             QObject::connect(w, &CDeviceConfigWidget::getSeviceWifiDevices, c, &CNetworkConfig::getSeviceWifiDevices);
             QObject::connect(w, &CDeviceConfigWidget::updateDDNSStatus, c, &CNetworkConfig::updateDDNSStatus);
             QObject::connect(w, &CDeviceConfigWidget::updateNetEmailTestResult, c,
                              &CNetworkConfig::updateNetEmailTestResult);
             // The other half of the wifi exchange: the page supplies the buffer for the search,
             // and the list comes back through getSeviceWifiDevices above.
             QObject::connect(c, &CNetworkConfig::emitSearchWifiDevices, w, &CDeviceConfigWidget::onSearchWifiDevices);
             return c;
         }},
    };
}
