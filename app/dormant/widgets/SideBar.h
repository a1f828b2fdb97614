#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

class QAction;
class CFadeOutAnimation;

// A narrow bar at the right edge of an anchor widget with a column of
// checkable actions, 60 pixels a row. It collapses to a 12-pixel strip with an
// arrow when the pointer leaves it (fading out over a second) and springs back
// when the pointer moves over it. Its two own entries, "PTZ" and
// "VideoColor", open and close the live view's PTZ and colour panels, which
// all bars share.
class SideBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)
public:
    static constexpr int RowHeight = 60;

    explicit SideBar(QWidget *parent = nullptr);

    float fader() const { return m_fader; }
    void setFader(float value)
    {
        m_fader = value;
        update();
    }

    QAction *addAction(const QString &text, const QIcon &icon);
    void addAction(QAction *action);
    QList<QAction *> actions() const { return m_actions; }
    void setAnchorWidget(QWidget *anchor);
    void setPinned(bool pinned);
    bool isPinned() const { return m_pinned; }
    bool isCollapsed() const { return m_collapsed && !m_pinned; }
    void setCollapsed(bool collapse, bool animate);
    void setContentVisible(bool visible);
    bool isContentVisible() const { return m_contentVisible; }
    QAction *actionAt(const QPoint &pos) const;
    CFadeOutAnimation *fadeAnimation() const { return m_animation; }

    // The panels every bar shares (null until the first bar makes them, and
    // again once that bar is gone).
    static QWidget *sharedPtzPanel();
    static QWidget *sharedColorPanel();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void mouseEnter();
    void itemPressed(QAction *action);
    void itemClicked(QAction *action);

public slots:
    void onAnimationFinished(bool bAuto);
    void onAnimationFinished() { onAnimationFinished(true); }
    void onColorContral(bool bShow);
    void onPTZContral(bool bShow);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    void showPanel(QWidget *panel, bool show, int dy);

    float m_fader = 1.0f;
    QList<QAction *> m_actions;
    QAction *m_pressed = nullptr;
    QPointer<QWidget> m_anchor;
    bool m_pinned = false;
    bool m_collapsed = true;
    bool m_contentVisible = true;
    CFadeOutAnimation *m_animation;
};
