/*
 * Joins an icon's name to the application's face folder, without checking that the file exists.
 */
#include "FaceRecord.h"

#include "AppPaths.h"

QString FaceRecord::iconPath(const QString &name)
{
    return AppPaths::inAppDir(QStringLiteral("face/") + name);
}
