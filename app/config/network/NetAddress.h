#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

class CMyIpAddrEdit;
class ConfigRecord;

// IPv4 fields of the network records: 32 bits in network byte order, the
// first number of the dotted form at the lowest offset.
class NetAddress
{
public:
    // A dotted IPv4 text: four decimal numbers 0 to 255 without leading
    // zeros; true with the host-order value.
    static bool parse(const QString &text, uint32_t *hostOrder);
    // The host-order value of the field at offset, and its dotted text.
    static uint32_t hostOrder(const ConfigRecord &record, size_t offset);
    static QString text(const ConfigRecord &record, size_t offset);
    static void show(CMyIpAddrEdit *edit, const ConfigRecord &record, size_t offset);
    // Stores the text's address, 0.0.0.0 for text that is no address; false
    // then.
    static bool store(ConfigRecord &record, size_t offset, const QString &text);
    // One or more 1 bits from the top followed only by 0 bits.
    static bool isContiguousMask(uint32_t hostOrder);
};
