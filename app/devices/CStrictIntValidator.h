#pragma once

#include <QValidator>

// Whole numbers in a range where a digit that would leave the range cannot
// be typed at all (a QIntValidator lets such digits in as intermediate).
class CStrictIntValidator : public QValidator
{
    Q_OBJECT
public:
    CStrictIntValidator(int bottom, int top, QObject *parent = nullptr);

    void setRange(int bottom, int top);
    int bottom() const { return m_bottom; }
    int top() const { return m_top; }

    State validate(QString &input, int &pos) const override;

private:
    int m_bottom;
    int m_top;
};
