#pragma once

#include <QLabel>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// The toast: one borderless window for the whole program that fades a line of
// text in, holds it and fades it out. A new text replaces the one on show.
// The toast lives on the GUI thread; texts may be shown from any thread.
class FancyMessageBox : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    FancyMessageBox(const QString &text, QWidget *parent);

    // Creates the toast; call once on the GUI thread at start, so that a text
    // from another thread never has to create it there.
    static void init();
    // The toast. On the GUI thread it is created when missing; on any other
    // thread it answers null until init() ran.
    static FancyMessageBox *Instance();

    static void showMessage(const QString &text);
    static void postMessage(const QString &text);

    void startFade();
    double opacity() const;
    void setOpacity(double value);

signals:
    void signal_message(const QString &text);

public slots:
    void slot_message(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    FancyMessageBox();
    void setup();
    void showText(const QString &text);
    void followActiveWindow();

    QGraphicsOpacityEffect *m_effect = nullptr;
    QPropertyAnimation *m_fade = nullptr;
};
