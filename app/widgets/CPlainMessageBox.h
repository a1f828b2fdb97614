#pragma once

#include "CMessageBox.h"

// The plainer message box of the core library's own warnings: a black layer
// over the parent and a dark grey message frame, no style-sheet names on the
// frame and its buttons, always laid over the parent's geometry.
class CPlainMessageBox : public CMessageBox
{
    Q_OBJECT
public:
    CPlainMessageBox(int icon, const QString &title, const QString &text, QWidget *parent);

    static int warning(QWidget *parent, const QString &title, const QString &text, const QString &button0 = QString(),
                       const QString &button1 = QString(), const QString &button2 = QString(), int = 0, int = -1);
    static int critical(QWidget *parent, const QString &title, const QString &text, const QString &button0 = QString(),
                        const QString &button1 = QString(), const QString &button2 = QString(), int = 0, int = -1);
    static int question(QWidget *parent, const QString &title, const QString &text, const QString &button0 = QString(),
                        const QString &button1 = QString(), const QString &button2 = QString(), int = 0, int = -1);
    static int information(QWidget *parent, const QString &title, const QString &text,
                           const QString &button0 = QString(), const QString &button1 = QString(),
                           const QString &button2 = QString(), int = 0, int = -1);

private:
    static int show(QWidget *parent, int icon, const QString &title, const QString &text, const QString &button0,
                    const QString &button1, const QString &button2);
};
