#pragma once

#include <QString>

class QLabel;
class QMovie;
class QWidget;

namespace LoadingSpinner {

// The busy picture of the loading overlays: a 124 x 124 label named for the
// style sheet, playing the skin's animation (relative to the skin folder)
// while the label is shown, when the file loads; empty otherwise. The movie
// is owned by the label.
QLabel *create(QWidget *parent, const QString &skinRelativeFile, QMovie **movie);

} // namespace LoadingSpinner
