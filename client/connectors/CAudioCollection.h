#pragma once

#include "QMyIODevice.h"

#include <QObject>

class QAudioSource;

// Microphone capture through Qt multimedia: 8000 Hz, one channel, 16-bit
// signed PCM from the default audio input, each block handed to a callback.
// Opened and closed through its signals, which reach its slots on the
// object's own thread and wait for them (a blocking queued connection): emit
// them from another thread. Nothing in the library creates it; the talk
// path captures through the media engine.
class CAudioCollection : public QObject
{
    Q_OBJECT
public:
    static CAudioCollection *Instance();
    static void UnInstance();

    bool IsOpen() const { return m_input != nullptr; }
    // The device that takes the input's blocks.
    QMyIODevice *Sink() { return &m_sink; }

signals:
    // result: 1 capturing (or already), 0 when the format is not supported
    // or no input is there.
    void sig_OpenAudioRecord(QMyIODevice::BlockCallback callback, int bitsPerSample, int samplesPerSecond, int length,
                             int reserved, void *user, int *result);
    void sig_CloseAudioRecord(int *result);

public slots:
    void slot_OpenAudioRecord(QMyIODevice::BlockCallback callback, int bitsPerSample, int samplesPerSecond, int length,
                              int reserved, void *user, int *result);
    void slot_CloseAudioRecord(int *result);
    void slot_ReadBuffer();

private:
    CAudioCollection();
    ~CAudioCollection() override;

    QMyIODevice m_sink;
    QAudioSource *m_input = nullptr;
};
