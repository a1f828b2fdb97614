#pragma once

#include "CDropWidget.h"

#include <QModelIndex>

class QComboBox;
class QLabel;
class QTableView;
class QToolButton;

// The alarm information page: the alarm list that the item models keep,
// its counter of unprocessed and all alarms, the processed toggle and Clear
// List. GUI thread only.
class CAlarmInfoWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CAlarmInfoWidget(QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    QToolButton *counter() const { return m_counter; }
    QToolButton *clearButton() const { return m_clear; }

public slots:
    void onUpdateAlarmNum(int all, int unprocessed);
    void onProcessAllInfo();
    void onItemDoubleClicked(const QModelIndex &index);
    void onLogsNumChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QTableView *m_table = nullptr;
    QToolButton *m_counter = nullptr;
    QToolButton *m_clear = nullptr;
    QComboBox *m_logsNum = nullptr;
};
