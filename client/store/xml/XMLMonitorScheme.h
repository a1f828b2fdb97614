#pragma once

#include "ListCursor.h"
#include "XMLProject.h"
#include "XMLTask.h"

#include <tinyxml2.h>

#include <cstdint>
#include <memory>
#include <vector>

// A monitor scheme document (root "MonitorScheme"): tasks of windows and
// projects that time them. It saves to the path of its last load and keeps
// the text of its last failure.
//
// No lock: the owner serialises access.
class XMLMonitorScheme
{
public:
    XMLMonitorScheme() = default;
    virtual ~XMLMonitorScheme() = default;
    XMLMonitorScheme(XMLMonitorScheme &&) = default;
    XMLMonitorScheme &operator=(XMLMonitorScheme &&) = default;

    // 0, or -101 (no path, or one too long for the path field), -102, -201,
    // -202 (a required attribute missing: what was read before stays).
    int loadFile(const char *path);
    int saveFile();

    bool hasProject(const char *name) const { return getProject(name) != nullptr; }
    XMLProject *getProject(const char *name) const;
    XMLProject *addProject(const char *name);
    int addProjectObject(std::unique_ptr<XMLProject> project);
    int removeProject(const char *name);
    void clearProjects() { m_projects.clear(); }
    XMLProject *firstProject() { return m_projectCursor.first(m_projects); }
    XMLProject *nextProject() { return m_projectCursor.next(m_projects); }

    bool hasTask(const char *name) const { return getTask(name) != nullptr; }
    XMLTask *getTask(const char *name) const;
    XMLTask *getTaskById(int32_t taskId) const;
    XMLTask *addTask(const char *name, int32_t windowCount);
    int addTaskObject(std::unique_ptr<XMLTask> task);
    int removeTask(const char *name);
    int removeTaskById(int32_t taskId);
    void removeTaskFromProjects(int32_t taskId);
    void clearTasks();
    XMLTask *firstTask() { return m_taskCursor.first(m_tasks); }
    XMLTask *nextTask() { return m_taskCursor.next(m_tasks); }
    // The counter plus one, which becomes the counter. At the top of the
    // int range the counter does not wrap: the lowest positive id that no
    // task holds is given instead.
    int32_t nextTaskId();

    int32_t taskIdCounter() const { return m_idCreator; }
    const char *lastFailure() const { return m_lastFailure; }
    const char *path() const { return Path; }

private:
    int fail(int code, const char *text);
    int missing(const char *attribute);
    void removeTaskAt(size_t at);
    int readTasks(const tinyxml2::XMLElement *root);
    int readProjects(const tinyxml2::XMLElement *root);

    char Path[256] = {};
    std::vector<std::unique_ptr<XMLProject>> m_projects;
    std::vector<std::unique_ptr<XMLTask>> m_tasks;
    int32_t m_idCreator = 0;
    char m_lastFailure[1024] = {};
    ListCursor m_projectCursor;
    ListCursor m_taskCursor;
};
