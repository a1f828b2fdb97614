#pragma once

#include "CDropWidget.h"

#include <QPointer>
#include <QRect>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CDeviceTreeWidget;
class CGlobalLogic;
class CDisplayWidget;
class CSystemState;
class CVToolBtnPanel;
class QToolButton;

// The live-view page: a live display whose windows first .. first + 63 are
// its play windows, the system state and the tool panel under it and the
// device tree beside it. It opens channels and whole devices into its
// current window, chooses the stream, refuses to open while memory runs
// short, draws a newly opened channel's motion area as an overlay, carries
// the channel's audio volume to and from the tool panel, saves and plays
// views, starts and stops tours, sends PTZ commands and forwards the device
// tree's device requests. GUI thread.
class CRealPlayWidget : public CDropWidget
{
    Q_OBJECT
public:
    static constexpr double MemoryLimitMb = 1150;
    static constexpr double DeviceMemoryLimitMb = 1100;
    // The page's private configuration types: base + page index.
    static constexpr int MotionConfigType = 500;
    static constexpr int VolumeConfigType = 504;
    static constexpr int MotionConfigSize = 88220;
    static constexpr int VolumeConfigSize = 2564;

    // pageIndex 0 to 3: the page owns the play windows pageIndex * 64 on.
    CRealPlayWidget(QWidget *parent, int pageIndex);
    ~CRealPlayWidget() override;

    CDisplayWidget *display() const { return m_display; }
    CVToolBtnPanel *toolPanel() const { return m_toolPanel; }
    CDeviceTreeWidget *deviceTree() const { return m_deviceTree; }
    CSystemState *systemState() const { return m_systemState; }
    QToolButton *toggleButton() const { return m_toggle; }
    int firstWnd() const { return m_first; }
    int currentWnd() const { return m_current; }
    int ptzSpeed() const { return m_ptzSpeed; }
    int getWindowMode() const;
    void setWindowMode(int count);
    void setCurrentWnd(int wnd);
    int chooseStream(int stream, int source) const;

    // The overlay (x, y, width, height in 1/8192 units) of a motion grid of
    // rows x columns cells, a row's mask holding its set columns as bits.
    static QRect motionOverlay(int rows, int columns, const std::vector<uint32_t> &masks);

public slots:
    void closeAllVideo(int firstWnd);
    void onMaximizeWindow();
    void onNormalWindow();
    void onToggleDeviceTree();
    void onTriggerFunction(int function);
    void onGetDevConfig(long device, int channel, int type, const char *data, int length, int result);
    void onDeviceConfigSaved(long device, int channel, int type, int result);
    void onRealPlay(long device, int channel, int stream, int source);
    void onStopRealPlay(long device, int channel);
    void onStopVideo(int window);
    void onPlayDevice(long device, int stream);
    void onStopDevice(long device);
    void onActiveWnd(int position);
    void onCapture(int position);
    void onOpenSound(int position);
    void onCloseSound(int position);
    void onPTZControl(int command, int value);
    void onCruiseControl(int command, int cruise, int preset, int stayTime);
    void onViewSaved(const QString &name);
    void onPlayView(int index);
    void onRebootDevice(long device);
    void onSynDeviceTime(long device);
    void onDevAlarmOut(long device, int state);
    void onSyncDeviceTimeByGroup(long group);
    void onTalk(long device);
    void onRemoveGroup(long group);
    void onUpdateRecordStatus(long device, int channel, int window, bool recording);
    void onShowFishEyeEnable(int window, long device, int channel);
    void onSaveValumeData();
    void onAutoRealPlayByGroup(long group, int stream);
    void onLoginDevice(long device);
    void onLogoutDevice(long device);
    void onAutoRealPlayDevice();
    // The motion configuration of a channel opened by this page: the
    // overlay goes to the window the channel was opened in, wherever the
    // current window has moved since.
    void onMotionArea(long device, int channel, int result, bool ruleMode, bool enabled, int rows, int columns,
                      const std::vector<uint32_t> &masks);

signals:
    void emitChangeWindowMode(int count);
    void emitMaximizeWindow(bool on);
    void emitUpdateTourStatus(bool touring);
    void emitSelectDeviceChannel(long device, int channel);
    void emitGotoFunctionWidget(int id);
    void emitUpdateRecordStatus(bool recording);
    void UpdateTalkStatus(long device, int status);
    void emitHideFunctionTool(bool hide);
    void emitUpdateAlarmStatus(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildLayout();
    void connectParts();
    bool memoryShort(double limitMb) const;
    // Whether the logged-in user holds the right; refuses with a toast when not.
    bool hasPower(int right) const;
    static void showToast(const QString &text);
    // The library's text of a failed request, as a toast.
    void showResultError(int result) const;
    // Asks the library for a configuration record of the page's own type;
    // the reply comes back in onGetDevConfig.
    void requestConfig(long device, int channel, int type, int size);
    // Stops the channel in every window of every page that plays it.
    static void stopChannelEverywhere(long device, int channel);
    // Ends the tour's link to the page whose layout it drives.
    static void dropTourTarget(CGlobalLogic *facade);

    QPointer<CGlobalLogic> m_facade;
    CDisplayWidget *m_display = nullptr;
    CSystemState *m_systemState = nullptr;
    CVToolBtnPanel *m_toolPanel = nullptr;
    CDeviceTreeWidget *m_deviceTree = nullptr;
    QToolButton *m_toggle = nullptr;
    const int m_index;
    const int m_first;
    int m_current;
    int m_ptzSpeed = 5;
    // Window each channel was opened in, until its motion area arrives.
    std::map<std::pair<long, int>, int> m_opened;
    // Configuration buffers lent to the library until its reply.
    // The facade's buffers of this page's configuration reads in flight.
    std::set<const char *> m_requested;
};
