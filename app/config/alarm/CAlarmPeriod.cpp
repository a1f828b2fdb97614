/*
 * Edits a weekly table of alarm times, with several sections per day, and paints it as a timeline.
 * setTimePreiod loads the table, takes the backup that Cancel restores and selects today, so it
 * has to run before each opening. From then on the table is live: edits pass through onTimeChanged
 * or onTimeStateChanged into storeShown, which writes the entry named by m_shown, and paintEvent
 * draws from the same table. m_loading silences both handlers while code fills the widgets. OK
 * checks the shown times, closes the dialog and emits getAlarmPeriod.
 */
#include "CAlarmPeriod.h"

#include "ConfigLog.h"
#include "FancyMessageBox.h"
#include "ui_CAlarmPeriod.h"

#include <QCheckBox>
#include <QDate>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>

#include <cstring>

namespace {

// Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 and so matches the day
// order of the table and the week list.
int systemToday()
{
    return QDate::currentDate().dayOfWeek() % 7;
}

int (*s_today)() = &systemToday;

// Positions of the ints within one section. Ints 3 and 6 are not edited here, but they stay in the
// table and go back with it.
enum Field
{
    Enable = 0,
    StartHour = 1,
    StartMinute = 2,
    EndHour = 4,
    EndMinute = 5
};

// Edit field -> int of the section.
constexpr int EditField[4] = {StartHour, StartMinute, EndHour, EndMinute};

} // namespace

// The source is shared by all dialogs of the process; null brings the system clock back.
void CAlarmPeriod::setTodaySource(int (*today)())
{
    s_today = today ? today : &systemToday;
}

CAlarmPeriod::CAlarmPeriod(QWidget *parent) : CBoxDialog(parent), m_ui(new Ui::CAlarmPeriod)
{
    setObjectName(QStringLiteral("BoxDialog_PeriodSettingDlg"));
    m_ui->setupUi(this);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        move((desk.width() - width()) / 2, (desk.height() - height()) / 2);
    }
    m_checks = {m_ui->checkBoxTime1, m_ui->checkBoxTime2, m_ui->checkBoxTime3,
                m_ui->checkBoxTime4, m_ui->checkBoxTime5, m_ui->checkBoxTime6};
    const QList<QLineEdit *> beginHour = {m_ui->lineEditBeginHour1, m_ui->lineEditBeginHour2, m_ui->lineEditBeginHour3,
                                          m_ui->lineEditBeginHour4, m_ui->lineEditBeginHour5, m_ui->lineEditBeginHour6};
    const QList<QLineEdit *> beginMinute = {m_ui->lineEditBeginMinter1, m_ui->lineEditBeginMinter2,
                                            m_ui->lineEditBeginMinter3, m_ui->lineEditBeginMinter4,
                                            m_ui->lineEditBeginMinter5, m_ui->lineEditBeginMinter6};
    const QList<QLineEdit *> endHour = {m_ui->lineEditEndHour1, m_ui->lineEditEndHour2, m_ui->lineEditEndHour3,
                                        m_ui->lineEditEndHour4, m_ui->lineEditEndHour5, m_ui->lineEditEndHour6};
    const QList<QLineEdit *> endMinute = {m_ui->lineEditEndMinter1, m_ui->lineEditEndMinter2, m_ui->lineEditEndMinter3,
                                          m_ui->lineEditEndMinter4, m_ui->lineEditEndMinter5, m_ui->lineEditEndMinter6};
    // Times are never negative: the minus sign cannot be typed.
    const QRegularExpression hours(QStringLiteral("^(24|[0-9]?\\d?)$"));
    // Both patterns accept an empty field and any one or two digits, 99 included. The upper limits
    // are enforced later, by normaliseEdits.
    const QRegularExpression minutes(QStringLiteral("^(60|[0-9]?\\d?)$"));
    // The edits are appended section by section in the order of EditField, which is what the field
    // numbers 0 to 3 mean in the rest of the class.
    for (int s = 0; s < Sections; ++s) {
        for (QLineEdit *e : {beginHour[s], beginMinute[s], endHour[s], endMinute[s]})
            m_edits.append(e);
        beginHour[s]->setValidator(new QRegularExpressionValidator(hours, beginHour[s]));
        endHour[s]->setValidator(new QRegularExpressionValidator(hours, endHour[s]));
        beginMinute[s]->setValidator(new QRegularExpressionValidator(minutes, beginMinute[s]));
        endMinute[s]->setValidator(new QRegularExpressionValidator(minutes, endMinute[s]));
    }
    // The last two sections are hidden but still filled and stored, so that values the device
    // holds there are kept.
    for (int s = 4; s < Sections; ++s) {
        m_checks[s]->hide();
        for (int f = 0; f < 4; ++f)
            edit(s, f)->hide();
    }
    for (QLabel *l : {m_ui->label_14, m_ui->label_15, m_ui->label_16, m_ui->label_17, m_ui->label_18, m_ui->label_19})
        l->hide();
    m_ui->comboBoxWeek->clear();
    const char *const days[] = {QT_TR_NOOP("Sunday"),    QT_TR_NOOP("Monday"),   QT_TR_NOOP("Tuesday"),
                                QT_TR_NOOP("Wednesday"), QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"),
                                QT_TR_NOOP("Saturday"),  QT_TR_NOOP("All days")};
    // The list position is the day index of the table, Sunday being 0, and the last item is
    // AllDays. Reordering the items would store times under the wrong day.
    for (int i = 0; i < 8; ++i)
        m_ui->comboBoxWeek->addItem(tr(days[i]), i);
    m_ui->comboBoxWeek->setStyleSheet(QStringLiteral("QComboBox::drop-list{height:30}"));
    m_ui->toolButtonOK->setObjectName(QStringLiteral("NormalControlButton"));
    m_ui->toolButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));
    connect(m_ui->toolButtonOK, &QToolButton::clicked, this, &CAlarmPeriod::onbtnOK);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CAlarmPeriod::onbtnCancel);
    connect(m_ui->comboBoxWeek, &QComboBox::currentIndexChanged, this, &CAlarmPeriod::onWeekChanged);
}

