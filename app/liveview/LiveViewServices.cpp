/*
 * Stores one replaceable function that supplies the user name and reads per-user settings through
 * it.
 */
#include "LiveViewServices.h"

#include "CMainIni.h"
#include "IniFile.h"
#include "SettingsKeys.h"

namespace {
LiveViewServices::UserNameFunction &userNameFunction()
{
    static LiveViewServices::UserNameFunction function;
    return function;
}
} // namespace

void LiveViewServices::setLoginedUserName(UserNameFunction function)
{
    userNameFunction() = std::move(function);
}

bool LiveViewServices::hasLoginedUserName()
{
    return bool(userNameFunction());
}

QString LiveViewServices::loginedUserName()
{
    // Calling an empty std::function would throw, so an unset one yields an empty name.
    return userNameFunction() ? userNameFunction()() : QString();
}

bool LiveViewServices::autoStream()
{
    const QString user = loginedUserName();
    // Without a name there is no settings path to build, so the key's built-in number decides.
    if (user.isEmpty())
        return SettingsKeys::MonitorAutoStream.number != 0;
    IniFile file(CMainIni::userSettingsPath(user));
    return SettingsKeys::read(file, SettingsKeys::MonitorAutoStream);
}
