/*
 * Records from the default audio input on a worker thread and delivers blocks of fixed size.
 * start() launches the thread and waits until the device has opened or failed; stop() ends the
 * thread's event loop, waits for it and frees it. The handler runs on the worker thread.
 */
#include "AudioSourceCapture.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QEventLoop>
#include <QIODevice>
#include <QMediaDevices>
#include <QSemaphore>

namespace torvin::player {

bool AudioSourceCapture::start(int bitsPerSample, int sampleRate, int blockBytes, BlockHandler onBlock)
{
    if (m_thread || bitsPerSample != 16 || sampleRate <= 0 || blockBytes <= 0 || !onBlock)
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;
    bool started = false;
    QSemaphore ready;
    // started and ready are captured by reference, which holds because start() stays blocked in
    // acquire() until the worker releases.
    m_thread = QThread::create([&started, &ready, device, format, blockBytes, onBlock]() {
        QAudioSource source(device, format);
        QIODevice *io = source.start();
        started = io != nullptr;
        QByteArray pending;
        if (io) {
            QObject::connect(io, &QIODevice::readyRead, io, [io, &pending, blockBytes, onBlock]() {
                pending.append(io->readAll());
                // With blocks of 640 bytes, 1500 pending bytes give two blocks and leave 220 for
                // the next read.
                while (pending.size() >= blockBytes) {
                    onBlock(pending.left(blockBytes));
                    pending.remove(0, blockBytes);
                }
            });
        }
        ready.release(); // the caller's locals are not touched after this
        if (io) {
            QEventLoop loop;
            loop.exec();
            source.stop();
        }
    });
    m_thread->start();
    ready.acquire();
    // The worker returns by itself when the device did not open; stop() still has to join and
    // delete it.
    if (!started)
        stop();
    return started;
}

void AudioSourceCapture::stop()
{
    if (!m_thread)
        return;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

} // namespace torvin::player
