#pragma once

#include "CBoxDialog.h"

#include <QDate>

#include <cstdint>
#include <memory>

namespace Ui {
class CDSTSettingDlg;
}

// One daylight-saving point as the device keeps it: six little-endian
// 32-bit integers. week 0 marks a point by date (day = day of the month),
// 1..5 a point by week (day = weekday, Sunday 0).
struct DST_POINT
{
    int32_t year;
    int32_t month;
    int32_t week;
    int32_t day;
    int32_t hour;
    int32_t minute;
};
static_assert(sizeof(DST_POINT) == 24, "DST_POINT is 24 bytes");

// Where daylight saving begins and ends, by week or by date. The page hands
// the two points in, runs the dialog, and on Accepted collects the controls
// (onSaveConfig) and takes the points back. GUI thread only.
class CDSTSettingDlg : public CBoxDialog
{
    Q_OBJECT
public:
    explicit CDSTSettingDlg(QWidget *parent = nullptr);
    ~CDSTSettingDlg() override;

    void setDstPoints(const DST_POINT *start, const DST_POINT *end);
    void getDstPoints(DST_POINT *start, DST_POINT *end) const;

public slots:
    void onSelectWeek(bool byWeek);
    void onSaveConfig();

private:
    void showDates();
    void showWeekdays();
    static QDate pointDate(const DST_POINT &p, int fallbackMonth);

    std::unique_ptr<Ui::CDSTSettingDlg> ui;
    DST_POINT m_start{};
    DST_POINT m_end{};
};
