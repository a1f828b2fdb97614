/*
 * Reads a monitor scheme from XML into owned lists of tasks and projects, edits those lists and
 * writes them back. loadFile() empties the model, fills the tasks and then the projects;
 * saveFile() walks the same two lists and writes to the path that loadFile() stored. Projects
 * refer to tasks by id alone, so removing a task also takes its items out of the projects.
 * Failures of loading and saving go through fail(), which keeps a text beside the returned code.
 */
#include "XMLMonitorScheme.h"

#include "XmlModelIo.h"

#include <QByteArray>

#include <cstring>
#include <limits>
#include <set>

using tinyxml2::XMLElement;
using namespace XmlModelIo;

// Hands the code back so that a caller can record and return a failure in one statement. A later
// success does not erase the text.
int XMLMonitorScheme::fail(int code, const char *text)
{
    FixedText::write(m_lastFailure, text);
    return code;
}

int XMLMonitorScheme::missing(const char *attribute)
{
    const QByteArray text = QByteArray("Not Found Attribute=[") + attribute + ']';
    return fail(NoAttribute, text.constData());
}

int XMLMonitorScheme::loadFile(const char *path)
{
    // Checked before anything is cleared, so an unusable path leaves the current model and its
    // path as they were.
    if (!usablePath(path))
        return fail(NoPath, "Invalid Param");
    clearProjects();
    clearTasks();
    // Stored before the file is read, so it stays the target of saveFile() even when the load
    // below fails.
    FixedText::write(Path, path);
    tinyxml2::XMLDocument doc;
    if (!load(doc, path))
        return fail(FileError, "Load File Failed");
    const XMLElement *root = doc.FirstChildElement("MonitorScheme");
    if (!root)
        return fail(NoRoot, "Not Found Root Node");
    const int tasks = readTasks(root);
    if (tasks != Ok)
        return tasks;
    return readProjects(root);
}

int XMLMonitorScheme::readTasks(const XMLElement *root)
{
    // A document without this element is valid; the counter then stays at the 0 that clearTasks()
    // gave it.
    const XMLElement *tasks = root->FirstChildElement("Tasks");
    if (!tasks)
        return Ok;
    if (!readInt32(tasks, "idCreator", m_idCreator))
        return missing("idCreator");
    for (const XMLElement *t = tasks->FirstChildElement("Task"); t; t = t->NextSiblingElement("Task")) {
        int32_t id = 0;
        int32_t windows = 0;
        if (!readInt32(t, "id", id))
            return missing("id");
        if (!readInt32(t, "windows", windows))
            return missing("windows");
        const char *name = t->Attribute("name");
        if (!name)
            return missing("name");
        // The task joins the list before its windows are read, so a missing attribute further down
        // leaves it there partly filled.
        m_tasks.push_back(std::make_unique<XMLTask>(id, fromDocument(name).constData(), windows));
        XMLTask *task = m_tasks.back().get();
        task->setWindowCount(windows); // above 64: the task keeps the count and no window
        for (const XMLElement *w = t->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window")) {
            int32_t wndNo = 0;
            if (!readInt32(w, "wndNO", wndNo))
                return missing("wndNO");
            // The file numbers windows from 1 and the slots start at 0: wndNO 1 is slot 0 and
            // wndNO 64 is slot 63. Zero and negative numbers become -1, for which getWindow()
            // gives null, and the window is skipped with its channels.
            XMLWindow *window = task->getWindow(wndNo >= 1 ? wndNo - 1 : -1);
            if (!window)
                continue;
            for (const XMLElement *c = w->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
                // The order must match the parameters of addChannel(), because the values are
                // passed on by position.
                static const char *const kNames[] = {"id", "no", "subStream", "timeSpan", "presetPos"};
                int32_t values[5] = {};
                for (size_t i = 0; i < 5; ++i) {
                    if (!readInt32(c, kNames[i], values[i]))
                        return missing(kNames[i]);
                }
                window->addChannel(values[0], values[1], values[2], values[3], values[4]);
            }
        }
    }
    return Ok;
}

