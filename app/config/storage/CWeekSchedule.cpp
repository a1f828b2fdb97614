/*
 * Keeps a working copy of the week and moves it between the record, the copy and one set of
 * editors. load fills the copy and shows a day; changing the day writes the editors back into the
 * copy before the next day is shown; store does the same for the current day and then writes the
 * copy out. m_day names the day the editors belong to, so it must change only after they have been
 * saved. The layout must be set and the mode radios bound before the first load.
 */
#include "CWeekSchedule.h"

#include "ui_CWeekSchedule.h"

#include <QDate>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cstring>

namespace {

// Ints of a time section.
enum SectionField
{
    // Ints 0, 3 and 6 of a section have no editor; they stay in the copy and are written back as
    // loaded.
    BeginHour = 1,
    BeginMinute = 2,
    EndHour = 4,
    EndMinute = 5
};

// QTimeEdit ignores an invalid time and would go on showing the previous day's value, so such a
// time becomes 00:00.
QTime shown(int32_t hour, int32_t minute)
{
    const QTime t(hour, minute);
    return t.isValid() ? t : QTime(0, 0);
}

} // namespace

CWeekSchedule::CWeekSchedule(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::CWeekSchedule>())
{
    ui->setupUi(this);
    m_rows = {
        {ui->labelTimeSection1, ui->timeEditBeginTime1, ui->timeEditEndTime1, ui->checkBoxGeneral1, ui->checkBoxDetect1,
         ui->checkBoxAlarm1},
        {ui->labelTimeSection2, ui->timeEditBeginTime2, ui->timeEditEndTime2, ui->checkBoxGeneral2, ui->checkBoxDetect2,
         ui->checkBoxAlarm2},
        {ui->labelTimeSection3, ui->timeEditBeginTime3, ui->timeEditEndTime3, ui->checkBoxGeneral3, ui->checkBoxDetect3,
         ui->checkBoxAlarm3},
        {ui->labelTimeSection4, ui->timeEditBeginTime4, ui->timeEditEndTime4, ui->checkBoxGeneral4, ui->checkBoxDetect4,
         ui->checkBoxAlarm4},
        {ui->labelTimeSection5, ui->timeEditBeginTime5, ui->timeEditEndTime5, ui->checkBoxGeneral5, ui->checkBoxDetect5,
         ui->checkBoxAlarm5},
        {ui->labelTimeSection6, ui->timeEditBeginTime6, ui->timeEditEndTime6, ui->checkBoxGeneral6, ui->checkBoxDetect6,
         ui->checkBoxAlarm6},
    };
    const char *const days[] = {QT_TR_NOOP("Sunday"),    QT_TR_NOOP("Monday"),   QT_TR_NOOP("Tuesday"),
                                QT_TR_NOOP("Wednesday"), QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"),
                                QT_TR_NOOP("Saturday"),  QT_TR_NOOP("All days")};
    // The combo index doubles as the day number in the tables, so the order of the names must not
    // change.
    for (int i = 0; i <= AllDays; ++i)
        ui->comboBoxWeek->addItem(tr(days[i]), i);
    // Sections 5 and 6 exist and carry their values, but are never shown.
    for (int s = 4; s < Sections; ++s) {
        const Row &r = m_rows[s];
        for (QWidget *w : std::initializer_list<QWidget *>{r.label, r.begin, r.end, r.general, r.detect, r.alarm})
            w->hide();
    }
    // Connected after the list is filled: the first addItem changes the index to 0, and
    // onWeekChanged would then store the still unloaded editors into all seven days.
    connect(ui->comboBoxWeek, &QComboBox::currentIndexChanged, this, &CWeekSchedule::onWeekChanged);
}

CWeekSchedule::~CWeekSchedule() = default;

void CWeekSchedule::setRecordLayout(size_t sections, size_t masks, size_t mode)
{
    m_sectionsAt = sections;
    m_masksAt = masks;
    m_modeAt = mode;
}

