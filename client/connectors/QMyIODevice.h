#pragma once

#include <QIODevice>

#include <mutex>

// The sink an audio input writes its captured blocks into: each write is
// handed to the stored callback (block, length, user) when both callback
// and user are set; reading gives nothing.
class QMyIODevice : public QIODevice
{
    Q_OBJECT
public:
    using BlockCallback = void (*)(const char *block, int length, void *user);
    explicit QMyIODevice(QObject *parent = nullptr);
    void SetCallback(BlockCallback callback, void *user);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    std::mutex m_mutex;
    BlockCallback m_callback = nullptr;
    void *m_user = nullptr;
};
