/*
 * Declares a tile that holds one channel's record and asks for its own removal by signal.
 */
#pragma once

#include "HalvoClient.h"

#include <QWidget>

class QLabel;
class QToolButton;

// The tile of one planned channel (kind 0) or an empty filler (kind 2).
class CSelvaneDeviceSetItem : public QWidget
{
    Q_OBJECT
public:
    CSelvaneDeviceSetItem(int kind, QWidget *parent);

    int setDeviceInfo(const Halvo_SelvaneDeviceInfo &info);
    // Gives write access to the record without refreshing the label; the page uses it to change
    // the slot number on Save.
    Halvo_SelvaneDeviceInfo &deviceInfo() { return m_info; }
    const Halvo_SelvaneDeviceInfo &deviceInfo() const { return m_info; }
    int kind() const { return m_kind; }
    QLabel *nameLabel() const { return m_name; }
    QToolButton *closeButton() const { return m_close; }

signals:
    void setText(QString text);
    void removeDevice(long device, int channel, long sender);

public slots:
    void onBtnDelete();
    void onBtnMainShow();

private:
    Halvo_SelvaneDeviceInfo m_info{};
    int m_kind = 0;
    // This and the close button are null in a filler tile.
    QLabel *m_name = nullptr;
    QToolButton *m_close = nullptr;
};
