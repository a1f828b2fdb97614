#pragma once

#include <QLineEdit>

// One of the four number fields of the IPv4 editor: digits 0 to 255 only,
// "." and the arrow keys move between fields, a number that cannot grow moves
// on to the next field.
class CMyIpPartLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    CMyIpPartLineEdit(int index, QWidget *parent);

    void setNextField(CMyIpPartLineEdit *next) { m_next = next; }
    int index() const { return m_index; }

signals:
    void keyPressLeftOrRight(int key, int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private slots:
    void text_edited(const QString &text);

private:
    void focusNext();

    CMyIpPartLineEdit *m_next = nullptr;
    int m_index;
};