int XMLMonitorScheme::readProjects(const XMLElement *root)
{
    const XMLElement *projects = root->FirstChildElement("Projects");
    if (!projects)
        return Ok;
    for (const XMLElement *p = projects->FirstChildElement("Project"); p; p = p->NextSiblingElement("Project")) {
        const char *name = p->Attribute("name");
        if (!name)
            return missing("name");
        // Cannot be null here: addProject() gives null only for a null name, and constData()
        // points to a string even when it is empty.
        XMLProject *project = addProject(fromDocument(name).constData());
        for (const XMLElement *i = p->FirstChildElement("ITask"); i; i = i->NextSiblingElement("ITask")) {
            int32_t taskId = 0;
            int32_t beginTime = 0;
            int32_t endTime = 0;
            if (!readInt32(i, "id", taskId))
                return missing("id");
            // Times use the full unsigned 32-bit range but are held in signed fields: 3000000000
            // is kept as -1294967296, and saveFile() casts it back to 3000000000.
            if (!readUInt32Bits(i, "beginTime", beginTime))
                return missing("beginTime");
            // Optional, unlike beginTime: the result is ignored and endTime stays 0 when the
            // attribute is absent.
            readUInt32Bits(i, "endTime", endTime);
            project->addItem(taskId, beginTime, endTime);
        }
    }
    return Ok;
}

int XMLMonitorScheme::saveFile()
{
    // Empty until loadFile() has been given a usable path.
    if (Path[0] == '\0')
        return fail(NoPath, "Invalid Param");
    tinyxml2::XMLDocument doc;
    begin(doc);
    XMLElement *root = doc.NewElement("MonitorScheme");
    doc.InsertEndChild(root);
    // With no task the whole element is left out, and the counter with it, so loading that file
    // starts the counter at 0 again.
    if (!m_tasks.empty()) {
        XMLElement *tasks = root->InsertNewChildElement("Tasks");
        setInt(tasks, "idCreator", m_idCreator);
        for (const auto &task : m_tasks) {
            XMLElement *t = tasks->InsertNewChildElement("Task");
            setInt(t, "id", task->getId());
            setText(t, "name", task->name(), 64);
            // The count is written as it is held, even above 64, while the loop below visits only
            // the slots that exist. A count of 100 is saved as 100 with at most 64 windows.
            setInt(t, "windows", task->windowCount());
            for (int slot = 0; slot < task->usedSlots(); ++slot) {
                const XMLWindow *window = task->getWindow(slot);
                // A slot below the count can be empty, as the task constructor stores a count
                // without making windows.
                if (!window)
                    continue;
                XMLElement *w = t->InsertNewChildElement("Window");
                // Back to numbering from 1; the sum is done in 64 bits so that no value of the
                // public index field can overflow it.
                setInt(w, "wndNO", int64_t(window->index) + 1);
                for (const auto &channel : window->channels()) {
                    XMLElement *c = w->InsertNewChildElement("Channel");
                    setInt(c, "id", channel->id);
                    setInt(c, "no", channel->no);
                    setInt(c, "subStream", channel->subStream);
                    setInt(c, "timeSpan", channel->timeSpan);
                    setInt(c, "presetPos", channel->presetPos);
                }
            }
        }
    }
    if (!m_projects.empty()) {
        XMLElement *projects = root->InsertNewChildElement("Projects");
        for (const auto &project : m_projects) {
            XMLElement *p = projects->InsertNewChildElement("Project");
            setText(p, "name", project->name(), 64);
            for (const auto &item : project->items()) {
                XMLElement *i = p->InsertNewChildElement("ITask");
                setInt(i, "id", item->taskId);
                setUnsigned(i, "beginTime", uint32_t(item->beginTime));
                setUnsigned(i, "endTime", uint32_t(item->endTime));
            }
        }
    }
    if (!save(doc, Path))
        return fail(FileError, "Save File Failed");
    return Ok;
}

// Names need not be unique: the first match in list order is given. The scheme keeps ownership of
// the object.
XMLProject *XMLMonitorScheme::getProject(const char *name) const
{
    if (!name)
        return nullptr;
    for (const auto &project : m_projects) {
        if (std::strcmp(project->name(), name) == 0)
            return project.get();
    }
    return nullptr;
}

