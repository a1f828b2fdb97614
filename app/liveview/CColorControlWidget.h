#pragma once

#include <QFrame>

#include <memory>

namespace Ui {
class CColorControl;
}
class CDialogTitle;
class QSlider;
class QToolButton;

// The floating colour panel: brightness, hue, contrast and saturation of the
// active live window. Sliders stand at 1 to 100; values travel in the
// library's scale, 0 to 128 with 64 neutral.
class CColorControlWidget : public QFrame
{
    Q_OBJECT
public:
    explicit CColorControlWidget(QWidget *parent);
    ~CColorControlWidget() override;

    // Slider position 1..100 to colour value, and back (integer, truncating).
    static int toValue(int position) { return position * 128 / 100; }
    static int toPosition(int value) { return value * 100 / 128; }

    void setColor(int brightness, int contrast, int saturation, int hue);
    Ui::CColorControl *form() const { return m_ui.get(); }
    QToolButton *resetButton() const;
    CDialogTitle *titleBar() const { return m_title; }

signals:
    void defaultColor();
    void colorDefault(int brightness, int contrast, int saturation, int hue);
    void colorChanged(int brightness, int contrast, int saturation, int hue);

public slots:
    void onBrightnessChanged(int position);
    void onContrastChanged(int position);
    void onSaturationChanged(int position);
    void onHueChanged(int position);
    void onSetDefault();
    void onDefault();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void emitChanged();

    std::unique_ptr<Ui::CColorControl> m_ui;
    QWidget *m_form;
    CDialogTitle *m_title;
    bool m_emit = false;
};
