#pragma once

#include "CBoxDialog.h"

class QLineEdit;
class QToolButton;

// Asks for the name under which the live-view page saves its shown windows
// as a view. It checks the name and hands it back with viewSaved.
class CAddViewProjectDlg : public CBoxDialog
{
    Q_OBJECT
public:
    // The name field of a view record is 64 bytes with its NUL.
    static constexpr int MaxNameBytes = 63;

    explicit CAddViewProjectDlg(QWidget *parent);

    QLineEdit *nameEdit() const { return m_name; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *cancelButton() const { return m_cancel; }

signals:
    void viewSaved(const QString &name);

public slots:
    void onSave();
    void onCancel();

private:
    QLineEdit *m_name;
    QToolButton *m_save;
    QToolButton *m_cancel;
};
