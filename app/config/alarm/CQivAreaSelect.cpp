/*
 * Builds the humanoid region editor by handing CRegionDialog a grid whose drag selects a single
 * rectangle, sized like the form's place holder; the base dialog does the rest.
 */
#include "CQivAreaSelect.h"

#include "CQivMotionDetectArea.h"
#include "ui_CQivAreaSelect.h"

CQivAreaSelect::CQivAreaSelect(QWidget *parent) : CRegionDialog(parent), m_ui(new Ui::CQivAreaSelect)
{
    setObjectName(QStringLiteral("BoxDialog_CQivAreaSelect"));
    m_ui->setupUi(this);
    auto *grid = new CQivMotionDetectArea(this, m_ui->labelSelectArea->width(), m_ui->labelSelectArea->height());
    setUp(grid, m_ui->labelSelectArea, m_ui->labelSelectColor, m_ui->toolButtonOK, m_ui->toolButtonCancel,
          m_ui->toolButtonSelectAll);
}

CQivAreaSelect::~CQivAreaSelect()
{
    delete m_ui;
}
