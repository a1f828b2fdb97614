/*
 * Connects a face rectangle to a picture page: the base class is told where things lie in the
 * record, and this class carries the 16 area bytes between the record and the area dialog. readOwn
 * and handOver push the area into the dialog, handOver with a snapshot as well, and writeOwn
 * fetches the area the dialog holds. A rectangle that is drawn but not confirmed with OK does not
 * reach writeOwn.
 */
#include "CFaceDetectConfig.h"

#include "CFaceDetectSelectAreaConfig.h"
#include "SensitivityList.h"
#include "ui_CFaceDetectConfig.h"

#include <QToolButton>

namespace {

// Free function, because its result goes to the base constructor, before the members of the page
// exist.
LinkagePageLayout faceLayout()
{
    LinkagePageLayout l;
    l.type = CFaceDetectConfig::Type;
    l.size = CFaceDetectConfig::Size;
    l.block = CFaceDetectConfig::Block;
    l.enableByte = 20;
    l.interval = true;
    l.context = "CFaceDetectConfig";
    l.debugLine = "update FaceDetect";
    return l;
}

} // namespace

CFaceDetectConfig::CFaceDetectConfig(QWidget *parent)
    : CPictureAreaPage(parent, faceLayout()), m_ui(new Ui::CFaceDetectConfig)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CFaceDetectConfig"));
    m_ui->setupUi(this);
    // The record has no place for a face detection sensitivity: a choice
    // that would never be stored is not offered.
    SensitivityList::fill(m_ui->comboBoxSensitivity, "CFaceDetectConfig");
    m_ui->label->hide();
    m_ui->comboBoxSensitivity->hide();
    m_area = new CFaceDetectSelectAreaConfig(this);
    m_area->hide();
    setPictureDialog(m_area);
    setUpLinkage(m_ui->checkBoxEnable);
    connect(m_ui->toolButtonDetectAreaSetting, &QToolButton::clicked, this, &CFaceDetectConfig::onBtnLprInfoSetting);
    m_ui->toolButtonDetectAreaSetting->setObjectName(QStringLiteral("NormalControlButton"));
    // The tab container's row stands in for these.
    for (QToolButton *b : {m_ui->toolButtonOK, m_ui->toolButtonCancel, m_ui->toolButtonApply})
        b->hide();
}

CFaceDetectConfig::~CFaceDetectConfig()
{
    delete m_ui;
}

void CFaceDetectConfig::handOver(const QString &picture)
{
    m_area->setAreaAndPicture(configBuffer() + Area, picture);
}

void CFaceDetectConfig::readOwn(const ConfigRecord &r)
{
    // The empty path makes the dialog keep the picture it has.
    m_area->setAreaAndPicture(r.data() + Area, QString());
}

void CFaceDetectConfig::writeOwn(ConfigRecord &r)
{
    // Fills bytes 24 to 39, ending right before the linkage block at 40.
    m_area->getArea(r.data() + Area);
}
