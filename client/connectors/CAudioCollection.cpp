/*
 * Runs one microphone capture at a time for the whole process. An open or close signal is carried
 * to the matching slot, which starts or stops the audio source; the source writes its blocks into
 * the sink, and the sink holds the callback.
 */
#include "CAudioCollection.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

namespace {

CAudioCollection *g_instance = nullptr;

} // namespace

CAudioCollection *CAudioCollection::Instance()
{
    if (!g_instance)
        g_instance = new CAudioCollection;
    return g_instance;
}

void CAudioCollection::UnInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

CAudioCollection::CAudioCollection()
{
    // The emitter sleeps until the slot returns, so the result pointer may refer to its stack.
    // Emitting from the object's own thread would deadlock.
    connect(this, &CAudioCollection::sig_OpenAudioRecord, this, &CAudioCollection::slot_OpenAudioRecord,
            Qt::BlockingQueuedConnection);
    connect(this, &CAudioCollection::sig_CloseAudioRecord, this, &CAudioCollection::slot_CloseAudioRecord,
            Qt::BlockingQueuedConnection);
}

CAudioCollection::~CAudioCollection()
{
    int ignored = 0;
    // The source is a child object, which the base class would delete after m_sink is gone, so it
    // is stopped here while the sink still exists.
    slot_CloseAudioRecord(&ignored);
}

void CAudioCollection::slot_OpenAudioRecord(QMyIODevice::BlockCallback callback, int, int, int, int, void *user,
                                            int *result)
{
    // A second open reports success but keeps the first callback and user pointer.
    if (m_input) {
        if (result)
            *result = 1;
        return;
    }
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull() || !device.isFormatSupported(format)) {
        if (result)
            *result = 0;
        return;
    }
    // The callback is set before the start so that the first block already has a taker.
    m_sink.SetCallback(callback, user);
    if (!m_sink.isOpen())
        m_sink.open(QIODevice::WriteOnly);
    m_input = new QAudioSource(device, format, this);
    m_input->start(&m_sink);
    if (result)
        *result = 1;
}

void CAudioCollection::slot_CloseAudioRecord(int *result)
{
    if (m_input) {
        m_input->stop();
        delete m_input;
        m_input = nullptr;
    }
    m_sink.SetCallback(nullptr, nullptr);
    if (result)
        *result = 1;
}

void CAudioCollection::slot_ReadBuffer() {}
