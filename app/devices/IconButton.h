/*
 * A tool button that paints its icon at a variable opacity, exposed as a Qt property so that an
 * animation can drive it.
 */
#pragma once

#include <QToolButton>

// The fading clear button of the filter field.
class IconButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)
public:
    static constexpr int FadeMs = 160;

    explicit IconButton(QWidget *parent = nullptr);

    float fader() const { return m_fader; }
    void setFader(float value);
    void animateShow(bool visible);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Runs from 0, fully transparent and the starting value, to 1, opaque.
    float m_fader = 0.0f;
};
