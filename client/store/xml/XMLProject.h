/*
 * Declares a project that owns its items and lends them out as plain pointers, which are good
 * until the item is removed or the project goes. One cursor serves firstItem() and nextItem(), so
 * two walks of the same project at once disturb each other.
 */
#pragma once

#include "FixedText.h"
#include "ListCursor.h"
#include "XMLItemTask.h"

#include <cstdint>
#include <memory>
#include <vector>

// A named timetable of task items, found by (task id, beginTime).
class XMLProject
{
public:
    explicit XMLProject(const char *name = nullptr) { FixedText::write(Name, name); }
    virtual ~XMLProject() = default;

    bool hasItem(int32_t taskId, int32_t beginTime) const { return getItem(taskId, beginTime) != nullptr; }
    XMLItemTask *getItem(int32_t taskId, int32_t beginTime) const;
    XMLItemTask *addItem(int32_t taskId, int32_t beginTime, int32_t endTime);
    int removeItem(int32_t taskId, int32_t beginTime);
    int removeItemsOfTask(int32_t taskId);
    void clearItems() { m_items.clear(); }
    XMLItemTask *firstItem() { return m_cursor.first(m_items); }
    // Gives null until firstItem() has started the walk.
    XMLItemTask *nextItem() { return m_cursor.next(m_items); }
    // Copies the name and appends clones of the other's items.
    int copyFrom(const XMLProject *other);
    std::unique_ptr<XMLProject> clone() const;
    const char *name() const { return Name; }
    // Read access for saving; the items stay owned by the project.
    const std::vector<std::unique_ptr<XMLItemTask>> &items() const { return m_items; }

private:
    char Name[64] = {};
    std::vector<std::unique_ptr<XMLItemTask>> m_items;
    // Not carried over by copyFrom(): a clone starts with no walk under way.
    ListCursor m_cursor;
};
