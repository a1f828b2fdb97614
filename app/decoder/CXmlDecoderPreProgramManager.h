#pragma once

#include "DecoderPreProgram.h"

#include <QMap>
#include <QMutex>
#include <QString>

namespace tinyxml2 {
class XMLDocument;
}

// The decoder page's schemes in memory and in the user's scheme file. Results
// are 0 for success and the negative codes below. GUI thread; the lookups,
// the creation and the removal of a scheme are serialised by the mutex.
class CXmlDecoderPreProgramManager
{
public:
    enum Result : int
    {
        Ok = 0,
        NoPath = -101,
        FileError = -102,
        NoRoot = -201,
        NoNumber = -401,
        NoText = -402,
    };

    CXmlDecoderPreProgramManager() = default;
    virtual ~CXmlDecoderPreProgramManager();
    CXmlDecoderPreProgramManager(const CXmlDecoderPreProgramManager &) = delete;
    CXmlDecoderPreProgramManager &operator=(const CXmlDecoderPreProgramManager &) = delete;

    // Replaces the schemes by the file's; the path is kept for later saves
    // even when the load fails. A null path changes nothing.
    int loadFile(const QString &path);
    int saveFile();
    // Adds the schemes of a document held in memory (a read scheme replaces
    // a stored one of its id); the path stays.
    int loadFromString(const char *text);
    // Prints the document into buffer (capacity bytes, NUL included) and
    // adds the characters written to *length.
    int saveToString(char *buffer, int capacity, int *length);

    const QMap<int, DecoderPreProgram *> &programs() const { return m_programs; }
    DecoderPreProgram *findProgramByName(const QString &name);
    DecoderPreProgram *findProgramById(int id);
    bool isProgramNameExist(const QString &name);
    // A new scheme under a name no scheme has and an id no scheme has; not
    // saved.
    DecoderPreProgram *createProgram(const QString &name);
    // Deletes the scheme and saves the file; false when no scheme has the id.
    bool removeProgram(int id);

    QString path() const { return m_path; }
    int nextId() const { return m_nextId; }
    QString lastError() const { return m_lastError; }

private:
    void clear();
    int readDocument(const tinyxml2::XMLDocument &doc);
    void buildDocument(tinyxml2::XMLDocument &doc) const;
    bool nameTaken(const QString &name) const;
    // The id for a new scheme, free in the store; the caller holds the mutex.
    int takeFreeId();

    QMutex m_mutex;
    QString m_path;

    QMap<int, DecoderPreProgram *> m_programs;
    int m_nextId = 1;
    QString m_lastError;
};