// Does not look for an existing project of that name. The pointer stays valid while the list
// grows, since the vector moves only the owning pointers, not the projects.
XMLProject *XMLMonitorScheme::addProject(const char *name)
{
    if (!name)
        return nullptr;
    m_projects.push_back(std::make_unique<XMLProject>(name));
    return m_projects.back().get();
}

int XMLMonitorScheme::addProjectObject(std::unique_ptr<XMLProject> project)
{
    if (!project)
        return BadArgument;
    m_projects.push_back(std::move(project));
    return Ok;
}

// Removes the first match only; an unknown name also gives Ok, whereas removeTask() answers it
// with BadArgument.
int XMLMonitorScheme::removeProject(const char *name)
{
    if (!name)
        return BadArgument;
    for (auto it = m_projects.begin(); it != m_projects.end(); ++it) {
        if (std::strcmp((*it)->name(), name) == 0) {
            m_projects.erase(it);
            break;
        }
    }
    return Ok;
}

XMLTask *XMLMonitorScheme::getTask(const char *name) const
{
    if (!name)
        return nullptr;
    for (const auto &task : m_tasks) {
        if (std::strcmp(task->name(), name) == 0)
            return task.get();
    }
    return nullptr;
}

XMLTask *XMLMonitorScheme::getTaskById(int32_t taskId) const
{
    for (const auto &task : m_tasks) {
        if (task->getId() == taskId)
            return task.get();
    }
    return nullptr;
}

// With the counter at 5 this gives 6 and stores 6. With the counter at the top and tasks 1, 2 and
// 4 in the list it gives 3 and leaves the counter alone.
int32_t XMLMonitorScheme::nextTaskId()
{
    if (m_idCreator < std::numeric_limits<int32_t>::max())
        return ++m_idCreator;
    std::set<int32_t> used;
    for (const auto &task : m_tasks)
        used.insert(task->getId());
    int32_t id = 1;
    while (used.count(id) != 0)
        ++id; // fewer tasks than ids: a free one comes before the top
    return id;
}

// The task gets its id and count here but no windows; setWindowCount() makes those.
XMLTask *XMLMonitorScheme::addTask(const char *name, int32_t windowCount)
{
    if (!name)
        return nullptr;
    m_tasks.push_back(std::make_unique<XMLTask>(nextTaskId(), name, windowCount));
    return m_tasks.back().get();
}

int XMLMonitorScheme::addTaskObject(std::unique_ptr<XMLTask> task)
{
    if (!task)
        return BadArgument;
    // Replaces the id the task came with, so a caller that needs the id must read it afterwards.
    // It has to happen before the move, which leaves the pointer null.
    task->setId(nextTaskId());
    m_tasks.push_back(std::move(task));
    return Ok;
}

// The caller must pass an index below the size of the list.
void XMLMonitorScheme::removeTaskAt(size_t at)
{
    // Read first, because the list entry is null once the task has been moved out of it.
    const int32_t taskId = m_tasks[at]->getId();
    // Held in a local, so the task is destroyed only on return, after the projects have dropped
    // its items.
    std::unique_ptr<XMLTask> task = std::move(m_tasks[at]);
    m_tasks.erase(m_tasks.begin() + std::ptrdiff_t(at));
    removeTaskFromProjects(taskId);
}

int XMLMonitorScheme::removeTask(const char *name)
{
    if (!name)
        return Ok;
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        if (std::strcmp(m_tasks[i]->name(), name) == 0) {
            removeTaskAt(i);
            return Ok;
        }
    }
    return BadArgument;
}

int XMLMonitorScheme::removeTaskById(int32_t taskId)
{
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks[i]->getId() == taskId) {
            removeTaskAt(i);
            return Ok;
        }
    }
    return BadArgument;
}

void XMLMonitorScheme::removeTaskFromProjects(int32_t taskId)
{
    for (const auto &project : m_projects)
        project->removeItemsOfTask(taskId);
}

// Project items are not touched and keep their task ids. The next id given after this is 1.
void XMLMonitorScheme::clearTasks()
{
    m_tasks.clear();
    m_idCreator = 0;
}
