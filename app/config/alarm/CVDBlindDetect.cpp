/*
 * Describes the camera masking record to CLinkagePage and adds the sensitivity list as the page's
 * only own setting. The base loads and saves the enable flag and the linkage block, calling
 * readOwn() and writeOwn() on the way.
 */
#include "CVDBlindDetect.h"

#include "SensitivityList.h"
#include "ui_CVDBlindDetect.h"

namespace {

LinkagePageLayout maskingLayout()
{
    LinkagePageLayout l;
    l.type = CVDBlindDetect::Type;
    l.size = CVDBlindDetect::Size;
    l.block = 28;
    l.enableByte = 20;
    l.context = "CVDBlindDetect";
    l.debugLine = "update CVDBlindDetect";
    return l;
}

} // namespace

CVDBlindDetect::CVDBlindDetect(QWidget *parent) : CLinkagePage(parent, maskingLayout()), m_ui(new Ui::CVDBlindDetect)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVDBlindDetect"));
    m_ui->setupUi(this);
    SensitivityList::fill(m_ui->comboBoxSensitivity, "CVDBlindDetect");
    // Needs the finished form, because it looks the page's buttons up by name.
    setUpLinkage(m_ui->checkBoxEnable);
}

CVDBlindDetect::~CVDBlindDetect()
{
    delete m_ui;
}

void CVDBlindDetect::readOwn(const ConfigRecord &r)
{
    SensitivityList::load(r, Sensitivity, m_ui->comboBoxSensitivity);
}

void CVDBlindDetect::writeOwn(ConfigRecord &r)
{
    SensitivityList::store(r, Sensitivity, m_ui->comboBoxSensitivity);
}
