#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

struct CAviWriter;
typedef struct Quendle *QuendleHandle;

// The local record files of one decode channel: the plain recording (manual
// and schedule), the motion and the alarm recording. The maker's H.264
// streams are cut into frames by the stream reader and written as AVI; a
// maker H.265 stream is recorded raw into ".h265" files, other vendors'
// streams raw as delivered.
//
// Start, stop and queries run on the monitor module's threads, Feed on the
// connection's stream thread; one lock serialises them.
class CChannelRecorder
{
public:
    enum Kind : int
    {
        Plain = 0,
        Motion = 1,
        Alarm = 2,
    };
    static constexpr int kKinds = 3;

    CChannelRecorder() = default;
    // Finishes every file still open.
    ~CChannelRecorder();
    CChannelRecorder(const CChannelRecorder &) = delete;
    CChannelRecorder &operator=(const CChannelRecorder &) = delete;

    static bool IsAviPath(const std::string &path);

    // A running kind keeps its file. False when the folder or file cannot be
    // made, or the path is longer than the file system takes.
    bool Start(Kind kind, const char *path);
    // isH265: the stream is H.265 (its file then ends in .h265). True when
    // a file was closed.
    bool Stop(Kind kind, bool *isH265);
    bool IsRecording(Kind kind);
    // The AVI path of the kind's file, empty for raw files.
    std::string Path(Kind kind);
    // True once the kind's file reached its size limit and waits to be cut.
    bool IsFull(Kind kind);
    // True once a write or the finish of the kind's file failed, until the
    // kind starts again.
    bool HasFailed(Kind kind);
    // The most bytes an AVI file may grow to (tests cut earlier).
    void SetSizeLimit(int64_t bytes);

    // The stream reader of the maker's streams; recreating or closing it
    // forgets the codec.
    void OpenReader();
    void CloseReader();
    // Stream bytes after the player has them.
    void Feed(int vendorType, const uint8_t *data, int length);
    // Closing the stream finishes every file.
    void StopAll();

    // The codec the stream reader reported: -1 not yet, 2 H.264, 5 H.265.
    int Codec();

private:
    struct File
    {
        std::FILE *file = nullptr;
        CAviWriter *avi = nullptr;
        std::string path; // kept for AVI files
        bool full = false;
        bool failed = false;
    };

    bool StartLocked(Kind kind, const std::string &path);
    bool CloseLocked(Kind kind);
    void WriteRawLocked(Kind kind, const uint8_t *data, size_t length);
    void FeedMakerLocked(const uint8_t *data, int length);
    void SwitchToH265Locked();

    std::mutex m_lock;
    File m_files[kKinds];
    QuendleHandle m_reader = nullptr;
    int m_codec = -1;
    bool m_gateOpen = false;
    std::vector<uint8_t> m_held; // the plain kind's raw file lags one chunk behind
    int64_t m_sizeLimit = 0;
};
