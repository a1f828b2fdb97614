/*
 * Keeps the timetable items of one project in an owned list, in the order they were added. Lookup
 * and single removal compare task id and begin time together and stop at the first match, while
 * removeItemsOfTask() goes by task id alone.
 */
#include "XMLProject.h"

#include <algorithm>
#include <cstring>

XMLItemTask *XMLProject::getItem(int32_t taskId, int32_t beginTime) const
{
    for (const auto &item : m_items) {
        if (item->taskId == taskId && item->beginTime == beginTime)
            return item.get();
    }
    return nullptr;
}

XMLItemTask *XMLProject::addItem(int32_t taskId, int32_t beginTime, int32_t endTime)
{
    m_items.push_back(std::make_unique<XMLItemTask>(taskId, beginTime, endTime));
    return m_items.back().get();
}

int XMLProject::removeItem(int32_t taskId, int32_t beginTime)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->taskId == taskId && (*it)->beginTime == beginTime) {
            m_items.erase(it);
            return 0;
        }
    }
    return -1;
}

// Succeeds with 0 even when the task had no items.
int XMLProject::removeItemsOfTask(int32_t taskId)
{
    m_items.erase(
        std::remove_if(m_items.begin(), m_items.end(), [&](const auto &item) { return item->taskId == taskId; }),
        m_items.end());
    return 0;
}

int XMLProject::copyFrom(const XMLProject *other)
{
    if (!other)
        return -1;
    // Without this the loop below would append to the very list it is walking.
    if (other == this)
        return 0;
    std::memcpy(Name, other->Name, sizeof Name);
    for (const auto &item : other->m_items)
        m_items.push_back(item->clone());
    return 0;
}

// The copy starts empty, so the appending in copyFrom() yields exactly this project's items.
std::unique_ptr<XMLProject> XMLProject::clone() const
{
    auto copy = std::make_unique<XMLProject>();
    if (copy->copyFrom(this) != 0)
        return nullptr;
    return copy;
}
