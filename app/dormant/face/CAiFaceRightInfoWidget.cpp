#include "CAiFaceRightInfoWidget.h"

#include "CGlobalLogic.h"
#include "CMyThread.h"
#include "FacePanelList.h"
#include "FaceRecord.h"

#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QSaveFile>

#include <QLoggingCategory>

#include <cstring>

namespace {
Q_LOGGING_CATEGORY(lcFace, "torvin.face")

std::mutex g_hookMutex;
std::function<void()> g_beforeCropWrite;

std::function<void()> beforeCropWrite()
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_beforeCropWrite;
}
} // namespace

void CAiFaceRightInfoWidget::setBeforeCropWriteForTesting(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_beforeCropWrite = std::move(hook);
}

bool CAiFaceRightInfoWidget::cropsPending()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_saving || !m_toSave.empty();
}

CAiFaceRightInfoWidget::CAiFaceRightInfoWidget(QWidget *parent) : QWidget(parent)
{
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
        m_staged.count = count;
        std::memcpy(m_staged.faces.data(), faces, m_staged.faces.size() * sizeof(Halvo_AIFaceInfo_CV_Face));
        m_staged.setPicture(picture, width, height);
    }
    m_wake.notify_one();
    return true;
}

void CAiFaceRightInfoWidget::Batch::setPicture(const unsigned char *bytes, int w, int h)
{
    width = w;
    height = h;
    // The buffer reads as zeros past the picture, as if cleared whole; only
    // the part the last picture used needs it.
    const size_t size = size_t(w) * size_t(h) * 3;
    std::memcpy(picture.data(), bytes, size);
    if (size < used)
        std::memset(picture.data() + size, 0, used - size);
    used = size;
}

int32_t CAiFaceRightInfoWidget::publishLoop(void *panel)
{
    static_cast<CAiFaceRightInfoWidget *>(panel)->publish();
    return 0;
}

// Waits for a deposit (or the stop) instead of polling. A batch goes out
// only once the panels have handled the one before: the published buffers
// stay unchanged while a signal carries them, and deposits made meanwhile
// replace each other, so the GUI thread never has a backlog of batches.
void CAiFaceRightInfoWidget::publish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        m_wake.wait(lock, [this] { return m_stop || !m_toSave.empty() || (m_pending != 0 && !m_inFlight); });
        saveCrops(lock);
        if (m_stop)
            break;
        if (m_pending == 0 || m_inFlight)
            continue;
        m_pending = 0;
        m_inFlight = true;
        m_shown.count = m_staged.count;
        std::memcpy(m_shown.faces.data(), m_staged.faces.data(),
                    m_shown.faces.size() * sizeof(Halvo_AIFaceInfo_CV_Face));
        m_shown.setPicture(m_staged.picture.data(), m_staged.width, m_staged.height);
        lock.unlock();
        CGlobalLogic::Instance()->setAiFaceInfo(m_shown.count, m_shown.faces.data(), m_shown.picture.data(),
                                                m_shown.width, m_shown.height);
        lock.lock();
    }
}

void CAiFaceRightInfoWidget::saveCrops(std::unique_lock<std::mutex> &lock)
{
    while (!m_toSave.empty()) {
        std::vector<std::pair<QString, QImage>> crops;
        crops.swap(m_toSave);
        m_saving = true;
        lock.unlock();
        const std::function<void()> hook = beforeCropWrite();
        for (const auto &[path, image] : crops) {
            if (hook)
                hook();
            // Written whole or not at all, so a reader never sees half a file.
            QSaveFile file(path);
            if (!(file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit()))
                qCDebug(lcFace) << "crop not written:" << path;
        }
        lock.lock();
        m_saving = false;
    }
}

void CAiFaceRightInfoWidget::batchHandled()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inFlight = false;
    }
    m_wake.notify_one();
}

void CAiFaceRightInfoWidget::onGetMaxShowFaceInfoNum(int nHeight)
{
    m_maxRows = nHeight / RowHeight;
}

bool CAiFaceRightInfoWidget::crop(int k, int width, int height, QImage *cropped)
{
    const Halvo_AIFaceInfo_CV_Face &f = m_shown.faces[size_t(k)];
    const int x0 = f.CV_Rect_left;
    const int y0 = f.CV_Rect_top;
    const int w = (f.CV_Rect_right - f.CV_Rect_left) / 4 * 4;
    const int h = f.CV_Rect_bottom - f.CV_Rect_top;
    // A rectangle outside the picture is skipped rather than read past it.
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > width || y0 + h > height)
        return false;
    QImage image(w, h, QImage::Format_RGB888);
    for (int i = 0; i < h; ++i) {
        const uint8_t *src = m_shown.picture.data() + (size_t(y0 + i) * size_t(width) + size_t(x0)) * 3;
        uint8_t *dst = image.scanLine(i);
        for (int j = 0; j < w; ++j) {
            dst[j * 3 + 0] = src[j * 3 + 2];
            dst[j * 3 + 1] = src[j * 3 + 1];
            dst[j * 3 + 2] = src[j * 3 + 0];
        }
    }
    if (cropped)
        *cropped = image;
    return true;
}

void CAiFaceRightInfoWidget::SetAllAiFaceInfo(int nCount, Halvo_AIFaceInfo_CV_Face *faces, unsigned char *, int nWidth,
                                              int nHeight)
{
    // A batch of this panel is handled once every panel has had it: the
    // release is queued behind the other panels' deliveries of the signal.
    if (faces == m_shown.faces.data())
        QMetaObject::invokeMethod(this, &CAiFaceRightInfoWidget::batchHandled, Qt::QueuedConnection);
    if (!FaceRecord::inBatchRange(nCount) || !faces)
        return;
    QList<int> noted;
    QList<QPair<bool, int>> captions; // male, age
    QList<QImage> crops;
    std::vector<std::pair<QString, QImage>> files;
    // The faces are cut from this panel's published batch, whose buffers
    // stay unchanged until the release; the signal may carry another
    // panel's batch, so the sizes are bounded by this one's.
    const int width = qMin(nWidth, m_shown.width);
    const int height = qMin(nHeight, m_shown.height);
    for (int k = 0; k < nCount; ++k) {
        if (faces[k].CV_Attribute_age <= 0)
            continue;
        QImage cropped;
        if (crop(k, width, height, &cropped))
            files.emplace_back(cropPath(k), cropped);
        crops.append(cropped);
        noted.append(k);
        captions.append({faces[k].CV_Attribute_male > 0, faces[k].CV_Attribute_age});
    }
    if (!files.empty()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto &file : files)
                m_toSave.push_back(std::move(file));
        }
        m_wake.notify_one();
    }
    if (noted.isEmpty())
        return;
    onGetMaxShowFaceInfoNum(this->height());
    for (int n = 0; n < noted.size() && n < m_maxRows; ++n) {
        while (m_list->count() >= m_maxRows)
            delete m_list->takeItem(m_maxRows - 1);
        // The crop as written to its file (the next batch overwrites the file
        // of the same index); a face that could not be cut has no icon.
        auto *item = new QListWidgetItem(
            QIcon(QPixmap::fromImage(crops[n])),
            QStringLiteral("%1 %2").arg(captions[n].first ? m_male : m_female).arg(captions[n].second));
        item->setHidden(false);
        item->setSizeHint(QSize(98, 105));
        m_list->insertItem(0, item);
    }
}
