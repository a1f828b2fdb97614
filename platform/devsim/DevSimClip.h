#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace devsim {

// An Annex-B elementary stream split into access units (one per picture),
// loaded once per file and shared by every stream that plays it.
class Clip
{
public:
    struct Frame
    {
        int offset = 0;
        int length = 0;
        bool key = false;
    };

    // Null when the file is missing or holds no picture.
    static std::shared_ptr<const Clip> load(const QString &path, bool h265);
    // Raw bytes (for audio); cached like clips.
    static std::shared_ptr<const QByteArray> loadRaw(const QString &path);

    bool h265() const { return m_h265; }
    const std::vector<Frame> &frames() const { return m_frames; }
    const char *frameData(size_t i) const { return m_data.constData() + m_frames[i].offset; }
    const QByteArray &data() const { return m_data; }

    // Splits a stream into access units: a picture starts at an access-unit
    // delimiter, a parameter set or SEI after a picture, or the first slice
    // of a picture.
    static std::vector<Frame> split(const QByteArray &data, bool h265);

private:
    QByteArray m_data;
    std::vector<Frame> m_frames;
    bool m_h265 = false;
};

} // namespace devsim
