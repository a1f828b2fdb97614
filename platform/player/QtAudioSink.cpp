/*
 * Plays 16-bit mono sound through Qt on a dedicated thread. Callers on other threads hand over a
 * copy of their samples as a queued call on a context object living in that thread, where the
 * port's output is opened on demand and written. The output map needs no lock because only that
 * thread touches it.
 */
#include "QtAudioSink.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>

namespace torvin::player {

QtAudioSink::QtAudioSink()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("TorvinAudioOut"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
}

QtAudioSink::~QtAudioSink()
{
    // Blocks until the audio thread has deleted the outputs it created, and only then stops the
    // thread. Running this destructor on the audio thread itself would deadlock.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            for (auto &[port, out] : m_outputs)
                delete out.sink;
            m_outputs.clear();
            delete m_context;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void QtAudioSink::play(int port, const int16_t *samples, int count, int sampleRate)
{
    if (!samples || count <= 0)
        return;
    // Deep copy, two bytes per sample: the caller's buffer may be gone when the queued call runs.
    const QByteArray pcm(reinterpret_cast<const char *>(samples), qsizetype(count) * 2);
    QMetaObject::invokeMethod(
        m_context, [this, port, pcm, sampleRate] { write(port, pcm, sampleRate); }, Qt::QueuedConnection);
}

void QtAudioSink::write(int port, const QByteArray &pcm, int sampleRate)
{
    Output &out = m_outputs[port];
    // The rate is stored before the device checks, so a failed open is not retried for every
    // block.
    if (out.rate != sampleRate) { // once per rate, also when there is no device
        delete out.sink;
        out = Output();
        out.rate = sampleRate;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (device.isNull() || !device.isFormatSupported(format))
            return;
        out.sink = new QAudioSink(device, format);
        out.io = out.sink->start();
    }
    if (out.io)
        out.io->write(pcm);
}

} // namespace torvin::player
