#pragma once

#include <QToolButton>

// The miniature of a tour's window layout: grey with white lines between
// the windows; a click opens the tour.
class CTourNodeWnd : public QToolButton
{
    Q_OBJECT
public:
    explicit CTourNodeWnd(QWidget *parent);

    void setWndNum(int count);
    int wndNum() const { return m_count; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 4;
};
