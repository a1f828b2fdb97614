/*
 * Holds the single configuration target in a function-local static, created at first use. Pages
 * read it through current, while changes go through the private writable, and device records come
 * from the facade with a fixed fallback.
 */
#include "CConfigTarget.h"

#include "CGlobalLogic.h"

CConfigTarget &CConfigTarget::writable()
{
    static CConfigTarget target;
    return target;
}

const CConfigTarget &CConfigTarget::current()
{
    return writable();
}

bool CConfigTarget::ability(int k) const
{
    return pAbility && k >= 0 && k < AbilitySize && pAbility[k] != 0;
}

void CConfigTarget::reset()
{
    char *ability = CConfigTarget::writable().pAbility;
    CConfigTarget::writable() = CConfigTarget();
    CConfigTarget::writable().pAbility = ability;
}

Halvo_DeviceInfo CConfigTarget::deviceRecord(long lDeviceID, bool *ok)
{
    Halvo_DeviceInfo info{};
    info.DeviceType = 2;
    const bool read = lDeviceID > 0 && CGlobalLogic::Instance()->getDeviceInfo(int(lDeviceID), &info) > 0;
    if (!read) {
        // Drops whatever a failed call left behind, so callers see zero channel counts.
        info = Halvo_DeviceInfo{};
        info.DeviceType = 2;
    }
    if (ok)
        *ok = read;
    return info;
}

bool CConfigTarget::isMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}
