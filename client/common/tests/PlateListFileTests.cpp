// The camera's plate list block and a list file hold the same entries: an
// entry the file import refuses is left out of the camera's answer too.
#include "FixedText.h"
#include "PlateListFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lays out a block as the camera sends it: entries packed from offset 0, each a plate, a begin and
// an end field of fixed width, with the entry count in the block's last four bytes. Each inner
// list must hold three strings, and the entries must fit in front of the count.
QByteArray block(const std::vector<std::vector<const char *>> &entries)
{
    QByteArray b(int(PlateListFile::BlockSize), '\0');
    for (size_t k = 0; k < entries.size(); ++k) {
        char *p = b.data() + k * PlateListFile::EntrySize;
        FixedText::write(p, PlateListFile::PlateWidth, QByteArray(entries[k][0]));
        FixedText::write(p + PlateListFile::PlateWidth, PlateListFile::TimeWidth, QByteArray(entries[k][1]));
        FixedText::write(p + PlateListFile::PlateWidth + PlateListFile::TimeWidth, PlateListFile::TimeWidth,
                         QByteArray(entries[k][2]));
    }
    // The unused entries stay zero, so the count is what tells a reader where the list ends.
    RecordField::setInt32(b.data(), size_t(b.size()), PlateListFile::BlockSize - 4, int(entries.size()));
    return b;
}

} // namespace

TEST(PlateListFile, TheCameraAndTheFileKeepTheSameEntries)
{
    struct Case
    {
        const char *plate, *begin, *end;
        bool kept;
    } cases[] = {
        {"AB1", "2026-01-01", "2026-12-31", true},  {"AB2", "2026-12-31", "2026-01-01", false}, // ends before it begins
        {"AB3", "2026-05-05", "2026-05-05", true},                                              // one day
        {"AB4", "2026-02-30", "2026-12-31", false},                                             // no such day
        {"A/B", "2026-01-01", "2026-12-31", false},
    };
    for (const Case &c : cases) {
        const QList<PlateListFile::Entry> fromCamera =
            PlateListFile::fromBlock(block({{c.plate, c.begin, c.end}}).constData(), PlateListFile::BlockSize);
        // The file line carries a fourth field, the list name, which agrees with the White list
        // asked for. A refusal therefore comes from the plate or the dates.
        const PlateListFile::Parsed fromFile =
            PlateListFile::parse(QByteArray(c.plate) + ',' + c.begin + ',' + c.end + ",White\n", PlateListFile::White);
        EXPECT_EQ(fromCamera.size(), c.kept ? 1 : 0) << c.plate;
        EXPECT_EQ(fromFile.entries.size(), c.kept ? 1 : 0) << c.plate;
        // A failed size check above does not end the loop, and first() must not be called on an
        // empty list.
        if (c.kept && !fromCamera.isEmpty() && !fromFile.entries.isEmpty()) {
            EXPECT_EQ(fromCamera.first(), fromFile.entries.first()) << c.plate;
        }
    }
}
