/*
 * Keeps schemes, each with its windows, in a map ordered by id and converts them to and from XML.
 * Both load methods end in readDocument and both save methods start from buildDocument, so file
 * and string share one format. Loading a file empties the store first, while loading a string adds
 * to what is there. Ids for new and displaced schemes come from takeFreeId, which works with the
 * m_nextId counter that is saved with the schemes. The find, create and remove methods hold the
 * mutex, and the helpers they call rely on that.
 */
#include "CXmlDecoderPreProgramManager.h"

#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>

#include <tinyxml2.h>

#include <climits>
#include <cstring>

namespace {

const char *const kRoot = "PPRPROGRAM";
const char *const kProgram = "PROGRAM";
const char *const kWindow = "WND";
const char *const kGlobal = "GLOBAL";

// The files' decimal rule: leading blanks, an optional sign and the leading
// digits; 0 when there are none. Held to the 32-bit range.
int decimal(const char *text)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long value = 0;
    // Digits stop counting once the value has passed INT_MAX, so it cannot overflow long long, and
    // the bound below then holds it: "99999999999" gives 2147483647. Text after the digits is
    // ignored, so "-12px" gives -12.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= INT_MAX)
            value = value * 10 + (*p - '0');
    if (negative)
        value = -value;
    return int(qBound(static_cast<long long>(INT_MIN), value, static_cast<long long>(INT_MAX)));
}

// Leaves out untouched when the attribute is missing, so a caller's default stays in force.
bool readNumber(const tinyxml2::XMLElement *element, const char *name, int &out)
{
    const char *text = element->Attribute(name);
    if (!text)
        return false;
    out = decimal(text);
    return true;
}

// Keeps the first failure of a read that goes on past it.
void note(int &result, int code)
{
    if (result == CXmlDecoderPreProgramManager::Ok)
        result = code;
}

// Returns a new window for the caller to own, or null with the failure noted. Every attribute is
// checked before the allocation, so the early returns have nothing to free.
DecoderPreProgramWnd *readWindow(const tinyxml2::XMLElement *e, int &result)
{
    int devID = 0;
    if (!readNumber(e, "devID", devID)) {
        note(result, CXmlDecoderPreProgramManager::NoText);
        return nullptr;
    }
    const char *name = e->Attribute("name");
    if (!name) {
        note(result, CXmlDecoderPreProgramManager::NoText);
        return nullptr;
    }
    int edges[4] = {};
    const char *const names[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i)
        if (!readNumber(e, names[i], edges[i])) {
            note(result, CXmlDecoderPreProgramManager::NoNumber);
            return nullptr;
        }
    auto *w = new DecoderPreProgramWnd;
    w->devID = devID;
    w->name = QString::fromUtf8(name);
    // The edges are stored as QRect holds them, with right and bottom inclusive: left 0 and right
    // 99 make a width of 100. buildDocument writes the same edges back.
    w->rect.setLeft(edges[0]);
    w->rect.setTop(edges[1]);
    w->rect.setRight(edges[2]);
    w->rect.setBottom(edges[3]);
    return w;
}

} // namespace

CXmlDecoderPreProgramManager::~CXmlDecoderPreProgramManager()
{
    clear();
}

// Deletes the schemes themselves, so pointers given out earlier by the find and create methods are
// no longer valid.
void CXmlDecoderPreProgramManager::clear()
{
    qDeleteAll(m_programs);
    m_programs.clear();
}

int CXmlDecoderPreProgramManager::loadFile(const QString &path)
{
    // A null path is refused before anything changes, and the present schemes stay.
    if (path.isNull())
        return NoPath;
    clear();
    // Set before the file is opened, so after a failed load saveFile still writes to this path.
    m_path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileError;
    const QByteArray bytes = file.readAll();
    tinyxml2::XMLDocument doc;
    if (bytes.isEmpty() || doc.Parse(bytes.constData(), size_t(bytes.size())) != tinyxml2::XML_SUCCESS)
        return FileError;
    return readDocument(doc);
}

int CXmlDecoderPreProgramManager::loadFromString(const char *text)
{
    if (!text) {
        m_lastError = QStringLiteral("Invalid Param");
        return NoPath;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text) != tinyxml2::XML_SUCCESS) {
        m_lastError = QStringLiteral("Document Parse Data Failed, Maybe Invalid XML Format");
        return FileError;
    }
    return readDocument(doc);
}