CAlarmPeriod::~CAlarmPeriod()
{
    delete m_ui;
}

// pPeriod must point to a whole table, since its full size is copied; null gives an empty table
// with every section off.
void CAlarmPeriod::setTimePreiod(const char *pPeriod, bool bFlag)
{
    if (pPeriod)
        std::memcpy(m_table, pPeriod, sizeof m_table);
    else
        std::memset(m_table, 0, sizeof m_table);
    std::memcpy(m_backup, m_table, sizeof m_table);
    m_flag = bFlag;
    const int today = s_today();
    // A fresh table replaces whatever the edits showed: no check against it.
    m_shown = -1;
    {
        // Clearing the selection silently makes the next setCurrentIndex a real change, even when
        // today was already selected. The direct call below covers the case where the signal did
        // not load the day.
        const QSignalBlocker block(m_ui->comboBoxWeek);
        m_ui->comboBoxWeek->setCurrentIndex(-1);
    }
    m_ui->comboBoxWeek->setCurrentIndex(today);
    if (m_shown != today)
        onWeekChanged(today);
    // The handlers are connected once, after the first fill. Connecting on every load would make
    // Qt call them several times per edit.
    if (!m_connected) {
        m_connected = true;
        for (QLineEdit *e : m_edits)
            connect(e, &QLineEdit::textChanged, this, &CAlarmPeriod::onTimeChanged);
        for (QCheckBox *c : m_checks)
            connect(c, &QCheckBox::stateChanged, this, &CAlarmPeriod::onTimeStateChanged);
    }
}

// Returns a copy. Edits reach the table as they are typed, so a call before OK or Cancel also
// returns values not yet confirmed.
QByteArray CAlarmPeriod::periodTable() const
{
    return QByteArray(reinterpret_cast<const char *>(m_table), TableSize);
}

int CAlarmPeriod::editValue(int section, int field) const
{
    return edit(section, field)->text().toInt();
}

