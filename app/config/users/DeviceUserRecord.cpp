/*
 * Reads the device's user and group record by fixed offsets and holds the rules shared by the
 * dialogs that edit it. The group and user accessors return an entry, and the static helpers then
 * read or write the fields inside it. The three lists lie back to back: 6408 + 50 * 6468 = 329808,
 * where the user count stands, and 329812 + 60 * 6536 = 721972, the record's length.
 */
#include "DeviceUserRecord.h"

#include "DeviceText.h"

#include <QCoreApplication>

// The cast is there because ConfigRecord takes a writable pointer; the methods here write nothing
// through m_record. The buffer must outlive this object and the entries taken from it.
DeviceUserRecord::DeviceUserRecord(const char *data, size_t size) : m_record(const_cast<char *>(data), size) {}

int DeviceUserRecord::rightCount() const
{
    return m_record.count(RightNum, RightRoom);
}

QString DeviceUserRecord::right(int k) const
{
    // Bounded by the room and not by the reported count, so a slot past rightCount can still be
    // read.
    if (k < 0 || k >= RightRoom)
        return {};
    return DeviceText::read(m_record, RightList + size_t(k) * TextWidth, TextWidth);
}

int DeviceUserRecord::groupCount() const
{
    return m_record.count(GroupNum, GroupRoom);
}

ConfigRecord DeviceUserRecord::group(int j) const
{
    return m_record.entry(ConfigTable{GroupList, size_t(GroupLength), GroupRoom}, j);
}

int DeviceUserRecord::userCount() const
{
    return m_record.count(UserNum, UserRoom);
}

ConfigRecord DeviceUserRecord::user(int i) const
{
    return m_record.entry(ConfigTable{UserList, size_t(UserLength), UserRoom}, i);
}

int DeviceUserRecord::findUser(const QString &name) const
{
    for (int i = 0; i < userCount(); ++i)
        if (text(user(i), UserName) == name)
            return i;
    return -1;
}

QString DeviceUserRecord::text(const ConfigRecord &entry, size_t offset)
{
    return DeviceText::read(entry, offset, TextWidth);
}

QStringList DeviceUserRecord::rights(const ConfigRecord &entry, size_t countOffset, size_t listOffset)
{
    QStringList out;
    const int n = entry.count(countOffset, RightRoom);
    for (int k = 0; k < n; ++k)
        out.append(text(entry, listOffset + size_t(k) * TextWidth));
    return out;
}

void DeviceUserRecord::setRights(ConfigRecord &entry, size_t countOffset, size_t listOffset, const QStringList &rights)
{
    // Names beyond 200 are dropped. Slots after the new count keep their old bytes, and rights()
    // does not read them.
    const int n = std::min(int(rights.size()), RightRoom);
    entry.setInt32(countOffset, n);
    for (int k = 0; k < n; ++k)
        DeviceText::write(entry, listOffset + size_t(k) * TextWidth, TextWidth, rights[k]);
}

bool DeviceUserRecord::validName(const QString &name)
{
    // Trimming comes first, so a name of blanks counts as empty and " &a" is refused like "&a",
    // while "a&b" passes.
    const QByteArray bytes = DeviceText::encode(name.trimmed());
    if (bytes.isEmpty() || bytes.startsWith('&'))
        return false;
    for (const char c : bytes)
        if (c == '.' || c == '[' || c == ']' || c == '%' || c == '"' || c == '\\')
            return false;
    return true;
}

QString DeviceUserRecord::answerText(const char *context, int result, const char *success, const char *failed)
{
    // Zero and any code not listed below keep the caller's own failure text.
    const char *text = failed;
    if (result > 0)
        text = success;
    else if (result == -1)
        text = "Unknown Error!";
    else if (result == -1006)
        text = "The User is Existing!";
    else if (result == -1007)
        text = "This Group is Existing!";
    else if (result == -1008)
        text = "The User is not Existing!";
    else if (result == -1009)
        text = "The Password is Error!";
    else if (result == -1011)
        text = "The User is Reserved!";
    return QCoreApplication::translate(context, text);
}
