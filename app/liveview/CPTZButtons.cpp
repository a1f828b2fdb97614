/*
 * Builds a round direction pad out of overlapping buttons that all have the size of the pad. Each
 * one is masked to a polygon made from ringPoint, so only its own sector or the centre disc is
 * drawn and takes the mouse. Clicks from every button are forwarded through the one clicked signal
 * with their command and value.
 */
#include "CPTZButtons.h"

#include "CCommandButton.h"

#include <QPolygon>
#include <QRegion>

#include <cmath>

namespace {
constexpr int CentreX = 46;
constexpr int CentreY = 46;
constexpr int Outer = 46;
constexpr int Inner = 20;

// The offsets (r sin a, r cos a) of the first quadrant, rounded half away
// from zero, for the steps 0 to 4 of 22.5 degrees.
QPoint quadrantOffset(int step, int radius)
{
    const double pi = 3.1415927;
    const double angle = step * (pi / 8);
    if (step == 0)
        return {0, radius};
    if (step == 4)
        return {radius, 0};
    return {int(std::lround(radius * std::sin(angle))), int(std::lround(radius * std::cos(angle)))};
}
} // namespace

QPoint CPTZButtons::ringPoint(int k, bool outer)
{
    const int r = outer ? Outer : Inner;
    // Wraps any k into 0 to 15, including negative ones, since % keeps the sign in C++. The first
    // sector needs this: its k of -1 becomes 15.
    k = ((k % 16) + 16) % 16;
    const int quadrant = k / 4;
    const int step = k % 4;
    QPoint o = quadrantOffset(step, r); // (sin, cos) part in the first quadrant
    int sx = 0;
    int cy = 0;
    // Turns the first-quadrant offset by whole quarter turns, which keeps the ring symmetric after
    // rounding. For k = 4 on the outer ring, step 0 gives (0, 46), so sx is 46 and cy is 0, and
    // the point is (92, 46).
    switch (quadrant) {
    case 0: // 0..90: sin +, cos +
        sx = o.x();
        cy = o.y();
        break;
    case 1: // 90..180: sin(a) = cos(a - 90), cos(a) = -sin(a - 90)
        sx = o.y();
        cy = -o.x();
        break;
    case 2: // 180..270
        sx = -o.x();
        cy = -o.y();
        break;
    default: // 270..360
        sx = -o.y();
        cy = o.x();
        break;
    }
    // Screen y grows downwards, so the cosine part is subtracted. Outer k = 2 has the offset (33,
    // 33) and lands at (79, 13).
    return {CentreX + sx, CentreY - cy};
}

CPTZButtons::CPTZButtons(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PtzButtons"));
    setFixedSize(94, 91);
    struct Sector
    {
        int axisStep; // axis in steps of 22.5 degrees
        int command;
    };
    // Pairs of axis and command, clockwise from straight up: up is 0, right is 3, down is 1 and
    // left is 2, with the diagonals 4 to 7 between them.
    static const Sector sectors[] = {{0, 0}, {2, 6}, {4, 3}, {6, 7}, {8, 1}, {10, 5}, {12, 2}, {14, 4}};
    for (const Sector &s : sectors) {
        QPolygon polygon;
        for (int k = s.axisStep - 1; k <= s.axisStep + 1; ++k)
            polygon << ringPoint(k, true);
        // The inner arc runs backwards so that the outline closes without crossing itself. Sector
        // 0 visits outer 15, 0, 1 and then inner 1, 0, 15.
        for (int k = s.axisStep + 1; k >= s.axisStep - 1; --k)
            polygon << ringPoint(k, false);
        auto *b = new CCommandButton(this);
        b->setCommand(s.command);
        b->setFixedSize(94, 91);
        b->setMask(QRegion(polygon));
        b->setObjectName(QStringLiteral("PtzButtons"));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &CCommandButton::clicked, this, &CPTZButtons::clicked);
        m_buttons.append(b);
    }
    QPolygon disc;
    for (int k = 0; k < 16; ++k)
        disc << ringPoint(k, false);
    auto *centre = new CCommandButton(this);
    centre->setCommand(0);
    centre->setFixedSize(94, 91);
    centre->setMask(QRegion(disc));
    centre->setObjectName(QStringLiteral("PtzButtons"));
    centre->setFocusPolicy(Qt::NoFocus);
    // The centre shares command 0 with the up sector, so it is disabled to keep a click on it from
    // sending that command.
    centre->setEnabled(false);
    connect(centre, &CCommandButton::clicked, this, &CPTZButtons::clicked);
    m_buttons.append(centre);
}
