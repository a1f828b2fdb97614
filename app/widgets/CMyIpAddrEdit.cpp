/*
 * Joins four number fields and three dot labels into one address editor. A change in any field is
 * passed on as a signal with the whole address, and a field's request to move the cursor across a
 * dot is carried out here. The value is not cached but read from the fields each time.
 */
#include "CMyIpAddrEdit.h"

#include "CMyIpPartLineEdit.h"

#include <QLabel>
#include <QRegularExpression>

CMyIpAddrEdit::CMyIpAddrEdit(QWidget *parent) : QWidget(parent)
{
    for (int i = 0; i < 4; ++i)
        m_fields[i] = new CMyIpPartLineEdit(i, this);
    for (int i = 0; i < 3; ++i) {
        m_dots[i] = new QLabel(QStringLiteral(" ."), this);
        m_dots[i]->setAlignment(Qt::AlignCenter);
    }
    // The last field gets no next field, so the focus stays there.
    for (int i = 0; i < 3; ++i) {
        QWidget::setTabOrder(m_fields[i], m_fields[i + 1]);
        m_fields[i]->setNextField(m_fields[i + 1]);
    }
    for (CMyIpPartLineEdit *f : m_fields) {
        connect(f, &QLineEdit::textChanged, this, &CMyIpAddrEdit::textchangedslot);
        connect(f, &QLineEdit::textEdited, this, &CMyIpAddrEdit::texteditedslot);
        connect(f, &CMyIpPartLineEdit::keyPressLeftOrRight, this, &CMyIpAddrEdit::onKeyPressLeftOrRight);
    }
}

void CMyIpAddrEdit::setText(const QString &address)
{
    static const QRegularExpression valid(QRegularExpression::anchoredPattern(
        QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)")));
    QStringList parts;
    if (valid.match(address).hasMatch())
        parts = address.split('.', Qt::KeepEmptyParts);
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(parts.value(i));
}

// Empty fields keep their dots: an empty editor gives "...", not an empty string.
QString CMyIpAddrEdit::text() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text(), m_fields[3]->text());
}

void CMyIpAddrEdit::setEditEnabled(bool enabled)
{
    for (CMyIpPartLineEdit *f : m_fields)
        f->setEnabled(enabled);
    for (QLabel *d : m_dots)
        d->setEnabled(enabled);
}

void CMyIpAddrEdit::onKeyPressLeftOrRight(int key, int index)
{
    if (index < 0 || index > 3)
        return;
    CMyIpPartLineEdit *f = m_fields[index];
    // Focus comes first because gaining it selects the whole text; setting the cursor then clears
    // that selection.
    f->setFocus();
    f->setCursorPosition(key == Qt::Key_Left ? f->text().size() : 0);
}

void CMyIpAddrEdit::textchangedslot(const QString &)
{
    emit textchanged(text());
}

void CMyIpAddrEdit::texteditedslot(const QString &)
{
    emit textedited(text());
}

void CMyIpAddrEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width() / 4;
    const int h = height();
    for (int i = 0; i < 3; ++i)
        m_fields[i]->setGeometry(i * w, 0, w, h);
    // The last field takes the rest of the division: a width of 203 gives 50, 50, 50 and 53.
    m_fields[3]->setGeometry(3 * w, 0, width() - 3 * w, h);
    for (int i = 0; i < 3; ++i)
        m_dots[i]->setGeometry((i + 1) * w - 3, 1, 6, h - 2);
}
