#pragma once

#include <QTreeView>

// The tree view of the device tree: clicks, check boxes and the start of a
// drag, reported by signal. GUI thread.
class CModelManager;

class CDeviceTreeView : public QTreeView
{
    Q_OBJECT
public:
    CDeviceTreeView(QWidget *parent, int mode, CModelManager *models = nullptr);

    void selectAndClick(const QModelIndex &index);
    void selectDevice(long deviceId);
    long dragDevice() const { return m_dragDevice; }
    int dragChannel() const { return m_dragChannel; }

signals:
    void leftClicked(const QModelIndex &index);
    void rightClicked(const QModelIndex &index);
    void checkChanged(const QModelIndex &index);
    void triggerBackContext();
    void dragStart(long device, int channel, int mode);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CModelManager *m_models = nullptr;
    QPoint m_pressPos;
    long m_dragDevice = 0;
    int m_dragChannel = -1;
    int m_mode = 0;
};
