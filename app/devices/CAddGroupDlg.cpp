/*
 * Shows a form with one name field and three buttons, and creates a device group from what is
 * typed. Both saving buttons lead to onSaveAndContinue, which checks the text with checkName,
 * reads the current group list to refuse a name already in use, and hands the name to
 * CGlobalLogic. The list is read again on each attempt, so groups added in the meantime are taken
 * into account.
 */
#include "CAddGroupDlg.h"

#include "CGlobalLogic.h"
#include "FancyMessageBox.h"
#include "GroupListReader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

CAddGroupDlg::CAddGroupDlg(QWidget *parent) : CBoxDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CAddGroupDlg"));
    setFixedSize(400, 200);
    setWindowTitle(tr("Add Group"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 30, 20, 10);
    layout->setSpacing(10);

    auto *nameRow = new QHBoxLayout;
    m_nameLabel = new QLabel(tr("Name:"), this);
    m_nameLabel->setFixedHeight(30);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setFixedHeight(30);
    m_nameEdit->setPlaceholderText(tr("Input group name please"));
    nameRow->addWidget(m_nameLabel);
    nameRow->addWidget(m_nameEdit);
    layout->addLayout(nameRow);

    auto *buttonRow = new QHBoxLayout;
    // A width of 0 leaves the button at the size its text needs; only a positive width fixes it.
    auto makeButton = [this, buttonRow](const QString &text, int width, void (CAddGroupDlg::*slot)()) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setText(text);
        button->setFixedHeight(35);
        if (width > 0)
            button->setFixedWidth(width);
        connect(button, &QToolButton::clicked, this, slot);
        buttonRow->addWidget(button);
    };
    makeButton(tr("Save"), 80, &CAddGroupDlg::onSave);
    makeButton(tr("Save and Continue"), 0, &CAddGroupDlg::onSaveAndContinue);
    makeButton(tr("Cancel"), 80, &CAddGroupDlg::onCancel);
    layout->addLayout(buttonRow);
}

bool CAddGroupDlg::checkName(const QString &name) const
{
    const QByteArray local = name.toLocal8Bit();
    if (local.isEmpty()) {
        FancyMessageBox::showMessage(tr("Input group name!"));
        return false;
    }
    // The limit counts encoded bytes, not characters: 63 ASCII letters pass and 64 fail, while in
    // a UTF-8 locale 22 three-byte characters already make 66 bytes and fail.
    if (local.size() >= NameLimit) {
        FancyMessageBox::showMessage(
            QStringLiteral("%1 %2 %3").arg(tr("Group name"), tr("Maximum character limit is")).arg(NameLimit));
        return false;
    }
    if (name.contains(QLatin1Char('\''))) {
        FancyMessageBox::showMessage(tr("Group name can't contains American single quotes!"));
        return false;
    }
    return true;
}

void CAddGroupDlg::onSaveAndContinue()
{
    const QString name = m_nameEdit->text();
    // Checked here too, because this slot is also connected directly to its own button.
    if (!checkName(name))
        return;

    GroupListReader list;
    list.read();
    for (int i = 0; i < list.count; ++i) {
        // Stored names are compared byte for byte as Latin-1 text.
        const Halvo_DeviceGroupInfo &g = list.groups[size_t(i)];
        // qstrnlen stops at the end of the array, so a name that fills the field without a
        // terminating zero is not read past it.
        if (name == QString::fromLatin1(g.Name, int(qstrnlen(g.Name, sizeof g.Name)))) {
            FancyMessageBox::showMessage(tr("Group name exist!"));
            return;
        }
    }

    if (CGlobalLogic::Instance()->addGroup(name) > 0)
        FancyMessageBox::showMessage(tr("Added Success!"));
    m_nameEdit->clear();
}

void CAddGroupDlg::onSave()
{
    // A name that fails the check leaves the dialog open with its text, ready to be corrected.
    if (!checkName(m_nameEdit->text()))
        return;
    onSaveAndContinue();
    close();
}

void CAddGroupDlg::onCancel()
{
    close();
}

void CAddGroupDlg::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
}
