#pragma once

#include <QFrame>
#include <QPersistentModelIndex>

class CDeviceTreeView;
class CModelManager;
class FilterWidget;
class QAction;
class QMenu;
class QStandardItem;

enum Triggered_Source
{
    Triggered_DoubleClick = 0,
    Triggered_Menu = 1
};

// The device panel: a filter box above the device tree. It turns clicks,
// double clicks and menu choices into the signals its host page handles;
// what it does depends on the tree mode of the host. GUI thread.
class CDeviceTree : public QFrame
{
    Q_OBJECT
public:
    CDeviceTree(QWidget *parent, int mode, CModelManager *models = nullptr);

    void selectDevice(long deviceId);
    void setCurrentItem(QStandardItem *item);
    int mode() const { return m_mode; }
    CDeviceTreeView *view() const { return m_view; }
    FilterWidget *filter() const { return m_filter; }
    QModelIndex currentIndex() const { return m_current; }
    // The context menu of a row, filled but not shown.
    QMenu *buildMenu(const QModelIndex &index);

signals:
    void realPlay(long lDeviceID, int nChannel, int nStream, int nSource);
    void stopRealPlay(long lDeviceID, int nChannel);
    void playDevice(long lDeviceID, int nStream);
    void stopDevice(long lDeviceID);
    void rebootDevice(long device);
    void synDeviceTime(long device);
    void devAlarmOut(long device, int output);
    void syncDeviceTimeByGroup(long group);
    void removeGroup(long group);
    void talk(long device);
    void config(long device);
    void loginDevice(long device);
    void logoutDevice(long device);
    void GetRecordDevice(long lDeviceID, int nChannel);
    void GetRecordLocal(long lDeviceID, int nChannel);
    void channelClicked(long device, int channel);
    void changedCheck(const QModelIndex &index);
    void clearSourcetable();
    void doubleClickedChannel(long device, int channel);
    void addDeviceToSelvane(long lDeviceID, int nChannel, QString strName);
    void dragStart(long device, int channel, int mode);
    void autoRealPlayByGroup(long group, int stream);

public slots:
    void onCommand(QAction *action);
    void onDeviceOperation(int nType, long id, int channel, Triggered_Source emSource);
    void onDoubleClicked(const QModelIndex &index);
    void onLeftClicked(const QModelIndex &index);
    void onRightClicked(const QModelIndex &index);
    void onCheckChanged(const QModelIndex &index);
    void onRowsInsert(const QModelIndex &parent, int first, int last);
    void onFliterChanged(const QString &text);

private:
    CModelManager *m_models = nullptr;
    QPersistentModelIndex m_current; // read after the menu closed, when rows may be gone
    FilterWidget *m_filter = nullptr;
    CDeviceTreeView *m_view = nullptr;
    int m_mode = 0;
};
