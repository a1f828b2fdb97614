/*
 * Builds the motion region editor by giving the inherited dialog a free-form cell grid as large as
 * the form's place holder; loading, selecting and packing the region stay in CRegionDialog.
 */
#include "CAreaSelect.h"

#include "CMotionDetectArea.h"
#include "ui_CAreaSelect.h"

CAreaSelect::CAreaSelect(QWidget *parent) : CRegionDialog(parent), m_ui(new Ui::CAreaSelect)
{
    setObjectName(QStringLiteral("BoxDialog_CAreaSelect"));
    m_ui->setupUi(this);
    auto *grid = new CMotionDetectArea(this, m_ui->labelSelectArea->width(), m_ui->labelSelectArea->height());
    setUp(grid, m_ui->labelSelectArea, m_ui->labelSelectColor, m_ui->toolButtonOK, m_ui->toolButtonCancel,
          m_ui->toolButtonSelectAll);
}

CAreaSelect::~CAreaSelect()
{
    delete m_ui;
}
