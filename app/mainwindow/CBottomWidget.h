#pragma once

#include <QWidget>

// The hidden bottom bar of the main window: user and time labels that
// nothing updates.
class CBottomWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CBottomWidget(QWidget *parent = nullptr);
};
