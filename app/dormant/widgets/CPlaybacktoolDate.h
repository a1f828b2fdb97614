#pragma once

#include <QWidget>

// A row holding one date field.
class CPlaybacktoolDate : public QWidget
{
    Q_OBJECT
public:
    explicit CPlaybacktoolDate(QWidget *parent = nullptr);
};
