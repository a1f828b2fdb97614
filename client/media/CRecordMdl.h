#pragma once

#include <atomic>

// The local-recording module. No queue of its own: its workers start when the
// user's data has loaded and stop at shut-down. The workers come with the
// recording engine; until then starting and stopping only keep the flag.
class CRecordMdl
{
public:
    CRecordMdl() = default;
    ~CRecordMdl();

    void startRecordThread();
    // Sets the stop flag and waits for the workers.
    void stopRecordThread();

    bool isStopped() const { return m_stop.load(); }

private:
    std::atomic<bool> m_stop{true};
};
