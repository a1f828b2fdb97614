/*
 * Ends with one of three numbers that tells the caller which button was pressed. Each slot stores
 * its number in m_choice before it closes the dialog, and the caller reads it afterwards through
 * choice().
 */
#include "CDownloadByTimeFinishedDialog.h"

#include "ui_CDownloadByTimeFinishedDialog.h"

CDownloadByTimeFinishedDialog::CDownloadByTimeFinishedDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::CDownloadByTimeFinishedDialog>())
{
    m_ui->setupUi(this);
    for (QToolButton *b : {m_ui->openFileButton, m_ui->continueButton, m_ui->cancelButton})
        b->setObjectName("CommonToolButton");
    connect(m_ui->openFileButton, &QToolButton::clicked, this, &CDownloadByTimeFinishedDialog::onOpenFileBtnClick);
    connect(m_ui->continueButton, &QToolButton::clicked, this,
            &CDownloadByTimeFinishedDialog::onContinueDownloadBtnClick);
    connect(m_ui->cancelButton, &QToolButton::clicked, this, &CDownloadByTimeFinishedDialog::onCancel);
}

CDownloadByTimeFinishedDialog::~CDownloadByTimeFinishedDialog() = default;

void CDownloadByTimeFinishedDialog::onOpenFileBtnClick()
{
    // close() gives the same dialog result for all three buttons, so this number is the only thing
    // that tells them apart.
    m_choice = 1;
    close();
}

void CDownloadByTimeFinishedDialog::onContinueDownloadBtnClick()
{
    m_choice = 2;
    close();
}

void CDownloadByTimeFinishedDialog::onCancel()
{
    m_choice = 3;
    close();
}
