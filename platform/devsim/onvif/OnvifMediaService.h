#pragma once

#include "OnvifSoapAnswer.h"

#include <QByteArray>
#include <QString>

class OnvifXmlNode;

namespace devsim {

struct Device;

// The simulated camera's media (Media1 and Media2) and imaging services: two profiles per
// channel (main and sub stream), each with its video source, its encoder
// and, on cameras, the channel's PTZ configuration; stream URIs on the
// camera's RTSP server and snapshots of the picture being streamed.
namespace OnvifMedia {

// *handled false: the operation belongs to no media or imaging service.
OnvifSoapAnswer::Answer handle(const OnvifXmlNode &action, const Device &d, const QString &path, int httpPort,
                               int rtspPort, bool *handled);
// The Media2 service (H.265 streams are told only here); unknown operations
// are answered as not supported.
OnvifSoapAnswer::Answer handleMedia2(const OnvifXmlNode &action, const Device &d, int httpPort, int rtspPort);
// A "Profile_<channel>_<stream>" token of the device.
bool profileOf(const QString &token, const Device &d, int *channel, int *stream);
// The snapshot path GetSnapshotUri gives, read back.
bool snapshotPath(const QString &path, const Device &d, int *channel, int *stream);
// A JPEG of the stream's picture at this moment of its loop; empty when it cannot be made.
QByteArray snapshotJpeg(const Device &d, int channel, int stream);

} // namespace OnvifMedia
} // namespace devsim
