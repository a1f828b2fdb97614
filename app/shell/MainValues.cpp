/*
 * Supplies the default user name text and sorts drags by comparing their extents with two slopes.
 */
#include "MainValues.h"

#include "DefaultUser.h"

#include <cmath>

namespace MainValues {

namespace {
constexpr double Pi = 3.1415926;
}

QString defaultUserText()
{
    return QString::fromLatin1(DefaultUser::kName);
}

double dragSlope1()
{
    static const double slope = std::tan(Pi / 8);
    return slope;
}

double dragSlope2()
{
    static const double slope = std::tan(3 * Pi / 8);
    return slope;
}

int dragDirection(double a, double b)
{
    // With a = 100 the limits are about 41.4 and 241.4: b = 30 gives 1, 60 gives 0, 250 gives -1.
    if (a * dragSlope1() > b)
        return 1;
    if (b > a * dragSlope2())
        return -1;
    return 0;
}

} // namespace MainValues
