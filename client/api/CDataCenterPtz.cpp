// The PTZ preset and tour cache: what the configure module set on each
// device channel during the run, kept so the panels can list presets and
// tours without asking the device. Not persisted.
#include "CDataCenter.h"

#include <algorithm>
#include <cstring>

namespace {

using PresetPtr = std::unique_ptr<PtzPresetEntry>;
using PresetVector = std::vector<PresetPtr>;

// Returns the first entry with the number, or end() if there is none. It takes no lock, so the
// caller must already hold the mutex that guards the list.
PresetVector::iterator findNumber(PresetVector &list, int number)
{
    return std::find_if(list.begin(), list.end(), [number](const PresetPtr &p) { return p->presetNumber() == number; });
}

} // namespace

// Keeps one entry per preset number under a key. A second add with the same number overwrites the
// first and keeps its place in the list, and the first add for a key creates that key.
void CDataCenter::AddPreset(QString key, const PtzPresetEntry &preset)
{
    QMutexLocker lock(&m_presetMutex);
    PresetVector &list = m_presets[key];
    const auto found = findNumber(list, preset.presetNumber());
    if (found != list.end())
        **found = preset; // in place: handed-out addresses stay valid
    else
        list.push_back(std::make_unique<PtzPresetEntry>(preset));
}

// Only the number in preset is used for the match. The key stays even when its last preset goes,
// so HasPresets still answers true afterwards.
void CDataCenter::RemovePreset(QString key, const PtzPresetEntry &preset)
{
    QMutexLocker lock(&m_presetMutex);
    const auto entry = m_presets.find(key);
    if (entry == m_presets.end())
        return;
    const auto found = findNumber(entry->second, preset.presetNumber());
    if (found != entry->second.end())
        entry->second.erase(found);
}

// The address is used after the lock is gone. It holds until the preset is removed or FreePresets
// runs, because the list stores pointers and its growth does not move the entries. The contents
// can still change, as AddPreset and UpdatePreset write in place.
const PtzPresetEntry *CDataCenter::FindPreset(QString key, int presetNumber) const
{
    QMutexLocker lock(&m_presetMutex);
    const auto entry = m_presets.find(key);
    if (entry == m_presets.end())
        return nullptr;
    for (const PresetPtr &p : entry->second) {
        if (p->presetNumber() == presetNumber)
            return p.get();
    }
    return nullptr;
}

// Appends without looking for duplicates, so a tour can visit the same preset more than once and
// the list order is the order of the adds. Key and tour are created on first use.
void CDataCenter::AddTourPoint(QString key, const PtzTourPoint &point)
{
    QMutexLocker lock(&m_tourMutex);
    m_tours[key][point.tourNumber].push_back(std::make_unique<PtzPresetEntry>(point.preset));
}

// A negative position removes the first point with the preset's number. Otherwise position is a
// zero-based index and the preset is ignored. With points 3, 5, 3 and preset 3, position -1 leaves
// 5, 3 and position 2 leaves 3, 5; position 3 is past the end and changes nothing.
void CDataCenter::RemoveTourPoint(QString key, const PtzTourPoint &point, int position)
{
    QMutexLocker lock(&m_tourMutex);
    const auto entry = m_tours.find(key);
    if (entry == m_tours.end())
        return;
    const auto tour = entry->second.find(point.tourNumber);
    if (tour == entry->second.end())
        return;
    PresetVector &points = tour->second;
    if (position < 0) {
        const auto found = findNumber(points, point.preset.presetNumber());
        if (found != points.end())
            points.erase(found);
    } else if (size_t(position) < points.size()) {
        points.erase(points.begin() + position);
    }
}

// Drops the preset from all tours of the key, wherever it occurs. It touches the tours alone; the
// preset list needs its own RemovePreset call.
void CDataCenter::RemovePresetFromTours(QString key, const PtzPresetEntry &preset)
{
    QMutexLocker lock(&m_tourMutex);
    const auto entry = m_tours.find(key);
    if (entry == m_tours.end())
        return;
    const int number = preset.presetNumber();
    for (auto &tour : entry->second) {
        PresetVector &points = tour.second;
        // The remaining points keep their order: removing 3 from 3, 5, 3, 7 leaves 5, 7. A tour
        // left without points stays in the map.
        points.erase(std::remove_if(points.begin(), points.end(),
                                    [number](const PresetPtr &p) { return p->presetNumber() == number; }),
                     points.end());
    }
}

