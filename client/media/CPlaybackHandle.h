#pragma once

#include "api/LazySingleton.h"
#include "api/TaskRecord.h"

// The front end of playback and downloads; its operations come with the
// playback work.
class CPlaybackHandle : public LazySingleton<CPlaybackHandle>
{
public:
    void OnTaskReply(const TaskRecord &request, const TaskRecord &reply);
    void HandleNotify(const TaskRecord &notification);

private:
    friend class LazySingleton<CPlaybackHandle>;
    CPlaybackHandle() = default;
};
