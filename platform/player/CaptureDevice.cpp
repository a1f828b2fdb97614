/*
 * Picks the device that supplies talk audio: an installed factory decides alone, otherwise the
 * choice rests on whether the system reports an audio input.
 */
#include "CaptureDevice.h"

#include "AppPaths.h"
#include "AudioSourceCapture.h"
#include "MediaFileCapture.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <mutex>

namespace torvin::player {

namespace {
std::mutex g_factoryMutex;
CaptureFactory g_factory;
} // namespace

void setCaptureFactory(CaptureFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}

std::unique_ptr<CaptureDevice> makeCaptureDevice()
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    // The factory runs with the mutex held, so it must not call setCaptureFactory or
    // makeCaptureDevice: std::mutex is not recursive.
    if (g_factory)
        return g_factory();
    // Without a microphone the talk sends the installation's sample sound.
    if (QMediaDevices::defaultAudioInput().isNull())
        return makeMediaFileCapture(AppPaths::inAppDir(QStringLiteral("media/audio.alaw")));
    return std::make_unique<AudioSourceCapture>();
}

} // namespace torvin::player
