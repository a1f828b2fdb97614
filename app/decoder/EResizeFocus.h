#pragma once

#include <QGraphicsRectItem>

// One of the eight resize handles of a decoder on the TV wall; kind 0 is
// the top middle, counted clockwise to 7, the top left.
class EResizeFocus : public QGraphicsRectItem
{
public:
    static constexpr int Type = UserType + 1;

    EResizeFocus(int kind, double size, QGraphicsItem *parent);

    int kind() const { return m_kind; }
    double size() const { return m_size; }
    int type() const override { return Type; }
    // Places the handle inside the drawn frame of an item of that size.
    void place(double width, double height);

private:
    int m_kind;
    double m_size;
};
