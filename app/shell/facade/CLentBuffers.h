#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

// Buffers the facade lends the library for a request that the library
// answers later. Each stays valid until its receiver gives it back, or
// until the facade, having stopped the library, goes. Any thread.
class CLentBuffers
{
public:
    // A zeroed buffer of size bytes, kept until released.
    char *lend(size_t size);
    // Takes a buffer back; false for a pointer this table did not lend.
    bool release(const char *buffer);
    bool holds(const char *buffer) const;
    size_t count() const;

private:
    mutable std::mutex m_mutex;
    std::map<const char *, std::unique_ptr<char[]>> m_buffers;
};
