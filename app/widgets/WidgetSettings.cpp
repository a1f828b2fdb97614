/*
 * Reads and writes GUI keys in config.ini under the data root. Each call opens its own QSettings
 * and keeps no cached copy, so a reader called after setTheme() gets the new theme.
 */
#include "WidgetSettings.h"

#include "AppPaths.h"

#include <QSettings>

namespace WidgetSettings {

namespace {

QVariant value(const char *key, const QVariant &fallback)
{
    QSettings ini(AppPaths::inDataRoot("config.ini"), QSettings::IniFormat);
    return ini.value(QLatin1String(key), fallback);
}

} // namespace

QString theme()
{
    return value("GUI/theme", QStringLiteral("default")).toString();
}

void setTheme(const QString &theme)
{
    QSettings ini(AppPaths::inDataRoot("config.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("GUI/theme"), theme);
}

bool hasFrame()
{
    return value("GUI/hasframe", false).toBool();
}

int boxDialogTitleHeight()
{
    return value("GUI/BoxDialogTitleHeight", 35).toInt();
}

int boxDialogTitleTextFontSize()
{
    // Multiplies before dividing to limit integer rounding: with the caption height of 22, 11
    // stays 11.
    return value("GUI/BoxDialogTitleTextFontSize", 11).toInt() * 22 / kCaptionHeight;
}

int boxDialogTitleArcR()
{
    return value("GUI/BoxDialogTitleArcR", 10).toInt();
}

} // namespace WidgetSettings
