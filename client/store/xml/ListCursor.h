#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The first/next walk of an owned list: first puts the cursor on the first
// element, next moves it one on; both give the element there, or none once
// the cursor is past the end. The cursor is a position, so a list that
// changes between the calls never leaves it dangling.
template <typename T> class ListCursor
{
public:
    using List = std::vector<std::unique_ptr<T>>;

    T *first(const List &list)
    {
        m_pos = 0;
        return at(list);
    }
    T *next(const List &list)
    {
        if (m_pos < list.size())
            ++m_pos;
        return at(list);
    }
    T *at(const List &list) const { return m_pos < list.size() ? list[m_pos].get() : nullptr; }
    void toEnd() { m_pos = kEnd; }

private:
    static constexpr size_t kEnd = static_cast<size_t>(-1);
    size_t m_pos = kEnd;
};
