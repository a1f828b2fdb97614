#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QMenu;
class QMovie;

// The desktop alarm tip: a small frameless window on top of the desktop with
// the alarm animation and the number of unprocessed alarms. A double click
// opens the alarm information page. GUI thread only.
class CDesktopInfoTipWidget : public QWidget
{
    Q_OBJECT
public:
    // Runs the context menu at a global position and answers the action
    // chosen; tests replace it so no menu loop blocks them.
    using MenuRunner = std::function<QAction *(QMenu *menu, const QPoint &at)>;
    static void setMenuRunner(MenuRunner runner);

    explicit CDesktopInfoTipWidget(QWidget *parent = nullptr);

    QLabel *infoLabel() const { return m_labelInfo; }
    QMovie *movie() const { return m_movie; }
    bool shownFlag() const { return m_shown; }
    // Keeps the tip over the room (a widget of the main window that holds no
    // control) as that window moves or changes size, until the user drags
    // the tip somewhere else.
    void followRoom(QWidget *room);
    bool followsRoom() const { return m_room != nullptr; }

signals:
    void showFunction(int id);
    void setActionText(const QString &text);

public slots:
    void onUpdateUnprocessedInfoNum(int all, int count);
    void onSetAlarmTipWidget();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGridLayout *m_grid = nullptr;
    QLabel *m_labelMovie = nullptr;
    QLabel *m_labelInfo = nullptr;
    QMenu *m_menu = nullptr;
    QMovie *m_movie = nullptr;
    bool m_shown = true;
    QPoint m_dragOffset;
    QPointer<QWidget> m_room;
    void placeOverRoom();
};
