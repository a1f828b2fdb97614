/*
 * Declares the live variant of CVideoWidget and the slots through which its bar buttons and
 * outside callers drive it. Overrides adapt selection, list filling, check marks and reset to the
 * controls added here, while the base supplies the bar, the handle and the common signals.
 */
#pragma once

#include "CVideoWidget.h"

class QComboBox;
class QLabel;
class QToolButton;

// The live video window: the base's caption bar carries a status label, the
// fisheye-mode and proportion lists and the record, snapshot, audio, PTZ,
// colour and close buttons. Every click becomes a signal naming the window.
class CMonitorWidget : public CVideoWidget
{
    Q_OBJECT
public:
    CMonitorWidget(QWidget *parent, int number, int style);

    void setSelected(bool selected, bool show) override;
    void setFishModeList(bool visible, int mode) override;
    void setVideoProportion(int row) override;

    QLabel *statusLabel() const { return m_status; }
    QComboBox *fishModeList() const { return m_fishList; }
    QComboBox *proportionList() const { return m_proportionList; }
    QToolButton *recordButton() const { return m_record; }
    QToolButton *snapshotButton() const { return m_snapshot; }
    QToolButton *audioButton() const { return m_audio; }
    QToolButton *ptzButton() const { return m_ptz; }
    QToolButton *colorButton() const { return m_color; }
    QToolButton *closeButton() const { return m_close; }
    bool titleHidden() const { return m_hideTitle; }

signals:
    // Carries no window handle; sig_activWnd is emitted just before it to name the window.
    void sig_onPtzClicked();
    void sig_onSetRender(int window, bool on);

public slots:
    void hideWndTitle(bool hide);
    void slot_onAudioClick();
    void slot_onRecordClick();
    void slot_onStopClick();
    void slot_onCaptureClick();
    void onPtzClick();
    void onColorClick();
    void onShowPtzWidget(bool show);
    // Changes the check mark only and emits no click signal, so it can be used to answer one.
    void slot_setBtnCheck(Btn_Type_EX type, bool on) override;
    void slot_resetWnd() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QComboBox *makeList(const QString &tip);
    QToolButton *makeButton(const QString &tip, const char *first, const char *second, bool checkable, bool painted);

    // These controls are created as children of the bar, so Qt deletes them with it and the
    // pointers do not own them.
    QLabel *m_status;
    QComboBox *m_fishList;
    QComboBox *m_proportionList;
    QToolButton *m_record;
    QToolButton *m_snapshot;
    QToolButton *m_audio;
    QToolButton *m_ptz;
    QToolButton *m_color;
    QToolButton *m_close;
    // The last value given to hideWndTitle; showEvent reads it for a busy window.
    bool m_hideTitle = false;
};
