#pragma once

#include "ConfigRecord.h"

class QComboBox;

// The six sensitivity levels of a detector, stored as 1 (lowest) to 6
// (highest). A stored value outside them selects nothing and is written
// back as read unless the user picks a level.
class SensitivityList
{
public:
    // The texts are translated in the page's context.
    static void fill(QComboBox *list, const char *context);
    static void load(const ConfigRecord &record, size_t offset, QComboBox *list);
    static void store(ConfigRecord &record, size_t offset, const QComboBox *list);
};
