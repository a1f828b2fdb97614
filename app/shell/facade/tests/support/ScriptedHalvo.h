#pragma once

#include "HalvoApi.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QVariant>

#include <cstring>
#include <functional>
#include <type_traits>

namespace facadetest {

// One value as a test compares it: integers, enums and bools as qlonglong,
// texts as their bytes (null as an invalid QVariant), other pointers as
// their address, records by value as their raw bytes.
// With textPointers false, char pointers too are taken as addresses.
template <typename T> QVariant toVariant(const T &v, bool textPointers = true)
{
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, const char *> || std::is_same_v<D, char *>) {
        if (!textPointers)
            return QVariant::fromValue(reinterpret_cast<quintptr>(v));
        return v ? QVariant(QByteArray(v)) : QVariant();
    } else if constexpr (std::is_pointer_v<D>) {
        return QVariant::fromValue(reinterpret_cast<quintptr>(v));
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        return QVariant(qlonglong(v));
    } else if constexpr (std::is_same_v<D, QString> || std::is_same_v<D, QByteArray>) {
        return QVariant(v);
    } else if constexpr (std::is_trivially_copyable_v<D>) {
        return QVariant(QByteArray(reinterpret_cast<const char *>(&v), int(sizeof v)));
    } else {
        return QVariant::fromValue(v);
    }
}

// The raw bytes of a record, as toVariant gives them.
template <typename T> QByteArray recordBytes(const T &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), int(sizeof record));
}

// A stand-in for HalvoClient: every export records its call and answers
// with a scripted handler, else with the result set for it (0 by default).
// Init keeps the client callback, so raise() sends events through the same
// path the library uses. Any thread.
class ScriptedHalvo
{
public:
    struct Call
    {
        QByteArray name;
        QVariantList args;
    };

    // One optional handler per export, typed like the export.
    struct Handlers
    {
#define HALVO_SCRIPTED_HANDLER(name) std::function<std::remove_pointer_t<decltype(&::Halvo_Client_##name)>> name;
        HALVO_FACADE_EXPORTS(HALVO_SCRIPTED_HANDLER)
#undef HALVO_SCRIPTED_HANDLER
    };

    static ScriptedHalvo &instance();

    // Forgets calls, results and handlers; Init keeps the callback again.
    void reset();
    HalvoApi table() const;

    Handlers handlers;
    void setResult(const QByteArray &name, int result);
    int result(const QByteArray &name) const;

    QList<Call> calls() const;
    QList<Call> callsTo(const QByteArray &name) const;
    void record(const QByteArray &name, QVariantList args);

    // Calls the client callback as the library would, on the calling thread.
    void raise(int category, int code, int param1 = 0, int param2 = 0, int param3 = 0, intptr_t data = 0,
               intptr_t param4 = 0, intptr_t param5 = 0);
    // raise() on a thread of its own, joined before it returns.
    void raiseFromWorker(int category, int code, int param1 = 0, int param2 = 0, int param3 = 0, intptr_t data = 0,
                         intptr_t param4 = 0, intptr_t param5 = 0);
    bool hasCallback() const;

private:
    ScriptedHalvo();

    mutable QMutex m_mutex;
    QList<Call> m_calls;
    QHash<QByteArray, int> m_results;
    ClientEventCallback m_callback = nullptr;
    void *m_user = nullptr;
};

} // namespace facadetest
