#include "CKorvelConnect.h"
#include "ISocketInterFace.h"

#include <mutex>

namespace {

std::mutex g_factoryMutex;
ISocketInterFace *g_maker = nullptr;

bool isMaker(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

} // namespace

ISocketInterFace *GetSocketInterFace(int, int vendor)
{
    std::lock_guard<std::mutex> lk(g_factoryMutex);
    if (isMaker(vendor)) {
        if (!g_maker)
            g_maker = new CKorvelConnect;
        return g_maker;
    }
    // ONVIF (1), Hikvision (2) and Dahua (3) get their connectors with their
    // SDKs; until then their devices cannot be reached.
    return nullptr;
}

void ReleaseSocketInterFace(int, int vendor)
{
    ISocketInterFace *gone = nullptr;
    {
        std::lock_guard<std::mutex> lk(g_factoryMutex);
        if (isMaker(vendor)) {
            gone = g_maker;
            g_maker = nullptr;
        }
    }
    delete gone;
}
