/*
 * Describes the video loss record to CLinkagePage as a set of offsets and hands over the enable
 * box; this page adds no fields of its own.
 */
#include "CVDVideoLoss.h"

#include "ui_CVDVideoLoss.h"

namespace {

LinkagePageLayout videoLossLayout()
{
    LinkagePageLayout l;
    l.type = CVDVideoLoss::Type;
    l.size = CVDVideoLoss::Size;
    l.block = 24;
    l.enableByte = 20;
    l.context = "CVDVideoLoss";
    l.debugLine = "update VDVideoLoss";
    return l;
}

} // namespace

CVDVideoLoss::CVDVideoLoss(QWidget *parent) : CLinkagePage(parent, videoLossLayout()), m_ui(new Ui::CVDVideoLoss)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVDVideoLoss"));
    m_ui->setupUi(this);
    // The box exists only once setupUi has run, so this comes last.
    setUpLinkage(m_ui->checkBoxEnable);
}

CVDVideoLoss::~CVDVideoLoss()
{
    delete m_ui;
}
