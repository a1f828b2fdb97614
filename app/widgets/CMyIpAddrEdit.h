#pragma once

#include <QWidget>

class CMyIpPartLineEdit;
class QLabel;

// The dotted IPv4 address field: four number fields separated by dots that
// behave as one widget. Its value is always the four fields' texts.
class CMyIpAddrEdit : public QWidget
{
    Q_OBJECT
public:
    explicit CMyIpAddrEdit(QWidget *parent = nullptr);

    // A complete dotted address fills the fields; anything else empties them.
    void setText(const QString &address);
    QString text() const;
    void setEditEnabled(bool enabled);

    CMyIpPartLineEdit *field(int index) const { return m_fields[index]; }
    QLabel *dot(int index) const { return m_dots[index]; }

signals:
    void textchanged(const QString &text);
    void textedited(const QString &text);

public slots:
    void onKeyPressLeftOrRight(int key, int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void textchangedslot(const QString &);
    void texteditedslot(const QString &);

private:
    CMyIpPartLineEdit *m_fields[4];
    QLabel *m_dots[3];
};
