#include "LiveViewTestSupport.h"

#include "FancyMessageBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace liveviewtest {

std::string describe(const std::vector<std::pair<int, int>> &items)
{
    std::string s;
    for (const auto &p : items)
        s += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
    return s.empty() ? "none" : s;
}

namespace {
void send(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
} // namespace

void press(QWidget *w, QPoint p, Qt::MouseButton button)
{
    QTest::mousePress(w, button, Qt::NoModifier, p);
}

void move(QWidget *w, QPoint p, Qt::MouseButtons buttons)
{
    // QTest's move carries the buttons it pressed; a move with other buttons
    // (none while nothing is pressed) is sent as it is.
    if (buttons == Qt::LeftButton)
        QTest::mouseMove(w, p);
    else
        send(w, QEvent::MouseMove, p, Qt::NoButton, buttons);
}

void release(QWidget *w, QPoint p, Qt::MouseButton button)
{
    QTest::mouseRelease(w, button, Qt::NoModifier, p);
}

QString toastText()
{
    return FancyMessageBox::Instance()->text();
}

} // namespace liveviewtest
