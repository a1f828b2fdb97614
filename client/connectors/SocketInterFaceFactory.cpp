/*
 * Hands out one shared connector per vendor family, created on the first request and kept in a
 * slot until it is released. One mutex guards the slots, so two threads asking at once get the
 * same object. Callers borrow the pointer: a release deletes the connector for everyone who still
 * holds it.
 */
#include "CDHConnect.h"
#include "CHKConnect.h"
#include "CKorvelConnect.h"
#include "COnvifConnect.h"
#include "ISocketInterFace.h"

#include <mutex>

namespace {

std::mutex g_factoryMutex;
ISocketInterFace *g_maker = nullptr;
ISocketInterFace *g_onvif = nullptr;
ISocketInterFace *g_hik = nullptr;
ISocketInterFace *g_dahua = nullptr;

} // namespace

bool IsMakerFamily(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

ISocketInterFace *GetSocketInterFace(int, int vendor)
{
    std::lock_guard<std::mutex> lk(g_factoryMutex);
    if (IsMakerFamily(vendor)) {
        if (!g_maker)
            g_maker = new CKorvelConnect;
        return g_maker;
    }
    switch (vendor) {
    case 1:
        if (!g_onvif)
            g_onvif = new COnvifConnect;
        return g_onvif;
    case 2:
        if (!g_hik)
            g_hik = new CHKConnect;
        return g_hik;
    case 3:
        if (!g_dahua)
            g_dahua = new CDHConnect;
        return g_dahua;
    default:
        return nullptr;
    }
}

void ReleaseSocketInterFace(int, int vendor)
{
    ISocketInterFace *gone = nullptr;
    {
        std::lock_guard<std::mutex> lk(g_factoryMutex);
        // The Hikvision connector stays until the process ends.
        ISocketInterFace **slot = IsMakerFamily(vendor) ? &g_maker
                                  : vendor == 1   ? &g_onvif
                                  : vendor == 3   ? &g_dahua
                                                  : nullptr;
        if (slot) {
            gone = *slot;
            *slot = nullptr;
        }
    }
    // Deleted after the lock is dropped, so other threads can use the factory while the destructor
    // runs. A null pointer, from an empty slot or another vendor, is harmless here.
    delete gone;
}
