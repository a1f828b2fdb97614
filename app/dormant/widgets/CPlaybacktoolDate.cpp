#include "CPlaybacktoolDate.h"

#include <QDateEdit>
#include <QHBoxLayout>

CPlaybacktoolDate::CPlaybacktoolDate(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QDateEdit(this));
}
