#pragma once

#include "AudioOutput.h"

#include <QObject>
#include <map>

class QAudioSink;
class QIODevice;
class QThread;

namespace torvin::player {

// Plays the ports' sound on the system's default audio output, one output
// per port, from a thread of its own. A program installs it with
// setAudioSink(); without an output device it stays silent.
class QtAudioSink : public AudioSink
{
public:
    QtAudioSink();
    ~QtAudioSink() override;
    void play(int port, const int16_t *samples, int count, int sampleRate) override;

private:
    struct Output
    {
        QAudioSink *sink = nullptr;
        QIODevice *io = nullptr;
        int rate = 0;
    };
    void write(int port, const QByteArray &pcm, int sampleRate); // audio thread

    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;    // lives in the audio thread
    std::map<int, Output> m_outputs; // audio thread only
};

} // namespace torvin::player
