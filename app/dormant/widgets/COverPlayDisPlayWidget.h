#pragma once

#include <QWidget>

// An empty overlay-display form.
class COverPlayDisPlayWidget : public QWidget
{
    Q_OBJECT
public:
    explicit COverPlayDisPlayWidget(QWidget *parent = nullptr);
};
