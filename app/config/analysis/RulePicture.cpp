#include "RulePicture.h"

#include <QImage>
#include <QLabel>

bool RulePicture::fitDrawing(QLabel *drawing, const QString &path)
{
    const QImage image(path);
    if (!drawing || image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    drawing->setFixedHeight(image.height() * drawing->width() / image.width());
    return true;
}
