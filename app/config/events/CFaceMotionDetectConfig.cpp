/*
 * Builds the settings page for one event record on top of a shared linkage page: a layout tells
 * the base where the fields lie, and the form supplies the widgets. The layout goes to the base
 * constructor first, then setupUi creates the widgets, then setUpLinkage takes them, so that order
 * must stay.
 */
#include "CFaceMotionDetectConfig.h"

#include "ui_CFaceMotionDetectConfig.h"

#include <QToolButton>

namespace {

LinkagePageLayout faceMotionLayout()
{
    LinkagePageLayout l;
    l.type = CFaceMotionDetectConfig::Type;
    l.size = CFaceMotionDetectConfig::Size;
    l.block = 40;
    l.enableByte = 20;
    // Phone report, PTZ and write log only.
    const int offers[6] = {0, -1, -1, -1, 4, 5};
    std::copy(std::begin(offers), std::end(offers), l.offers);
    l.alarmOutputs = -1;
    l.context = "CFaceMotionDetectConfig";
    l.debugLine = "update FaceMotionDetect";
    return l;
}

} // namespace

CFaceMotionDetectConfig::CFaceMotionDetectConfig(QWidget *parent)
    : CLinkagePage(parent, faceMotionLayout()), m_ui(new Ui::CFaceMotionDetectConfig)
{
    // The face detection page's object name: both share one style.
    setObjectName(QStringLiteral("DeviceConfigWidget_CFaceDetectConfig"));
    // setupUi names the page only if it has no name yet, so the name set above stays.
    m_ui->setupUi(this);
    setUpLinkage(m_ui->checkBoxEnable);
    connect(m_ui->toolButtonOK, &QToolButton::clicked, this, &CAlarmEventPage::onOkUnlessRefused);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CConfigPageBase::onApply);
    for (QToolButton *b : {m_ui->toolButtonApply, m_ui->toolButtonOK, m_ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

CFaceMotionDetectConfig::~CFaceMotionDetectConfig()
{
    delete m_ui;
}

// Starts from the base's reading of the record and overrides one flag, so FTP stays hidden even
// when the record offers it.
LinkageHeader CFaceMotionDetectConfig::header(const ConfigRecord &r) const
{
    LinkageHeader h = CLinkagePage::header(r);
    h.ftpNeverShown = true;
    return h;
}
