#include "CPlainMessageBox.h"

CPlainMessageBox::CPlainMessageBox(int icon, const QString &title, const QString &text, QWidget *parent)
    : CMessageBox(Look::Plain, icon, title, text, parent)
{
}

int CPlainMessageBox::show(QWidget *parent, int icon, const QString &title, const QString &text, const QString &button0,
                           const QString &button1, const QString &button2)
{
    CPlainMessageBox box(icon, title, text, parent);
    return run(box, button0, button1, button2);
}

int CPlainMessageBox::warning(QWidget *parent, const QString &title, const QString &text, const QString &button0,
                              const QString &button1, const QString &button2, int, int)
{
    return show(parent, 2, title, text, button0, button1, button2);
}

int CPlainMessageBox::critical(QWidget *parent, const QString &title, const QString &text, const QString &button0,
                               const QString &button1, const QString &button2, int, int)
{
    return show(parent, 3, title, text, button0, button1, button2);
}

int CPlainMessageBox::question(QWidget *parent, const QString &title, const QString &text, const QString &button0,
                               const QString &button1, const QString &button2, int, int)
{
    return show(parent, 4, title, text, button0, button1, button2);
}

int CPlainMessageBox::information(QWidget *parent, const QString &title, const QString &text, const QString &button0,
                                  const QString &button1, const QString &button2, int, int)
{
    return show(parent, 1, title, text, button0, button1, button2);
}
