/*
 * Edits the two points between which daylight saving runs, each given by week (month, week index,
 * weekday) or by date, plus a time of day. setDstPoints copies the points into m_start and m_end
 * and fills the controls from them, and onSelectWeek swaps the visible controls when the week
 * button toggles. OK merely accepts the dialog, so getDstPoints returns the points as they were
 * handed in until onSaveConfig has read the controls into the members.
 */
#include "CDSTSettingDlg.h"

#include "ui_CDSTSettingDlg.h"

#include <QSignalBlocker>
#include <QTime>

#include <algorithm>

CDSTSettingDlg::CDSTSettingDlg(QWidget *parent) : CBoxDialog(parent), ui(std::make_unique<Ui::CDSTSettingDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CDSTSettingDlg"));
    // Shown where it was placed: the dialog does not centre itself.
    setKeepsPlaceOnShow(true);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &QDialog::accept);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(ui->radioButtonWeek, &QRadioButton::toggled, this, &CDSTSettingDlg::onSelectWeek);

    const char *months[] = {QT_TR_NOOP("January"), QT_TR_NOOP("February"), QT_TR_NOOP("March"),
                            QT_TR_NOOP("April"),   QT_TR_NOOP("May"),      QT_TR_NOOP("June"),
                            QT_TR_NOOP("July"),    QT_TR_NOOP("August"),   QT_TR_NOOP("September"),
                            QT_TR_NOOP("October"), QT_TR_NOOP("November"), QT_TR_NOOP("December")};
    const char *indexes[] = {QT_TR_NOOP("First"), QT_TR_NOOP("Second"), QT_TR_NOOP("Third"), QT_TR_NOOP("Fourth"),
                             QT_TR_NOOP("Last")};
    const char *weekdays[] = {QT_TR_NOOP("Sunday"),    QT_TR_NOOP("Monday"),   QT_TR_NOOP("Tuesday"),
                              QT_TR_NOOP("Wednesday"), QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"),
                              QT_TR_NOOP("Saturday")};
    for (QComboBox *c : {ui->comboBoxMonthBegin, ui->comboBoxMonthEnd})
        for (int i = 0; i < 12; ++i)
            c->addItem(tr(months[i]), i + 1);
    for (QComboBox *c : {ui->comboBoxIndexBegin, ui->comboBoxIndexEnd})
        for (int i = 0; i < 5; ++i)
            c->addItem(tr(indexes[i]), i + 1);
    // Rows run from Sunday 0 to Saturday 6, so the row index is itself the day of a point by week.
    // Months and week indexes count from 1, hence the plus and minus 1 elsewhere.
    for (QComboBox *c : {ui->comboBoxWeekBegin, ui->comboBoxWeekEnd})
        for (int i = 0; i < 7; ++i)
            c->addItem(tr(weekdays[i]), i);
    for (QTimeEdit *t : {ui->timeEditBegin, ui->timeEditEnd})
        t->setDisplayFormat(QStringLiteral("hh:mm"));
    for (QToolButton *b : {ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

CDSTSettingDlg::~CDSTSettingDlg() = default;

QDate CDSTSettingDlg::pointDate(const DST_POINT &p, int fallbackMonth)
{
    // Day 0 is the Sunday of a point by week, so it is taken as the 1st: 2024, month 3, day 0
    // gives 2024-03-01. A date that is still invalid, such as one with month 0, becomes the 1st of
    // fallbackMonth in the current year.
    const QDate date(p.year, p.month, p.day == 0 ? 1 : p.day);
    return date.isValid() ? date : QDate(QDate::currentDate().year(), fallbackMonth, 1);
}

void CDSTSettingDlg::showDates()
{
    ui->dateEditBegin->setDate(pointDate(m_start, 5));
    ui->dateEditEnd->setDate(pointDate(m_end, 10));
}

void CDSTSettingDlg::showWeekdays()
{
    // A weekday past Saturday shows Saturday.
    ui->comboBoxWeekBegin->setCurrentIndex(std::min(m_start.day, 6));
    ui->comboBoxWeekEnd->setCurrentIndex(std::min(m_end.day, 6));
}

void CDSTSettingDlg::setDstPoints(const DST_POINT *start, const DST_POINT *end)
{
    if (!start || !end)
        return;
    m_start = *start;
    m_end = *end;
    // The start point alone decides the kind for both points.
    const bool byWeek = m_start.week != 0;
    {
        // The visibility follows below for both kinds, also when the check
        // does not change.
        const QSignalBlocker block(ui->radioButtonWeek);
        (byWeek ? ui->radioButtonWeek : ui->radioButtonDate)->setChecked(true);
    }
    for (QWidget *w : {ui->dateEditBegin, ui->dateEditEnd})
        w->setVisible(!byWeek);
    for (QWidget *w : {ui->comboBoxMonthBegin, ui->comboBoxIndexBegin, ui->comboBoxWeekBegin, ui->comboBoxMonthEnd,
                       ui->comboBoxIndexEnd, ui->comboBoxWeekEnd})
        w->setVisible(byWeek);
    // Months are set for both kinds, so that a later switch to week mode finds them filled.
    ui->comboBoxMonthBegin->setCurrentIndex(m_start.month - 1);
    ui->comboBoxMonthEnd->setCurrentIndex(m_end.month - 1);
    if (byWeek) {
        ui->comboBoxIndexBegin->setCurrentIndex(m_start.week - 1);
        ui->comboBoxIndexEnd->setCurrentIndex(m_end.week - 1);
        showWeekdays();
    }
    // Needed in week mode too, although the date edits are hidden then: onSaveConfig takes the
    // year from them for both kinds.
    showDates();
    ui->timeEditBegin->setTime(QTime(m_start.hour, m_start.minute, 0));
    ui->timeEditEnd->setTime(QTime(m_end.hour, m_end.minute, 0));
}

void CDSTSettingDlg::getDstPoints(DST_POINT *start, DST_POINT *end) const
{
    if (!start || !end)
        return;
    *start = m_start;
    *end = m_end;
}

void CDSTSettingDlg::onSelectWeek(bool byWeek)
{
    for (QWidget *w : {ui->dateEditBegin, ui->dateEditEnd})
        w->setVisible(!byWeek);
    for (QWidget *w : {ui->comboBoxMonthBegin, ui->comboBoxIndexBegin, ui->comboBoxWeekBegin, ui->comboBoxMonthEnd,
                       ui->comboBoxIndexEnd, ui->comboBoxWeekEnd})
        w->setVisible(byWeek);
    // Weekdays and dates are refilled from the stored points, while the month, index and time
    // controls keep what they show.
    if (byWeek)
        showWeekdays();
    showDates();
}

void CDSTSettingDlg::onSaveConfig()
{
    const bool byWeek = ui->radioButtonWeek->isChecked();
    // Turns one point's controls into a DST_POINT. By week, March (row 2), Last (row 4) and Sunday
    // (row 0) give month 3, week 5, day 0; by date, 2024-10-27 gives month 10, week 0, day 27.
    const auto collect = [byWeek](DST_POINT &p, QComboBox *month, QComboBox *index, QComboBox *weekday, QDateEdit *date,
                                  QTimeEdit *time) {
        p.month = byWeek ? month->currentIndex() + 1 : date->date().month();
        p.hour = time->time().hour();
        p.week = byWeek ? index->currentIndex() + 1 : 0;
        p.day = byWeek ? weekday->currentIndex() : date->date().day();
        p.year = date->date().year();
        p.minute = time->time().minute();
    };
    collect(m_start, ui->comboBoxMonthBegin, ui->comboBoxIndexBegin, ui->comboBoxWeekBegin, ui->dateEditBegin,
            ui->timeEditBegin);
    collect(m_end, ui->comboBoxMonthEnd, ui->comboBoxIndexEnd, ui->comboBoxWeekEnd, ui->dateEditEnd, ui->timeEditEnd);
    accept();
}