// Compares minutes of the day: 08:30 is 510 and 08:15 is 495, so a section from 08:30 to 08:15
// fails. Equal times pass, and sections switched off are not checked.
bool CAlarmPeriod::checkShownSections() const
{
    for (int s = 0; s < Sections; ++s) {
        // Sections the dialog does not show cannot be mended here, so they
        // never hold a table back.
        if (m_checks[s]->isHidden() || !m_checks[s]->isChecked())
            continue;
        for (int f = 0; f < 4; ++f)
            if (editValue(s, f) < 0)
                return false;
        const int begin = editValue(s, 0) * 60 + editValue(s, 1);
        const int end = editValue(s, 2) * 60 + editValue(s, 3);
        if (end < begin)
            return false;
    }
    return true;
}

// Must run with m_loading set. m_shown still names the entry being left, so a handler running now
// would store the new day's values over the old one's.
void CAlarmPeriod::fillFrom(int day)
{
    for (int s = 0; s < Sections; ++s) {
        m_checks[s]->setChecked(at(day, s, Enable) != 0);
        for (int f = 0; f < 4; ++f)
            edit(s, f)->setText(QString::number(at(day, s, EditField[f])));
    }
}

void CAlarmPeriod::onWeekChanged(int index)
{
    if (index < 0 || index > AllDays)
        return;
    m_loading = true;
    if (m_shown >= 0 && !checkShownSections()) {
        // The edits still show the entry left: the selector goes back to it,
        // so the next edit cannot store them into the entry chosen.
        const QSignalBlocker block(m_ui->comboBoxWeek);
        m_ui->comboBoxWeek->setCurrentIndex(m_shown);
        m_loading = false;
        return;
    }
    // All days shows Sunday's entry. Selecting it copies nothing yet; the other days change with
    // the next edit or with OK.
    const int day = index == AllDays ? 0 : index;
    fillFrom(day);
    if (index != AllDays) {
        for (int s = 0; s < Sections; ++s)
            qCDebug(lcConfig) << "Week:" << index << "Time Section:" << s << "Enable:" << at(day, s, Enable)
                              << "StartHour:" << at(day, s, StartHour) << "StartMinter:" << at(day, s, StartMinute)
                              << "EndHour:" << at(day, s, EndHour) << "EndMinter" << at(day, s, EndMinute);
    }
    m_shown = index;
    update();
    m_loading = false;
}

// Keeps times within 00:00 to 24:00. An empty field becomes 0, minute 75 becomes 59, hour 25
// becomes 24, and hour 24 forces its minute to 0. The even fields are hours, each followed by its
// own minute, which is why f + 1 is valid there.
void CAlarmPeriod::normaliseEdits()
{
    for (int s = 0; s < Sections; ++s) {
        for (int f = 0; f < 4; ++f) {
            QLineEdit *e = edit(s, f);
            const bool hour = f % 2 == 0;
            if (e->text().isEmpty())
                e->setText(QStringLiteral("0"));
            const int v = e->text().toInt();
            if (hour && v > 24) {
                e->setText(QStringLiteral("24"));
                edit(s, f + 1)->setText(QStringLiteral("0"));
            } else if (!hour && v > 59) {
                e->setText(QStringLiteral("59"));
            } else if (hour && v == 24) {
                edit(s, f + 1)->setText(QStringLiteral("0"));
            }
        }
    }
}

// With times false only the enable flags are written. Ticking a box under All days thus reaches
// all seven days while each keeps its own times for now. A negative m_shown means no entry is
// loaded, and nothing is stored.
void CAlarmPeriod::storeShown(bool times)
{
    const int index = m_shown;
    if (index < 0)
        return;
    const int first = index == AllDays ? 0 : index;
    const int last = index == AllDays ? Days - 1 : index;
    for (int day = first; day <= last; ++day) {
        for (int s = 0; s < Sections; ++s) {
            at(day, s, Enable) = m_checks[s]->isChecked() ? 1 : 0;
            if (times)
                for (int f = 0; f < 4; ++f)
                    at(day, s, EditField[f]) = editValue(s, f);
        }
    }
    update();
}

void CAlarmPeriod::onTimeChanged(const QString &)
{
    if (m_loading)
        return;
    // Normalising rewrites edits, which comes back here: one pass does it.
    m_loading = true;
    normaliseEdits();
    m_loading = false;
    // An end before its begin is stored as well; it is refused only when the user changes the day
    // or presses OK.
    storeShown(true);
}

void CAlarmPeriod::onTimeStateChanged(int)
{
    if (m_loading)
        return;
    storeShown(false);
}

