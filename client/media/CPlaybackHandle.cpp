#include "CPlaybackHandle.h"

void CPlaybackHandle::OnTaskReply(const TaskRecord &, const TaskRecord &) {}

void CPlaybackHandle::HandleNotify(const TaskRecord &) {}
