/*
 * Lets the user divide a disk between a record part and a picture part that together always make
 * up the disk size. The caller sets the sizes before showing the dialog, and showEvent copies them
 * into the two fields. Editing one field recalculates the other, with a pair of guards keeping the
 * two handlers from answering each other. OK closes the dialog only when both parts reach the
 * minimum.
 */
#include "CDiskPartitionWidget.h"

#include "ui_CDiskPartitionWidget.h"

#include "FancyMessageBox.h"

#include <QLineEdit>
#include <QToolButton>

CDiskPartitionWidget::CDiskPartitionWidget(QWidget *parent)
    : CBoxDialog(parent), ui(std::make_unique<Ui::CDiskPartitionWidget>())
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("BoxDialog_CDiskPartitionWidget"));
    ui->setupUi(this);
    setWindowTitle(tr("Partiton"));
    ui->toolButtonOK->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->lineEditPicturePartition, &QLineEdit::textChanged, this, &CDiskPartitionWidget::onPicPartitionChanged);
    connect(ui->lineEditRecordPartition, &QLineEdit::textChanged, this, &CDiskPartitionWidget::onRecPartitionChanged);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CDiskPartitionWidget::onBtnOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CDiskPartitionWidget::onBtnCancel);
}

CDiskPartitionWidget::~CDiskPartitionWidget() = default;

void CDiskPartitionWidget::setSizes(int recordSize, int pictureSize, int diskSize)
{
    m_recordSize = recordSize;
    m_pictureSize = pictureSize;
    m_diskSize = diskSize;
}

void CDiskPartitionWidget::showEvent(QShowEvent *event)
{
    // True lets the handlers run. Filling the record field can already set the picture part to
    // disk size minus record, which matches the value given only when the two parts add up to the
    // disk size.
    m_recordGuard = m_pictureGuard = true;
    ui->lineEditRecordPartition->setText(QString::number(m_recordSize));
    ui->lineEditPicturePartition->setText(QString::number(m_pictureSize));
    CBoxDialog::showEvent(event);
}

// With a disk of 500000, typing 50000 leaves 450000 for the record part. A false m_recordGuard
// means the other handler is writing this field, so there is nothing to work out.
void CDiskPartitionWidget::onPicPartitionChanged(const QString &)
{
    if (!m_recordGuard)
        return;
    m_pictureGuard = false;
    // Empty or unreadable text gives 0, which hands the whole disk to the record part.
    const int v = ui->lineEditPicturePartition->text().toInt();
    if (v < 0 || v > m_diskSize) {
        m_pictureSize = v < 0 ? 0 : m_diskSize;
        m_recordSize = m_diskSize - m_pictureSize;
        // This setText enters the same handler again with the corrected value, which also updates
        // the record field; the next line then finds its text already in place.
        ui->lineEditPicturePartition->setText(QString::number(m_pictureSize));
        ui->lineEditRecordPartition->setText(QString::number(m_recordSize));
    } else {
        m_pictureSize = v;
        m_recordSize = m_diskSize - v;
        ui->lineEditRecordPartition->setText(QString::number(m_recordSize));
    }
    m_pictureGuard = true;
}

// The mirror of onPicPartitionChanged: it lowers m_recordGuard while it writes the picture field.
void CDiskPartitionWidget::onRecPartitionChanged(const QString &)
{
    if (!m_pictureGuard)
        return;
    m_recordGuard = false;
    const int v = ui->lineEditRecordPartition->text().toInt();
    if (v < 0 || v > m_diskSize) {
        m_recordSize = v < 0 ? 0 : m_diskSize;
        m_pictureSize = m_diskSize - m_recordSize;
        ui->lineEditRecordPartition->setText(QString::number(m_recordSize));
        ui->lineEditPicturePartition->setText(QString::number(m_pictureSize));
    } else {
        m_recordSize = v;
        m_pictureSize = m_diskSize - v;
        ui->lineEditPicturePartition->setText(QString::number(m_pictureSize));
    }
    m_recordGuard = true;
}

// A disk smaller than twice MinimumPart cannot pass both checks, so such a dialog can only be
// cancelled.
void CDiskPartitionWidget::onBtnOK()
{
    if (m_recordSize < MinimumPart) {
        FancyMessageBox::showMessage(tr("Record partition size can not be less than 1G"));
        return;
    }
    if (m_pictureSize < MinimumPart) {
        FancyMessageBox::showMessage(tr("Snap partition size can not be less than 1G"));
        return;
    }
    accept();
}

void CDiskPartitionWidget::onBtnCancel()
{
    reject();
}