void CWeekSchedule::bindModeButtons(QWidget *page)
{
    // The radios belong to the page and are found by object name, so the page must have run its
    // setupUi first. One that is missing stays null and is skipped.
    m_auto = page->findChild<QRadioButton *>(QStringLiteral("radioButtonAuto"));
    m_manual = page->findChild<QRadioButton *>(QStringLiteral("radioButtonManual"));
    m_close = page->findChild<QRadioButton *>(QStringLiteral("radioButtonClosed"));
    for (QRadioButton *b : {m_auto, m_manual, m_close})
        if (b)
            connect(b, &QRadioButton::clicked, this, &CWeekSchedule::onModeChanged);
}

int CWeekSchedule::today()
{
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns 7 into 0 and leaves the others.
    return QDate::currentDate().dayOfWeek() % 7;
}

void CWeekSchedule::load(const ConfigRecord &record, int today)
{
    const QByteArray week = record.bytes(m_sectionsAt, WeekSize);
    const QByteArray masks = record.bytes(m_masksAt, MaskWeekSize);
    std::memset(m_week, 0, sizeof m_week);
    std::memset(m_masks, 0, sizeof m_masks);
    // A table of another size is not copied, which leaves the zeros set above.
    if (week.size() == WeekSize)
        std::memcpy(m_week, week.constData(), sizeof m_week);
    if (masks.size() == MaskWeekSize)
        std::memcpy(m_masks, masks.constData(), sizeof m_masks);
    for (int d = 0; d < Days; ++d)
        for (int s = 0; s < Sections; ++s)
            if (field(d, s, EndHour) == 24) {
                field(d, s, EndHour) = 23;
                field(d, s, EndMinute) = 59;
            }
    // The equal-days test runs after the 24:00 rule, over each day's whole
    // sections (the untouched ints too) and its masks.
    constexpr size_t dayInts = Sections * SectionSize / 4;
    // Each day is compared with Sunday. A day spans 6 x 28 / 4 = 42 ints, so Tuesday (2) starts at
    // int 84, and its masks at 2 x 6 = 12.
    bool equal = true;
    for (int d = 1; d < Days && equal; ++d)
        equal = std::memcmp(m_week, m_week + d * dayInts, dayInts * 4) == 0 &&
                std::memcmp(m_masks, m_masks + d * Sections, Sections * 4) == 0;
    m_day = equal ? AllDays : today;
    {
        // Keeps onWeekChanged from running in the middle of the load; showDay is called directly
        // below.
        const QSignalBlocker block(ui->comboBoxWeek);
        ui->comboBoxWeek->setCurrentIndex(m_day);
    }
    // Under "All days" the seven days are equal, so showing today's serves for all of them.
    showDay(today);
    setHeadEnabled(true);
    m_mode = record.int32(m_modeAt);
    applyMode(m_mode);
}

void CWeekSchedule::store(ConfigRecord &record)
{
    m_day = ui->comboBoxWeek->currentIndex();
    storeEditors(m_day);
    // The 24:00 rule is applied to a second copy, so m_week keeps 23:59, which the editors can
    // show, if editing goes on after the save.
    int32_t week[WeekSize / 4];
    std::memcpy(week, m_week, sizeof week);
    for (int i = 0; i < Days * Sections; ++i) {
        int32_t *section = week + i * (SectionSize / 4);
        if (section[EndHour] == 23 && section[EndMinute] == 59) {
            section[EndHour] = 24;
            section[EndMinute] = 0;
        }
    }
    record.setBytes(m_sectionsAt, QByteArray(reinterpret_cast<const char *>(week), WeekSize));
    record.setBytes(m_masksAt, QByteArray(reinterpret_cast<const char *>(m_masks), MaskWeekSize));
    record.setInt32(m_modeAt, m_mode);
}

// Reads the editors, so it judges the day on display. Equal times fail as well: 08:00 to 08:00 is
// refused, while a row without any kind may hold whatever it likes.
bool CWeekSchedule::timesValid() const
{
    if (!m_auto || !m_auto->isChecked())
        return true;
    for (const Row &r : m_rows) {
        if (!r.general->isChecked() && !r.detect->isChecked() && !r.alarm->isChecked())
            continue;
        if (r.begin->time() >= r.end->time())
            return false;
    }
    return true;
}

