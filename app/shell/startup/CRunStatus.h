#pragma once

#include <QString>

#include <atomic>
#include <functional>

// Selvane's run status, the key "Selvane/RunStatus" of config.ini: the whole
// run-time contract between Selvane and the recording-plan page. Every read
// and write takes a lock beside config.ini, which a writer of the stop
// request takes too, so a read followed by a write is never split by it.
class CRunStatus
{
public:
    static constexpr const char *Key = "Selvane/RunStatus";
    static constexpr int Exited = 0;
    static constexpr int Starting = 2;
    static constexpr int LoginFailed = 3;
    static constexpr int NoRecordRight = 4;
    static constexpr int Running = 5;
    static constexpr int StopRequest = 7;

    explicit CRunStatus(const QString &iniPath);

    QString lockPath() const;
    // The stored value, fallback when the key is missing.
    int read(int fallback) const;
    // Replaces whatever an earlier instance left behind; only the instance
    // that has just taken Selvane's instance lock calls it.
    void reset(int value);
    // Runs acquire (taking Selvane's instance lock) under the status lock and,
    // when it succeeds, resets the key in the same hold: a stop writer that saw
    // the instance lock taken writes only after the reset. Answers acquire's.
    bool resetOnceAcquired(const std::function<bool()> &acquire, int value);
    // Writes value unless a stop request stands that this instance has not
    // acted on yet; answers whether it wrote.
    bool write(int value);
    // This instance acts on the stop request: later writes may replace it.
    void acceptStop() { m_stopAccepted = true; }
    bool stopAccepted() const { return m_stopAccepted; }

    // The stop request as the recording-plan page writes it.
    static bool requestStop(const QString &iniPath);

private:
    bool update(int value, bool force);

    QString m_path;
    std::atomic<bool> m_stopAccepted{false};
};
