/*
 * Builds a fixed-layout dialog in code and runs its countdown on one QObject timer that ticks each
 * second. The constructor only shows the starting number; time begins to run with
 * startCountdown(). From there timerEvent() counts down to the timeout signal, unless onCancel()
 * stops the timer first. A zero m_timerId means that no countdown is running.
 */
#include "CWaitingWidget.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimerEvent>
#include <QToolButton>

CWaitingWidget::CWaitingWidget(int seconds, const QString &text, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint), m_total(seconds), m_remaining(seconds)
{
    setObjectName(QStringLiteral("CWaitingWidget"));
    resize(478, 68);
    setAutoFillBackground(false);
    setWindowTitle(QString());
    gridLayout = new QGridLayout(this);
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    labelContent = new QLabel(this);
    labelContent->setObjectName(QStringLiteral("labelContent"));
    labelContent->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    labelContent->setWordWrap(true);
    gridLayout->addWidget(labelContent, 0, 0, 1, 2);
    labelTimer = new QLabel(this);
    labelTimer->setObjectName(QStringLiteral("labelTimer"));
    labelTimer->setMaximumWidth(90);
    gridLayout->addWidget(labelTimer, 0, 2);
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setSpacing(6);
    toolButtonCancel = new QToolButton(this);
    toolButtonCancel->setObjectName(QStringLiteral("NormalFunctionToolButton"));
    toolButtonCancel->setMinimumSize(80, 25);
    toolButtonCancel->setText(tr("Cancel"));
    horizontalLayout_2->addWidget(toolButtonCancel);
    gridLayout->addLayout(horizontalLayout_2, 1, 0, 1, 3);

    labelContent->setText(text);
    // Must come before the measuring below, which takes the countdown's width from the text
    // already in the label.
    showRemaining();
    // The form's size holds one short line at a small font: the countdown
    // keeps room for its first (widest) text and the dialog grows to what a
    // longer message needs, instead of cutting them.
    const int countdown = labelTimer->fontMetrics().horizontalAdvance(labelTimer->text()) +
                          labelTimer->contentsMargins().left() + labelTimer->contentsMargins().right();
    labelTimer->setMinimumWidth(countdown);
    labelTimer->setMaximumWidth(qMax(90, countdown));
    // The message label wraps, so the height it needs depends on the dialog's width; the width
    // stays fixed and only the height grows.
    const int needed = gridLayout->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
    // Centring uses the final size, so it follows the resize: 478 wide on a 1920 wide screen gives
    // x = 721.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect d = screen->geometry();
        move((d.width() - width()) / 2, (d.height() - height()) / 2);
    }
    connect(toolButtonCancel, &QToolButton::clicked, this, &CWaitingWidget::onCancel);
}

void CWaitingWidget::showRemaining()
{
    labelTimer->setText(QStringLiteral("%1(%2)").arg(m_remaining).arg(tr("Seconds")));
}

bool CWaitingWidget::startCountdown()
{
    // Restarting drops the running timer first; otherwise the old one would go on firing with an
    // id that nobody remembers.
    if (m_timerId)
        killTimer(m_timerId);
    m_remaining = m_total;
    m_timerId = startTimer(1000);
    return true;
}

bool CWaitingWidget::stopCountdown()
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
    m_remaining = 0;
    return true;
}

void CWaitingWidget::onCancel()
{
    // Stopping before hiding ensures that no later tick can emit sig_timeout() for a cancelled
    // wait.
    stopCountdown();
    hide();
}

void CWaitingWidget::timerEvent(QTimerEvent *event)
{
    // Timers other than the countdown's belong to the base class.
    if (event->timerId() != m_timerId)
        return QDialog::timerEvent(event);
    --m_remaining;
    showRemaining();
    // With a total of 3 the ticks show 2, 1 and 0, and the third one ends the wait. The signal
    // goes out last, when the timer is already cleared, so a slot may call startCountdown() again.
    if (m_remaining < 1) {
        killTimer(m_timerId);
        m_timerId = 0;
        hide();
        emit sig_timeout();
    }
}
