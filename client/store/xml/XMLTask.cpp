/*
 * Manages the fixed array of window slots of a task and the window count kept beside it. The two
 * are separate: a slot may be empty below the count, and the count may lie outside the array, so
 * loops over the array take their bound from usedSlots().
 */
#include "XMLTask.h"

XMLTask::XMLTask(int32_t id, const char *name, int32_t windowCount) : WindowCount(windowCount), id(id)
{
    FixedText::write(Name, name);
}

// Counts of -3, 10 and 100 give 0, 10 and 64.
int XMLTask::usedSlots() const
{
    return WindowCount < 0 ? 0 : WindowCount > kSlots ? kSlots : int(WindowCount);
}

XMLWindow *XMLTask::getWindow(int32_t slot) const
{
    if (slot < 0 || slot >= kSlots)
        return nullptr;
    return m_windows[size_t(slot)].get();
}

// Fills the empty slots below the count and keeps windows already there. A lower count frees
// nothing, unlike resizeWindows(). Above 64 it fails and the old count stays.
int XMLTask::setWindowCount(int32_t count)
{
    if (count > kSlots)
        return -1;
    WindowCount = count;
    for (int32_t slot = 0; slot < count; ++slot) {
        if (!m_windows[size_t(slot)])
            m_windows[size_t(slot)] = std::make_unique<XMLWindow>(slot);
    }
    return 0;
}

int XMLTask::resizeWindows(int32_t count)
{
    if (count < 0 || count > kSlots)
        return -1;
    const int old = usedSlots();
    // Shrinking from 6 to 4 frees slots 4 and 5 with their channels.
    for (int slot = count; slot < old; ++slot)
        m_windows[size_t(slot)].reset();
    for (int slot = old; slot < count; ++slot) {
        if (!m_windows[size_t(slot)])
            m_windows[size_t(slot)] = std::make_unique<XMLWindow>(slot);
    }
    WindowCount = count;
    return 0;
}

// The window's own index picks the slot, and a window already there is destroyed. The window count
// does not change.
int XMLTask::putWindow(std::unique_ptr<XMLWindow> window)
{
    if (!window || window->index < 0 || window->index >= kSlots)
        return -1;
    m_windows[size_t(window->index)] = std::move(window);
    return 0;
}

void XMLTask::clearWindows()
{
    for (auto &window : m_windows)
        window.reset();
    WindowCount = 0;
}

int XMLTask::copyFrom(const XMLTask *other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    if (WindowCount != 0) {
        for (auto &window : m_windows)
            window.reset();
    }
    for (int slot = 0; slot < other->usedSlots(); ++slot) {
        if (const XMLWindow *window = other->m_windows[size_t(slot)].get())
            m_windows[size_t(slot)] = window->clone();
    }
    id = other->id;
    std::memcpy(Name, other->Name, sizeof Name);
    WindowCount = other->WindowCount;
    return 0;
}

std::unique_ptr<XMLTask> XMLTask::clone() const
{
    auto copy = std::make_unique<XMLTask>();
    if (copy->copyFrom(this) != 0)
        return nullptr;
    return copy;
}
