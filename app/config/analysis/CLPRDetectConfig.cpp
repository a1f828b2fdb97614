/*
 * Connects the plate settings to a picture page: the base class gets the record layout, and this
 * class moves the plate block between the record and the plate dialog. readOwn and handOver load
 * the dialog from the record bytes, handOver with a snapshot too, and writeOwn copies the dialog's
 * block back. Only what the dialog has taken into its own block reaches the record, not values
 * still being typed.
 */
#include "CLPRDetectConfig.h"

#include "CLPRConfig.h"
#include "SensitivityList.h"
#include "ui_CLPRDetectConfig.h"

#include <QToolButton>

namespace {

LinkagePageLayout plateLayout()
{
    LinkagePageLayout l;
    l.type = CLPRDetectConfig::Type;
    l.size = CLPRDetectConfig::Size;
    l.block = CLPRDetectConfig::Block;
    l.enableByte = 20;
    l.interval = true;
    l.context = "CLPRDetectConfig";
    l.debugLine = "update LPRDetect";
    return l;
}

} // namespace

CLPRDetectConfig::CLPRDetectConfig(QWidget *parent)
    : CPictureAreaPage(parent, plateLayout()), m_ui(new Ui::CLPRDetectConfig)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CLPRDetectConfig"));
    m_ui->setupUi(this);
    // The record has no place for a plate detection sensitivity: a choice
    // that would never be stored is not offered.
    SensitivityList::fill(m_ui->comboBoxSensitivity, "CLPRDetectConfig");
    m_ui->label->hide();
    m_ui->comboBoxSensitivity->hide();
    // The page is the dialog's Qt parent and deletes it, so the destructor frees m_ui alone.
    m_lpr = new CLPRConfig(this);
    m_lpr->hide();
    setPictureDialog(m_lpr);
    setUpLinkage(m_ui->checkBoxEnable);
    connect(m_ui->toolButtonLprSetting, &QToolButton::clicked, this, &CLPRDetectConfig::onBtnLprInfoSetting);
    m_ui->toolButtonLprSetting->setObjectName(QStringLiteral("NormalControlButton"));
    // The tab container's row stands in for these.
    for (QToolButton *b : {m_ui->toolButtonOK, m_ui->toolButtonCancel, m_ui->toolButtonApply})
        b->hide();
}

CLPRDetectConfig::~CLPRDetectConfig()
{
    delete m_ui;
}

void CLPRDetectConfig::handOver(const QString &picture)
{
    m_lpr->setLprInfo(configBuffer() + Plate, picture);
}

void CLPRDetectConfig::readOwn(const ConfigRecord &r)
{
    m_lpr->setLprInfo(r.data() + Plate, QString());
}

void CLPRDetectConfig::writeOwn(ConfigRecord &r)
{
    // Must be as long as CLPRConfig::BlockSize, since getLprInfo writes the whole block. The 156
    // bytes from 24 end at 180, where the linkage block starts.
    char block[156];
    m_lpr->getLprInfo(block);
    r.setBytes(Plate, QByteArray(block, sizeof block));
}