// Erases one tour but leaves the key, so HasTours stays true even after the last tour is gone.
// ClearTours removes the key itself.
void CDataCenter::ClearTour(QString key, int tourNumber)
{
    QMutexLocker lock(&m_tourMutex);
    const auto entry = m_tours.find(key);
    if (entry != m_tours.end())
        entry->second.erase(tourNumber);
}

void CDataCenter::ClearTours(QString key)
{
    QMutexLocker lock(&m_tourMutex);
    m_tours.erase(key);
}

// Merges the array into the list through AddPreset: same numbers are overwritten, and cached
// presets that the array does not name stay.
void CDataCenter::SetPresets(QString key, const PtzPresetEntry *presets, int count)
{
    count = std::clamp(count, 0, kMaxPresets);
    {
        // AddPreset locks the same mutex, so this lock has to end before the loop. Between two
        // adds a reader can see the list partly filled.
        QMutexLocker lock(&m_presetMutex);
        m_presets[key]; // a count of 0 still leaves the key with an empty list
    }
    for (int i = 0; presets && i < count; ++i)
        AddPreset(key, presets[i]);
}

// False means the key is unknown, and out is then left untouched. A known key without presets
// gives true with a count of 0.
bool CDataCenter::GetPresets(QString key, PresetList &out) const
{
    QMutexLocker lock(&m_presetMutex);
    const auto entry = m_presets.find(key);
    if (entry == m_presets.end())
        return false;
    // AddPreset sets no limit on the list, so the copy is capped here. Entries of out past the
    // count are not written.
    const size_t n = std::min(entry->second.size(), size_t(kMaxPresets));
    out.count = int32_t(n);
    for (size_t i = 0; i < n; ++i)
        out.presets[i] = *entry->second[i];
    return true;
}

// Changes a cached preset and never creates one: an unknown key or number is ignored.
void CDataCenter::UpdatePreset(QString key, const PtzPresetEntry &preset)
{
    QMutexLocker lock(&m_presetMutex);
    const auto entry = m_presets.find(key);
    if (entry == m_presets.end())
        return;
    const auto found = findNumber(entry->second, preset.presetNumber());
    // Only bytes 2 and 3 are taken over; the other bytes of the cached entry stay as they were.
    if (found != entry->second.end())
        std::memcpy((*found)->bytes + 2, preset.bytes + 2, 2);
}

// Replaces all tours of the key. The clear and each add lock separately, so a reader can meet a
// half-built set. A tour without preset numbers leaves no entry.
void CDataCenter::SetTourPoints(QString key, const std::vector<TourSpec> &tours)
{
    ClearTours(key);
    for (const TourSpec &tour : tours) {
        for (const int number : tour.presetNumbers) {
            PtzTourPoint point{};
            // Tour and preset numbers each go into one byte, so both have to lie between 0 and
            // 255.
            point.tourNumber = uint8_t(tour.number);
            point.preset.bytes[1] = uint8_t(number);
            AddTourPoint(key, point);
        }
    }
}

// Appends to presetNumbers without clearing it and returns only the number of points added. A
// vector that already holds 2 numbers has 5 after a tour of 3 points, and the result is 3. An
// unknown key, an unknown tour and an empty tour all give 0.
int CDataCenter::GetTourPoints(QString key, int tourNumber, std::vector<int> &presetNumbers) const
{
    QMutexLocker lock(&m_tourMutex);
    const auto entry = m_tours.find(key);
    if (entry == m_tours.end())
        return 0;
    const auto tour = entry->second.find(tourNumber);
    if (tour == entry->second.end())
        return 0;
    for (const PresetPtr &p : tour->second)
        presetNumbers.push_back(p->presetNumber());
    return int(tour->second.size());
}

// Asks whether the key exists, not whether it holds presets: SetPresets with a count of 0 is
// enough to make this true.
bool CDataCenter::HasPresets(QString key) const
{
    QMutexLocker lock(&m_presetMutex);
    return m_presets.count(key) != 0;
}

bool CDataCenter::HasTours(QString key) const
{
    QMutexLocker lock(&m_tourMutex);
    return m_tours.count(key) != 0;
}

// Destroys all entries, so no address from FindPreset may be used after this call.
void CDataCenter::FreePresets()
{
    QMutexLocker lock(&m_presetMutex);
    m_presets.clear();
}

void CDataCenter::FreeTours()
{
    QMutexLocker lock(&m_tourMutex);
    m_tours.clear();
}
