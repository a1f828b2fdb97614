#pragma once

#include <QFrame>
#include <QPointer>

class CFadeOutAnimation;

// An empty grey handle of 80 x 200 at the right edge of an anchor widget that
// fades out and collapses to 12 x 200 when the pointer leaves it and springs
// back when the pointer moves over it. A floating bar never collapses.
class CFancyTabBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)
public:
    explicit CFancyTabBar(QWidget *parent = nullptr);

    float fader() const { return m_fader; }
    void setFader(float value)
    {
        m_fader = value;
        update();
    }
    void setAnchorWidget(QWidget *anchor);
    void setFloating(bool floating) { m_floating = floating; }
    bool isFloating() const { return m_floating; }
    bool isCollapsed() const { return m_collapsed && !m_floating; }
    void setCollapsed(bool collapse, bool animate);
    CFadeOutAnimation *fadeAnimation() const { return m_animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void mouseEnter();

public slots:
    void onAnimationFinished(bool bAuto);
    void onAnimationFinished() { onAnimationFinished(true); }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *event) override;

private:
    float m_fader = 1.0f;
    QPointer<QWidget> m_anchor;
    bool m_floating = false;
    bool m_collapsed = true;
    CFadeOutAnimation *m_animation;
};
