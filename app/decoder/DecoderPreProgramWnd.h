#pragma once

#include <QRect>
#include <QString>

// One decoder placed on the TV wall: the decoder's device id, its name as
// shown on the wall and its rectangle in wall units (inclusive right and
// bottom edges; a new window has the null rectangle until one is set).
struct DecoderPreProgramWnd
{
    int devID = -1;
    QString name;
    QRect rect;

    // Windows that a save leaves out of the file.
    bool isWritable() const { return devID >= 0 && !rect.isNull(); }
};
