#pragma once

#include "CStoreDatabase.h"
#include "FixedText.h"
#include "HalvoClient.h"
#include "StoreSupport.h"
#include "api/CDataCenter.h"

#include <QMutexLocker>
#include <QSqlDatabase>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

// What a project store needs to know of its database: the file and
// connection, the CREATE statements, and the key column of each table.
struct ProjectTables
{
    const char *connection; // also the file name without ".db"
    const char *createProjects;
    const char *createVideo;
    const char *projectKey; // column of Projects that holds the index
    const char *videoKey;   // column of ProjectVideo that ties a row to it
};

// The store of a user's tours or view projects: a database of two tables
// (one Projects row and 64 ProjectVideo rows per project) mirrored in memory
// by index. Reads are served from memory and hand out copies, never the
// stored records. Adding, replacing and removing write all rows of a
// project in one transaction, so a failure leaves neither orphan rows nor a
// half-written project behind and memory changes only after the commit.
//
// Any thread may call; statements run on the calling thread. The cursor is
// shared: one thread walks at a time.
template <typename Record> class CProjectStore
{
public:
    static constexpr bool kHasStayTime = std::is_same_v<Record, Halvo_ProjectInfo>;

    bool readAllProjects()
    {
        if (!m_db)
            return false;
        bool ok = false;
        const QList<QVariantList> rows = m_db->select(QStringLiteral("SELECT * FROM Projects"), {}, &ok);
        if (!ok)
            return false;
        const QString videoSql = QStringLiteral("SELECT * FROM ProjectVideo WHERE %1=?").arg(m_tables.videoKey);
        ProjectMap loaded;
        for (const QVariantList &row : rows) {
            auto project = std::make_unique<Record>();
            std::memset(project.get(), 0, sizeof(Record));
            project->Index = row.value(1).toInt();
            CStoreDatabase::readText(row.value(2), project->Name, sizeof project->Name);
            int column = 3;
            if constexpr (kHasStayTime)
                project->StayTime = row.value(column++).toInt();
            project->WindowMode = row.value(column).toInt();
            for (const QVariantList &video : m_db->select(videoSql, {project->Index})) {
                const int slot = video.value(2).toInt();
                if (slot < 0 || slot >= HALVO_PROJECT_WINDOWS)
                    continue; // the record has no such window
                ProjectWindow &w = project->Windows[slot];
                w.DeviceID = video.value(3).toInt();
                w.Channel = video.value(4).toInt();
                w.Stream = video.value(5).toInt();
                w.Valid = video.value(6).toInt() != 0 ? 1 : 0;
            }
            loaded.emplace(project->Index, std::move(project)); // the first of an index stays
        }
        QMutexLocker lock(&m_mutex);
        m_projects.swap(loaded);
        return true;
    }

    // The new index (largest + 1, or 1) is written into project->Index
    // before any statement runs.
    bool addProject(Record *project)
    {
        if (!project || !m_db)
            return false;
        QMutexLocker lock(&m_mutex);
        const int index = m_projects.empty() ? 1 : m_projects.rbegin()->first + 1;
        project->Index = index;
        const bool written = StoreSupport::inTransaction(*m_db, [&] {
            const QString videoSql =
                QStringLiteral(
                    "INSERT INTO ProjectVideo (%1,WndNo,DeviceID,Channel,Stream,isValid) VALUES (?,?,?,?,?,?)")
                    .arg(m_tables.videoKey);
            for (int slot = 0; slot < HALVO_PROJECT_WINDOWS; ++slot) {
                const ProjectWindow &w = project->Windows[slot];
                if (!m_db->exec(videoSql, {index, slot, w.DeviceID, w.Channel, w.Stream, int(w.Valid)}))
                    return false;
            }
            return m_db->exec(projectSql(QStringLiteral("INSERT INTO Projects (%1) VALUES (%2)")),
                              projectValues(index, *project));
        });
        if (!written)
            return false;
        storeCopyLocked(index, *project);
        return true;
    }

    bool updateProject(int index, const Record *project)
    {
        if (!project || !m_db || !contains(index))
            return false;
        const bool written = StoreSupport::inTransaction(*m_db, [&] {
            const QString videoSql =
                QStringLiteral("UPDATE ProjectVideo SET DeviceID=?,Channel=?,Stream=?,isValid=? WHERE %1=? AND WndNo=?")
                    .arg(m_tables.videoKey);
            for (int slot = 0; slot < HALVO_PROJECT_WINDOWS; ++slot) {
                const ProjectWindow &w = project->Windows[slot];
                if (!m_db->exec(videoSql, {w.DeviceID, w.Channel, w.Stream, int(w.Valid), index, slot}))
                    return false;
            }
            QVariantList values = projectValues(index, *project).mid(1);
            values.append(index);
            return m_db->exec(QStringLiteral("UPDATE Projects SET %1 WHERE %2=?")
                                  .arg(setClause(), QLatin1String(m_tables.projectKey)),
                              values);
        });
        if (!written)
            return false;
        QMutexLocker lock(&m_mutex);
        if (!m_projects.count(index))
            return false;
        storeCopyLocked(index, *project);
        return true;
    }

    // True also when the index is not in memory. beforeErase runs under the
    // lock with the stored record, when there is one.
    template <typename BeforeErase> bool removeProject(int index, BeforeErase beforeErase)
    {
        if (!m_db)
            return false;
        const bool written = StoreSupport::inTransaction(*m_db, [&] {
            return m_db->exec(QStringLiteral("DELETE FROM Projects WHERE %1=?").arg(m_tables.projectKey), {index}) &&
                   m_db->exec(QStringLiteral("DELETE FROM ProjectVideo WHERE %1=?").arg(m_tables.videoKey), {index});
        });
        if (!written)
            return false;
        QMutexLocker lock(&m_mutex);
        const auto found = m_projects.find(index);
        if (found != m_projects.end()) {
            beforeErase(*found->second);
            m_projects.erase(found);
        }
        return true;
    }

    bool getProject(int index, Record *out)
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_projects.find(index);
        return copyOut(found, out);
    }
    bool getFirstProject(Record *out)
    {
        QMutexLocker lock(&m_mutex);
        return copyOut(m_cursor.first(m_projects), out);
    }
    bool getNextProject(Record *out)
    {
        QMutexLocker lock(&m_mutex);
        return copyOut(m_cursor.next(m_projects), out);
    }
    // Copies of every project in index order; the walking cursor stays.
    std::vector<Record> copyAllProjects()
    {
        QMutexLocker lock(&m_mutex);
        std::vector<Record> all;
        all.reserve(m_projects.size());
        for (const auto &entry : m_projects)
            all.push_back(*entry.second);
        return all;
    }
    int getProjectCount()
    {
        QMutexLocker lock(&m_mutex);
        return int(m_projects.size());
    }
    bool containsName(const char *name)
    {
        if (!name)
            return false;
        QMutexLocker lock(&m_mutex);
        for (const auto &entry : m_projects) {
            if (FixedText::bytes(entry.second->Name) == QByteArray(name))
                return true;
        }
        return false;
    }

    CStoreDatabase *database() const { return m_db.get(); }

