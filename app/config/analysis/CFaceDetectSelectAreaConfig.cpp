/*
 * Lets the user draw one rectangle over a snapshot and keeps two versions of it: the confirmed one
 * in m_area and the drawn one in the label. setAreaAndPicture sets both, OK copies the label's
 * into m_area, and Cancel copies m_area back to the label. getArea hands out the confirmed
 * version, so callers do not see a drawing in progress.
 */
#include "CFaceDetectSelectAreaConfig.h"

#include "ConfigRecord.h"
#include "ui_CFaceDetectSelectAreaConfig.h"

#include <QToolButton>

CFaceDetectSelectAreaConfig::CFaceDetectSelectAreaConfig(QWidget *parent)
    : CBoxDialog(parent), m_ui(new Ui::CFaceDetectSelectAreaConfig)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CFaceDetectSelectAreaConfig"));
    setWindowTitle(tr("CFaceDetectSelectAreaConfig"));
    setModal(true);
    connect(m_ui->toolButtonOK, &QToolButton::clicked, this, &CFaceDetectSelectAreaConfig::onOK);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CFaceDetectSelectAreaConfig::onCancel);
    for (QToolButton *b : {m_ui->toolButtonOK, m_ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

CFaceDetectSelectAreaConfig::~CFaceDetectSelectAreaConfig()
{
    delete m_ui;
}

CDetectAreaLabel *CFaceDetectSelectAreaConfig::picture() const
{
    return m_ui->labelArea;
}

CDetectAreaLabel::Area CFaceDetectSelectAreaConfig::readArea(const char *bytes)
{
    // The cast is there because ConfigRecord takes a writable pointer; the bytes are only read
    // here.
    const ConfigRecord r(const_cast<char *>(bytes), AreaSize);
    return CDetectAreaLabel::Area{r.int32(0), r.int32(4), r.int32(8), r.int32(12)};
}

void CFaceDetectSelectAreaConfig::writeArea(const CDetectAreaLabel::Area &area, char *bytes)
{
    ConfigRecord r(bytes, AreaSize);
    r.setInt32(0, area.x);
    r.setInt32(4, area.y);
    r.setInt32(8, area.width);
    r.setInt32(12, area.height);
}

void CFaceDetectSelectAreaConfig::setAreaAndPicture(const char *area, const QString &picturePath)
{
    if (area)
        m_area = readArea(area);
    m_ui->labelArea->setArea(m_area);
    if (!picturePath.isEmpty() && m_ui->labelArea->setPicture(picturePath)) {
        // The picture spans the dialog's width at its own proportions.
        const QMargins m = layout()->contentsMargins();
        // The side margins come off first: a dialog 600 wide with margins of 10 gives the picture
        // 580. adjustSize then fits the dialog to the new picture height.
        m_ui->labelArea->fitPictureToWidth(width() - m.left() - m.right());
        adjustSize();
    }
}

void CFaceDetectSelectAreaConfig::getArea(char *dst) const
{
    writeArea(m_area, dst);
}

void CFaceDetectSelectAreaConfig::onOK()
{
    // Taken before accept(), so whoever reacts to the closing already gets the new area from
    // getArea.
    m_area = m_ui->labelArea->area();
    accept();
}

void CFaceDetectSelectAreaConfig::onCancel()
{
    m_ui->labelArea->setArea(m_area);
    reject();
}
