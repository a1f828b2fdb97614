#pragma once

#include <QString>

// User-facing texts of the library's result codes, translated in the
// context "CGlobalLogic". Callable from any thread.
namespace ResultText {

// General client results (device management, users, login, configuration).
QString general(int code);

// Results of a firmware upgrade.
QString upgrade(int code);

} // namespace ResultText
