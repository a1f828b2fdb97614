#pragma once

#include <QIcon>
#include <QString>

// The icon of a picture compiled into the program's resources, the general
// image folder before the Windows-specific one; empty when neither has it.
QIcon resourceIcon(const QString &name);
