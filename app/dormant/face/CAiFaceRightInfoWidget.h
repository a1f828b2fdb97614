#pragma once

#include "HalvoClient.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class CMyThread;
class QListWidget;

// The cropped faces of the latest detections, newest first, captioned with
// sex and age. A producer deposits a batch (the face records and the picture
// they were found in); the panel's worker publishes it through the facade,
// which hands it back to every face panel on the GUI thread.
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

public slots:
    void onGetMaxShowFaceInfoNum(int nHeight);
    void SetAllAiFaceInfo(int nCount, Halvo_AIFaceInfo_CV_Face *aifaceInfo_CV_Face, unsigned char *pImageInfo,
                          int nWidth, int nHeight);

private:
    static int32_t publishLoop(void *panel);
    void publish();
    // Cuts face k out of the panel's picture into its crop file; false when
    // its rectangle does not lie inside the picture.
    bool crop(int k, int width, int height);

    CMyThread *m_worker = nullptr;
    std::atomic<bool> m_stop{false};
    QListWidget *m_list = nullptr;
    QString m_female;
    QString m_male;
    int m_maxRows = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_pending = 0;
    std::vector<Halvo_AIFaceInfo_CV_Face> m_faces;
    int m_count = -1;
    std::vector<uint8_t> m_picture;
    int m_width = MaxPictureWidth;
    int m_height = MaxPictureHeight;
};
