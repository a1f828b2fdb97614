#pragma once

#include <QString>

#include <functional>

// What the video windows need of the client facade, behind a seam until the
// facade is there: the name of the logged-in user (whose settings file holds
// the per-user live-view keys). The default answers an empty name, which
// names no settings file, so every per-user key reads its default.
namespace LiveViewServices {

using UserNameFunction = std::function<QString()>;

void setLoginedUserName(UserNameFunction function);
bool hasLoginedUserName();
QString loginedUserName();

// Monitor/AutoStream of the logged-in user's settings file, read anew.
bool autoStream();

} // namespace LiveViewServices
