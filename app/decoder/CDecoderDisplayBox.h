#pragma once

#include <QByteArray>
#include <QFrame>
#include <QList>

class CDialogTitle;
class CMonitorToolBar;
class CVToolBtnPanel;
class CVideoWnd;
class QAction;
class QCheckBox;
class QMenu;

// One hardware decoder as a grid of its output channels, analog first: each
// window is labelled with what the decoder plays there, previews the channel
// in the client (play windows 320 to 383), and binds a camera dropped on a
// digital channel's window. The split panel sets the grid, and the decoder's
// own split with "SyncWndMode". Deletes itself when closed. GUI thread.
class CDecoderDisplayBox : public QFrame
{
    Q_OBJECT
public:
    static constexpr int FirstWindow = 320;
    static constexpr int Windows = 64;
    static constexpr int DeviceConfigRight = 3;

    explicit CDecoderDisplayBox(QWidget *parent);
    ~CDecoderDisplayBox() override;

    // Opens the box on a decoder: true when the caller should show it.
    bool setDecoder(long decoder);
    void bindChannelToWnd(void *hWnd, long device, int channel);

    long decoder() const { return m_decoder; }
    int currentSplit() const { return m_split; }
    CVideoWnd *grid() const { return m_grid; }
    CVToolBtnPanel *splitPanel() const { return m_splitPanel; }
    QCheckBox *syncBox() const { return m_sync; }
    QMenu *windowMenu() const { return m_menu; }
    CDialogTitle *titleBar() const { return m_title; }

public slots:
    void changePageNo(int count);
    void onRightMenu(void *hWnd);
    void onVideoClosed(int window);
    void onShowModeChanged(void *hWnd, int mode);
    void onSyncWndMode(bool on);
    void onRightAction(QAction *action);
    // The decoder's answer to a split request.
    void onSplitAnswered(long device, int channel, int function, int result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sendSplit(int count, int window, bool applyGrid);
    bool mayConfigure();
    void idle(int index);
    void dropOnWindow(QObject *window, class QDropEvent *event);

    CDialogTitle *m_title;
    CVideoWnd *m_grid;
    CMonitorToolBar *m_toolBar;
    CVToolBtnPanel *m_splitPanel;
    QCheckBox *m_sync;
    int m_split = 1;
    QMenu *m_menu = nullptr;
    long m_decoder = -1;
    QByteArray m_config;
    unsigned char m_splitRecord[16] = {};
    // The grid count each split request waits to apply (0: the one-window
    // split of a double click), answered in order.
    QList<int> m_pendingSplits;
};
