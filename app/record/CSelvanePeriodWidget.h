#pragma once

#include "CWindowMover.h"
#include "HalvoClient.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QTimeEdit;

namespace Ui {
class CSelvanePeriodWidget;
}

// The day period dialog: the six periods of one day with their record kinds,
// and the days the finished day is copied to. Frameless with a painted title
// band and round corners; dragged by any free spot.
class CSelvanePeriodWidget : public QDialog
{
    Q_OBJECT
public:
    CSelvanePeriodWidget(const Halvo_SelvaneTimeInfo *plan, int day, QWidget *parent = nullptr);
    ~CSelvanePeriodWidget() override;

    bool getPlan(Halvo_SelvaneTimeInfo *out) const;

    QTimeEdit *startEdit(int period) const { return m_start[period]; }
    QTimeEdit *endEdit(int period) const { return m_end[period]; }
    // kind 0 "Normal", 1 "Motion", 2 "Alarm"
    QCheckBox *kindBox(int period, int kind) const { return m_kind[period][kind]; }
    QCheckBox *dayBox(int day) const { return m_days[day]; }
    QCheckBox *allWeekBox() const { return m_allWeek; }

    static constexpr int RecordNormal = 4;
    static constexpr int RecordMotion = 2;
    static constexpr int RecordAlarm = 1;

public slots:
    void onBtnOK();
    void onBtnCancel();
    void onSelectAllWeek(int state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void fill();

    std::unique_ptr<Ui::CSelvanePeriodWidget> ui;
    Halvo_SelvaneTimeInfo m_plan{};
    int m_day = 0;
    QTimeEdit *m_start[HALVO_SELVANE_PERIODS] = {};
    QTimeEdit *m_end[HALVO_SELVANE_PERIODS] = {};
    QCheckBox *m_kind[HALVO_SELVANE_PERIODS][3] = {};
    QCheckBox *m_days[7] = {};
    QCheckBox *m_allWeek = nullptr;
    CWindowMover m_mover{this};
};
