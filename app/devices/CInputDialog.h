#pragma once

#include "CBoxDialog.h"

#include <QLineEdit>

#include <functional>
#include <memory>

namespace Ui {
class CInputDialog;
}

// Asks for one line of text (the name of a new scheme) in a skinned dialog
// box: an empty name and a name the owner page already holds are refused, and
// nine characters that cannot stand in a name are kept from being typed.
// GUI thread only.
class CInputDialog : public CBoxDialog
{
    Q_OBJECT
public:
    // Runs the dialog modally in place of exec(); tests set one so that
    // getText never blocks. Null restores exec().
    using ExecHook = std::function<int(CInputDialog &)>;
    static void setExecHook(ExecHook hook);
    // Shows the warning box's text in place of the box (tests).
    using WarningHook = std::function<void(const QString &text)>;
    static void setWarningHook(WarningHook hook);

    explicit CInputDialog(QWidget *parent = nullptr);
    ~CInputDialog() override;

    // The text as typed, also when the dialog was cancelled. The window flags
    // are not used.
    static QString getText(QWidget *parent, const QString &title, const QString &label,
                           QLineEdit::EchoMode mode = QLineEdit::Normal, const QString &text = QString(),
                           bool *ok = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    Ui::CInputDialog *form() const { return m_ui.get(); }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void warn(const QString &text);

    std::unique_ptr<Ui::CInputDialog> m_ui;
    QWidget *m_owner = nullptr;
};
