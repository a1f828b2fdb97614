#pragma once

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QStringList>

class CTimeAxle;
class CTimePanelItem;
class QTreeWidget;
class QTreeWidgetItem;

// The time bar: one row per channel (title and timeline) under a common
// time scale. Dragging pans, the wheel zooms, a click on a row reports the
// time under the mouse, a dashed line follows the mouse. GUI thread.
class CTimePanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int AxleHeight = 40;
    static constexpr int TitleWidth = 190;
    // A press, moves and a release within this many pixels make a click.
    static constexpr double ClickDistance = 5;

    // The owner is not made the parent: it puts the panel into its layout.
    explicit CTimePanel(QObject *owner);

    void addRow(const QString &title = QString());
    void addRows(const QStringList &titles);
    int rowCount() const { return int(m_items.size()); }
    int currentRow() const;
    void setRowTitle(int row, const QString &text);
    QString rowTitle(int row) const;
    void setDate(int julianDay);

    CTimeAxle *axle() const { return m_axle; }
    QTreeWidget *list() const { return m_list; }
    CTimePanelItem *item(int row) const;
    QString hoverText() const { return m_hoverText; }

signals:
    void currentTimeChanged(int row, QDateTime time);
    void currentRowChanged(int row);

public slots:
    void clear(int row);
    void clear();
    void addTime(int row, QDateTime start, QDateTime end, QColor colour);
    void clearHighlight(int row);
    void clearHighlight();
    void addHighlight(int row, QDateTime start, QDateTime end);
    void setCurrentTime(int row, QDateTime time);
    void setCurrentRow(int row);
    void onCurrentChuanged(QTreeWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool validRow(int row) const { return row >= 0 && row < rowCount(); }
    void repaintRows();

    CTimeAxle *m_axle;
    QTreeWidget *m_list;
    QList<CTimePanelItem *> m_items;
    QStringList m_titles;
    QPoint m_last;
    double m_drag = 0;
    bool m_secondClick = false;
    QPoint m_hover;
    QString m_hoverText;
    bool m_hovering = false;
};
