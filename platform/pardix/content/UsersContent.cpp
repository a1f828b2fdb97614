/*
 * Answers the record that lists a device's groups, users and rights, and carries out the commands
 * that change them. Each call builds an Accounts value from the stored record, or from the factory
 * set when none is stored, and then fits its users to the login list d.users. A change goes to one
 * handler, which makes its checks first and then edits the Accounts value, the login list or both.
 * A result above 0 makes writeUsers serialize the value back into d.configs. Passwords are kept in
 * the login list and blanked in the user entries a client sends.
 */
#include "UsersContent.h"

#include "FixedText.h"
#include "Pardix.h"

#include <QList>

#include <algorithm>

namespace pardix {

namespace {

constexpr int UsersRecord = PARDIX_CMD_MODULE_FIRST + 54;
// The codes from AddUser to DeleteGroup are consecutive. writeUsers relies on that for its range
// check and for the index into its table of sizes.
constexpr int AddUser = PARDIX_CMD_NOTED_FIRST + 55;
constexpr int AddGroup = PARDIX_CMD_NOTED_FIRST + 56;
constexpr int ModifyUser = PARDIX_CMD_NOTED_FIRST + 57;
constexpr int ModifyGroup = PARDIX_CMD_NOTED_FIRST + 58;
constexpr int ModifyPassword = PARDIX_CMD_NOTED_FIRST + 59;
constexpr int DeleteUser = PARDIX_CMD_NOTED_FIRST + 60;
constexpr int DeleteGroup = PARDIX_CMD_NOTED_FIRST + 61;

// The sizes and offsets fit together exactly: 200 rights of 32 bytes after a 4-byte count end at
// 6404, 50 groups of 6468 bytes from 6408 end at 329808, and 60 users of 6536 bytes from 329812
// end at 721972. Changing one of them moves everything behind it.
constexpr int RecordSize = 721972;
constexpr int UserSize = 6536;
constexpr int GroupSize = 6468;
constexpr size_t Text = 32;
constexpr int RightRoom = 200;
constexpr int GroupRoom = 50;
constexpr int UserRoom = 60;
constexpr size_t GroupNum = 6404;
constexpr size_t GroupList = 6408;
constexpr size_t UserNum = 329808;
constexpr size_t UserList = 329812;
// In a group entry.
constexpr size_t GroupName = 36;
constexpr size_t GroupRights = 68;
// In a user entry.
constexpr size_t UserGroupName = 6404;
constexpr size_t UserName = 6468;
constexpr size_t UserPassword = 6500;
constexpr size_t UserReserved = 6532;
constexpr size_t UserSharable = 6533;

// The device's refusals.
constexpr int Failed = PARDIX_E_ILLEGAL_PARAM;
constexpr int UserExists = PARDIX_E_ACCOUNT_USER_EXISTS;
constexpr int GroupExists = PARDIX_E_ACCOUNT_GROUP_EXISTS;
constexpr int NoSuchUser = PARDIX_E_ACCOUNT_NO_USER;
constexpr int WrongPassword = PARDIX_E_ACCOUNT_PASSWORD;
constexpr int NoSuchGroup = PARDIX_E_ACCOUNT_NO_GROUP;
constexpr int Reserved = PARDIX_E_ACCOUNT_RESERVED;
constexpr int GroupInUse = PARDIX_E_ACCOUNT_GROUP_IN_USE;

QString text(const QByteArray &r, size_t offset)
{
    return RecordField::getText(r.constData(), size_t(r.size()), offset, Text);
}

// data() detaches a shared QByteArray, so the write does not reach other copies of the same entry.
void setText(QByteArray &r, size_t offset, const QString &value)
{
    RecordField::setText(r.data(), size_t(r.size()), offset, Text, value);
}

int32_t int32(const QByteArray &r, size_t offset)
{
    return RecordField::getInt32(r.constData(), size_t(r.size()), offset);
}

// The accounts as the device keeps them: groups and users, each entry in
// the layout of the record; users carry no password here (the login list
// has them).
struct Accounts
{
    // Written at the head of the record; groups and users carry their own lists of right names
    // besides.
    QStringList rights;
    // Each entry here must be exactly GroupSize bytes, and each user entry UserSize bytes, because
    // serialize lays them into slots of that size.
    QList<QByteArray> groups;
    QList<QByteArray> users;

