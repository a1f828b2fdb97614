#pragma once

#include "FixedText.h"
#include "XMLWindow.h"

#include <array>
#include <cstdint>
#include <memory>

// A numbered, named layout of up to 64 windows. The window count may hold
// any value a file gives; only the slots below it, and never more than the
// 64 there are, are saved or copied.
class XMLTask
{
public:
    static constexpr int kSlots = 64;

    XMLTask(int32_t id = 0, const char *name = nullptr, int32_t windowCount = 0);
    virtual ~XMLTask() = default;

    XMLWindow *getWindow(int32_t slot) const;
    int setWindowCount(int32_t count);
    int resizeWindows(int32_t count);
    int putWindow(std::unique_ptr<XMLWindow> window);
    void clearWindows();
    int copyFrom(const XMLTask *other);
    std::unique_ptr<XMLTask> clone() const;
    int32_t getId() const { return id; }
    void setId(int32_t value) { id = value; }
    int32_t windowCount() const { return WindowCount; }
    // The slots below the window count that exist: 0 to 64.
    int usedSlots() const;
    const char *name() const { return Name; }
    void setName(const char *name) { FixedText::write(Name, name); }

private:
    char Name[64] = {};
    int32_t WindowCount;
    int32_t id;
    std::array<std::unique_ptr<XMLWindow>, kSlots> m_windows;
};
