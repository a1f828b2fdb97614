#pragma once

// The factory user name. It names the superuser account that a first run
// creates, fills the user name of a new device record, and is the preset of
// the login dialog and of the add-device dialog: a fresh installation logs in
// with the account it created and reaches devices with the account they ship
// with. The library's superuser-name setting and the programs' presets take
// their defaults from here, so they cannot drift apart.
namespace DefaultUser {
inline constexpr char kName[] = "tirbo";
}
