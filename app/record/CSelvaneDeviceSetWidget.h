#pragma once

#include "HalvoClient.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace Ui {
class CSelvaneDeviceSetWidget;
}

class CDeviceTreeWidget;
class CScrollArea;
class CSelvaneDeviceSetItem;
class QGridLayout;
class QToolButton;

// The plan's "Device Set" tab: the device tree in its recording-plan mode and
// the planned channels (at most 36) as tiles. Adds store the channel's entry
// at once; Save renumbers the stored entries to the tiles. GUI thread only.
class CSelvaneDeviceSetWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxChannels = HALVO_SELVANE_SLOTS;
    static constexpr int TreeMode = 9;

    explicit CSelvaneDeviceSetWidget(QWidget *parent = nullptr);
    ~CSelvaneDeviceSetWidget() override;

    const QList<CSelvaneDeviceSetItem *> &tiles() const { return m_tiles; }
    CScrollArea *scrollArea() const { return m_scroll; }
    QWidget *tileArea() const { return m_tileArea; }
    CDeviceTreeWidget *tree() const { return m_tree; }
    QToolButton *saveButton() const { return m_save; }
    int columns() const;

signals:
    void rightClickedTable();

public slots:
    void onAddDeviceToSelvane(long device, int channel, QString name);
    void onRemoveDevice(long device, int channel, long sender);
    void onBtnSave();
    void onDragStart(long device, int channel, int mode);
    void onAddDevicePlanByDrag(long device, int channel);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addChannel(long device, int channel);
    // The lowest slot held by no tile and no stored entry; failing that, one
    // whose stored entry belongs to a removed tile; 0 when none is left.
    int freeSlot() const;
    CSelvaneDeviceSetItem *makeTile();
    void layoutTiles();

    std::unique_ptr<Ui::CSelvaneDeviceSetWidget> ui;
    CDeviceTreeWidget *m_tree = nullptr;
    CScrollArea *m_scroll = nullptr;
    QWidget *m_tileArea = nullptr;
    QGridLayout *m_tileGrid = nullptr;
    QToolButton *m_save = nullptr;
    QList<CSelvaneDeviceSetItem *> m_tiles;
};
