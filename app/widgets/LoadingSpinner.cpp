#include "LoadingSpinner.h"

#include "CSkinManager.h"

#include <QEvent>
#include <QLabel>
#include <QMovie>

namespace LoadingSpinner {

namespace {

// Decoding the animation costs a good part of a core: it plays only while the
// label is on screen, that is while its overlay shows a load in progress on a
// visible page.
class PlayWhileShown : public QObject
{
public:
    PlayWhileShown(QLabel *label, QMovie *movie) : QObject(label), m_movie(movie) { label->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_movie->start();
        else if (event->type() == QEvent::Hide)
            m_movie->stop();
        return QObject::eventFilter(watched, event);
    }

private:
    QMovie *m_movie;
};

} // namespace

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
        new PlayWhileShown(label, m);
    }
    *movie = m;
    return label;
}

} // namespace LoadingSpinner
