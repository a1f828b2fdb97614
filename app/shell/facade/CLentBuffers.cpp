/*
 * Keeps lent buffers in a map keyed by their own address, which makes the raw pointer the only
 * handle a borrower needs. lend() stores the owner, release() removes and frees it, and one mutex
 * guards the map throughout. A second release of the same pointer finds no entry and returns
 * false, unless that address has been lent again since.
 */
#include "CLentBuffers.h"

#include "HandOver.h"

char *CLentBuffers::lend(size_t size)
{
    // make_unique zeroes the array; a size of 0 still gets one byte, so the pointer refers to real
    // storage.
    auto buffer = std::make_unique<char[]>(size == 0 ? 1 : size);
    // Read before the move below, which leaves buffer null.
    char *raw = buffer.get();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers[raw] = std::move(buffer);
    return raw;
}

bool CLentBuffers::release(const char *buffer)
{
    // The library's answer came here through a queued signal.
    handover::received(buffer);
    // Declared before the lock and so destroyed after it: the memory is freed once the mutex is
    // released, which keeps the locked section short.
    std::unique_ptr<char[]> taken;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_buffers.find(buffer);
    if (it == m_buffers.end())
        return false;
    taken = std::move(it->second);
    m_buffers.erase(it);
    return true;
}

bool CLentBuffers::holds(const char *buffer) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffers.count(buffer) != 0;
}

size_t CLentBuffers::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffers.size();
}
