#pragma once

#include "FaceRecord.h"
#include "HalvoClient.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class CMyThread;
class QListWidget;

// The cropped faces of the latest detections, newest first, captioned with
// sex and age. A producer deposits a batch (the face records and the picture
// they were found in); the panel's worker publishes it through the facade,
// which hands it back to every face panel on the GUI thread. The GUI thread
// only cuts the faces; the worker writes their crop files, since a file
// write can block for long on a busy disk.
class CAiFaceRightInfoWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxPictureWidth = 4096;
    static constexpr int MaxPictureHeight = 2048;
    static constexpr int RowHeight = 110;

    explicit CAiFaceRightInfoWidget(QWidget *parent = nullptr);
    ~CAiFaceRightInfoWidget() override;

    // Producer thread: deposits a batch of FaceRecord::BatchRoom records and
    // its picture (3 bytes a pixel, blue, green, red) for publishing; a
    // deposit before the last one went out replaces it. False (nothing
    // deposited) for a picture larger than 4096 x 2048 or without pixels.
    bool setFaceInfoData(int count, const Halvo_AIFaceInfo_CV_Face *faces, const unsigned char *picture, int width,
                         int height, int pending);

    QListWidget *list() const { return m_list; }
    int maxShowFaceInfoNum() const { return m_maxRows; }
    // The crop file of a record's index in its batch.
    static QString cropPath(int index);
    // Crops handed to the worker and not yet written.
    bool cropsPending();
    // Test seam: called by the worker before it writes a crop file.
    static void setBeforeCropWriteForTesting(std::function<void()> hook);

public slots:
    void onGetMaxShowFaceInfoNum(int nHeight);
    void SetAllAiFaceInfo(int nCount, Halvo_AIFaceInfo_CV_Face *aifaceInfo_CV_Face, unsigned char *pImageInfo,
                          int nWidth, int nHeight);

private:
    static int32_t publishLoop(void *panel);
    void publish();
    void batchHandled();
    // Cuts face k out of the panel's picture; false when its rectangle does
    // not lie inside the picture.
    bool crop(int k, int width, int height, QImage *cropped);
    // Worker: writes the crops handed to it, oldest first; m_mutex held on
    // entry and on return.
    void saveCrops(std::unique_lock<std::mutex> &lock);

    CMyThread *m_worker = nullptr;
    std::atomic<bool> m_stop{false};
    QListWidget *m_list = nullptr;
    QString m_female;
    QString m_male;
    int m_maxRows = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_pending = 0;
    bool m_inFlight = false;                          // a published batch not yet handled by the panels
    std::vector<std::pair<QString, QImage>> m_toSave; // crop files for the worker to write
    bool m_saving = false;                            // the worker is writing crops

    // Face records (room for a batch, zeroed) and a picture of up to
    // 4096 x 2048 pixels (zeroed), allocated once.
    struct Batch
    {
        std::vector<Halvo_AIFaceInfo_CV_Face> faces =
            std::vector<Halvo_AIFaceInfo_CV_Face>(FaceRecord::BatchRoom, Halvo_AIFaceInfo_CV_Face{});
        std::vector<uint8_t> picture = std::vector<uint8_t>(size_t(MaxPictureWidth) * MaxPictureHeight * 3, 0);
        int count = -1;
        int width = MaxPictureWidth;
        int height = MaxPictureHeight;
        size_t used = 0; // bytes of picture the last one filled
        void setPicture(const unsigned char *bytes, int w, int h);
    };
    Batch m_staged; // what the producer deposited last (under the mutex)
    Batch m_shown;  // what the last signal carries (the worker writes it only between batches)
};
