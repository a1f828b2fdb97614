/*
 * Builds complete user records as byte arrays and reads fields back from them, so tests can feed a
 * page raw data and check what it sends. userRecord fills a zeroed buffer through putInt and
 * putText, while textAt and rightsAt go the other way. Offsets come from DeviceUserRecord, and
 * each text has a 32-byte slot.
 */
#pragma once

// Device user records for the users page tests: rights, groups and users in
// the device's layout.
#include "DeviceUserRecord.h"
#include "FixedText.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace userstest {

struct Group
{
    QString name;
    QString memo{};
    QStringList rights{};
};

struct User
{
    QString name;
    QString group;
    QStringList rights{};
    QString memo{};
    int reserved = 0;
    int sharable = 1;
};

inline void putText(QByteArray &r, size_t offset, const QString &text)
{
    RecordField::setText(r.data(), size_t(r.size()), offset, 32, text);
}

inline void putInt(QByteArray &r, size_t offset, int value)
{
    RecordField::setInt32(r.data(), size_t(r.size()), offset, value);
}

inline QString textAt(const QByteArray &r, size_t offset)
{
    return RecordField::getText(r.constData(), size_t(r.size()), offset, 32);
}

// Reads the stored count, then that many slots. The cap of 200 stops a wild count, and a negative
// one gives an empty list.
inline QStringList rightsAt(const QByteArray &r, size_t countOffset, size_t listOffset)
{
    QStringList out;
    const int n = RecordField::getInt32(r.constData(), size_t(r.size()), countOffset);
    for (int k = 0; k < n && k < 200; ++k)
        out.append(textAt(r, listOffset + size_t(k) * 32));
    return out;
}

// List sizes are stored as the counts with no check against the record's room, so callers must
// pass lists that fit. To test a bad count, overwrite it afterwards with putInt.
inline QByteArray userRecord(const QStringList &rights, const QList<Group> &groups, const QList<User> &users)
{
    using R = DeviceUserRecord;
    QByteArray r(R::InfoLength, '\0');
    putInt(r, R::RightNum, int(rights.size()));
    for (int k = 0; k < rights.size(); ++k)
        putText(r, R::RightList + size_t(k) * 32, rights[k]);
    putInt(r, R::GroupNum, int(groups.size()));
    for (int j = 0; j < groups.size(); ++j) {
        const size_t g = R::GroupList + size_t(j) * R::GroupLength;
        putInt(r, g, int(groups[j].rights.size()));
        putText(r, g + R::GroupMemo, groups[j].memo);
        putText(r, g + R::GroupName, groups[j].name);
        for (int k = 0; k < groups[j].rights.size(); ++k)
            putText(r, g + R::GroupRights + size_t(k) * 32, groups[j].rights[k]);
    }
    putInt(r, R::UserNum, int(users.size()));
    for (int i = 0; i < users.size(); ++i) {
        // Entry i starts i whole lengths into the list, and its rights count comes first.
        const size_t u = R::UserList + size_t(i) * R::UserLength;
        const User &x = users[i];
        putInt(r, u, int(x.rights.size()));
        for (int k = 0; k < x.rights.size(); ++k)
            putText(r, u + R::UserRights + size_t(k) * 32, x.rights[k]);
        putText(r, u + R::UserGroupName, x.group);
        putText(r, u + R::UserMemo, x.memo);
        putText(r, u + R::UserName, x.name);
        // These two fields are single bytes, so putInt would overwrite their neighbours.
        r[int(u + R::UserReserved)] = char(x.reserved);
        r[int(u + R::UserSharable)] = char(x.sharable);
    }
    return r;
}

} // namespace userstest
