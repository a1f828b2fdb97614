#pragma once

#include "FancyMessageBox.h"

#include <QString>

// What the toast shows, and clearing it between the steps of a dialog test.
inline QString toast()
{
    return FancyMessageBox::Instance()->text();
}

inline void clearToast()
{
    FancyMessageBox::Instance()->setText(QString());
}
