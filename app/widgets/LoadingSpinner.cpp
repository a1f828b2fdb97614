#include "LoadingSpinner.h"

#include "CSkinManager.h"

#include <QLabel>
#include <QMovie>

namespace LoadingSpinner {

QLabel *create(QWidget *parent, const QString &skinRelativeFile, QMovie **movie)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("PageDisabledForwordPic"));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setFixedSize(124, 124);
    label->setBaseSize(124, 124);
    auto *m = new QMovie(CSkinManager::skinPath() + skinRelativeFile, QByteArray(), label);
    if (m->isValid()) {
        label->setMovie(m);
        m->start();
    }
    *movie = m;
    return label;
}

} // namespace LoadingSpinner
