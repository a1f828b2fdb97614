#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;

// A small frameless pop-up showing one detected face: its picture and, in
// the fading form (mode 0), the age. The fading form holds at 70 % opacity
// for half a second after each new face or after the pointer leaves, then
// fades out; the pointer over it brings it back. Any other mode is the fixed
// form: opaque, no age, no fading.
class CAIFaceTipWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TickMs = 10;
    static constexpr int HoldTicks = 50;

    CAIFaceTipWidget(int mode, int unused, QWidget *parent = nullptr);
    ~CAIFaceTipWidget() override;

    // A face's attributes (above 0: present) and age; with an image it is
    // shown, without one the attribute icon of the application folder is.
    void setFaceInfo(int glasses, int male, int smiling, int hat, int age, int, int, const QImage *image = nullptr);

    float opacity() const { return m_opacity; }
    int ticks() const { return m_ticks; }
    QLabel *pictureLabel() const { return m_picture; }
    QLabel *ageLabel() const { return m_age; }
    QLabel *ageTitle() const { return m_ageTitle; }
    const QImage &faceImage() const { return m_image; }
    bool isFading() const;
    // One step of the fade (the timer's tick).
    void fadeTick();

public slots:
    void changeSkin();
    void onBtnClose();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showImage(const QImage &image, int age);
    void setBackground(const QPixmap &picture);

    int m_mode;
    float m_opacity = 1.0f;
    bool m_hover = false;
    int m_ticks = 0;
    QPoint m_dragOffset;
    QPixmap m_background;
    QLabel *m_ageTitle = nullptr;
    QLabel *m_age = nullptr;
    QLabel *m_picture = nullptr;
    QToolButton *m_close = nullptr;
    QTimer *m_fade = nullptr;
    QImage m_image;
};
