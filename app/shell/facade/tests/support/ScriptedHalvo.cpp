/*
 * Plays the client library for tests: table() fills a HalvoApi with one generated function per
 * export, and each of them records its call before it answers. The answer comes from the handler
 * in that export's slot, else from the number stored under its name. Everything goes through the
 * one instance(), whose mutex guards the call list, the results and the stored callback. raise()
 * reaches a client only between an Init and the UnInit or reset() that follows.
 */
#include "ScriptedHalvo.h"

#include <QMutexLocker>

#include <thread>

namespace facadetest {

namespace {

// A string literal cannot be a template argument, so each export name gets a static array whose
// address can be one.
struct Names
{
#define HALVO_SCRIPTED_NAME(name) static constexpr char name[] = #name;
    HALVO_FACADE_EXPORTS(HALVO_SCRIPTED_NAME)
#undef HALVO_SCRIPTED_NAME
};

template <typename F> struct Trampoline;

template <typename R, typename... A> struct Trampoline<R (*)(A...)>
{
    template <std::function<R(A...)> ScriptedHalvo::Handlers::*Slot, const char *Name> static R call(A... args)
    {
        ScriptedHalvo &s = ScriptedHalvo::instance();
        // Recorded before the handler runs, so a handler that looks at calls() finds its own call
        // there.
        s.record(QByteArray(Name), QVariantList{toVariant(args)...});
        // The copy keeps the function alive while it runs, even if the handler calls reset() or
        // replaces its own slot.
        const std::function<R(A...)> handler = s.handlers.*Slot;
        if (handler)
            return handler(args...);
        if constexpr (!std::is_void_v<R>)
            return R(s.result(QByteArray(Name)));
    }
};

} // namespace

ScriptedHalvo &ScriptedHalvo::instance()
{
    static ScriptedHalvo s;
    return s;
}

ScriptedHalvo::ScriptedHalvo()
{
    reset();
}

void ScriptedHalvo::reset()
{
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
        m_results.clear();
        m_callback = nullptr;
        m_user = nullptr;
    }
    handlers = Handlers();
    // Init and UnInit have handlers from the start, so setResult() for these two names has no
    // effect until a test clears the slot.
    handlers.Init = [this](int, ClientEventCallback callback, void *user, int) {
        QMutexLocker lock(&m_mutex);
        m_callback = callback;
        m_user = user;
        return 0;
    };
    handlers.UnInit = [this]() {
        QMutexLocker lock(&m_mutex);
        m_callback = nullptr;
        m_user = nullptr;
        return 0;
    };
}

HalvoApi ScriptedHalvo::table() const
{
    HalvoApi api;
#define HALVO_SCRIPTED_ENTRY(name)                                                                                     \
    api.name = &Trampoline<decltype(&::Halvo_Client_##name)>::template call<&Handlers::name, Names::name>;
    HALVO_FACADE_EXPORTS(HALVO_SCRIPTED_ENTRY)
#undef HALVO_SCRIPTED_ENTRY
    return api;
}

void ScriptedHalvo::setResult(const QByteArray &name, int result)
{
    QMutexLocker lock(&m_mutex);
    m_results.insert(name, result);
}

int ScriptedHalvo::result(const QByteArray &name) const
{
    QMutexLocker lock(&m_mutex);
    return m_results.value(name, 0);
}

QList<ScriptedHalvo::Call> ScriptedHalvo::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QList<ScriptedHalvo::Call> ScriptedHalvo::callsTo(const QByteArray &name) const
{
    QList<Call> out;
    for (const Call &c : calls())
        if (c.name == name)
            out.append(c);
    return out;
}

void ScriptedHalvo::record(const QByteArray &name, QVariantList args)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append(Call{name, std::move(args)});
}

void ScriptedHalvo::raise(int category, int code, int param1, int param2, int param3, intptr_t data, intptr_t param4,
                          intptr_t param5)
{
    ClientEventCallback callback;
    void *user;
    {
        // The lock ends before the callback runs: QMutex is not recursive, and a callback that
        // calls an export would block in record().
        QMutexLocker lock(&m_mutex);
        callback = m_callback;
        user = m_user;
    }
    if (callback)
        callback(category, code, param1, param2, param3, data, param4, param5, user);
}

// The join means the callback has finished on return, so it must not wait for the calling thread.
void ScriptedHalvo::raiseFromWorker(int category, int code, int param1, int param2, int param3, intptr_t data,
                                    intptr_t param4, intptr_t param5)
{
    std::thread worker([=] { raise(category, code, param1, param2, param3, data, param4, param5); });
    worker.join();
}

bool ScriptedHalvo::hasCallback() const
{
    QMutexLocker lock(&m_mutex);
    return m_callback != nullptr;
}

} // namespace facadetest
