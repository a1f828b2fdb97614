/*
 * Lets the user place rectangles over a snapshot and keeps them in m_record, a private copy of the
 * caller's record. setShelterData() loads the copy, getCapturePictureInfo() puts up the picture
 * and places the areas from the copy, and onSaveRegionMask() writes the widgets back and emits
 * savePresetPointInfo(). A hidden widget stands for a free slot: adding shows one, saving stores
 * the shown ones. In the record 1 means on or used, and saving writes 2 for off or unused.
 */
#include "CDomeCameraPresetPoint.h"

#include "AreaUnits.h"
#include "CRegionalCoverageWidget.h"
#include "ConfigRecord.h"
#include "ui_CDomeCameraPresetPoint.h"

#include <QImage>
#include <QPixmap>

CDomeCameraPresetPoint::CDomeCameraPresetPoint(QWidget *parent)
    : CTitledDialog(parent, Qt::WindowFlags(), true), m_ui(new Ui::CDomeCameraPresetPoint), m_record(RecordSize, '\0')
{
    m_ui->setupUi(this);
    m_ui->pushButtonOK->setObjectName(QStringLiteral("NormalControlButton"));
    m_ui->pushButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));
    connect(this, &CDomeCameraPresetPoint::updateCapturePic, this, &CDomeCameraPresetPoint::getCapturePictureInfo);
    connect(m_ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CDomeCameraPresetPoint::onEnableCheckStatusChanged);
    connect(m_ui->toolButtonAddReginMask, &QToolButton::clicked, this, &CDomeCameraPresetPoint::onAddReginMask);
    connect(m_ui->pushButtonOK, &QPushButton::clicked, this, &CDomeCameraPresetPoint::onSaveRegionMask);
    connect(m_ui->pushButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDomeCameraPresetPoint::~CDomeCameraPresetPoint()
{
    delete m_ui;
}

QRect CDomeCameraPresetPoint::pictureRect() const
{
    // Before the first layout: where the form's margins put the picture.
    if (m_ui->labelPic->x() == 0)
        return QRect(QPoint(20, 45), m_ui->labelPic->minimumSize());
    return m_ui->labelPic->geometry();
}

QRect CDomeCameraPresetPoint::storedRect(int i) const
{
    const ConfigRecord r(const_cast<char *>(m_record.constData()), RecordSize);
    const size_t at = Rects + 16 * size_t(i);
    return QRect(r.int32(at), r.int32(at + 4), r.int32(at + 8), r.int32(at + 12));
}

// Reads RecordSize bytes from the pointer, so the caller must provide that many; null keeps the
// present copy.
void CDomeCameraPresetPoint::setShelterData(const char *record)
{
    if (!record)
        return;
    // Replaced before the box is set, because a change of the box runs showAreas(), which reads
    // the record.
    m_record = QByteArray(record, RecordSize);
    // 0, as in a blank record, reads as off like 2.
    m_ui->checkBoxEnable->setChecked(ConfigRecord(m_record.data(), RecordSize).int32(Enable) == 1);
}

void CDomeCameraPresetPoint::getCapturePictureInfo(const QString &strFile)
{
    if (strFile.isEmpty())
        return;
    const QImage image(strFile);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    const QSize size = m_ui->labelPic->minimumSize();
    m_ui->labelPic->setPixmap(QPixmap::fromImage(image).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // Both the switch and the areas come from the record again, so changes not yet confirmed with
    // OK are dropped.
    showAreas(ConfigRecord(m_record.data(), RecordSize).int32(Enable) == 1);
}

void CDomeCameraPresetPoint::onEnableCheckStatusChanged(int state)
{
    showAreas(state != Qt::Unchecked);
}

void CDomeCameraPresetPoint::showAreas(bool on)
{
    {
        // Without the blocker the change would come back through onEnableCheckStatusChanged() and
        // place the areas a second time.
        const QSignalBlocker quiet(m_ui->checkBoxEnable);
        m_ui->checkBoxEnable->setChecked(on);
    }
    m_ui->toolButtonAddReginMask->setEnabled(on);
    if (!on) {
        for (CRegionalCoverageWidget *a : m_areas)
            if (a)
                a->hide();
        return;
    }
    const QRect picture = pictureRect();
    const ConfigRecord r(m_record.data(), RecordSize);
    for (int i = 0; i < Areas; ++i) {
        // Created when the areas are first switched on and reused afterwards; until then the slots
        // are null, which the other loops check.
        if (!m_areas[i])
            m_areas[i] = new CRegionalCoverageWidget(picture, this, true);
        m_areas[i]->setBounds(picture);
        if (r.int32(States + 4 * size_t(i)) == 1) {
            m_placed[i] = AreaUnits::toPixels(storedRect(i), picture);
            m_areas[i]->setCoverageRect(m_placed[i]);
            m_areas[i]->show();
        } else {
            // With an empty placement, an area added here later matches neither corner nor size,
            // so kept() takes its units from the pixels and not from the unused stored ones.
            m_placed[i] = QRect();
            m_areas[i]->hide();
        }
    }
}

void CDomeCameraPresetPoint::onAddReginMask()
{
    // Takes the first free slot; with none left nothing happens.
    for (CRegionalCoverageWidget *a : m_areas)
        if (a && a->isHidden()) {
            a->setCoverageRect(QRect(pictureRect().topLeft(), QSize(60, 80)));
            a->show();
            return;
        }
}

void CDomeCameraPresetPoint::onSaveRegionMask()
{
    ConfigRecord r(m_record.data(), RecordSize);
    if (m_ui->checkBoxEnable->isChecked()) {
        r.setInt32(Enable, 1);
        const QRect picture = pictureRect();
        for (int i = 0; i < Areas; ++i) {
            if (!m_areas[i])
                continue;
            // isHidden() and not isVisible(): a shown area counts even while the dialog itself is
            // not on the screen.
            const bool used = !m_areas[i]->isHidden();
            const QRect u =
                used ? AreaUnits::kept(storedRect(i), m_placed[i], m_areas[i]->geometry(), picture) : QRect(0, 0, 0, 0);
            const size_t at = Rects + 16 * size_t(i);
            r.setInt32(States + 4 * size_t(i), used ? 1 : 2);
            r.setInt32(at, u.x());
            r.setInt32(at + 4, u.y());
            r.setInt32(at + 8, u.width());
            r.setInt32(at + 12, u.height());
        }
    } else {
        // Only the switch changes here; states and rectangles stay, so turning it on again brings
        // the areas back.
        r.setInt32(Enable, 2);
    }
    accept();
    emit savePresetPointInfo();
}
