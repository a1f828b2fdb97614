#include "ProgramServices.h"

#include "ClientServices.h"
#include "ResultText.h"

#include "HalvoClient.h"

namespace {

void noEvents(int, int, int, int, int, intptr_t, intptr_t, intptr_t, void *) {}

bool loginedUser(Halvo_UserInfo *user)
{
    return Halvo_Client_GetLoginedUser(user) > 0;
}

} // namespace

void bindProgramServices()
{
    ClientServices s;
    s.start = [] { Halvo_Client_Init(0, &noEvents, nullptr, HalvoClientType_Torvin); };
    s.stop = [] { Halvo_Client_UnInit(); };
    s.userLogin = [](const QByteArray &user, const QByteArray &password, int type, const QByteArray &server) {
        return Halvo_Client_UserLogin(user.constData(), password.constData(), type, server.constData());
    };
    s.getLoginedUser = &loginedUser;
    s.getPlatformCap = &Halvo_Client_GetPlatformCap;
    s.checkAppUpdate = &Halvo_Client_CheckAppUpdate;
    s.getErrorText = [](int result) { return ResultText::general(result); };
    s.getUserPower = [](int right) { return Halvo_Client_GetUserPower(right) > 0; };
    ClientServices::setCurrent(s);
}
