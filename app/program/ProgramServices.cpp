#include "ProgramServices.h"

#include "ClientServices.h"
#include "ResultText.h"

#include "HalvoClient.h"

#include <dlfcn.h>

namespace {

// Exports that a build of the library may not carry yet are found at run
// time, so the program runs (and refuses the step) with an older library.
template <typename F> F optionalExport(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

void noEvents(int, int, int, int, int, intptr_t, intptr_t, intptr_t, void *) {}

} // namespace

void bindProgramServices()
{
    ClientServices s;
    s.start = [] { Halvo_Client_Init(0, &noEvents, nullptr, HalvoClientType_Torvin); };
    s.stop = [] { Halvo_Client_UnInit(); };
    using Login = int (*)(const char *, const char *, int, const char *);
    using GetUser = int (*)(Halvo_UserInfo *);
    using Cap = int (*)();
    using Update = int (*)(UpdateRecord *);
    if (auto login = optionalExport<Login>("Halvo_Client_UserLogin"))
        s.userLogin = [login](const QByteArray &user, const QByteArray &password, int type, const QByteArray &server) {
            return login(user.constData(), password.constData(), type, server.constData());
        };
    if (auto getUser = optionalExport<GetUser>("Halvo_Client_GetLoginedUser"))
        s.getLoginedUser = [getUser](Halvo_UserInfo *user) { return getUser(user) > 0; };
    if (auto cap = optionalExport<Cap>("Halvo_Client_GetPlatformCap"))
        s.getPlatformCap = cap;
    if (auto update = optionalExport<Update>("Halvo_Client_CheckAppUpdate"))
        s.checkAppUpdate = update;
    s.getErrorText = [](int result) { return ResultText::general(result); };
    s.getUserPower = [getUser = s.getLoginedUser](int right) {
        if (!getUser)
            return false;
        Halvo_UserInfo user{};
        return getUser(&user) && right >= 0 && right < 32 && (user.Right & (1u << right)) != 0;
    };
    ClientServices::setCurrent(s);
}
