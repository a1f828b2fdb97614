/*
 * Declares a frame that turns what happens in its device tree and saved-view list into signals for
 * the page around it. Devices and groups travel as long ids and channels as int numbers, so a
 * receiver needs no item or index from the tree. The signal arguments are long, int, bool and
 * QString, types Qt already knows, so queued connections work without registering a metatype. The
 * child widgets are plain pointers that start null and are handed out by the accessors, while the
 * pointed-to classes are only forward declared here.
 */
#pragma once

#include <QFrame>
#include <QList>
#include <QPair>
#include <QPersistentModelIndex>

class CDeviceTree;
class CModelManager;
class CMyListView;
class QAction;
class QSignalMapper;
class QToolButton;

using CheckedChannel = QPair<long, int>;

// The device panel that pages embed: the device tree and, for live view and
// tours, the list of saved views. It relays the tree's signals, lists the
// checked channels and follows the live view's selected channel. GUI thread.
class CDeviceTreeWidget : public QFrame
{
    Q_OBJECT
public:
    // A caller that leaves out the model manager passes null, not a default instance.
    CDeviceTreeWidget(QWidget *parent, int mode, CModelManager *models = nullptr);

    QList<CheckedChannel> getCheckedChannels() const;
    void selectDevice(long lDeviceID);
    // The widget's own pointer, not a copy; a caller must include the tree's header before using
    // it.
    CDeviceTree *tree() const { return m_tree; }
    CMyListView *viewList() const { return m_viewList; }
    QToolButton *devicesButton() const { return m_devicesButton; }
    QToolButton *viewButton() const { return m_viewButton; }

signals:
    void realPlay(long lDeviceID, int nChannel, int nStream, int nSource);
    void stopRealPlay(long lDeviceID, int nChannel);
    void playDevice(long lDeviceID, int nStream);
    void stopDevice(long lDeviceID);
    void rebootDevice(long device);
    void synDeviceTime(long device);
    void devAlarmOut(long device, int output);
    void syncDeviceTimeByGroup(long group);
    void talk(long device);
    void removeGroup(long group);
    void channelSelected(long device, int channel);
    void noticeHasSelectedChannels(bool has);
    void changedChannelCheck(long device, int channel);
    void channelClicked(long device, int channel);
    void doubleClickedChannel(long device, int channel);
    void clearSourcetable();
    void doubleClickedView(int view);
    void addDeviceToSelvane(long lDeviceID, int nChannel, QString strName);
    void dragStart(long device, int channel, int mode);
    void autoRealPlayByGroup(long group, int stream);
    void loginDevice(long device);
    void logoutDevice(long device);

public slots:
    void onGetSelectedChannels();
    void onChangedCheck(const QModelIndex &index);
    void onChangeDeviceTreeStatue(int state);
    void onViewRowDoubleClicked(const QModelIndex &index);
    void onViewRowClicked(const QModelIndex &index);
    void onViewRightClicked(const QModelIndex &index);
    void onViewCommand(int command);
    void onSelectDeviceChannel(long device, int channel);

protected:
    void showEvent(QShowEvent *event) override;

private:
    CModelManager *m_models = nullptr;
    CDeviceTree *m_tree = nullptr;
    int m_mode = 0;
    CMyListView *m_viewList = nullptr;
    QAction *m_removeAction = nullptr;
    QSignalMapper *m_mapper = nullptr;
    // Follows its row when rows above it come or go and turns invalid once that row is removed, so
    // test isValid() before each use.
    QPersistentModelIndex m_currentView; // the row may be removed meanwhile
    QToolButton *m_devicesButton = nullptr;
    QToolButton *m_viewButton = nullptr;
};
