#pragma once

#include <QWidget>

class QHBoxLayout;

// A row of operation buttons placed into one table cell.
class CItemOperationWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CItemOperationWidget(QWidget *parent = nullptr);

    // Appends the widget (ignored when null) and keeps the value with the cell.
    void addOperationWidget(QWidget *widget, int value);
    int value() const { return m_value; }

private:
    QHBoxLayout *m_layout;
    int m_value = -1;
};
