/*
 * Collects the text of Qt warnings by swapping in a message handler whose state is static, as Qt
 * takes a plain function pointer, so two instances must not overlap.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

// The warnings logged while it lives, from every thread.
class Warnings
{
public:
    Warnings()
    {
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_lines.clear();
        }
        s_previous = qInstallMessageHandler(&Keep);
    }
    ~Warnings() { qInstallMessageHandler(s_previous); }
    QStringList Lines() const
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_lines;
    }

private:
    static void Keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg) {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_lines << text;
        }
        // Messages of the other types are passed on too, and with s_mutex already released, so the
        // earlier handler never blocks Lines().
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};
