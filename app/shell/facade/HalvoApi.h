#pragma once

#include "HalvoClient.h"

// The library's exports that the facade calls, one line each. The facade
// calls the library only through a HalvoApi table, so tests can put a
// scripted library in its place; a new export needs one line here.
#define HALVO_FACADE_EXPORTS(X)                                                                                        \
    X(Init)                                                                                                            \
    X(UnInit)                                                                                                          \
    X(RegisterAllCallback)

// One pointer per export, named after the export without its prefix and
// typed from the export's own declaration, so a changed signature fails to
// compile here rather than at run time.
struct HalvoApi
{
#define HALVO_FACADE_API_MEMBER(name) decltype(&::Halvo_Client_##name) name = nullptr;
    HALVO_FACADE_EXPORTS(HALVO_FACADE_API_MEMBER)
#undef HALVO_FACADE_API_MEMBER

    // The table of the real exports of HalvoClient.
    static HalvoApi library();
};
