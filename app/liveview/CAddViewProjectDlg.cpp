/*
 * Builds a fixed-size dialog with a name field and two buttons, and checks the name when Save is
 * clicked. The checks run in a set order: empty, too long, then a single quote. The first one that
 * fails shows a message and returns, so the dialog stays open with the text as typed. A name that
 * passes them all goes out with viewSaved and the dialog closes; Cancel closes it without a
 * signal.
 */
#include "CAddViewProjectDlg.h"

#include "FancyMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

CAddViewProjectDlg::CAddViewProjectDlg(QWidget *parent) : CBoxDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CAddViewProjectDlg"));
    setWindowTitle(tr("Add View"));
    setFixedSize(350, 200);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 30, 60, 30);
    layout->setSpacing(20);
    auto *nameRow = new QHBoxLayout;
    auto *label = new QLabel(tr("Name:"), this);
    label->setFixedHeight(30);
    m_name = new QLineEdit(this);
    m_name->setFixedHeight(30);
    m_name->setPlaceholderText(tr("Input view name please"));
    nameRow->addWidget(label);
    nameRow->addWidget(m_name);
    layout->addLayout(nameRow);
    auto *buttons = new QHBoxLayout;
    m_save = new QToolButton(this);
    m_save->setText(tr("Save"));
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    for (QToolButton *b : {m_save, m_cancel}) {
        b->setFixedSize(80, 35);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(m_save, &QToolButton::clicked, this, &CAddViewProjectDlg::onSave);
    connect(m_cancel, &QToolButton::clicked, this, &CAddViewProjectDlg::onCancel);
}

void CAddViewProjectDlg::onSave()
{
    const QString name = m_name->text();
    // The limit counts UTF-8 bytes, not characters: 63 ASCII letters fit, but of characters that
    // take three bytes 21 fit (63) and 22 do not (66).
    const QByteArray bytes = name.toUtf8();
    if (bytes.isEmpty()) {
        FancyMessageBox::showMessage(tr("Input view name!"));
        return;
    }
    if (bytes.size() > MaxNameBytes) {
        FancyMessageBox::showMessage(
            QStringLiteral("%1 %2 %3").arg(tr("View name"), tr("Maximum character limit is")).arg(MaxNameBytes));
        return;
    }
    if (name.contains(QLatin1Char('\''))) {
        FancyMessageBox::showMessage(tr("View name can't contains American single quotes!"));
        return;
    }
    // Emitted before the close, so directly connected slots have handled the name while the dialog
    // is still open.
    emit viewSaved(name);
    close();
}

void CAddViewProjectDlg::onCancel()
{
    close();
}
