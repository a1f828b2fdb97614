#pragma once

#include "IPlaybackListener.h"
#include "api/CProcessBase.h"
#include "connectors/ISocketInterFace.h"

#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class CPlaybackSession;

// Record search, remote playback and downloads (codes 402 to 415). Keeps
// one session per device channel and kind; its handlers run on its own thread,
// the sessions and connectors report to it from theirs.
class CPlayBackMdl : public CProcessBase, public IPlaybackListener
{
public:
    explicit CPlayBackMdl(CProcessBase *parent);
    ~CPlayBackMdl() override;

    void OnPlaybackEvent(int code, CPlaybackSession *session, int value) override;

    static QString SessionKey(int deviceId, int channel, int kind);
    // The session of a key, or null; tests read its state.
    CPlaybackSession *FindSession(const QString &key);

protected:
    int HandleRequest(const TaskEnvelope &envelope) override;
    void HandleNotify(const TaskEnvelope &envelope) override;

private:
    // One query's context: kept until the connector's last callback of that
    // query, or until a newer search makes its results void.
    struct QueryContext
    {
        CPlayBackMdl *module = nullptr;
        int serial = 0;
        int deviceId = 0;
    };

    int QueryRecordFiles(const TaskEnvelope &envelope);
    static void OnRecordFiles(int32_t key, RecordFileItem *items, int32_t count, void *user);
    void RecordFiles(int contextId, RecordFileItem *items, int count);
    int StartSession(const TaskEnvelope &envelope);
    int StopSession(const TaskEnvelope &envelope);
    int SessionCall(const TaskEnvelope &envelope, int listId, int code);
    CPlaybackSession *FindOrCreate(const QString &key);
    void RemoveSession(const QString &key);
    void PostToApp(TaskRecord &task);
    void Answer(const TaskEnvelope &request, int result);
    void RaiseClient(int code, int p1, int p2, int p3, const QByteArray &text);

    std::mutex m_sessionMutex;
    std::map<QString, std::unique_ptr<CPlaybackSession>> m_sessions;

    std::mutex m_queryMutex;
    std::atomic<int> m_lastSerial{-1};
    int m_nextContext = 1;
    std::map<int, QueryContext> m_queries;
};
