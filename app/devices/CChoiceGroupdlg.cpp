/*
 * Lists the groups in a combo box and emits the id of the chosen one. loadGroups stores each
 * group's id as item data, and onSave reads it back from the current entry, so the order of the
 * list does not matter. The constructor leaves the box empty, so loadGroups has to run before the
 * dialog is shown.
 */
#include "CChoiceGroupdlg.h"

#include "GroupListReader.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

CChoiceGroupdlg::CChoiceGroupdlg(QWidget *parent) : CBoxDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CChoiceGroupDlg"));
    setFixedSize(400, 200);
    setWindowTitle(tr("Choice Group"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 30, 20, 10);

    auto *groupRow = new QHBoxLayout;
    groupRow->setContentsMargins(30, 30, 30, 30);
    m_label = new QLabel(tr("GroupName:"), this);
    m_label->setFixedSize(80, 30);
    m_groupBox = new QComboBox(this);
    m_groupBox->setFixedSize(150, 30);
    groupRow->addWidget(m_label);
    groupRow->addWidget(m_groupBox);
    layout->addLayout(groupRow);

    auto *buttonRow = new QHBoxLayout;
    auto makeButton = [this, buttonRow](const QString &text) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setText(text);
        button->setFixedSize(100, 35);
        buttonRow->addWidget(button);
        return button;
    };
    connect(makeButton(tr("Save")), &QToolButton::clicked, this, &CChoiceGroupdlg::onSave);
    connect(makeButton(tr("Cancel")), &QToolButton::clicked, this, &CChoiceGroupdlg::close);
    layout->addLayout(buttonRow);
}

void CChoiceGroupdlg::loadGroups()
{
    m_groupBox->clear();
    GroupListReader list;
    list.read();
    for (int i = 0; i < list.count; ++i) {
        const Halvo_DeviceGroupInfo &g = list.groups[size_t(i)];
        // Group 0 gets a translated label in place of its stored name. The other names are read up
        // to the end of the field at most.
        const QString name =
            g.ID == 0 ? tr("Default Group") : QString::fromLocal8Bit(g.Name, int(qstrnlen(g.Name, sizeof g.Name)));
        m_groupBox->addItem(name, int(g.ID));
    }
}

void CChoiceGroupdlg::onSave()
{
    // With nothing in the box the current index is -1, and group 0 is reported.
    const long id = m_groupBox->currentIndex() < 0 ? 0 : m_groupBox->currentData().toInt();
    // Emitted before accept, so directly connected receivers have the id before the dialog
    // finishes.
    emit choiceGroupInfo(id);
    accept();
}
