#pragma once

#include "CVideoWidget.h"

class QLabel;
class QToolButton;

// An alarm-play window: a status label, a snapshot button and a close
// button, and the caption bar only while the mouse is over a busy window.
class CPlayBackViewWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CPlayBackViewWidget(QWidget *parent, int number, int style, int kind);

    void setSelected(bool selected, bool show) override;
    QLabel *statusLabel() const { return m_status; }
    QToolButton *snapshotButton() const { return m_snapshot; }
    QToolButton *closeButton() const { return m_close; }

public slots:
    void slot_onStopClick();
    void slot_onCaptureClick();
    void slot_resetWnd() override;

protected:
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_status;
    QToolButton *m_snapshot;
    QToolButton *m_close;
};
