#pragma once

#include "ConfigRecord.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QCheckBox;
class QLabel;
class QRadioButton;
class QTimeEdit;
namespace Ui {
class CWeekSchedule;
}

// The weekly schedule of a record or snapshot page: a day selector with
// "All days", six time sections a day (four shown, two carried through
// unseen) with three kinds each ("General" 1, "Alarm" 2, "Detect" 4), and
// the mode radios of the page around it. The block keeps its own copy of
// the week (a table of seven ints per section and a table of kind masks)
// between a load and a store, and follows the page's mode: the rows take
// edits only under "Auto". The time editors cannot show 24:00, so an end of
// 24:00 is held as 23:59 while the page is open and every 23:59 is stored
// back as 24:00. GUI thread only.
class CWeekSchedule : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Days = 7;
    static constexpr int Sections = 6;
    static constexpr int AllDays = 7;
    static constexpr int SectionSize = 28;
    static constexpr int WeekSize = Days * Sections * SectionSize;
    static constexpr int MaskWeekSize = Days * Sections * 4;

    enum Kind
    {
        General = 1,
        Alarm = 2,
        Detect = 4
    };
    enum Mode
    {
        Close = 0,
        Manual = 1,
        Auto = 2
    };

    explicit CWeekSchedule(QWidget *parent = nullptr);
    ~CWeekSchedule() override;

    // Where the page's record keeps the week and the mode.
    void setRecordLayout(size_t sections, size_t masks, size_t mode);
    // Connects the page's three mode radios.
    void bindModeButtons(QWidget *page);

    // Takes the week and the mode from the record and shows today (0 Sunday
    // .. 6 Saturday); selects "All days" when the seven days are equal.
    void load(const ConfigRecord &record, int today);
    // The editors into the selected day (or all seven), then the week and
    // the mode into the record.
    void store(ConfigRecord &record);
    // Under "Auto", every row with a kind on (the hidden ones too) begins
    // before it ends; always true under the other modes.
    bool timesValid() const;
    void setAlarmColumnShown(bool shown);

    int currentDay() const { return m_day; }
    int mode() const { return m_mode; }

    // The local weekday, 0 Sunday .. 6 Saturday.
    static int today();

public slots:
    void onWeekChanged(int index);
    void onModeChanged();

private:
    struct Row
    {
        QLabel *label;
        QTimeEdit *begin;
        QTimeEdit *end;
        QCheckBox *general;
        QCheckBox *detect;
        QCheckBox *alarm;
    };
    int32_t &field(int day, int section, int index)
    {
        return m_week[(day * Sections + section) * (SectionSize / 4) + index];
    }
    int32_t field(int day, int section, int index) const
    {
        return m_week[(day * Sections + section) * (SectionSize / 4) + index];
    }
    int32_t &mask(int day, int section) { return m_masks[day * Sections + section]; }
    void showDay(int day);
    void storeInto(int day);
    void storeEditors(int index);
    void setRowsEnabled(bool on);
    void setHeadEnabled(bool on);
    void applyMode(int mode);

    std::unique_ptr<Ui::CWeekSchedule> ui;
    QList<Row> m_rows;
    QRadioButton *m_auto = nullptr;
    QRadioButton *m_manual = nullptr;
    QRadioButton *m_close = nullptr;
    size_t m_sectionsAt = 0;
    size_t m_masksAt = 0;
    size_t m_modeAt = 0;
    int32_t m_week[WeekSize / 4] = {};
    int32_t m_masks[MaskWeekSize / 4] = {};
    int m_day = AllDays;
    int32_t m_mode = Close;
};
