/*
 * Keeps user names under unique numbers and maps them to "User" elements, with the next number to
 * hand out in "GlobalID". addUser draws from that counter, which is saved with the list so that
 * numbering continues after a reload. firstUser and nextUser walk the map through a remembered
 * UserID instead of an iterator, so entries may be removed between the calls.
 */
#include "CXmlUserIdList.h"

#include "FixedText.h"
#include "XmlModelIo.h"

#include <QString>

#include <cstring>

using tinyxml2::XMLElement;
using namespace XmlModelIo;

int CXmlUserIdList::loadFile(const char *path)
{
    tinyxml2::XMLDocument doc;
    if (const int opened = openDocument(doc, path); opened != Ok)
        return opened;
    m_users.clear();
    m_cursor.reset();
    const XMLElement *root = doc.FirstChildElement("Userinfo");
    if (!root)
        return NoRoot;
    // Without "GlobalID" the counter keeps its present value.
    if (const XMLElement *global = root->FirstChildElement("GlobalID")) {
        if (!readUInt32Bits(global, "ID", m_nextId))
            return NoNumber;
    }
    for (const XMLElement *u = root->FirstChildElement("User"); u; u = u->NextSiblingElement("User")) {
        UserIdEntry entry{};
        if (!readUInt32Bits(u, "UserID", entry.UserID))
            return NoNumber;
        if (!readText(u, "UserName", entry.UserName))
            return NoText;
        // When a UserID occurs twice in the file, the later entry replaces the earlier one.
        m_users[entry.UserID] = entry;
    }
    return Ok;
}

int CXmlUserIdList::saveFile(const char *path) const
{
    if (!path || path[0] == '\0')
        return NoPath;
    tinyxml2::XMLDocument doc;
    begin(doc);
    XMLElement *root = doc.NewElement("Userinfo");
    doc.InsertEndChild(root);
    // The cast keeps the bits, so a stored -1 is written as 4294967295, matching the unsigned read
    // in loadFile.
    setUnsigned(root->InsertNewChildElement("GlobalID"), "ID", uint32_t(m_nextId));
    for (const auto &[id, entry] : m_users) {
        XMLElement *u = root->InsertNewChildElement("User");
        setUnsigned(u, "UserID", uint32_t(id));
        setText(u, "UserName", entry.UserName);
    }
    return save(doc, path) ? Ok : FileError;
}

bool CXmlUserIdList::hasUserName(const char *name) const
{
    if (!name)
        return false;
    const QString wanted = QString::fromUtf8(name);
    for (const auto &[id, entry] : m_users) {
        if (FixedText::read(entry.UserName).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int CXmlUserIdList::addUser(const UserIdEntry &entry)
{
    UserIdEntry copy = entry;
    // The last byte is forced to zero before the name is searched for, because the caller's array
    // may lack a terminator.
    copy.UserName[sizeof copy.UserName - 1] = '\0';
    if (hasUserName(copy.UserName))
        return -1;
    // With users 1 and 2 present and the counter at 1, the loop stops at 3, the new user gets 3
    // and the counter moves to 4. Counting in uint32_t wraps where int32_t would overflow.
    while (m_users.count(m_nextId) != 0)
        m_nextId = int32_t(uint32_t(m_nextId) + 1u);
    copy.UserID = m_nextId;
    m_users[copy.UserID] = copy;
    m_nextId = int32_t(uint32_t(m_nextId) + 1u);
    return copy.UserID;
}

int CXmlUserIdList::removeUserByName(const char *name)
{
    if (!name)
        return -1;
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
        if (std::strncmp(it->second.UserName, name, sizeof it->second.UserName) == 0) {
            m_users.erase(it);
            return 0;
        }
    }
    return -1;
}

int CXmlUserIdList::removeUserById(int32_t userId)
{
    return m_users.erase(userId) != 0 ? 0 : -1;
}

// The counter is left alone, so clearing the list does not restart the numbering.
int CXmlUserIdList::clearUsers()
{
    m_users.clear();
    m_cursor.reset();
    return 0;
}

// Common end of firstUser and nextUser: remembers the key of the entry found and copies it out if
// out is given. At the end the cursor is emptied, so further nextUser calls give -1 until
// firstUser starts again.
int CXmlUserIdList::entryAt(UserMap::const_iterator at, UserIdEntry *out)
{
    if (at == m_users.end()) {
        m_cursor.reset();
        return -1;
    }
    m_cursor = at->first;
    if (out)
        *out = at->second;
    return 0;
}

int CXmlUserIdList::firstUser(UserIdEntry *out)
{
    return entryAt(m_users.cbegin(), out);
}

int CXmlUserIdList::nextUser(UserIdEntry *out, bool remove)
{
    if (!m_cursor)
        return -1;
    const int32_t current = *m_cursor;
    if (remove)
        m_users.erase(current);
    // upper_bound needs no entry at current: with users 1, 4 and 9 and the cursor at 4, it finds 9
    // whether or not 4 was just erased.
    return entryAt(m_users.upper_bound(current), out);
}

int CXmlUserIdList::copyFrom(const CXmlUserIdList *other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    m_users = other->m_users;
    m_nextId = other->m_nextId;
    // The old position belongs to the replaced list, so a walk must begin again with firstUser.
    m_cursor.reset();
    return 0;
}

std::unique_ptr<CXmlUserIdList> CXmlUserIdList::clone() const
{
    auto copy = std::make_unique<CXmlUserIdList>();
    copy->copyFrom(this);
    return copy;
}
