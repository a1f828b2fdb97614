#pragma once

#include <QWidget>

// The hour scale over the day bars; same margins and divisions as the bars.
class CSelvanePeriodTextWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CSelvanePeriodTextWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
