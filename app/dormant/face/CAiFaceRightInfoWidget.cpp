#include "CAiFaceRightInfoWidget.h"

#include "CGlobalLogic.h"
#include "CMyThread.h"
#include "FacePanelList.h"
#include "FaceRecord.h"

#include <QImage>
#include <QListWidget>
#include <QPixmap>

#include <cstring>

CAiFaceRightInfoWidget::CAiFaceRightInfoWidget(QWidget *parent)
    : QWidget(parent), m_faces(FaceRecord::BatchRoom), m_picture(size_t(MaxPictureWidth) * MaxPictureHeight * 3, 0)
{
    std::memset(m_faces.data(), 0, m_faces.size() * sizeof(Halvo_AIFaceInfo_CV_Face));
    m_list = FacePanelList::make(this, QSize(85, 85));
    m_list->setMovement(QListView::Static);
    m_female = tr("Female");
    m_male = tr("Male");
    connect(CGlobalLogic::Instance(), &CGlobalLogic::emitSetAiFaceInfo, this,
            &CAiFaceRightInfoWidget::SetAllAiFaceInfo);
    m_worker = new CMyThread;
    m_worker->setCallback(&CAiFaceRightInfoWidget::publishLoop, this);
    m_stop = false;
    m_worker->start(QThread::InheritPriority);
}

CAiFaceRightInfoWidget::~CAiFaceRightInfoWidget()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The worker only waits on the wake-up or publishes one batch, so it ends
    // at once; it is joined before the buffers it reads go.
    m_worker->waitFinished();
    delete m_worker;
}

QString CAiFaceRightInfoWidget::cropPath(int index)
{
    return CGlobalLogic::Instance()->getCapturePath() + QStringLiteral("/face_image_%1.png").arg(index);
}

bool CAiFaceRightInfoWidget::setFaceInfoData(int count, const Halvo_AIFaceInfo_CV_Face *faces,
                                             const unsigned char *picture, int width, int height, int pending)
{
    if (!faces || !picture || width <= 0 || height <= 0 || width > MaxPictureWidth || height > MaxPictureHeight)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending = pending;
        m_count = count;
        std::memcpy(m_faces.data(), faces, m_faces.size() * sizeof(Halvo_AIFaceInfo_CV_Face));
        m_width = width;
        m_height = height;
        std::memset(m_picture.data(), 0, m_picture.size());
        std::memcpy(m_picture.data(), picture, size_t(width) * size_t(height) * 3);
    }
    m_wake.notify_one();
    return true;
}

int32_t CAiFaceRightInfoWidget::publishLoop(void *panel)
{
    static_cast<CAiFaceRightInfoWidget *>(panel)->publish();
    return 0;
}

// Waits for a deposit (or the stop) instead of polling; each deposit is
// published once.
void CAiFaceRightInfoWidget::publish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        m_wake.wait(lock, [this] { return m_stop || m_pending != 0; });
        if (m_stop)
            break;
        m_pending = 0;
        const int count = m_count;
        const int width = m_width;
        const int height = m_height;
        lock.unlock();
        CGlobalLogic::Instance()->setAiFaceInfo(count, m_faces.data(), m_picture.data(), width, height);
        lock.lock();
    }
}

void CAiFaceRightInfoWidget::onGetMaxShowFaceInfoNum(int nHeight)
{
    m_maxRows = nHeight / RowHeight;
}

bool CAiFaceRightInfoWidget::crop(int k, int width, int height)
{
    const Halvo_AIFaceInfo_CV_Face &f = m_faces[size_t(k)];
    const int x0 = f.CV_Rect_left;
    const int y0 = f.CV_Rect_top;
    const int w = (f.CV_Rect_right - f.CV_Rect_left) / 4 * 4;
    const int h = f.CV_Rect_bottom - f.CV_Rect_top;
    // A rectangle outside the picture is skipped rather than read past it.
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > width || y0 + h > height)
        return false;
    QImage image(w, h, QImage::Format_RGB888);
    for (int i = 0; i < h; ++i) {
        const uint8_t *src = m_picture.data() + (size_t(y0 + i) * size_t(width) + size_t(x0)) * 3;
        uint8_t *dst = image.scanLine(i);
        for (int j = 0; j < w; ++j) {
            dst[j * 3 + 0] = src[j * 3 + 2];
            dst[j * 3 + 1] = src[j * 3 + 1];
            dst[j * 3 + 2] = src[j * 3 + 0];
        }
    }
    return image.save(cropPath(k));
}

void CAiFaceRightInfoWidget::SetAllAiFaceInfo(int nCount, Halvo_AIFaceInfo_CV_Face *faces, unsigned char *, int nWidth,
                                              int nHeight)
{
    if (!FaceRecord::inBatchRange(nCount) || !faces)
        return;
    QList<int> noted;
    QList<QPair<bool, int>> captions; // male, age
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The signal carries this panel's buffers (or another panel's): the
        // faces are cut from this panel's own, whose size it knows.
        const int width = qMin(nWidth, m_width);
        const int height = qMin(nHeight, m_height);
        for (int k = 0; k < nCount; ++k) {
            if (faces[k].CV_Attribute_age <= 0)
                continue;
            crop(k, width, height);
            noted.append(k);
            captions.append({faces[k].CV_Attribute_male > 0, faces[k].CV_Attribute_age});
        }
    }
    if (noted.isEmpty())
        return;
    onGetMaxShowFaceInfoNum(height());
    for (int n = 0; n < noted.size() && n < m_maxRows; ++n) {
        while (m_list->count() >= m_maxRows)
            delete m_list->takeItem(m_maxRows - 1);
        // Loaded now: the next batch overwrites the file of the same index.
        auto *item = new QListWidgetItem(
            QIcon(QPixmap(cropPath(noted[n]))),
            QStringLiteral("%1 %2").arg(captions[n].first ? m_male : m_female).arg(captions[n].second));
        item->setHidden(false);
        item->setSizeHint(QSize(98, 105));
        m_list->insertItem(0, item);
    }
}
