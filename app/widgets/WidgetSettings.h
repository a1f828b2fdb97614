#pragma once

#include <QString>

// The application settings the widget kit reads, one function per key. They
// are read from the settings store of the application shell; each answers the
// key's default when the key is absent.
namespace WidgetSettings {

// Height of a window caption as the window system reports it; fixed here.
constexpr int kCaptionHeight = 22;

QString theme();                     // GUI/theme ("default")
void setTheme(const QString &theme); // writes GUI/theme at once
bool hasFrame();                     // GUI/hasframe (false)
int boxDialogTitleHeight();          // GUI/BoxDialogTitleHeight (35)
int boxDialogTitleTextFontSize();    // GUI/BoxDialogTitleTextFontSize (11, scaled by the caption height)
int boxDialogTitleArcR();            // GUI/BoxDialogTitleArcR (10)

} // namespace WidgetSettings
