#include "CStrictIntValidator.h"

CStrictIntValidator::CStrictIntValidator(int bottom, int top, QObject *parent)
    : QValidator(parent), m_bottom(bottom), m_top(top)
{
}

void CStrictIntValidator::setRange(int bottom, int top)
{
    m_bottom = bottom;
    m_top = top;
    emit changed();
}

QValidator::State CStrictIntValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Intermediate;
    for (QChar c : input)
        if (!c.isDigit() || c.unicode() > 127)
            return Invalid;
    // A leading zero never leads into a range of positive numbers.
    if (m_bottom > 0 && input.startsWith(QLatin1Char('0')))
        return Invalid;
    bool ok = false;
    const qlonglong value = input.toLongLong(&ok);
    if (!ok || value > m_top)
        return Invalid;
    // Below the range: more digits may still bring it in.
    return value >= m_bottom ? Acceptable : Intermediate;
}