    // Returns the index of the first exact, case-sensitive match, or -1. Removing an entry makes
    // an index found earlier stale.
    int group(const QString &name) const
    {
        for (int j = 0; j < groups.size(); ++j)
            if (text(groups[j], GroupName) == name)
                return j;
        return -1;
    }
    int user(const QString &name) const
    {
        for (int i = 0; i < users.size(); ++i)
            if (text(users[i], UserName) == name)
                return i;
        return -1;
    }
};

// The list is not cut here, so callers must pass at most RightRoom names; more would run into the
// fields behind the rights.
QByteArray entryWithRights(int size, size_t countOffset, size_t listOffset, const QStringList &rights)
{
    QByteArray e(size, '\0');
    RecordField::setInt32(e.data(), size_t(size), countOffset, int(rights.size()));
    for (int k = 0; k < rights.size(); ++k)
        setText(e, listOffset + size_t(k) * Text, rights[k]);
    return e;
}

// The rights a device knows follow what it has: a view and a replay right
// per channel, the digital channels' managing on a recorder, and one right
// of its own firmware that the client has no text for.
QStringList deviceRights(const devsim::Device &d)
{
    QStringList r{QStringLiteral("Account"),       QStringLiteral("AlarmConfig"),  QStringLiteral("Backup"),
                  QStringLiteral("DefaultConfig"), QStringLiteral("EncodeConfig"), QStringLiteral("GeneralConfig"),
                  QStringLiteral("NetConfig"),     QStringLiteral("PTZControl"),   QStringLiteral("QueryLog"),
                  QStringLiteral("Record"),        QStringLiteral("RecordConfig"), QStringLiteral("ShutDown"),
                  QStringLiteral("SysInfo"),       QStringLiteral("SysUpgrade")};
    // Channel names have two digits, as in Monitor_01, and stop at 32 even on a larger device; a
    // device with no channels still gets one.
    const int channels = std::clamp(d.channels(), 1, 32);
    for (int c = 1; c <= channels; ++c)
        r.append(QStringLiteral("Monitor_%1").arg(c, 2, 10, QLatin1Char('0')));
    for (int c = 1; c <= channels; ++c)
        r.append(QStringLiteral("Replay_%1").arg(c, 2, 10, QLatin1Char('0')));
    if (d.kind == devsim::KindNvr || d.digital > 0)
        r << QStringLiteral("IPCCamera") << QStringLiteral("DigitalManager");
    r.append(QStringLiteral("CloudUpgrade"));
    // At most 14 + 32 + 32 + 2 + 1 = 81 names come together above, so this cut matters only if the
    // list grows past 200.
    return r.mid(0, RightRoom);
}

QStringList groupRights(const QByteArray &g)
{
    QStringList r;
    // Group entries sent by a client are stored with their count as sent, so the count is clamped
    // before it drives the loop: 5000 reads as 200, -1 as 0.
    const int n = std::clamp(int(int32(g, 0)), 0, RightRoom);
    for (int k = 0; k < n; ++k)
        r.append(text(g, GroupRights + size_t(k) * Text));
    return r;
}

QByteArray groupEntry(const QString &name, const QString &memo, const QStringList &rights)
{
    QByteArray g = entryWithRights(GroupSize, 0, GroupRights, rights);
    setText(g, 4, memo);
    setText(g, GroupName, name);
    return g;
}

QByteArray userEntry(const QString &name, const QString &group, const QStringList &rights, bool reserved)
{
    QByteArray u = entryWithRights(UserSize, 0, 4, rights);
    setText(u, UserGroupName, group);
    setText(u, UserName, name);
    u[int(UserReserved)] = char(reserved);
    u[int(UserSharable)] = 1;
    return u;
}

Accounts factoryAccounts(const devsim::Device &d)
{
    Accounts a;
    a.rights = deviceRights(d);
    // The viewers' subset keeps the order of the full list. For a camera with one channel it is
    // Backup, QueryLog, Monitor_01, Replay_01.
    QStringList viewing;
    for (const QString &r : a.rights)
        if (r.startsWith(QLatin1String("Monitor_")) || r.startsWith(QLatin1String("Replay_")) ||
            r == QLatin1String("QueryLog") || r == QLatin1String("Backup"))
            viewing.append(r);
    a.groups = {groupEntry(QStringLiteral("admin"), QStringLiteral("administrator group"), a.rights),
                groupEntry(QStringLiteral("user"), QStringLiteral("user group"), viewing)};
    // The accounts the device shipped with are administrators and cannot be
    // deleted or renamed; any other account it was given is a viewer.
    QStringList shipped;
    for (const devsim::User &u : devsim::Device::factoryUsers())
        shipped.append(u.name);
    for (const devsim::User &u : d.users) {
        const bool builtIn = shipped.contains(u.name);
        a.users.append(userEntry(u.name, builtIn ? QStringLiteral("admin") : QStringLiteral("user"),
                                 builtIn ? a.rights : viewing, builtIn));
    }
    return a;
}

// Reverses serialize. The counts are clamped to the rooms of the layout, so a bad count cannot
// lead past the last slot of a list.
Accounts parse(const QByteArray &r)
{
    Accounts a;
    const int rights = std::clamp(int(int32(r, 0)), 0, RightRoom);
    for (int k = 0; k < rights; ++k)
        a.rights.append(text(r, 4 + size_t(k) * Text));
    const int groups = std::clamp(int(int32(r, GroupNum)), 0, GroupRoom);
    for (int j = 0; j < groups; ++j)
        a.groups.append(r.mid(qsizetype(GroupList + size_t(j) * GroupSize), GroupSize));
    const int users = std::clamp(int(int32(r, UserNum)), 0, UserRoom);
    for (int i = 0; i < users; ++i)
        a.users.append(r.mid(qsizetype(UserList + size_t(i) * UserSize), UserSize));
    return a;
}

// Unused slots stay zero. The lists must already be within their rooms, and since every entry is
// as long as the slot it replaces, the record keeps its size.
QByteArray serialize(const Accounts &a)
{
    QByteArray r(RecordSize, '\0');
    RecordField::setInt32(r.data(), RecordSize, 0, int(a.rights.size()));
    for (int k = 0; k < a.rights.size(); ++k)
        setText(r, 4 + size_t(k) * Text, a.rights[k]);
    RecordField::setInt32(r.data(), RecordSize, GroupNum, int(a.groups.size()));
    for (int j = 0; j < a.groups.size(); ++j)
        r.replace(qsizetype(GroupList + size_t(j) * GroupSize), GroupSize, a.groups[j]);
    RecordField::setInt32(r.data(), RecordSize, UserNum, int(a.users.size()));
    for (int i = 0; i < a.users.size(); ++i)
        r.replace(qsizetype(UserList + size_t(i) * UserSize), UserSize, a.users[i]);
    return r;
}

// The device's accounts now: what it keeps, with the login list as the
// word on which users exist (an account given to the fleet directly shows
// up in the user group).
Accounts accounts(const devsim::Device &d)
{
    // Channel -1 is the key that keep stores under; both must use the same one.
    const auto kept = d.configs.constFind({UsersRecord, -1});
    Accounts a = kept == d.configs.constEnd() ? factoryAccounts(d) : parse(kept.value());
    QList<QByteArray> users;
    for (const devsim::User &u : d.users) {
        // Entries are matched by name and follow the login list's order. A stored entry whose
        // login is gone is dropped here.
        const int i = a.user(u.name);
        if (i >= 0) {
            users.append(a.users[i]);
            continue;
        }
        // The rights are those the group has now. If it was renamed or deleted, the account still
        // names it but gets no rights.
        const int g = a.group(QStringLiteral("user"));
        users.append(
            userEntry(u.name, QStringLiteral("user"), g >= 0 ? groupRights(a.groups[g]) : QStringList(), false));
    }
    a.users = users.mid(0, UserRoom);
    return a;
}

// From the first successful change on, the groups and the list of rights come from this stored
// record and no longer from factoryAccounts.
void keep(devsim::Device &d, const Accounts &a)
{
    d.configs.insert({UsersRecord, -1}, serialize(a));
}

// Works on its own copy and swaps 32 bytes for 32 zero bytes, so the entry keeps its length.
QByteArray withoutPassword(QByteArray u)
{
    u.replace(qsizetype(UserPassword), Text, QByteArray(Text, '\0'));
    return u;
}

// The stored record handed in is ignored. Going through accounts() instead makes changes to the
// login list show up in the answer.
bool readUsers(const devsim::Device &d, int command, int, int size, const QByteArray *, QByteArray *record)
{
    if (command != UsersRecord || size < RecordSize)
        return false;
    *record = serialize(accounts(d));
    return true;
}

int addUser(devsim::Device &d, Accounts &a, const QByteArray &r)
{
    const QString name = text(r, UserName);
    if (name.isEmpty())
        return Failed;
    // accounts() lists only the first 60 logins, so the login list is asked as well to catch a
    // name beyond them.
    if (a.user(name) >= 0 || d.findUser(name))
        return UserExists;
    if (a.group(text(r, UserGroupName)) < 0)
        return NoSuchGroup;
    if (a.users.size() >= UserRoom)
        return Failed;
    // left() trims a longer record to one entry. The password goes into the login below, and the
    // reserved byte is cleared so that an added account can be renamed and deleted.
    QByteArray u = withoutPassword(r.left(UserSize));
    u[int(UserReserved)] = 0;
    a.users.append(u);
    d.users.append({name, text(r, UserPassword), false, 0});
    return 1;
}

int addGroup(Accounts &a, const QByteArray &r)
{
    const QString name = text(r, GroupName);
    if (name.isEmpty())
        return Failed;
    if (a.group(name) >= 0)
        return GroupExists;
    if (a.groups.size() >= GroupRoom)
        return Failed;
    a.groups.append(r.left(GroupSize));
    return 1;
}

// The record holds the old name in its first 32 bytes and the complete new entry behind it, so
// offsets within the entry count from byte 32.
int modifyUser(devsim::Device &d, Accounts &a, const QByteArray &r)
{
    const QString old = text(r, 0);
    const QByteArray changed = r.mid(32, UserSize);
    const QString name = text(changed, UserName);
    const int i = a.user(old);
    if (i < 0)
        return NoSuchUser;
    if (name.isEmpty())
        return Failed;
    // An unchanged name must skip this test, or the account would collide with itself.
    if (name != old && (a.user(name) >= 0 || d.findUser(name)))
        return UserExists;
    // The flag comes from the stored entry, not from the client. A reserved account keeps its name
    // but may change its group and rights.
    const bool reserved = a.users[i][int(UserReserved)] != 0;
    if (reserved && name != old)
        return Reserved;
    if (a.group(text(changed, UserGroupName)) < 0)
        return NoSuchGroup;
    QByteArray u = withoutPassword(changed);
    u[int(UserReserved)] = char(reserved);
    a.users[i] = u;
    // The login has to follow the rename. Otherwise the next accounts() would drop the new entry
    // and list the old name again as a plain viewer. Its password stays as it was.
    if (devsim::User *login = d.findUser(old))
        login->name = name;
    return 1;
}

int modifyGroup(Accounts &a, const QByteArray &r)
{
    const QString old = text(r, 0);
    const QByteArray changed = r.mid(32, GroupSize);
    const QString name = text(changed, GroupName);
    const int j = a.group(old);
    if (j < 0)
        return NoSuchGroup;
    if (name.isEmpty())
        return Failed;
    if (name != old && a.group(name) >= 0)
        return GroupExists;
    a.groups[j] = changed;
    // Users refer to their group by name, so a rename is carried into each member; their own lists
    // of rights stay unchanged.
    for (QByteArray &u : a.users)
        if (text(u, UserGroupName) == old)
            setText(u, UserGroupName, name);
    return 1;
}

// The record is three 32-byte texts: the user name, the current password and the new one. Only the
// login changes, which is why the accounts are const.
int modifyPassword(devsim::Device &d, const Accounts &a, const QByteArray &r)
{
    const QString name = text(r, 0);
    devsim::User *login = d.findUser(name);
    if (a.user(name) < 0 || !login)
        return NoSuchUser;
    if (login->password != text(r, 32))
        return WrongPassword;
    login->password = text(r, 64);
    login->failures = 0;
    return 1;
}

int deleteUser(devsim::Device &d, Accounts &a, const QByteArray &r)
{
    const QString name = text(r, UserName);
    const int i = a.user(name);
    if (i < 0)
        return NoSuchUser;
    if (a.users[i][int(UserReserved)] != 0)
        return Reserved;
    // Both lists must lose the name, since accounts() would make a new entry for a login left
    // behind.
    a.users.removeAt(i);
    d.users.erase(std::remove_if(d.users.begin(), d.users.end(), [&](const devsim::User &u) { return u.name == name; }),
                  d.users.end());
    return 1;
}

int deleteGroup(Accounts &a, const QByteArray &r)
{
    const QString name = text(r, GroupName);
    const int j = a.group(name);
    if (j < 0)
        return NoSuchGroup;
    // Deleting a group with members would leave their entries naming a group that no longer
    // exists.
    for (const QByteArray &u : a.users)
        if (text(u, UserGroupName) == name)
            return GroupInUse;
    a.groups.removeAt(j);
    return 1;
}

int writeUsers(devsim::Device &d, int command, int channel, const QByteArray &record)
{
    // Smallest record for each command, in the order of the codes. The two changes of an entry
    // need 32 bytes more for the old name, and a password change needs 3 * 32 = 96.
    const int sizes[] = {UserSize, GroupSize, UserSize + 32, GroupSize + 32, 96, UserSize, GroupSize};
    if (command < AddUser || command > DeleteGroup)
        return 0;
    // The device notes every account action it is asked for, taken or not.
    d.noted.append({command, channel, record});
    if (record.size() < sizes[command - AddUser])
        return PARDIX_E_ILLEGAL_PARAM;
    Accounts a = accounts(d);
    int result = Failed;
    switch (command) {
    case AddUser:
        result = addUser(d, a, record);
        break;
    case AddGroup:
        result = addGroup(a, record);
        break;
    case ModifyUser:
        result = modifyUser(d, a, record);
        break;
    case ModifyGroup:
        result = modifyGroup(a, record);
        break;
    case ModifyPassword:
        result = modifyPassword(d, a, record);
        break;
    case DeleteUser:
        result = deleteUser(d, a, record);
        break;
    case DeleteGroup:
        result = deleteGroup(a, record);
        break;
    default:
        break;
    }
    // The handlers edit nothing before their last check has passed, so a refusal leaves the stored
    // accounts and the logins as they were.
    if (result > 0)
        keep(d, a);
    return result;
}

} // namespace

const ContentFamily kUsersContent = {readUsers, writeUsers};

} // namespace pardix
