#pragma once

// The icons of the rule editors' twelve tool buttons, toolButton_1 to
// toolButton_12 (files under the skin's icons folder): the three tripwire
// sides, the polygons of 3 to 8 corners and the three area directions.
namespace RuleButtonIcons {

constexpr const char *Names[12] = {"banLeft",     "banRight",    "banDouble",   "selectSide3",
                                   "selectSide4", "selectSide5", "selectSide6", "selectSide7",
                                   "selectSide8", "rect1",       "rect2",       "rect3"};

} // namespace RuleButtonIcons
