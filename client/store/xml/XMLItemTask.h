#pragma once

#include <cstdint>
#include <memory>

// An item of a project timetable: a task started at beginTime and ended at
// endTime.
class XMLItemTask
{
public:
    XMLItemTask(int32_t taskId = 0, int32_t beginTime = 0, int32_t endTime = 0)
        : taskId(taskId), beginTime(beginTime), endTime(endTime)
    {
    }
    virtual ~XMLItemTask() = default;

    std::unique_ptr<XMLItemTask> clone() const { return std::make_unique<XMLItemTask>(*this); }

    int32_t taskId;
    int32_t beginTime;
    int32_t endTime;
};
