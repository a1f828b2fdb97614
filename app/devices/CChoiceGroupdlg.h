#pragma once

#include "CBoxDialog.h"

class QComboBox;
class QLabel;

// Picks the group for devices added from the network search and reports its
// id. Built once by its page and reused: loadGroups rebuilds the list before
// each use. GUI thread only.
class CChoiceGroupdlg : public CBoxDialog
{
    Q_OBJECT
public:
    explicit CChoiceGroupdlg(QWidget *parent = nullptr);

    void loadGroups();
    QComboBox *groupBox() const { return m_groupBox; }

signals:
    void choiceGroupInfo(long group);

public slots:
    void onSave();

private:
    QLabel *m_label = nullptr;
    QComboBox *m_groupBox = nullptr;
};
