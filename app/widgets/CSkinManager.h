#pragma once

#include <QColor>
#include <QMap>
#include <QPalette>
#include <QString>

// The skin: the skin folder of the current theme, the named colours of its
// skin.xml and the colours by numeric role that painting code asks for.
// GUI thread only; the tables have no lock.
class CSkinManager
{
public:
    CSkinManager() = delete;

    // Reads skin.xml of the current theme. The folder path is set even when
    // the file then cannot be read; the tables keep what they held.
    static void loadSkin();

    // The colour of a role; dark blue for a role with no valid colour.
    static QColor getColor(int role);

    // Replaces every colour name of the skin by its colour text and every
    // "@skinpath" by the skin folder, in one pass: a replaced text is not
    // searched again. Where names overlap the first in name order wins.
    static void applySkinToStyleSheet(QString &styleSheet);

    // Sets the colour from "#rrggbb" or "rgb(r,g,b)"; leaves it otherwise.
    static void parseColor(const QString &text, QColor &color);

    static QString skinPath();
    static QColor titleTextColor();

    // The application palette in the skin's colours. Whatever no style sheet
    // rule paints (windows and dialogs, menus, Qt's own file dialog) draws
    // with it, so the skin's light text never lands on the platform's light
    // grey. A skin without the palette's colour names falls back to roles.
    static QPalette palette();

    // Styles the whole program with the loaded skin: the palette above and
    // the style sheet below.
    static void applyToApplication();

    // The skin folder's style.ss (Latin-1, empty when missing) with the skin
    // applied: the application style sheet.
    static QString loadStyleSheet();
};
