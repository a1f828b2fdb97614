#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace liveviewtest {

// A recorder of (first, second) pairs of a two-int signal, in order.
struct PairLog
{
    std::vector<std::pair<int, int>> items;
    void operator()(int a, int b) { items.emplace_back(a, b); }
};

std::string describe(const std::vector<std::pair<int, int>> &items);

// Left press, moves and release with the button state each event needs.
void press(QWidget *w, QPoint p, Qt::MouseButton button = Qt::LeftButton);
void move(QWidget *w, QPoint p, Qt::MouseButtons buttons = Qt::LeftButton);
void release(QWidget *w, QPoint p, Qt::MouseButton button = Qt::LeftButton);

// The text of the single toast.
QString toastText();

} // namespace liveviewtest
