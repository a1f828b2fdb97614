#pragma once

#include <QLineEdit>

// The filter field's editor.
class HintLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit HintLineEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}
};
