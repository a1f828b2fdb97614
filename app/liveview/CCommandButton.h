#pragma once

#include <QToolButton>

// A tool button that carries a PTZ command: a left press emits it with 1,
// the release with 0 (or the checked state of a checkable button).
class CCommandButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CCommandButton(QWidget *parent);

    void setCommand(int command) { m_command = command; }
    int command() const { return m_command; }

signals:
    void clicked(int command, int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_command = 0;
};
