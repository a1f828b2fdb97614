#pragma once

#include <QList>
#include <QSignalSpy>
#include <QVariant>

#include <mutex>

// The arguments of each emission of one signal, like QSignalSpy, for signals
// that another thread emits (the facade's signals from the library's
// threads): QSignalSpy appends on the emitting thread without a lock, so a
// test that reads it meanwhile races with the append. Here each append runs
// under a lock that the reads and the destructor take too.
class SignalLog : private QSignalSpy
{
public:
    template <typename Func>
    SignalLog(const typename QtPrivate::FunctionPointer<Func>::Object *sender, Func signal) : QSignalSpy(sender, signal)
    {
    }
    // Whatever an emission appended is ordered before the list is freed.
    ~SignalLog() override { std::lock_guard<std::mutex> lock(m_mutex); }

    qsizetype size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return QSignalSpy::size();
    }
    // A copy of the emissions so far, in their order.
    QList<QList<QVariant>> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<const QList<QList<QVariant>> &>(*this);
    }

    // The spy's slot, called on the emitting thread.
    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return QSignalSpy::qt_metacall(call, id, arguments);
    }

private:
    mutable std::mutex m_mutex;
};
