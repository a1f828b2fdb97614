#pragma once

#include "CBoxDialog.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

class QCheckBox;
class QLineEdit;
namespace Ui {
class CAlarmPeriod;
}

// The weekly arming periods of one event: seven days from Sunday, six time
// sections a day, each an enable flag and a begin and end time (a 1176-byte
// table of seven ints per section, the reserved ints 3 and 6 carried
// through). A page hands in the table of its record, opens the dialog and
// copies periodTable() back on getAlarmPeriod(). The dialog shows four
// sections; loading, storing, checking and painting cover all six. GUI
// thread only.
class CAlarmPeriod : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int Days = 7;
    static constexpr int Sections = 6;
    static constexpr int SectionInts = 7;
    static constexpr int TableSize = Days * Sections * SectionInts * 4;
    static constexpr int AllDays = 7;

    explicit CAlarmPeriod(QWidget *parent = nullptr);
    ~CAlarmPeriod() override;

    // Loads a table (null: zeros) into the working table and its backup and
    // shows today's day.
    void setTimePreiod(const char *pPeriod, bool bFlag);
    // The working table, as the page copies it after getAlarmPeriod().
    QByteArray periodTable() const;

    // The weekday the dialog opens on, 0 Sunday .. 6 Saturday; tests give
    // their own day.
    static void setTodaySource(int (*today)());

signals:
    void getAlarmPeriod();

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onTimeChanged(const QString &text);
    void onWeekChanged(int index);
    void onTimeStateChanged(int state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int32_t &at(int day, int section, int field) { return m_table[(day * Sections + section) * SectionInts + field]; }
    int32_t at(int day, int section, int field) const
    {
        return m_table[(day * Sections + section) * SectionInts + field];
    }
    QLineEdit *edit(int section, int field) const { return m_edits.at(section * 4 + field); }
    int editValue(int section, int field) const;
    // The shown sections that are ticked all begin no later than they end,
    // and none holds a negative time.
    bool checkShownSections() const;
    void fillFrom(int day);
    void normaliseEdits();
    void storeShown(bool times);
    void computeOverview();

    Ui::CAlarmPeriod *m_ui;
    int32_t m_table[Days * Sections * SectionInts] = {};
    int32_t m_backup[Days * Sections * SectionInts] = {};
    bool m_flag = false;
    bool m_loading = false;
    bool m_connected = false;
    // The entry whose values the edits show: a day change that fails the
    // check goes back to it, so no day takes another day's values.
    int m_shown = 0;
    QList<QCheckBox *> m_checks;
    QList<QLineEdit *> m_edits;
    int m_left = 0, m_right = 0, m_top = 0, m_bottom = 0, m_width = 0;
    int m_rows[8] = {};
    int m_columns[13] = {};
};
