#pragma once

#include <QString>

class ConfigRecord;

// The service ports of the common network record, shared by the TCP/IP and
// the RTSP page: the corrections of a port field while it is edited and the
// conflict check before a save.
class NetPorts
{
public:
    static constexpr int TcpPort = 88;
    static constexpr int HttpPort = 84;
    static constexpr int RtspPort = 2680;
    static constexpr int OnvifPort = 552;
    static constexpr int OnvifSupported = 3;

    enum Negative
    {
        NegativeToOne,
        NegativeStays
    };
    // The text a port field must show instead of text, or text itself: 0,
    // an empty text or one that is no number becomes "1", a value above
    // 65535 "65535".
    static QString corrected(const QString &text, Negative negative);

    // The ports of the record (the ONVIF port only where the device has one)
    // must avoid the device's reserved ports and each other; the first
    // failure is shown as a toast with texts translated in context.
    static bool checkConflict(const ConfigRecord &record, const char *context);
};
