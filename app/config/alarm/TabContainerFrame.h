#pragma once

class QTabWidget;
class QToolButton;
class QWidget;

// The frame of a tab container of the configuration window: the tab widget
// across the top and one Apply, OK and Cancel row for the tab in front.
struct TabContainerFrame
{
    explicit TabContainerFrame(QWidget *container);
    // The buttons' style-sheet selector, once they are connected.
    void styleButtons();
    // Saves the page in front; false when its checks refused the form (a
    // tab set without pages has nothing to save).
    static bool saveFront(const QTabWidget *tabs);

    QTabWidget *tabs;
    QToolButton *apply;
    QToolButton *ok;
    QToolButton *cancel;
};
