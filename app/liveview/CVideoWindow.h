#pragma once

#include <QFrame>
#include <QList>

class CVideoWidget;
class QGridLayout;

// One page of a video window grid: it holds the grid's windows in order and
// lays the first n of them out (special layouts for 5, 6, 8, 13 and 20, a
// square rule otherwise), and toggles one window enlarged on a double click.
// It never creates or destroys windows.
class CVideoWindow : public QFrame
{
    Q_OBJECT
public:
    // Where one window goes in a layout of n windows.
    struct Cell
    {
        int row;
        int column;
        int rowSpan;
        int columnSpan;
    };
    // The cell of window i among n; the special tables, else the square rule.
    static Cell cellOf(int n, int i);

    explicit CVideoWindow(QWidget *parent);

    void addWindow(CVideoWidget *window);
    int windowCount() const { return int(m_windows.size()); }
    int shownCount() const { return m_shown; }
    int pageMode() const { return m_mode; }
    const QList<CVideoWidget *> &windows() const { return m_windows; }
    QGridLayout *gridLayout() const { return m_grid; }

public slots:
    void SetShowWndNum(int nNum);
    virtual void updateLayout();
    virtual void layoutWindows(bool attach);
    void changeShowMode(void *hWnd);

private:
    int m_shown = 0;
    QList<CVideoWidget *> m_windows;
    int m_mode = 0;
    QGridLayout *m_grid = nullptr;
};
