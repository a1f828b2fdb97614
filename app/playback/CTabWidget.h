#pragma once

#include <QTabWidget>

// The tab widget of the record search panels; the page reaches its tab bar
// to switch the scroll buttons off.
class CTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit CTabWidget(QWidget *parent = nullptr) : QTabWidget(parent) {}

    using QTabWidget::tabBar;
};
