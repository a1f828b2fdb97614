#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

// The geometry of the rule drawings: conversion between label pixels and the
// records' 1/8192 units, the direction marks across a line, the distance of a
// point to a segment, and where a dragged point is accepted.
class RuleGeometry
{
public:
    static constexpr int Units = 8192;

    // An arrow across the middle of a segment, pointing to the right of the
    // direction of travel on the screen (y grows downward): a 30-pixel shaft
    // centred on the line and a head 10 deep and 20 wide.
    struct Mark
    {
        QPointF tail, tip, barbA, barbB;
    };
    static Mark directionMark(const QPointF &from, const QPointF &to);

    // Whole pixels from p to the segment a-b (to the nearer end beyond
    // either end); the coordinate differences are taken in whole pixels.
    static int distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b);

    // The cursor brought back inside a drawing of that size: a coordinate
    // past an edge is put 4 pixels inside it.
    static QPointF clampCursor(const QPointF &p, const QSize &size);
    // Whether a point is accepted as a vertex place: on the drawing,
    // edges included.
    static bool insideDrawArea(const QPointF &q, const QSize &size);

    // A regular polygon of n corners, 150 pixels around the middle of a
    // drawing of that size, in units; corner 0 at the angle base minus half
    // an inner angle (whole degrees), the others every 360 / n degrees.
    static QList<QPoint> regularPolygon(int n, int base, const QSize &size);

    // Units to label pixels and back. The way back rounds, so a point not
    // moved returns the units it came from. An empty size gives 0.
    static QPointF toPixels(int x, int y, const QSize &size);
    static QPoint toUnits(const QPointF &p, const QSize &size);
};
