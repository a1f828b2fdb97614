#pragma once

#include "HalvoClient.h"

#include <QWidget>

// The painted bar of one day of a week plan: three rows (regular, motion,
// alarm) over the 24 hours, each period filled in its kind's colour.
class CSelvaneTimWeekDayWidget : public QWidget
{
    Q_OBJECT
    // The day the bar draws, 0 Sunday to 6 Saturday; a form sets it.
    Q_PROPERTY(int day READ day WRITE setDay)
public:
    static constexpr int Margin = 6;
    static constexpr int RowHeight = 14;

    CSelvaneTimWeekDayWidget(int day, QWidget *parent = nullptr);
    explicit CSelvaneTimWeekDayWidget(QWidget *parent) : CSelvaneTimWeekDayWidget(0, parent) {}

    void setPlan(const Halvo_SelvaneTimeInfo &plan);
    const Halvo_SelvaneTimeInfo &plan() const { return m_plan; }
    int day() const { return m_day; }
    void setDay(int day);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_day = 0;
    Halvo_SelvaneTimeInfo m_plan{};
};
