#pragma once

#include <QByteArray>
#include <QString>

struct AVFormatContext;
struct AVPacket;

namespace torvin::player {

// Writes H.264/H.265 access units into an AVI file as they are (no decoding),
// one picture per chunk, key frames marked in the index.
class AviMuxer
{
public:
    AviMuxer() = default;
    ~AviMuxer();
    AviMuxer(const AviMuxer &) = delete;
    AviMuxer &operator=(const AviMuxer &) = delete;

    bool open(const QString &path, int codec, int width, int height, int frameRate);
    bool write(const QByteArray &accessUnit, bool key);
    // Writes the index; false when the file could not be finished.
    bool close();
    bool isOpen() const { return m_out != nullptr; }
    int frames() const { return int(m_next); }

private:
    AVFormatContext *m_out = nullptr;
    AVPacket *m_packet = nullptr;
    int m_stream = 0;
    int m_frameRate = 25;
    long long m_next = 0;
    bool m_failed = false;
};

} // namespace torvin::player
