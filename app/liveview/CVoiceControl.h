#pragma once

#include <QMenu>

// The pop-up of the grid tool bar's voice button: an empty menu of fixed size.
class CVoiceControl : public QMenu
{
    Q_OBJECT
public:
    CVoiceControl();
};
