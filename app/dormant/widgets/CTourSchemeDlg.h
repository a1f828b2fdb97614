#pragma once

#include <QDialog>

namespace Ui {
class CTourSchemeDlg;
}

// Asks for the name and description of a tour plan; closes as accepted or
// rejected and stores nothing itself.
class CTourSchemeDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CTourSchemeDlg(QWidget *parent = nullptr);
    ~CTourSchemeDlg() override;

    // What the user typed, for the caller of an accepted dialog.
    QString planName() const;
    QString description() const;

private slots:
    void onOKBtnClicked();

private:
    Ui::CTourSchemeDlg *m_ui;
};
