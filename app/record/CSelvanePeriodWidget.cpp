/*
 * Edits the periods of one day on a private copy of a week plan. The constructor copies the plan,
 * finds the form's controls by name and loads the day into them. OK writes the controls back into
 * the copy, repeats that day on the other ticked days and accepts, after which the caller fetches
 * the week with getPlan. Cancel leaves the copy as it was. Painting, mask and mouse handling stand
 * in for the window frame the dialog lacks.
 */
#include "CSelvanePeriodWidget.h"

#include "ui_CSelvanePeriodWidget.h"

#include <QCheckBox>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QTimeEdit>

namespace {

constexpr int CornerRadius = 15;
// Indexed like the plan's days, and also the tail of the day check boxes' object names, so neither
// order nor spelling can change alone.
const char *const DayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Takes seconds since midnight: 86399 gives 23:59:59, while 86400 would give hour 24, which is no
// valid QTime.
QTime toTime(int seconds)
{
    return QTime(seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

int toSeconds(const QTime &time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

} // namespace

CSelvanePeriodWidget::CSelvanePeriodWidget(const Halvo_SelvaneTimeInfo *plan, int day, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::CSelvanePeriodWidget>()),
      m_day(day)
{
    // Without a plan the zero-filled member stays in use.
    if (plan)
        m_plan = *plan;
    ui->setupUi(this);
    setWindowTitle(tr("Record Plan Time"));
    const char *const kinds[3] = {"Normal", "Motion", "Alarm"};
    for (int p = 0; p < HALVO_SELVANE_PERIODS; ++p) {
        // Form names count from 1 and the arrays from 0: period 0 is timeEditStart1 and
        // checkBoxNormal1. findChild returns null for a name the form lacks, and the pointers are
        // used unchecked later.
        m_start[p] = findChild<QTimeEdit *>(QStringLiteral("timeEditStart%1").arg(p + 1));
        m_end[p] = findChild<QTimeEdit *>(QStringLiteral("timeEditEnd%1").arg(p + 1));
        for (int k = 0; k < 3; ++k)
            m_kind[p][k] =
                findChild<QCheckBox *>(QStringLiteral("checkBox%1%2").arg(QLatin1String(kinds[k])).arg(p + 1));
    }
    for (int d = 0; d < 7; ++d)
        m_days[d] = findChild<QCheckBox *>(QStringLiteral("checkBox%1").arg(QLatin1String(DayNames[d])));
    m_allWeek = ui->checkBoxAllWeek;
    QPushButton *ok = ui->pushButtonOK;
    QPushButton *cancel = ui->pushButtonCancel;
    ok->setObjectName(QStringLiteral("CommonToolButton"));
    cancel->setObjectName(QStringLiteral("CommonToolButton"));

    // The edited day is ticked and locked because OK stores it in any case. A day outside 0 to 6
    // locks none, and fill and onBtnOK then leave controls and plan alone.
    if (m_day >= 0 && m_day < 7) {
        m_days[m_day]->setChecked(true);
        m_days[m_day]->setEnabled(false);
    }
    connect(ok, &QPushButton::clicked, this, &CSelvanePeriodWidget::onBtnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelvanePeriodWidget::onBtnCancel);
    connect(m_allWeek, &QCheckBox::stateChanged, this, &CSelvanePeriodWidget::onSelectAllWeek);
    fill();
}

CSelvanePeriodWidget::~CSelvanePeriodWidget() = default;

// Hands out the whole week; the edits are in it only once onBtnOK has run.
bool CSelvanePeriodWidget::getPlan(Halvo_SelvaneTimeInfo *out) const
{
    if (!out)
        return false;
    *out = m_plan;
    return true;
}

void CSelvanePeriodWidget::fill()
{
    if (m_day < 0 || m_day > 6)
        return;
    const SelvaneDayPlan &day = m_plan.Days[m_day];
    for (int p = 0; p < HALVO_SELVANE_PERIODS; ++p) {
        const SelvanePeriod &period = day.Periods[p];
        m_start[p]->setTime(toTime(period.StartTime));
        m_end[p]->setTime(toTime(period.EndTime));
        // RecordType is a bit set: 6 is 4 + 2 and ticks Normal and Motion.
        m_kind[p][0]->setChecked(period.RecordType & RecordNormal);
        m_kind[p][1]->setChecked(period.RecordType & RecordMotion);
        m_kind[p][2]->setChecked(period.RecordType & RecordAlarm);
    }
}

void CSelvanePeriodWidget::showEvent(QShowEvent *event)
{
    // Reloads from the plan copy, so control edits that were never confirmed don't survive to the
    // next showing.
    fill();
    QDialog::showEvent(event);
}

void CSelvanePeriodWidget::onBtnOK()
{
    if (m_day >= 0 && m_day < 7) {
        SelvaneDayPlan &day = m_plan.Days[m_day];
        for (int p = 0; p < HALVO_SELVANE_PERIODS; ++p) {
            SelvanePeriod &period = day.Periods[p];
            period.StartTime = toSeconds(m_start[p]->time());
            period.EndTime = toSeconds(m_end[p]->time());
            // Each kind has its own bit, so the sum equals an OR: Alarm and Normal give 1 + 4 = 5,
            // and no tick gives 0.
            period.RecordType = (m_kind[p][2]->checkState() > Qt::Unchecked ? RecordAlarm : 0) +
                                (m_kind[p][1]->checkState() > Qt::Unchecked ? RecordMotion : 0) +
                                (m_kind[p][0]->checkState() > Qt::Unchecked ? RecordNormal : 0);
        }
        // Copies the finished day whole, after all its periods are read, replacing what the other
        // ticked days held.
        for (int d = 0; d < 7; ++d) {
            if (d != m_day && m_days[d]->isChecked())
                m_plan.Days[d] = day;
        }
    }
    accept();
}

void CSelvanePeriodWidget::onBtnCancel()
{
    // Closing a visible QDialog rejects it, so exec() doesn't return Accepted.
    close();
}

// Unticking clears the other days too, including those ticked by hand; the edited day keeps its
// locked tick.
void CSelvanePeriodWidget::onSelectAllWeek(int state)
{
    for (int d = 0; d < 7; ++d) {
        if (d != m_day)
            m_days[d]->setChecked(state > Qt::Unchecked);
    }
}

void CSelvanePeriodWidget::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    const QRect band(1, 1, width() - 2, 35);
    QLinearGradient gradient(0, 0, 0, 65);
    gradient.setColorAt(0, QColor(233, 233, 233));
    gradient.setColorAt(1, QColor(158, 158, 158));
    painter.fillRect(band, gradient);
    painter.setOpacity(0.6);
    painter.fillRect(QRect(1, 35, width() - 2, 3), Qt::gray);
    // Opacity must go back to 1, or the title would be drawn at 60 percent as well.
    painter.setOpacity(1);
    QFont font;
    font.setPointSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(band, Qt::AlignCenter, windowTitle());
}

void CSelvanePeriodWidget::resizeEvent(QResizeEvent *event)
{
    // The mask has a fixed shape, so it is rebuilt for every new size.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), CornerRadius, CornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    QDialog::resizeEvent(event);
}

// Any free spot drags the dialog: presses over a child never reach here.
void CSelvanePeriodWidget::mousePressEvent(QMouseEvent *event)
{
    // The mover sees the event first; the base class gets it only if the mover doesn't take it.
    if (!m_mover.press(event))
        QDialog::mousePressEvent(event);
}

void CSelvanePeriodWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_mover.move(event))
        QDialog::mouseMoveEvent(event);
}

void CSelvanePeriodWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Unlike press and move, a release goes to the base class in every case.
    m_mover.release();
    QDialog::mouseReleaseEvent(event);
}
