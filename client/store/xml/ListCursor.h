#pragma once

#include <cstddef>
#include <memory>

// The first/next walk of a list: first puts the cursor on the first element,
// next moves it one on; both give the element there, or none once the
// cursor is past the end. The cursor is a position, so a list that changes
// between the calls never leaves it dangling. Works on lists of owned
// objects (the object is given) and on lists of values.
class ListCursor
{
public:
    template <typename List> auto first(List &list)
    {
        m_pos = 0;
        return at(list);
    }
    template <typename List> auto next(List &list)
    {
        if (m_pos < size_t(list.size()))
            ++m_pos;
        return at(list);
    }
    template <typename List> auto at(List &list) const
    {
        using Element = decltype(address(list[0]));
        return m_pos < size_t(list.size()) ? address(list[m_pos]) : Element(nullptr);
    }
    void toEnd() { m_pos = kEnd; }

private:
    template <typename T> static T *address(std::unique_ptr<T> &p) { return p.get(); }
    template <typename T> static T *address(const std::unique_ptr<T> &p) { return p.get(); }
    template <typename T> static T *address(T &value) { return &value; }
    template <typename T> static const T *address(const T &value) { return &value; }

    static constexpr size_t kEnd = static_cast<size_t>(-1);
    size_t m_pos = kEnd;
};

// The walks that hand out copies: 0 with the element copied out, -1 when
// the cursor is past the end.
template <typename T> int copyOut(const T *at, T *out)
{
    if (!at)
        return -1;
    if (out)
        *out = *at;
    return 0;
}
