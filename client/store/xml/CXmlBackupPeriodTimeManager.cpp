/*
 * Keeps the backup schedule as a list of weeks, each owning its periods, and maps it to nested
 * "Week" and "Period" elements. As with the backup plan, a load remembers the path that saveFile
 * later writes to. Both files use the root "BackupManager", so the root check does not tell them
 * apart.
 */
#include "CXmlBackupPeriodTimeManager.h"

#include "FixedText.h"
#include "XmlModelIo.h"

using tinyxml2::XMLElement;
using namespace XmlModelIo;

int CXmlBackupPeriodTimeManager::loadFile(const char *path)
{
    if (!usablePath(path))
        return NoPath;
    m_weeks.clear();
    FixedText::write(Path, path);
    tinyxml2::XMLDocument doc;
    if (!load(doc, path))
        return FileError;
    const XMLElement *root = doc.FirstChildElement("BackupManager");
    if (!root)
        return NoRoot;
    // A missing "Weeks" means an empty schedule, the form in which saveFile writes one.
    const XMLElement *weeks = root->FirstChildElement("Weeks");
    if (!weeks)
        return Ok;
    for (const XMLElement *w = weeks->FirstChildElement("Week"); w; w = w->NextSiblingElement("Week")) {
        CXmlBackupWeek *week = addWeek(toInt32(parseDecimal(w->Attribute("WeekNo"))));
        // The index is not read from the file but counted anew for each week: three "Period"
        // elements get 0, 1 and 2.
        int32_t index = 0;
        for (const XMLElement *p = w->FirstChildElement("Period"); p; p = p->NextSiblingElement("Period")) {
            week->addPeriod(index, toInt32(parseDecimal(p->Attribute("Status"))),
                            toInt32(parseDecimal(p->Attribute("StartTime"))),
                            toInt32(parseDecimal(p->Attribute("EndTime"))));
            // Stopping at the maximum avoids signed overflow.
            if (index < INT32_MAX)
                ++index;
        }
    }
    return Ok;
}

int CXmlBackupPeriodTimeManager::saveFile() const
{
    if (Path[0] == '\0')
        return NoPath;
    tinyxml2::XMLDocument doc;
    begin(doc);
    XMLElement *root = doc.NewElement("BackupManager");
    doc.InsertEndChild(root);
    if (!m_weeks.empty()) {
        XMLElement *weeks = root->InsertNewChildElement("Weeks");
        for (const auto &week : m_weeks) {
            XMLElement *w = weeks->InsertNewChildElement("Week");
            setInt(w, "WeekNo", week->WeekNo);
            // Only the list order is saved, not the index: a period added second with index 7
            // comes back with index 1.
            for (const auto &period : week->periods()) {
                XMLElement *p = w->InsertNewChildElement("Period");
                setInt(p, "Status", period->Status);
                setInt(p, "StartTime", period->StartTime);
                setInt(p, "EndTime", period->EndTime);
            }
        }
    }
    return save(doc, Path) ? Ok : FileError;
}

CXmlBackupWeek *CXmlBackupPeriodTimeManager::addWeek(int32_t weekNo)
{
    m_weeks.push_back(std::make_unique<CXmlBackupWeek>(weekNo));
    return m_weeks.back().get();
}

// Finds the first week with this number, as addWeek accepts duplicates; nullptr when there is
// none.
CXmlBackupWeek *CXmlBackupPeriodTimeManager::getWeek(int32_t weekNo) const
{
    for (const auto &week : m_weeks) {
        if (week->WeekNo == weekNo)
            return week.get();
    }
    return nullptr;
}
