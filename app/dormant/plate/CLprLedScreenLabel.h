#pragma once

#include <QLabel>
#include <QRect>
#include <QString>

// A two-line LED screen: red text on black, each line centred in its half;
// a line wider than the screen scrolls to the left and starts over.
class CLprLedScreenLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int FontPoints = 25;
    static constexpr int StepMs = 50;

    explicit CLprLedScreenLabel(QWidget *parent = nullptr);
    ~CLprLedScreenLabel() override;

    void setLines(const QString &first, const QString &second);
    void startScroll();
    void stopScroll();
    bool scrolling() const { return m_timer != 0; }

    QString firstLine() const { return m_first; }
    QString secondLine() const { return m_second; }
    QRect firstRect() const { return m_firstRect; }
    QRect secondRect() const { return m_secondRect; }
    // One scroll step, as the timer makes it.
    void step();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int lineWidth(const QString &text) const;
    void stepLine(QRect &rect, int width) const;

    QString m_first, m_second;
    int m_timer = 0;
    int m_firstWidth = 0, m_secondWidth = 0;
    QRect m_firstRect, m_secondRect;
};
