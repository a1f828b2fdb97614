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

    QTabWidget *tabs;
    QToolButton *apply;
    QToolButton *ok;
    QToolButton *cancel;
};
