#pragma once

#include <cstdint>
#include <mutex>

// The callbacks registered with Halvo_Client_RegisterAllCallback: four draw
// slots (kind 0), chosen by a decode port / 64, and what kinds 1 and 2 give,
// kept apart so that they never change what a draw slot delivers.
class DrawCallbackTable
{
public:
    static constexpr int kDrawSlots = 4;

    struct Entry
    {
        void *callback = nullptr;
        void *user = nullptr;
    };

    static DrawCallbackTable &Instance();

    // Result of the export: always 1. Kinds other than 0, 1 and 2, and draw
    // slots outside 0..3, change nothing.
    int Register(int kind, int index, void *callback, void *user);
    // The draw slot of a decode port; empty for ports of 256 and above.
    Entry DrawEntryForPort(int port) const;
    Entry DrawEntry(int slot) const;
    Entry OtherEntry(int kind) const;

private:
    mutable std::mutex m_mutex;
    Entry m_draw[kDrawSlots];
    Entry m_other[2];
};