protected:
    explicit CProjectStore(const ProjectTables &tables) : m_tables(tables)
    {
        const QString folder = CDataCenter::Instance()->UserFolder();
        if (folder.isEmpty())
            return; // no user logged in: nothing can be stored
        const QString name = QLatin1String(tables.connection);
        const QString path = CStoreDatabase::filePath(folder, name + QStringLiteral(".db"));
        m_db = std::make_unique<CStoreDatabase>(
            name, path, QStringList{QLatin1String(tables.createProjects), QLatin1String(tables.createVideo)});
    }
    ~CProjectStore() = default;

    // The standard recursive mutex rather than QRecursiveMutex, whose locking
    // happens inside QtCore where ThreadSanitizer cannot see it.
    std::recursive_mutex m_mutex;

private:
    using ProjectMap = std::map<int, std::unique_ptr<Record>>;

    bool contains(int index)
    {
        QMutexLocker lock(&m_mutex);
        return m_projects.count(index) != 0;
    }

    bool copyOut(typename ProjectMap::iterator it, Record *out)
    {
        if (!out || it == m_projects.end())
            return false;
        std::memcpy(out, it->second.get(), sizeof(Record));
        return true;
    }

    void storeCopyLocked(int index, const Record &project)
    {
        auto copy = std::make_unique<Record>(project);
        copy->Index = index;
        m_projects[index] = std::move(copy);
    }

    // The columns of Projects after ID and their values.
    QStringList projectColumns() const
    {
        QStringList columns{QLatin1String(m_tables.projectKey), QStringLiteral("Name")};
        if constexpr (kHasStayTime)
            columns.append(QStringLiteral("StayTime"));
        columns << QStringLiteral("WindowMode") << QStringLiteral("isValid");
        return columns;
    }
    QVariantList projectValues(int index, const Record &project) const
    {
        QVariant name = CStoreDatabase::localText(project.Name, sizeof project.Name);
        if (name.toString().isNull())
            name = QStringLiteral("");
        QVariantList values{index, name};
        if constexpr (kHasStayTime)
            values.append(project.StayTime);
        values << project.WindowMode << 1;
        return values;
    }
    QString projectSql(const QString &pattern) const
    {
        const QStringList columns = projectColumns();
        return pattern.arg(columns.join(QLatin1Char(',')), QStringLiteral("?,").repeated(columns.size()).chopped(1));
    }
    // Every column but the key, for the update.
    QString setClause() const
    {
        QStringList parts;
        for (const QString &column : projectColumns().mid(1))
            parts.append(column + QStringLiteral("=?"));
        return parts.join(QLatin1Char(','));
    }

    ProjectTables m_tables;
    std::unique_ptr<CStoreDatabase> m_db;
    ProjectMap m_projects;
    StoreSupport::MapCursor<ProjectMap> m_cursor;
};