void CWeekSchedule::setAlarmColumnShown(bool shown)
{
    ui->labelAlarm->setVisible(shown);
    // Stops at the four shown rows; going further would bring up the hidden alarm boxes of
    // sections 5 and 6.
    for (int s = 0; s < 4; ++s)
        m_rows[s].alarm->setVisible(shown);
}

// Going from Monday to Tuesday saves the editors into day 1, then shows day 2. "All days" shows
// Sunday's values, and leaving it or storing under it copies the editors into all seven days.
void CWeekSchedule::onWeekChanged(int index)
{
    if (index < 0 || index > AllDays)
        return;
    if (index != m_day)
        storeEditors(m_day);
    showDay(index == AllDays ? 0 : index);
    m_day = index;
}

void CWeekSchedule::onModeChanged()
{
    const QObject *from = sender();
    int mode = -1;
    if (from == m_auto)
        mode = Auto;
    else if (from == m_manual)
        mode = Manual;
    else if (from == m_close)
        mode = Close;
    // A call that comes from none of the three radios changes nothing.
    if (mode < 0)
        return;
    m_mode = mode;
    setRowsEnabled(mode == Auto);
    setHeadEnabled(mode == Auto);
}

void CWeekSchedule::showDay(int day)
{
    for (int s = 0; s < Sections; ++s) {
        const Row &r = m_rows[s];
        int32_t endHour = field(day, s, EndHour);
        int32_t endMinute = field(day, s, EndMinute);
        if (endHour == 24) {
            endHour = 23;
            endMinute = 59;
        }
        r.begin->setTime(shown(field(day, s, BeginHour), field(day, s, BeginMinute)));
        r.end->setTime(shown(endHour, endMinute));
        // The mask is a sum of kinds: 5 ticks "General" (1) and "Detect" (4) and clears "Alarm"
        // (2).
        const int32_t kinds = m_masks[day * Sections + s];
        r.general->setChecked(kinds & General);
        r.detect->setChecked(kinds & Detect);
        r.alarm->setChecked(kinds & Alarm);
    }
}

// Covers the hidden rows too, which showDay filled for the same day. The mask is built anew from
// the three boxes, so other bits in it are dropped.
void CWeekSchedule::storeInto(int day)
{
    for (int s = 0; s < Sections; ++s) {
        const Row &r = m_rows[s];
        field(day, s, BeginHour) = r.begin->time().hour();
        field(day, s, BeginMinute) = r.begin->time().minute();
        field(day, s, EndHour) = r.end->time().hour();
        field(day, s, EndMinute) = r.end->time().minute();
        mask(day, s) = (r.general->isChecked() ? General : 0) + (r.detect->isChecked() ? Detect : 0) +
                       (r.alarm->isChecked() ? Alarm : 0);
    }
}

void CWeekSchedule::storeEditors(int index)
{
    if (index == AllDays) {
        for (int d = 0; d < Days; ++d)
            storeInto(d);
    } else if (index >= 0 && index < Days) {
        storeInto(index);
    }
}

void CWeekSchedule::setRowsEnabled(bool on)
{
    for (const Row &r : m_rows)
        for (QWidget *w : std::initializer_list<QWidget *>{r.label, r.begin, r.end, r.general, r.detect, r.alarm})
            w->setEnabled(on);
}

void CWeekSchedule::setHeadEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->labelWeek, ui->comboBoxWeek, ui->labelGeneral,
                                                       ui->labelDetect, ui->labelAlarm})
        w->setEnabled(on);
}

// setChecked() does not emit clicked, so onModeChanged stays out and the rows are set here. For an
// unknown mode, or a radio that was not found, radios and rows stay as they are, while m_mode
// keeps the loaded number for store.
void CWeekSchedule::applyMode(int mode)
{
    QRadioButton *button = mode == Auto ? m_auto : mode == Manual ? m_manual : mode == Close ? m_close : nullptr;
    if (!button)
        return;
    button->setChecked(true);
    setRowsEnabled(mode == Auto);
}