// Returns the first failure noted, but schemes read before and after it are in the store all the
// same, so a code other than Ok does not mean that nothing was loaded.
int CXmlDecoderPreProgramManager::readDocument(const tinyxml2::XMLDocument &doc)
{
    const tinyxml2::XMLElement *root = doc.FirstChildElement(kRoot);
    if (!root)
        return NoRoot;
    int result = Ok;
    bool anyRead = false;
    // A scheme whose id a later one of the file takes is kept under a new id,
    // so a save writes every scheme the file held.
    QList<DecoderPreProgram *> displaced;
    for (const tinyxml2::XMLElement *e = root->FirstChildElement(kProgram); e; e = e->NextSiblingElement(kProgram)) {
        // A bad scheme is skipped and reading goes on, so that the schemes
        // after it survive the next save.
        int id = 0;
        int used = 0;
        if (!readNumber(e, "id", id)) {
            note(result, NoNumber);
            continue;
        }
        const char *name = e->Attribute("name");
        if (!name) {
            note(result, NoText);
            continue;
        }
        if (!readNumber(e, "used", used)) {
            note(result, NoNumber);
            continue;
        }
        // A scheme with an empty name is dropped without a failure being noted.
        if (!*name)
            continue;
        auto *scheme = new DecoderPreProgram;
        scheme->id = id;
        scheme->used = used != 0;
        scheme->name = QString::fromUtf8(name);
        for (const tinyxml2::XMLElement *w = e->FirstChildElement(kWindow); w; w = w->NextSiblingElement(kWindow))
            scheme->appendWindow(readWindow(w, result));
        // The insert below would replace the pointer and lose the earlier scheme. After
        // loadFromString that one may also date from before this call.
        if (DecoderPreProgram *earlier = m_programs.value(id))
            displaced.append(earlier);
        m_programs.insert(id, scheme);
        anyRead = true;
    }
    if (anyRead) {
        const tinyxml2::XMLElement *global = root->FirstChildElement(kGlobal);
        int index = 1;
        if (global && !readNumber(global, "index", index))
            note(result, NoNumber);
        m_nextId = index;
    }
    // New ids continue after every id in the store, whatever the file said.
    if (!m_programs.isEmpty() && m_programs.lastKey() < INT_MAX)
        m_nextId = qMax(m_nextId, m_programs.lastKey() + 1);
    m_nextId = qMax(m_nextId, 1);
    // New ids are given only now that all ids of the file are known. For a file with ids 1, 5 and
    // 5 the last scheme keeps 5, the counter stands at 6 or more, and the earlier one gets that
    // next id.
    for (DecoderPreProgram *scheme : displaced) {
        scheme->id = takeFreeId();
        m_programs.insert(scheme->id, scheme);
    }
    return result;
}

void CXmlDecoderPreProgramManager::buildDocument(tinyxml2::XMLDocument &doc) const
{
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    tinyxml2::XMLElement *root = doc.NewElement(kRoot);
    doc.InsertEndChild(root);
    for (const DecoderPreProgram *scheme : m_programs) {
        tinyxml2::XMLElement *p = doc.NewElement(kProgram);
        p->SetAttribute("id", scheme->id);
        p->SetAttribute("name", scheme->name.toUtf8().constData());
        p->SetAttribute("used", scheme->used ? 1 : 0);
        for (const DecoderPreProgramWnd *w : scheme->windows()) {
            // A window that is not writable stays in memory but is missing from the text, so a
            // later load will not bring it back.
            if (!w->isWritable())
                continue;
            tinyxml2::XMLElement *x = doc.NewElement(kWindow);
            x->SetAttribute("devID", w->devID);
            x->SetAttribute("name", w->name.toUtf8().constData());
            x->SetAttribute("left", w->rect.left());
            x->SetAttribute("top", w->rect.top());
            x->SetAttribute("right", w->rect.right());
            x->SetAttribute("bottom", w->rect.bottom());
            p->InsertEndChild(x);
        }
        root->InsertEndChild(p);
    }
    tinyxml2::XMLElement *global = doc.NewElement(kGlobal);
    global->SetAttribute("index", m_nextId);
    root->InsertEndChild(global);
}

