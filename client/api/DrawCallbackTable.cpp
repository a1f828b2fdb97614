/*
 * Holds the registered callbacks in one process-wide table, whose mutex covers each store and each
 * read. Readers get a copy of the entry, so callback and user data come from the same registration
 * and the lock is free again before the caller uses them.
 */
#include "DrawCallbackTable.h"

DrawCallbackTable &DrawCallbackTable::Instance()
{
    static DrawCallbackTable table;
    return table;
}

int DrawCallbackTable::Register(int kind, int index, void *callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (kind == 0) {
        if (index >= 0 && index < kDrawSlots)
            m_draw[index] = Entry{callback, user};
    } else if (kind == 1 || kind == 2) {
        m_other[kind - 1] = Entry{callback, user};
    }
    return 1;
}

DrawCallbackTable::Entry DrawCallbackTable::DrawEntry(int slot) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (slot < 0 || slot >= kDrawSlots)
        return {};
    return m_draw[slot];
}

DrawCallbackTable::Entry DrawCallbackTable::DrawEntryForPort(int port) const
{
    // Ports 0-63 give slot 0 and 64-127 slot 1; port 256 gives slot 4, which DrawEntry answers
    // with an empty entry. Negative ports are caught first because integer division would turn -1
    // into slot 0.
    return port < 0 ? Entry{} : DrawEntry(port / 64);
}

DrawCallbackTable::Entry DrawCallbackTable::OtherEntry(int kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (kind != 1 && kind != 2)
        return {};
    return m_other[kind - 1];
}
