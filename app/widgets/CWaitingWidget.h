#pragma once

#include <QDialog>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

// A small frameless dialog with a message and a countdown of whole seconds;
// at zero it hides and emits sig_timeout(), Cancel hides it without.
class CWaitingWidget : public QDialog
{
    Q_OBJECT
public:
    CWaitingWidget(int seconds, const QString &text, QWidget *parent = nullptr);

    bool startCountdown();
    bool stopCountdown();
    int remainingSeconds() const { return m_remaining; }
    int timerId() const { return m_timerId; }

    QLabel *labelTimer;
    QLabel *labelContent;
    QToolButton *toolButtonCancel;

signals:
    void sig_timeout();

public slots:
    void onCancel();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void showRemaining();

    QGridLayout *gridLayout;
    QHBoxLayout *horizontalLayout_2;
    int m_total;
    int m_remaining;
    int m_timerId = 0;
};
