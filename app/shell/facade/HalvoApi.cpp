/*
 * Fills a HalvoApi table with the addresses of the library's real exports, one assignment for each
 * name in HALVO_FACADE_EXPORTS.
 */
#include "HalvoApi.h"

HalvoApi HalvoApi::library()
{
    HalvoApi api;
// For Init this expands to api.Init = &::Halvo_Client_Init; and so needs the library at link time.
#define HALVO_FACADE_API_REAL(name) api.name = &::Halvo_Client_##name;
    HALVO_FACADE_EXPORTS(HALVO_FACADE_API_REAL)
#undef HALVO_FACADE_API_REAL
    return api;
}
