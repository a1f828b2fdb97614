/*
 * Defines what a grid and its windows can rely on from each other: the grid steers a window
 * through plain calls, and the window answers with signals instead of calling the grid's methods.
 * Virtual methods and slots mark the places where a kind of window may differ, and some have empty
 * bodies in the base. Small pieces of state, such as the sound mark and the bound value, are only
 * kept here for others to read.
 */
#pragma once

#include "VideoTypes.h"
#include "WindowBinding.h"

#include <QFrame>
#include <QPoint>
#include <QString>

// Forward declarations suffice because the header uses these types only through pointers; code
// that calls into them needs their own headers.
class CVideoFrame;
class QHBoxLayout;
class QLabel;
class QSubWidget;
class QVBoxLayout;

// The base of every video window of a grid: a caption bar over a render
// surface, the selection border, and the window's state (number, binding
// value, audio-on mark). Every signal names the window by its handle, the
// native id of the surface's video frame. GUI thread only.
class CVideoWidget : public QFrame
{
    Q_OBJECT
public:
    CVideoWidget(QWidget *parent, int number, int style, int kind);

    void *handle() const { return m_handle; }
    int number() const { return m_number; }
    bool isSelected() const { return m_selected; }
    QSubWidget *surface() const { return m_surface; }
    QWidget *bar() const;
    QLabel *captionLabel() const { return m_caption; }

    // An override has to call the base version to keep isSelected(), the surface and the border in
    // step.
    virtual void setSelected(bool selected, bool show);
    virtual void setAcceptDrops(bool on);
    virtual void installSubEventFilter(QObject *filter);
    // This and setVideoProportion do nothing in the base, so they can be called on any window
    // without checking its kind.
    virtual void setFishModeList(bool visible, int mode);
    virtual void setVideoProportion(int row);
    virtual void setTitleText(const QString &text);

    // The integer is cast to the enum without a range check, so the caller must pass a valid
    // value.
    void setBtnCheck(int type, bool on);
    void setWndMesInfo(int type, int param, const QString &text);
    void setWndStatus(int status);
    void setMouseMode(int mode);
    void updateSurface();
    // Only records the mark; it neither switches audio nor repaints the window.
    void setSound(bool on) { m_sound = on; }
    bool isSound() const { return m_sound; }
    void setValue(WindowBinding::Value value) { m_value = value; }
    WindowBinding::Value value() const { return m_value; }
    void setProportionEnabled(bool on);
    void setAspectRatio(double ratio);
    void setSourceRatio(double ratio);
    void setSourceProportion(bool on);
    QRect videoRect(int *globalPos) const;
    bool isBusy() const;
    bool isRegionMode() const;
    CVideoFrame *frame() const;
    int kind() const;
    bool programmaticProportion() const { return m_programmaticProportion; }

signals:
    // Re-emitted from the grid's signal of the same name, so here the information flows from grid
    // to window.
    void hideFunction(bool hide);
    void sig_colorBtnClicked();
    void sig_ptzBtnClicked();
    void sig_activWnd(void *hWnd);
    void sig_OnMouseRightBtnClick(void *hWnd);
    void sig_OnBtnClick(void *hWnd, Btn_Type_EX type);
    void sig_dbWndclick(void *hWnd);
    void sig_setBtnCheck(Btn_Type_EX type, bool on);
    void sig_resetWnd();
    void sig_wndMesInfo(WndMessage_type type, int param, QString text);
    void sig_sendPtzCommand(void *hWnd, int command, int stop);
    void sig_RectanglePoint(void *hWnd, QPoint start, QPoint current);
    void sig_ChangeProtortion(void *hWnd, int row);
    void floatingChanged(void *hWnd, bool floating);
    void sig_ChangeFishMode(void *hWnd, int row);

public slots:
    void setSubFloating(bool floating);
    void slot_onMousePress(QSubWidget *surface);
    void slot_OnMouseRightClick();
    void slot_dbVideoWidget();
    void slot_sendPtzCommand(int command, int stop);
    void slot_RectanglePoint(QPoint start, QPoint current);
    void slot_OnFloatingChanged(bool floating);
    void slot_OnChangeProtortion(int row);
    void slot_OnChangeFishMode(int row);
    // The base version is empty, so a check state has no effect unless a subclass overrides this
    // slot.
    virtual void slot_setBtnCheck(Btn_Type_EX type, bool on);
    virtual void slot_resetWnd();
    virtual void slot_wndMesInfo(WndMessage_type type, int param, QString text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

    QHBoxLayout *barLayout() const { return m_barLayout; }
    // Set this just before a row change that will reach slot_OnChangeProtortion, which clears it.
    // If no change follows, the flag stays set and the user's next choice does not activate the
    // window.
    void setProgrammaticProportion(bool on) { m_programmaticProportion = on; }

private:
    // These widgets and layouts belong to the Qt object tree, which deletes them with the window.
    QSubWidget *m_surface;
    QLabel *m_caption;
    QHBoxLayout *m_barLayout;
    QVBoxLayout *m_mainLayout;
    QVBoxLayout *m_innerLayout;
    int m_number;
    bool m_selected = false;
    bool m_sound = false;
    WindowBinding::Value m_value = 0;
    bool m_programmaticProportion = false;
    void *m_handle = nullptr;
};
