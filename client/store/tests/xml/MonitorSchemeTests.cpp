/*
 * Checks the monitor scheme model, in which tasks own windows with channels and projects own items
 * that refer to tasks by id. Table-driven tests send documents through a load and save, or load
 * faulty ones and compare the return code, the failure text and what was kept. The remaining tests
 * feed in oversized window counts and work on the model directly for ids, removal and channel
 * rotation. Window slots count from 0 in memory while wndNO counts from 1 in the file, and several
 * checks rest on that shift. A save goes to the path of the last load, so these tests load a file
 * before they save.
 */
#include "XmlTestSupport.h"

#include "XMLMonitorScheme.h"

#include <limits>

using namespace XmlTest;

namespace {

ModelOps schemeOps()
{
    // The model lives as long as either lambda does, and the path handed to the save lambda is
    // ignored in favour of the one remembered by loadFile.
    auto model = std::make_shared<XMLMonitorScheme>();
    return {[model](const char *p) { return model->loadFile(p); }, [model](const char *) { return model->saveFile(); }};
}

QByteArray scheme(const QByteArray &taskName, const QByteArray &projectName)
{
    // The two channels share id 12 and differ in no, so they must not be merged. An endTime of
    // 4294967295 does not fit a signed 32-bit integer, while presetPos -1 needs a signed one. The
    // ITask ids 3 and 7 match the two tasks above them.
    return doc("<MonitorScheme><Tasks idCreator=\"7\">"
               "<Task id=\"3\" name=\"" +
               taskName +
               "\" windows=\"4\">"
               "<Window wndNO=\"1\"><Channel id=\"12\" no=\"0\" subStream=\"1\" timeSpan=\"30\" presetPos=\"-1\"/>"
               "<Channel id=\"12\" no=\"1\" subStream=\"0\" timeSpan=\"0\" presetPos=\"5\"/></Window>"
               "<Window wndNO=\"2\"/><Window wndNO=\"3\"/><Window wndNO=\"4\"/>"
               "</Task>"
               "<Task id=\"7\" name=\"\" windows=\"0\"/>"
               "</Tasks>"
               "<Projects><Project name=\"" +
               projectName +
               "\"><ITask id=\"3\" beginTime=\"3600\" endTime=\"4294967295\"/>"
               "<ITask id=\"7\" beginTime=\"0\" endTime=\"0\"/></Project><Project name=\"\"/></Projects>"
               "</MonitorScheme>");
}

QString fileIn(const QTemporaryDir &dir, const QByteArray &content)
{
    // The file name is fixed, so a second call with the same dir replaces the earlier document.
    const QString file = dir.filePath(QStringLiteral("scheme.xml"));
    writeFile(file, content);
    return file;
}

} // namespace

