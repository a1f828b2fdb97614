#pragma once

#include <QToolButton>

// A button of the animated action bar: its action's icon with a drop shadow,
// optionally a heading above and a subtitle below, and a soft highlight that
// fades in when the pointer enters and out when it leaves.
class FancyToolButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)
public:
    explicit FancyToolButton(QWidget *parent = nullptr);

    float fader() const { return m_fader; }
    void setFader(float value)
    {
        m_fader = value;
        update();
    }
    // Once forced, the button's visibility no longer follows its action.
    void setForcedVisible(bool visible);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Text size of a titled button's heading and subtitle, in points.
    static constexpr int TitledFontSize = 10;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void actionChanged();

private:
    friend class FancyActionBar; // connects its actions' changes to actionChanged

    void fadeTo(float end);

    float m_fader = 0;
    bool m_forcedVisible = false;
};
