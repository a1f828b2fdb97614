#pragma once

#include <QColor>
#include <QLabel>

// The ballast panels' value colours. Set as the label's own style sheet: the
// skin's sheet colours labels and would cover a palette colour; the panels'
// sheets still give the font sizes.
namespace BallastLook {

inline const QColor Green(16, 177, 8);
inline const QColor Cyan(20, 220, 220);

inline void paint(QLabel *label, const QColor &colour)
{
    label->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
}

} // namespace BallastLook