TEST(MonitorSchemeFile, DocumentsRoundTripThroughTheModel)
{
    struct Case
    {
        const char *name;
        QByteArray input;
        QByteArray expected;
    };
    // Names hold 63 bytes. In the four-byte case 60 bytes of text and one character make 64; three
    // bytes of that character would fit, but it is dropped whole and 60 bytes remain. The
    // alternating "ab" text is simply cut after byte 63.
    const Case cases[] = {
        {"every element and attribute",
         scheme("Eingang \xC3\x9C"
                "berwachung",
                "Woche \xE5\x91\xA8"),
         {}},
        {"names at their field's length", scheme(textOf(63), textOf(63)), {}},
        {"names one past their field", scheme(textOf(64), textOf(64)), scheme(textOf(63), textOf(63))},
        {"a four-byte character past the field", scheme(textOf(60) + "\xF0\x9F\x93\xB7", textOf(64, "ab")),
         scheme(textOf(60), textOf(64, "ab").left(63))},
        {"empty scheme", doc("<MonitorScheme/>"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        roundTrip(schemeOps, "monitorscheme.rng", c.input, c.expected);
    }
}

TEST(MonitorSchemeFile, MissingAttributesNameThemselves)
{
    // A complete channel placed ahead of the faulty one, so that the load fails at the second
    // channel and not at the first.
    const QByteArray channel = "<Channel id=\"1\" no=\"1\" subStream=\"0\" timeSpan=\"0\" presetPos=\"0\"/>";
    struct Case
    {
        const char *name;
        QByteArray content;
        int expected;
        // The text names the attribute that was missing, which tells apart the many cases that
        // share the code -202.
        const char *failure;
        // A task counts as soon as its own attributes have been read. A fault in one of its
        // windows or channels therefore leaves 1, while a task lacking windows is not added and
        // leaves 0. Projects behave the same way towards their items.
        int tasks;
        int projects;
    };
    const Case cases[] = {
        {"channel without presetPos",
         doc("<MonitorScheme><Tasks idCreator=\"1\"><Task id=\"1\" name=\"t\" windows=\"1\"><Window wndNO=\"1\">" +
             channel +
             "<Channel id=\"1\" no=\"2\" subStream=\"0\" timeSpan=\"0\"/></Window></Task></Tasks>"
             "</MonitorScheme>"),
         -202, "Not Found Attribute=[presetPos]", 1, 0},
        {"task without windows",
         doc("<MonitorScheme><Tasks idCreator=\"1\"><Task id=\"1\" name=\"t\"/></Tasks></MonitorScheme>"), -202,
         "Not Found Attribute=[windows]", 0, 0},
        {"tasks without idCreator", doc("<MonitorScheme><Tasks/></MonitorScheme>"), -202,
         "Not Found Attribute=[idCreator]", 0, 0},
        {"window without wndNO",
         doc("<MonitorScheme><Tasks idCreator=\"1\"><Task id=\"1\" name=\"t\" windows=\"1\"><Window/></Task>"
             "</Tasks></MonitorScheme>"),
         -202, "Not Found Attribute=[wndNO]", 1, 0},
        {"item without beginTime",
         doc("<MonitorScheme><Projects><Project name=\"p\"><ITask id=\"1\"/></Project></Projects></MonitorScheme>"),
         -202, "Not Found Attribute=[beginTime]", 0, 1},
        {"project without name", doc("<MonitorScheme><Projects><Project/></Projects></MonitorScheme>"), -202,
         "Not Found Attribute=[name]", 0, 0},
        {"wrong root", doc("<AlarmLink/>"), -201, "Not Found Root Node", 0, 0},
        {"not well-formed", "<MonitorScheme", -102, "Load File Failed", 0, 0},
        {"empty file", "", -102, "Load File Failed", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = fileIn(dir, c.content);
        XMLMonitorScheme model;
        // This task must be gone after the load in all the cases, including those where the file
        // cannot be parsed; otherwise the task counts would be one higher.
        model.addTask("before", 1);
        EXPECT_EQ(model.loadFile(file.toLocal8Bit().constData()), c.expected);
        EXPECT_STREQ(model.lastFailure(), c.failure);
        int tasks = 0;
        for (XMLTask *t = model.firstTask(); t; t = model.nextTask())
            ++tasks;
        int projects = 0;
        for (XMLProject *p = model.firstProject(); p; p = model.nextProject())
            ++projects;
        EXPECT_EQ(tasks, c.tasks);
        EXPECT_EQ(projects, c.projects);
    }
    // A model that has loaded nothing has no path to save to, and a failed save sets the failure
    // text just as a failed load does.
    XMLMonitorScheme fresh;
    EXPECT_EQ(fresh.saveFile(), -101);
    EXPECT_STREQ(fresh.lastFailure(), "Invalid Param");
}

// Window counts and slot numbers from a file never reach past the 64 slots,
// in loading, saving or copying.
TEST(MonitorSchemeFile, CountsPastTheSlotsAreHeldWithinThem)
{
    // Makes 100001 windows whose numbers run from 0 to 69 over and over, so they repeat and also
    // fall on both sides of the valid range 1 to 64.
    QByteArray windows;
    for (int i = 0; i <= 100000; ++i)
        windows += "<Window wndNO=\"" + QByteArray::number(i % 70) + "\"/>";
    QTemporaryDir dir;
    // In the second task 64 is the only wndNO within range. Taking 1 from -2147483648 to get a
    // slot would overflow, so a number must be checked before it is converted. The count of the
    // last task is too large for 32 bits and is held at the largest int32_t.
    const QString file = fileIn(dir, doc("<MonitorScheme><Tasks idCreator=\"2\">"
                                         "<Task id=\"1\" name=\"wide\" windows=\"70\">" +
                                         windows +
                                         "</Task>"
                                         "<Task id=\"2\" name=\"slots\" windows=\"64\"><Window wndNO=\"0\">"
                                         "<Channel id=\"1\" no=\"1\" subStream=\"0\" timeSpan=\"0\" presetPos=\"0\"/>"
                                         "</Window><Window wndNO=\"65\"/><Window wndNO=\"-2147483648\"/>"
                                         "<Window wndNO=\"64\"/></Task>"
                                         "<Task id=\"3\" name=\"negative\" windows=\"-5\"/>"
                                         "<Task id=\"4\" name=\"huge\" windows=\"99999999999\"/>"
                                         "</Tasks></MonitorScheme>"));
    XMLMonitorScheme model;
    ASSERT_EQ(model.loadFile(file.toLocal8Bit().constData()), 0);
    XMLTask *wide = model.getTask("wide");
    ASSERT_NE(wide, nullptr);
    // The count is kept as the file gave it even though no slot is filled, so windowCount must not
    // be used as a bound for the slots.
    EXPECT_EQ(wide->windowCount(), 70);
    // Runs from one below the first slot to one past the last, so both outer ends must give null
    // as well.
    for (int slot = -1; slot <= 64; ++slot)
        EXPECT_EQ(wide->getWindow(slot), nullptr) << slot;
    XMLTask *slotted = model.getTask("slots");
    // The file's wndNO 64 is slot 63. Slot 0 has a window too, though no wndNO 1 was read, and it
    // must not have received the channel from wndNO 0.
    EXPECT_NE(slotted->getWindow(63), nullptr);
    EXPECT_TRUE(slotted->getWindow(0)->channels().empty()) << "wndNO 0 is passed over";
    EXPECT_EQ(model.getTask("huge")->windowCount(), std::numeric_limits<int32_t>::max());

    // Copying must cope with a count of 70 over empty slots and carry that count along.
    std::unique_ptr<XMLTask> copy = wide->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->windowCount(), 70);
    // The setter refuses a count above 64, although loading lets one through.
    EXPECT_EQ(copy->setWindowCount(65), -1);
    EXPECT_EQ(copy->resizeWindows(-1), -1);
    EXPECT_EQ(copy->resizeWindows(2), 0);
    EXPECT_EQ(copy->getWindow(1), nullptr) << "shrinking creates no window";
    copy->clearWindows();
    // The same call that created nothing after shrinking from 70 does create windows after
    // clearWindows, so its effect depends on the state before it.
    EXPECT_EQ(copy->resizeWindows(2), 0);
    EXPECT_NE(copy->getWindow(1), nullptr);

    ASSERT_EQ(model.saveFile(), 0);
    EXPECT_EQ(xmllintProblems(file, schema("monitorscheme.rng")), "");
    const std::string dump = elementTreeDump(file);
    // The line after the wide task is again at depth 2, which means that no Window line at depth 3
    // follows it.
    EXPECT_NE(dump.find("2 Task id='1' name='wide' windows='70'\n2 Task"), std::string::npos)
        << "a task past 64 windows is written without windows";
}

TEST(MonitorSchemeModel, TaskIdsProjectsAndRotation)
{
    XMLMonitorScheme model;
    EXPECT_EQ(model.addTask("a", 4)->getId(), 1);
    // Clearing the tasks also starts the numbering again, so the next task gets id 1 and not 2.
    model.clearTasks();
    EXPECT_EQ(model.addTask("b", 4)->getId(), 1);
    EXPECT_EQ(model.addTask(nullptr, 4), nullptr);

    QTemporaryDir dir;
    const QString file = fileIn(dir, doc("<MonitorScheme><Tasks idCreator=\"7\"/></MonitorScheme>"));
    ASSERT_EQ(model.loadFile(file.toLocal8Bit().constData()), 0);
    // The file's idCreator is the last id given out, so 7 leads to 8.
    EXPECT_EQ(model.addTask("c", 1)->getId(), 8);

    // At the top of the int range the counter does not wrap onto ids in use.
    const QString top = fileIn(dir, doc("<MonitorScheme><Tasks idCreator=\"2147483647\">"
                                        "<Task id=\"1\" name=\"x\" windows=\"0\"/><Task id=\"2\" name=\"y\" "
                                        "windows=\"0\"/><Task id=\"2147483647\" name=\"z\" windows=\"0\"/>"
                                        "</Tasks></MonitorScheme>"));
    ASSERT_EQ(model.loadFile(top.toLocal8Bit().constData()), 0);
    const int32_t next = model.addTask("new", 1)->getId();
    // Ids 1 and 2 are taken, so the search for a free one ends at 3. The counter itself stays at
    // the top of the range.
    EXPECT_EQ(next, 3);
    EXPECT_EQ(model.taskIdCounter(), std::numeric_limits<int32_t>::max());

    XMLProject *project = model.addProject("p");
    // Task 1 is entered twice with different begin times, and hasItem looks an item up by both id
    // and begin time.
    project->addItem(1, 10, 20);
    project->addItem(2, 10, 20);
    project->addItem(1, 30, 40);
    model.addProject("q")->addItem(1, 0, 0);
    // Removing a task also removes its items from the projects, so none is left pointing at a
    // missing id. Items of task 2 stay, and project q stays with no items.
    EXPECT_EQ(model.removeTaskById(1), 0);
    EXPECT_FALSE(project->hasItem(1, 10));
    EXPECT_TRUE(project->hasItem(2, 10));
    EXPECT_EQ(model.getProject("q")->firstItem(), nullptr);
    EXPECT_EQ(model.removeTaskById(1), -1);
    // The two kinds of removal answer differently: an unknown project gives 0 and a null name -1,
    // whereas for tasks a null name gives 0 and an unknown one -1.
    EXPECT_EQ(model.removeProject("none"), 0);
    EXPECT_EQ(model.removeProject(nullptr), -1);
    EXPECT_EQ(model.removeTask(nullptr), 0);
    EXPECT_EQ(model.removeTask("none"), -1);

    XMLTask *task = model.addTask("w", 4);
    ASSERT_EQ(task->setWindowCount(4), 0);
    // Setting the count comes first and resizing to it second, so that slot 0 holds a window
    // before it is used below.
    task->resizeWindows(4);
    XMLWindow *window = task->getWindow(0);
    XMLChannel *a = window->addChannel(1, 1, 0, 0, -1);
    XMLChannel *b = window->addChannel(1, 2, 0, 0, -1);
    // The first step forward lands on the first channel, and stepping past the last wraps round,
    // giving a, b, a, b. Stepping back from b gives a.
    EXPECT_EQ(window->cycleChannel(true), a);
    EXPECT_EQ(window->cycleChannel(true), b);
    EXPECT_EQ(window->cycleChannel(true), a);
    EXPECT_EQ(window->cycleChannel(true), b);
    EXPECT_EQ(window->cycleChannel(false), a);
    // Without the reset the next step forward from a would give b.
    window->resetCursors();
    EXPECT_EQ(window->cycleChannel(true), a);
    EXPECT_EQ(XMLWindow().cycleChannel(true), nullptr);

    // Slots 0 and 2 of a task of four windows are written as 1 and 3.
    XMLTask *sparse = model.addTask("sparse", 4);
    // putWindow takes ownership and files the window under the number it was built with. Slots run
    // from 0 to 63, so 64 is refused.
    sparse->putWindow(std::make_unique<XMLWindow>(0));
    sparse->putWindow(std::make_unique<XMLWindow>(2));
    EXPECT_EQ(sparse->putWindow(std::make_unique<XMLWindow>(64)), -1);
    ASSERT_EQ(model.saveFile(), 0);
    const std::string dump = elementTreeDump(top);
    // The empty slots 1 and 3 produce no Window element, yet the task still states four windows.
    EXPECT_NE(dump.find("name='sparse' windows='4'\n3 Window wndNO='1'\n3 Window wndNO='3'\n"), std::string::npos)
        << dump;
}
