/*
 * Runs a form for two texts. OK accepts whatever was typed, even nothing, so a caller that needs a
 * name has to check planName() itself.
 */
#include "CTourSchemeDlg.h"

#include "ui_CTourSchemeDlg.h"

CTourSchemeDlg::CTourSchemeDlg(QWidget *parent) : QDialog(parent), m_ui(new Ui::CTourSchemeDlg)
{
    m_ui->setupUi(this);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &CTourSchemeDlg::onOKBtnClicked);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CTourSchemeDlg::~CTourSchemeDlg()
{
    // Frees only the form's pointer structure; the widgets are the dialog's children.
    delete m_ui;
}

QString CTourSchemeDlg::planName() const
{
    return m_ui->lePlanName->text();
}

QString CTourSchemeDlg::description() const
{
    return m_ui->teDescription->toPlainText();
}

void CTourSchemeDlg::onOKBtnClicked()
{
    accept();
}
