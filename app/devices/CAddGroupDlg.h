#pragma once

#include "CBoxDialog.h"

class QLabel;
class QLineEdit;

// Creates device groups: "Save" adds one name and closes, "Save and
// Continue" adds one and stays for the next. The models learn of a new group
// from the facade's groupAdded signal. GUI thread only.
class CAddGroupDlg : public CBoxDialog
{
    Q_OBJECT
public:
    // A group name in the local 8-bit encoding must stay below this many
    // bytes: the record's name field holds 64 with its terminating zero.
    static constexpr int NameLimit = 64;

    explicit CAddGroupDlg(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_nameEdit; }

public slots:
    void onSave();
    void onSaveAndContinue();
    void onCancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The checks that need no library: empty, too long, single quote. Shows
    // the toast of the first that fails.
    bool checkName(const QString &name) const;

    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
};