void CAlarmPeriod::onbtnOK()
{
    if (!checkShownSections()) {
        FancyMessageBox::showMessage(tr("begin time bigger than the end time"));
        return;
    }
    // Makes Monday to Saturday equal to Sunday even if nothing was edited under All days. Only the
    // four visible sections are copied; the hidden ones keep what each day has.
    if (m_ui->comboBoxWeek->currentIndex() == AllDays) {
        for (int day = 1; day < Days; ++day)
            for (int s = 0; s < 4; ++s)
                for (int f : {Enable, StartHour, StartMinute, EndHour, EndMinute})
                    at(day, s, f) = at(0, s, f);
    }
    accept();
    // Sent after the table is final, so a slot that reads periodTable gets the confirmed values.
    emit getAlarmPeriod();
}

void CAlarmPeriod::onbtnCancel()
{
    // Undoes everything stored since setTimePreiod. The widgets keep the discarded values until
    // the next load refills them.
    std::memcpy(m_table, m_backup, sizeof m_table);
    reject();
}

// The timeline's position is taken on each showing, before painting needs it.
void CAlarmPeriod::showEvent(QShowEvent *event)
{
    computeOverview();
    CBoxDialog::showEvent(event);
}

// The divisions round down, so the last boundary is set to the edge itself and the last row or
// column takes the remainder. A height of 150 gives rows of 21 pixels and a last one of 24. Each
// of the 12 columns stands for two hours.
void CAlarmPeriod::computeOverview()
{
    const QRect g = m_ui->widgetTimeLine->geometry();
    m_left = g.x();
    m_right = g.x() + g.width();
    m_top = g.y();
    m_bottom = g.y() + g.height();
    m_width = g.width();
    for (int i = 0; i < 7; ++i)
        m_rows[i] = m_top + i * ((m_bottom - m_top) / 7);
    m_rows[7] = m_bottom;
    for (int i = 0; i < 12; ++i)
        m_columns[i] = m_left + i * ((m_right - m_left) / 12);
    m_columns[12] = m_right;
}

void CAlarmPeriod::paintEvent(QPaintEvent *event)
{
    CBoxDialog::paintEvent(event);
    qCDebug(lcConfig) << "calarmperiod::paintevent()";
    if (m_width <= 0)
        computeOverview();
    QPainter p(this);
    p.setPen(QColor(255, 255, 255));
    for (int y = m_top; y <= m_bottom; ++y)
        p.drawLine(m_left, y, m_right, y);
    p.setPen(QColor(0, 128, 0));
    for (int d = 0; d < Days; ++d) {
        // Hidden sections are drawn too if they are enabled.
        for (int s = 0; s < Sections; ++s) {
            if (at(d, s, Enable) == 0)
                continue;
            // Scales minutes of the day to the width: at 480 pixels, 08:30 lies 510 * 480 / 1440 =
            // 170 pixels from the left edge.
            const qint64 x1 = qint64(at(d, s, StartHour) * 60 + at(d, s, StartMinute)) * m_width / 1440 + m_left;
            qint64 x2 = qint64(at(d, s, EndHour) * 60 + at(d, s, EndMinute)) * m_width / 1440 + m_left;
            if (x2 < x1)
                continue;
            // An end later than 24:00 stops at the right border.
            x2 = qMin<qint64>(x2, m_right);
            for (int y = m_rows[d] + 1; y < m_rows[d + 1]; ++y)
                p.drawLine(int(x1), y, int(x2), y);
        }
    }
    // The grid comes after the bars so that they do not cover it.
    p.setPen(QColor(0, 0, 0));
    for (int i = 0; i < 8; ++i)
        p.drawLine(m_left, m_rows[i], m_right, m_rows[i]);
    p.drawLine(m_left, m_top, m_left, m_bottom);
    p.drawLine(m_right, m_top, m_right, m_bottom);
    // Short ticks mark every second hour at the top of each row; the outer two boundaries are
    // already drawn as borders.
    for (int d = 0; d < Days; ++d)
        for (int c = 1; c <= 11; ++c)
            p.drawLine(m_columns[c], m_rows[d], m_columns[c], m_rows[d] + 7);
}
