#pragma once

class QLabel;
class QString;

// The snapshot under a rule drawing: the drawing keeps its width and takes
// the height of the picture's proportions.
class RulePicture
{
public:
    // False, and the drawing as it was, when the file is no picture or one
    // without a width or height.
    static bool fitDrawing(QLabel *drawing, const QString &path);
};