// Takes no lock, since removeProgram calls it with the mutex held.
int CXmlDecoderPreProgramManager::saveFile()
{
    if (m_path.isEmpty())
        return NoPath;
    tinyxml2::XMLDocument doc;
    buildDocument(doc);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // Written beside the file and renamed over it: a failed write leaves the
    // earlier file whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return FileError;
    const qint64 size = qint64(std::strlen(printer.CStr()));
    // Only commit puts the new file in place; after a short write the function returns without it
    // and the temporary file is discarded.
    if (file.write(printer.CStr(), size) != size || !file.commit())
        return FileError;
    return Ok;
}

int CXmlDecoderPreProgramManager::saveToString(char *buffer, int capacity, int *length)
{
    if (!buffer) {
        m_lastError = QStringLiteral("Invalid Param");
        return NoPath;
    }
    tinyxml2::XMLDocument doc;
    buildDocument(doc);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    const int size = int(std::strlen(printer.CStr()));
    // The terminating zero needs room too: a text of 500 bytes takes a capacity of at least 501.
    if (capacity <= size) {
        m_lastError = QStringLiteral("Document to String Failed");
        return FileError;
    }
    std::memcpy(buffer, printer.CStr(), size_t(size) + 1);
    // The size is added to the value already there, so the caller must initialise it. The
    // terminator is not counted.
    if (length)
        *length += size;
    return Ok;
}

// Returns the match with the lowest id, or null. The scheme still belongs to the store.
DecoderPreProgram *CXmlDecoderPreProgramManager::findProgramByName(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    for (DecoderPreProgram *scheme : std::as_const(m_programs))
        if (scheme->name == name)
            return scheme;
    return nullptr;
}

DecoderPreProgram *CXmlDecoderPreProgramManager::findProgramById(int id)
{
    QMutexLocker lock(&m_mutex);
    return m_programs.value(id);
}

// Takes no lock: isProgramNameExist and createProgram call it with the mutex held.
bool CXmlDecoderPreProgramManager::nameTaken(const QString &name) const
{
    for (const DecoderPreProgram *scheme : m_programs)
        if (scheme->name == name)
            return true;
    return false;
}

bool CXmlDecoderPreProgramManager::isProgramNameExist(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    return nameTaken(name);
}

int CXmlDecoderPreProgramManager::takeFreeId()
{
    // Never over a scheme of the same id (a hand-written file's ids).
    while (m_nextId > 0 && m_nextId < INT_MAX && m_programs.contains(m_nextId))
        ++m_nextId;
    // With INT_MAX taken and ids 1 and 2 in use, the counter stays at INT_MAX, the search below
    // finds 3, and the counter goes on from 4.
    int id = m_nextId;
    // Past the last id there is no next one: the lowest free id is taken,
    // so an id is never given twice.
    if (id <= 0 || m_programs.contains(id)) {
        id = 1;
        while (id < INT_MAX && m_programs.contains(id))
            ++id;
    }
    m_nextId = id < INT_MAX ? id + 1 : INT_MAX;
    return id;
}

DecoderPreProgram *CXmlDecoderPreProgramManager::createProgram(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    QString chosen = name;
    // The number is always put after the requested name: when "Wall" and "Wall 1" exist, the
    // result is "Wall 2". The caller has to read the final name from the returned scheme, which is
    // not yet saved to the file.
    for (int i = 1; nameTaken(chosen); ++i)
        chosen = QStringLiteral("%1 %2").arg(name).arg(i);
    auto *scheme = new DecoderPreProgram;
    scheme->id = takeFreeId();
    scheme->name = chosen;
    m_programs.insert(scheme->id, scheme);
    return scheme;
}

bool CXmlDecoderPreProgramManager::removeProgram(int id)
{
    QMutexLocker lock(&m_mutex);
    // Taken out of the map before the save, so the written file no longer holds it. The result
    // tells whether the id was found, not how the save went.
    DecoderPreProgram *scheme = m_programs.take(id);
    if (!scheme)
        return false;
    delete scheme;
    saveFile();
    return true;
}
