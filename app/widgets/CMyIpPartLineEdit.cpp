/*
 * Edits one number of an address and decides when the cursor should leave the field. Moving
 * forward by "." or by a finished number goes straight to the linked next field, while the arrow
 * keys only emit a signal with the target index. The owner has to connect that signal and link the
 * fields.
 */
#include "CMyIpPartLineEdit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTimer>

CMyIpPartLineEdit::CMyIpPartLineEdit(int index, QWidget *parent) : QLineEdit(parent), m_index(index)
{
    setMaxLength(3);
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    // Strict: a number above 255 cannot be typed at all.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("2[0-4]\\d|25[0-5]|[01]?\\d\\d?")), this));
    static const char *const sheets[] = {"QLineEdit{border-right:0px;}", "QLineEdit{border-left:0px;border-right:0px;}",
                                         "QLineEdit{border-left:0px;border-right:0px;}", "QLineEdit{border-left:0px;}"};
    setStyleSheet(QLatin1String(sheets[qBound(0, index, 3)]));
    connect(this, &QLineEdit::textEdited, this, &CMyIpPartLineEdit::text_edited);
}

void CMyIpPartLineEdit::focusNext()
{
    if (!m_next)
        return;
    m_next->setFocus();
    m_next->selectAll();
}

// The base class still gets every key afterwards; the validator refuses the "." there.
void CMyIpPartLineEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Period:
        focusNext();
        break;
    case Qt::Key_Left:
        // Only at the very edge of the text does an arrow key leave the field, and never past
        // index 0 or 3.
        if (cursorPosition() == 0 && m_index > 0)
            emit keyPressLeftOrRight(Qt::Key_Left, m_index - 1);
        break;
    case Qt::Key_Right:
        if (cursorPosition() == text().size() && m_index < 3)
            emit keyPressLeftOrRight(Qt::Key_Right, m_index + 1);
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void CMyIpPartLineEdit::focusInEvent(QFocusEvent *event)
{
    selectAll();
    QLineEdit::focusInEvent(event);
}

// Runs for typing only, since setText() does not emit textEdited(). Two digits above 25 cannot
// take a third, so 26 moves on, while 25 waits for 250 to 255.
void CMyIpPartLineEdit::text_edited(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > 255 || text.size() < 2)
        return;
    if (text.size() == 3 || value > 25)
        focusNext();
}
