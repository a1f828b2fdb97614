#pragma once

#include <cstddef>

class ConfigRecord;
class QComboBox;

// A record field that stores the index of a list's item (a combo box): the
// list shows the item of the stored value, or no item when the value is not
// one of its indexes; storing writes the current index, and with no current
// item leaves the field as it was read, so a value the list does not know
// goes back to the device unchanged.
class ConfigListMapping
{
public:
    enum Width
    {
        Byte = 1,
        Int32 = 4
    };

    // first: the value of the list's first item (item i stands for first + i).
    static void load(const ConfigRecord &record, size_t offset, Width width, QComboBox *list, int first = 0);
    static void store(ConfigRecord &record, size_t offset, Width width, const QComboBox *list, int first = 0);
};
