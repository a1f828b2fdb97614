#pragma once

#include "ConfigRecord.h"

#include <QString>
#include <QStringList>

#include <cstddef>

// The device's user and group record and its entries: a user list, a group
// list and the names of all rights the device knows, each entry holding
// fixed-width texts in the device's code page. A read-only view over a
// record buffer; counts are limited to the room of their lists, so a device
// that reports more never takes a reader past the record. Also the rules
// the user and group dialogs share. GUI thread.
class DeviceUserRecord
{
public:
    static constexpr int InfoLength = 721972;
    static constexpr int UserLength = 6536;
    static constexpr int GroupLength = 6468;
    static constexpr int ModifyUserLength = 6568;
    static constexpr int ModifyGroupLength = 6500;
    static constexpr int ModifyPasswordLength = 96;
    static constexpr size_t TextWidth = 32;
    static constexpr int RightRoom = 200;
    static constexpr int GroupRoom = 50;
    static constexpr int UserRoom = 60;

    // Offsets in the record.
    static constexpr size_t RightNum = 0;
    static constexpr size_t RightList = 4;
    static constexpr size_t GroupNum = 6404;
    static constexpr size_t GroupList = 6408;
    static constexpr size_t UserNum = 329808;
    static constexpr size_t UserList = 329812;
    // Offsets in a group entry.
    static constexpr size_t GroupRightNum = 0;
    static constexpr size_t GroupMemo = 4;
    static constexpr size_t GroupName = 36;
    static constexpr size_t GroupRights = 68;
    // Offsets in a user entry.
    static constexpr size_t UserRightNum = 0;
    static constexpr size_t UserRights = 4;
    static constexpr size_t UserGroupName = 6404;
    static constexpr size_t UserMemo = 6436;
    static constexpr size_t UserName = 6468;
    static constexpr size_t UserPassword = 6500;
    static constexpr size_t UserReserved = 6532;
    static constexpr size_t UserSharable = 6533;

    explicit DeviceUserRecord(const char *data, size_t size = InfoLength);

    int rightCount() const;
    QString right(int k) const;
    int groupCount() const;
    ConfigRecord group(int j) const;
    int userCount() const;
    ConfigRecord user(int i) const;
    // The index of the first user (or group) of that name, or -1.
    int findUser(const QString &name) const;

    // A text field of an entry.
    static QString text(const ConfigRecord &entry, size_t offset);
    // The rights of an entry: the first of its count, limited to the room.
    static QStringList rights(const ConfigRecord &entry, size_t countOffset, size_t listOffset);
    // Writes a right list into an entry: the count, then each name.
    static void setRights(ConfigRecord &entry, size_t countOffset, size_t listOffset, const QStringList &rights);

    // A user or group name the device takes: trimmed, in the device's code
    // page, not empty, not beginning with "&", and none of . [ ] % " \.
    static bool validName(const QString &name);
    // The toast of a device answer to a user or group write, in the
    // dialog's translation context: success and failure texts of its own,
    // the device's refusals shared.
    static QString answerText(const char *context, int result, const char *success, const char *failed);

private:
    ConfigRecord m_record;
};
