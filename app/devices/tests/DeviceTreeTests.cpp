/*
 * Checks how the device tree and the widget around it turn clicks, menu choices, drags and filter
 * text into signals, browser calls and toasts. Most tests walk a table of cases: a scripted set of
 * devices feeds a real model manager, a tree is built on it in a given mode, a row is looked up or
 * first put into some state, and the reaction is compared with expected text. Trees hold a plain
 * pointer to the manager, so the fixture has to be created before the tree and outlive it.
 * Handlers are called directly where possible; check marks and drags go through real mouse events.
 */
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CModelManager.h"
#include "CMyListView.h"
#include "FilterWidget.h"
#include "ScriptedLibrary.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace DeviceRole;

namespace {

// Group 1 "Hall" with a connected recorder 10 (2 analog, 2 digital), a
// connected camera 20 of vendor 3, a disconnected recorder 30, a connected
// camera 40 logged in by cloud serial and a connected recorder 50 of vendor 3.
struct TreeFixture
{
    ScriptedLibrary lib;
    QMap<int, std::pair<int, bool>> items; // shared device state: vendor, talking
    // Texts the code under test wanted to show or open, kept in call order. Comparing a whole list
    // therefore also catches a repeated or an unexpected call.
    QStringList toasts;
    QStringList urls;
    // Declared last so that it is destroyed first, while the library and lists used by its service
    // callbacks still exist. Those callbacks hold this, so a fixture must stay where it was
    // constructed.
    std::unique_ptr<CModelManager> mm;

    TreeFixture()
    {
        lib.groups[0] = ScriptedLibrary::group(0, "");
        lib.groups[1] = ScriptedLibrary::group(1, "Hall");
        lib.devices[10] = ScriptedLibrary::device(10, 1, "Recorder", 1, 2, 2);
        lib.devices[20] = ScriptedLibrary::device(20, 1, "Camera", 2, 1, 0, 3);
        lib.devices[30] = ScriptedLibrary::device(30, 1, "Sleeper", 0, 4, 0);
        lib.devices[40] = ScriptedLibrary::device(40, 1, "CloudCam", 2, 1, 0);
        lib.devices[40].LoginType = 2;
        lib.devices[50] = ScriptedLibrary::device(50, 1, "Other", 1, 2, 0, 3);
        // Connected like the others, but of vendor 2: its config command opens a browser page
        // instead of emitting config, which the web page tests rely on.
        lib.devices[60] = ScriptedLibrary::device(60, 1, "Web", 1, 1, 0, 2);
        DeviceModelServices s = lib.services();
        s.addDeviceItem = [this](int vendor, int id) { items[id] = {vendor, false}; };
        s.removeDeviceItem = [this](int id) { items.remove(id); };
        // For an unknown id both outputs stay untouched, so a caller may read them only after a
        // true result.
        s.getDeviceItem = [this](int id, int *vendor, bool *talking) {
            if (!items.contains(id))
                return false;
            *vendor = items[id].first;
            *talking = items[id].second;
            return true;
        };
        s.toast = [this](const QString &t) { toasts << t; };
        s.openBrowser = [this](const QString &u) { urls << u; };
        mm = std::make_unique<CModelManager>(s);
        // Groups go in before the devices, which name group 1 as their parent.
        mm->onGroupAdded(lib.groups[0]);
        mm->onGroupAdded(lib.groups[1]);
        // Device 30 is added but never reported as connected, which gives the tests a row whose
        // device is known yet offline.
        for (int id : lib.devices.keys()) {
            mm->onDeviceAdded(lib.devices[id]);
            if (id != 30)
                mm->onDeviceConnected(id);
        }
    }
    // The model number must fit the tree's mode: the tests pair modes 1 and 2 with model 1 and
    // modes 0, 7, 8 and 9 with model 0. The id must exist in that model, as the found item is used
    // without a null check.
    QModelIndex device(int id, int model = 0) const { return mm->findItem(model, id)->index(); }
    // Meant for devices with channel rows, where row c is channel c counted from 0. A camera has
    // no such row here; device(20) itself stands for its channel 0.
    QModelIndex channel(int id, int c, int model = 0) const { return mm->findItem(model, id)->child(c)->index(); }
    QModelIndex group(int id, int model = 0) const { return mm->findGroupItem(model, id)->index(); }
};

// Every signal of the tree, recorded as "name(args)".
QStringList record(CDeviceTree &tree, std::function<void()> act)
{
    // Filled by direct calls while act runs, so the order of entries is the order of emission. A
    // signal sent only after act has returned is not in the result.
    QStringList out;
    auto add = [&out](const QString &s) { out << s; };
    // Ends the connections when this function returns. The lambdas refer to locals here, so
    // without it a later signal from the same tree would write into a dead list.
    QObject ctx;
    // Joins numbers with commas and no spaces, so n(10, 1, 0, 0) gives "10,1,0,0". Expected
    // strings in the tables have to follow this format exactly.
    auto n = [](auto... v) { return QStringList{QString::number(v)...}.join(','); };
    QObject::connect(&tree, &CDeviceTree::realPlay, &ctx,
                     [&](long d, int c, int s, int src) { add("realPlay(" + n(d, c, s, src) + ")"); });
    QObject::connect(&tree, &CDeviceTree::stopRealPlay, &ctx,
                     [&](long d, int c) { add("stopRealPlay(" + n(d, c) + ")"); });
    QObject::connect(&tree, &CDeviceTree::playDevice, &ctx, [&](long d, int s) { add("playDevice(" + n(d, s) + ")"); });
    QObject::connect(&tree, &CDeviceTree::stopDevice, &ctx, [&](long d) { add("stopDevice(" + n(d) + ")"); });
    QObject::connect(&tree, &CDeviceTree::rebootDevice, &ctx, [&](long d) { add("rebootDevice(" + n(d) + ")"); });
    QObject::connect(&tree, &CDeviceTree::synDeviceTime, &ctx, [&](long d) { add("synDeviceTime(" + n(d) + ")"); });
    QObject::connect(&tree, &CDeviceTree::removeGroup, &ctx, [&](long d) { add("removeGroup(" + n(d) + ")"); });
    QObject::connect(&tree, &CDeviceTree::talk, &ctx, [&](long d) { add("talk(" + n(d) + ")"); });
    QObject::connect(&tree, &CDeviceTree::config, &ctx, [&](long d) { add("config(" + n(d) + ")"); });
    QObject::connect(&tree, &CDeviceTree::syncDeviceTimeByGroup, &ctx,
                     [&](long d) { add("syncDeviceTimeByGroup(" + n(d) + ")"); });
    QObject::connect(&tree, &CDeviceTree::autoRealPlayByGroup, &ctx,
                     [&](long d, int s) { add("autoRealPlayByGroup(" + n(d, s) + ")"); });
    QObject::connect(&tree, &CDeviceTree::loginDevice, &ctx, [&](long d) { add("loginDevice(" + n(d) + ")"); });
    QObject::connect(&tree, &CDeviceTree::logoutDevice, &ctx, [&](long d) { add("logoutDevice(" + n(d) + ")"); });
    QObject::connect(&tree, &CDeviceTree::channelClicked, &ctx,
                     [&](long d, int c) { add("channelClicked(" + n(d, c) + ")"); });
    QObject::connect(&tree, &CDeviceTree::GetRecordDevice, &ctx,
                     [&](long d, int c) { add("GetRecordDevice(" + n(d, c) + ")"); });
    QObject::connect(&tree, &CDeviceTree::GetRecordLocal, &ctx,
                     [&](long d, int c) { add("GetRecordLocal(" + n(d, c) + ")"); });
    // The name is appended as it comes, so an empty one leaves a trailing comma, as in
    // "addDeviceToSelvane(10,1,)".
    QObject::connect(&tree, &CDeviceTree::addDeviceToSelvane, &ctx,
                     [&](long d, int c, QString s) { add("addDeviceToSelvane(" + n(d, c) + "," + s + ")"); });
    QObject::connect(&tree, &CDeviceTree::dragStart, &ctx,
                     [&](long d, int c, int m) { add("dragStart(" + n(d, c, m) + ")"); });
    act();
    return out;
}

// Flattens a menu into "text=code" entries in menu order, with a star after a checked one: a
// checked Extra Stream with code 1 becomes "Extra Stream=1*". A separator would show up as "=0",
// since missing data converts to 0. The pointer must not be null, so a row without commands needs
// an empty menu.
QString menuText(QMenu *menu)
{
    QStringList entries;
    for (QAction *a : menu->actions())
        entries << QStringLiteral("%1=%2%3").arg(a->text()).arg(a->data().toInt()).arg(a->isChecked() ? "*" : "");
    return entries.join(QLatin1Char(' '));
}

} // namespace

// Covers which rows start, stop or ignore a double click. In realPlay(device, channel, stream,
// source) the last number is 0 here and 1 when the same request comes from the menu.
TEST(DeviceTree, DoubleClicksBecomeOperations)
{
    struct Case
    {
        const char *name;
        int mode;
        // A function rather than an index, because the row exists only once the case has its own
        // fixture. It may also change the state of the row before returning it.
        std::function<QModelIndex(TreeFixture &)> row;
        // The complete list of signals, so an empty one demands that nothing at all is emitted.
        QStringList expected;
    };
    const Case cases[] = {
        {"channel not playing", 0, [](TreeFixture &f) { return f.channel(10, 1); }, {"realPlay(10,1,0,0)"}},
        {"channel playing closes",
         0,
         [](TreeFixture &f) {
             // Marks channel 1 as playing on stream 0, which turns the next double click into a
             // stop in mode 0.
             f.mm->onRealPlayStarted(10, 1, 0);
             return f.channel(10, 1);
         },
         {"stopRealPlay(10,1)"}},
        {"mode 7 opens a playing channel again",
         7,
         [](TreeFixture &f) {
             f.mm->onRealPlayStarted(10, 1, 0);
             return f.channel(10, 1);
         },
         {"realPlay(10,1,0,0)"}},
        {"channel without source",
         0,
         [](TreeFixture &f) {
             // Clearing the Online role on the channel row alone is enough to suppress playing,
             // although recorder 10 itself stays connected.
             f.mm->findItem(0, 10)->child(3)->setData(0, Online);
             return f.channel(10, 3);
         },
         {}},
        {"camera by cloud serial takes the extra stream",
         0,
         [](TreeFixture &f) { return f.device(40); },
         {"realPlay(40,0,1,0)"}},
        {"device with channel rows", 0, [](TreeFixture &f) { return f.device(10); }, {}},
        {"group in mode 0", 0, [](TreeFixture &f) { return f.group(1); }, {}},
        {"mode 9 adds the channel by name",
         9,
         [](TreeFixture &f) { return f.channel(10, 2); },
         {"addDeviceToSelvane(10,2,Channel3)"}},
        {"mode 8 does nothing", 8, [](TreeFixture &f) { return f.channel(10, 2); }, {}},
    };
    for (const Case &c : cases) {
        // A new fixture for each case keeps a channel marked as playing or offline from leaking
        // into the next one.
        TreeFixture f;
        CDeviceTree tree(nullptr, c.mode, f.mm.get());
        // Evaluated before recording starts, so signals caused by preparing the row do not count
        // as a reaction to the double click.
        const QModelIndex index = c.row(f);
        EXPECT_EQ(record(tree, [&] { tree.onDoubleClicked(index); }), c.expected) << c.name;
    }
}

// The whole menu text is compared, so adding, renaming, reordering or recoding an entry breaks
// these cases. The codes must match those in MenuChoicesBecomeSignals, because the code stored in
// the action is what selects the operation.
TEST(DeviceTree, ContextMenusByRow)
{
    struct Case
    {
        const char *name;
        int mode;
        std::function<QModelIndex(TreeFixture &)> row;
        const char *menu;
    };
    const Case cases[] = {
        {"default group", 0, [](TreeFixture &f) { return f.group(0); },
         "Sync all device System Time=13 Auto Realplay Main Stream=15 Auto Realplay Sub Stream=16"},
        {"other group", 0, [](TreeFixture &f) { return f.group(1); },
         "Remove=10 Sync all device System Time=13 Auto Realplay Main Stream=15 Auto Realplay Sub Stream=16"},
        {"disconnected recorder", 0, [](TreeFixture &f) { return f.device(30); }, "Login=17"},
        {"online camera of vendor 3 playing", 0,
         [](TreeFixture &f) {
             // The third argument is the stream: 1 puts the check mark on Extra Stream and brings
             // the Close entry into the menu.
             f.mm->onRealPlayStarted(20, 0, 1);
             return f.device(20);
         },
         "Main Stream=0 Extra Stream=1* Close=2 Reboot Device=8 Sync The System Time=9 Talk=11 Config=12 Logout=18"},
        {"camera without source", 0,
         [](TreeFixture &f) {
             // A camera carries its channel state on its own row. With Online at 0 the menu
             // shrinks to Logout, even though the device was reported as connected.
             f.mm->findItem(0, 20)->setData(0, Online);
             return f.device(20);
         },
         "Logout=18"},
        {"connected recorder of vendor 3 has no talk", 0, [](TreeFixture &f) { return f.device(50); },
         "OpenAll By Main Stream=3 OpenAll By Sub Stream=4 CloseAll Channels=5 Reboot Device=8 Sync The System Time=9 "
         "Config=12 Logout=18"},
        {"maker recorder talking", 0,
         [](TreeFixture &f) {
             // Talking is not stored in the model row but read through getDeviceItem, so changing
             // the shared state is enough to check the Talk entry.
             f.items[10].second = true;
             return f.device(10);
         },
         "OpenAll By Main Stream=3 OpenAll By Sub Stream=4 CloseAll Channels=5 Reboot Device=8 Sync The System Time=9 "
         "Talk=11* Config=12 Logout=18"},
        {"channel", 0, [](TreeFixture &f) { return f.channel(10, 0); }, "Main Stream=0 Extra Stream=1"},
        {"channel in mode 7", 7, [](TreeFixture &f) { return f.channel(10, 0); }, "Main Stream=0 Extra Stream=1"},
        {"group in mode 7", 7, [](TreeFixture &f) { return f.group(1); }, ""},
    };
    for (const Case &c : cases) {
        TreeFixture f;
        CDeviceTree tree(nullptr, c.mode, f.mm.get());
        // The caller owns the returned menu. It is declared after the tree and so deleted before
        // it, which stays correct even if the menu is a child of the tree.
        std::unique_ptr<QMenu> menu(tree.buildMenu(c.row(f)));
        EXPECT_EQ(menuText(menu.get()), QString::fromLatin1(c.menu)) << c.name;
    }
}

// Feeds codes to onCommand without opening a menu. Codes 6 and 42 must be ignored silently, and
// code 14 passes an empty name, unlike the double click in mode 9, which passes "Channel3".
TEST(DeviceTree, MenuChoicesBecomeSignals)
{
    struct Case
    {
        int code;
        std::function<QModelIndex(TreeFixture &)> row;
        QStringList expected;
    };
    // These helpers capture the ids by value, because the function they return is called later,
    // long after the helper's own arguments are gone.
    auto dev = [](int id) { return [id](TreeFixture &f) { return f.device(id); }; };
    auto chan = [](int id, int c) { return [id, c](TreeFixture &f) { return f.channel(id, c); }; };
    auto grp = [](int id) { return [id](TreeFixture &f) { return f.group(id); }; };
    const Case cases[] = {
        {0, chan(10, 1), {"realPlay(10,1,0,1)"}},
        {1, chan(10, 1), {"realPlay(10,1,1,1)"}},
        {2, chan(10, 1), {"stopRealPlay(10,1)"}},
        {3, dev(10), {"playDevice(10,0)"}},
        {4, dev(10), {"playDevice(10,1)"}},
        {5, dev(10), {"stopDevice(10)"}},
        {6, dev(10), {}},
        {8, dev(10), {"rebootDevice(10)"}},
        {9, dev(10), {"synDeviceTime(10)"}},
        {10, grp(1), {"removeGroup(1)"}},
        {11, dev(10), {"talk(10)"}},
        {12, dev(10), {"config(10)"}},
        {12, dev(60), {}}, // vendor 2 by address: the browser
        {13, grp(1), {"syncDeviceTimeByGroup(1)"}},
        {14, chan(10, 1), {"addDeviceToSelvane(10,1,)"}},
        {15, grp(1), {"autoRealPlayByGroup(1,0)"}},
        {16, grp(1), {"autoRealPlayByGroup(1,1)"}},
        {17, dev(30), {"loginDevice(30)"}},
        {18, dev(10), {"logoutDevice(10)"}},
        {42, dev(10), {}},
    };
    for (const Case &c : cases) {
        TreeFixture f;
        CDeviceTree tree(nullptr, 0, f.mm.get());
        tree.onCheckChanged(c.row(f)); // makes the row current, as a click would
        // onCommand receives nothing but this action, and the action holds only the code. Device,
        // channel or group must therefore come from the row made current above.
        QAction action;
        action.setData(c.code);
        EXPECT_EQ(record(tree, [&] { tree.onCommand(&action); }), c.expected) << "code " << c.code;
    }
    TreeFixture f;
    CDeviceTree tree(nullptr, 0, f.mm.get());
    tree.onDeviceOperation(12, 60, 0, Triggered_Menu);
    EXPECT_EQ(f.urls, QStringList{"http://127.0.0.60"});
    // Changed after the device was added to the model. The toast expected below appears only if
    // the operation reads the current record from the library and not a copy made earlier.
    f.lib.devices[60].LoginType = 5;
    tree.onDeviceOperation(12, 60, 0, Triggered_Menu);
    EXPECT_EQ(f.toasts, QStringList{"Device Not Support"});
}

TEST(DeviceTree, WebPageOpensOnlyForAPlainHost)
{
    struct Case
    {
        const char *address;
        const char *url; // empty: refused with a toast
    } cases[] = {
        {"127.0.0.60", "http://127.0.0.60"},
        {"nvr.example.lan", "http://nvr.example.lan"},
        {"127.0.0.60/admin", ""},
        {"evil.example@127.0.0.60", ""},
        {"127.0.0.60 --new-window", ""},
        {"javascript:alert(1)", ""},
        {"127.0.0.60:8080", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        TreeFixture f;
        // Overwrites the library's record after the fixture has added the device, so the command
        // has to pick up the new address.
        FixedText::write(f.lib.devices[60].Address, QString::fromUtf8(c.address));
        CDeviceTree tree(nullptr, 0, f.mm.get());
        tree.onDeviceOperation(12, 60, 0, Triggered_Menu);
        // Both branches look at both lists: an accepted address must not raise a toast as well,
        // and a refused one must not open anything.
        if (*c.url) {
            EXPECT_EQ(f.urls, QStringList{c.url}) << c.address;
            EXPECT_TRUE(f.toasts.isEmpty()) << c.address;
        } else {
            EXPECT_TRUE(f.urls.isEmpty()) << c.address;
            EXPECT_EQ(f.toasts, QStringList{"Device Not Support"}) << c.address;
        }
    }
}

// The same click has a different meaning in each group of modes. In mode 8 a group or a
// disconnected device reports device 0 and channel -1, meaning that nothing usable is selected,
// while camera 20 reports its only channel, 0.
TEST(DeviceTree, LeftClicksByMode)
{
    struct Case
    {
        int mode;
        std::function<QModelIndex(TreeFixture &)> row;
        QStringList expected;
    };
    const Case cases[] = {
        {8, [](TreeFixture &f) { return f.group(1); }, {"channelClicked(0,-1)"}},
        {8, [](TreeFixture &f) { return f.device(30); }, {"channelClicked(0,-1)"}},
        {8, [](TreeFixture &f) { return f.device(20); }, {"channelClicked(20,0)"}},
        {0, [](TreeFixture &f) { return f.channel(10, 3); }, {"channelClicked(10,3)"}},
        {1, [](TreeFixture &f) { return f.channel(10, 3, 1); }, {"GetRecordDevice(10,3)"}},
        {2, [](TreeFixture &f) { return f.channel(10, 2, 1); }, {"GetRecordLocal(10,2)"}},
        {9, [](TreeFixture &f) { return f.channel(10, 1); }, {"GetRecordLocal(10,1)"}},
    };
    int i = 0;
    for (const Case &c : cases) {
        TreeFixture f;
        CDeviceTree tree(nullptr, c.mode, f.mm.get());
        const QModelIndex index = c.row(f);
        EXPECT_EQ(record(tree, [&] { tree.onLeftClicked(index); }), c.expected) << "case " << i++;
    }
}

// Clicks at offsets inside and outside the check area of one row. The offset counts from the left
// edge of the row's rectangle, so indentation is already excluded, and pixel 25 itself still
// toggles.
TEST(DeviceTree, CheckAreaIsTheFirst25Pixels)
{
    TreeFixture f;
    CDeviceTree tree(nullptr, 1, f.mm.get());
    tree.resize(300, 400);
    tree.show();
    CDeviceTreeView *view = tree.view();
    // Rows get a rectangle only when their parents are expanded and the view has been laid out,
    // hence the expansion and the event run before visualRect is asked.
    view->expandAll();
    QApplication::processEvents();
    const QModelIndex device = f.device(30, 1);
    const QRect rect = view->visualRect(device);
    ASSERT_TRUE(rect.isValid());
    QSignalSpy checks(view, &CDeviceTreeView::checkChanged);
    struct Case
    {
        int dx;
        // A partly checked row becomes unchecked on a click, not fully checked.
        Qt::CheckState before, after;
        int signals_;
    };
    const Case cases[] = {
        {5, Qt::Unchecked, Qt::Checked, 1},
        {25, Qt::Checked, Qt::Unchecked, 1},
        {5, Qt::PartiallyChecked, Qt::Unchecked, 1},
        {40, Qt::Unchecked, Qt::Unchecked, 0},
    };
    for (const Case &c : cases) {
        // Setting up the state must not set off anything that listens to the model; only the click
        // that follows may do so.
        f.mm->getModel(1)->blockSignals(true);
        f.mm->getModel(1)->setData(device, c.before, Qt::CheckStateRole);
        f.mm->getModel(1)->blockSignals(false);
        checks.clear();
        // The click goes to the viewport because visualRect uses viewport coordinates; the view's
        // own coordinates could be shifted by its frame.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + c.dx, rect.center().y()));
        EXPECT_EQ(device.data(Qt::CheckStateRole).toInt(), c.after) << "dx " << c.dx;
        EXPECT_EQ(checks.count(), c.signals_) << "dx " << c.dx;
    }
    // The device's check reached its channels through the model.
    f.mm->getModel(1)->setData(device, Qt::Unchecked, Qt::CheckStateRole);
    // Model signals are not blocked this time, so checking device 30 can pass down to its
    // channels. Channel 2 is read as a sample.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 5, rect.center().y()));
    EXPECT_EQ(f.channel(30, 2, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

// A drag reports the device, the channel and the tree's mode. A camera row counts as channel 0,
// and a recorder row as channel -1 for all of it: dragStart(10,-1,0).
TEST(DeviceTree, DragsCarryDeviceChannelAndMode)
{
    struct Case
    {
        const char *name;
        int mode;
        std::function<QModelIndex(TreeFixture &)> row;
        int distance;
        QStringList expected;
    };
    // Just beyond the distance at which a press and move count as a drag. With a start distance of
    // 10 this is 12, while the short move case uses 1.
    const int far = QApplication::startDragDistance() + 2;
    const Case cases[] = {
        {"channel", 0, [](TreeFixture &f) { return f.channel(10, 2); }, far, {"dragStart(10,2,0)"}},
        {"camera", 9, [](TreeFixture &f) { return f.device(20); }, far, {"dragStart(20,0,9)"}},
        {"recorder as a whole", 0, [](TreeFixture &f) { return f.device(10); }, far, {"dragStart(10,-1,0)"}},
        {"short move", 0, [](TreeFixture &f) { return f.channel(10, 2); }, 1, {}},
        {"disconnected device", 0, [](TreeFixture &f) { return f.device(30); }, far, {}},
        {"group", 0, [](TreeFixture &f) { return f.group(1); }, far, {}},
        {"mode 8", 8, [](TreeFixture &f) { return f.channel(10, 2); }, far, {}},
    };
    for (const Case &c : cases) {
        TreeFixture f;
        CDeviceTree tree(nullptr, c.mode, f.mm.get());
        tree.resize(300, 600);
        tree.show();
        tree.view()->expandAll();
        QApplication::processEvents();
        const QRect rect = tree.view()->visualRect(c.row(f));
        // Stops the whole test, not just this case, since without a rectangle the press below
        // would land on an arbitrary place.
        ASSERT_TRUE(rect.isValid()) << c.name;
        // 60 pixels in is past the 25 pixel check area, so the press lands on the row's content.
        const QPoint start(rect.left() + 60, rect.center().y());
        const QStringList got = record(tree, [&] {
            QTest::mousePress(tree.view()->viewport(), Qt::LeftButton, {}, start);
            // Built by hand to say that the left button is still held: a move has no button of its
            // own, so the first button argument is NoButton and the held ones are given
            // separately. sendEvent delivers it at once, inside the recording.
            QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(c.distance, 0)),
                             tree.view()->viewport()->mapToGlobal(QPointF(start + QPoint(c.distance, 0))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tree.view()->viewport(), &move);
            QTest::mouseRelease(tree.view()->viewport(), Qt::LeftButton, {}, start);
        });
        // Press and release may produce click signals too, so only the drag entries are kept.
        QStringList drags;
        for (const QString &s : got)
            if (s.startsWith("dragStart"))
                drags << s;
        // Compares the first drag only. With no drag the list stays empty, so the cases that
        // expect none remain strict.
        EXPECT_EQ(drags.mid(0, 1), c.expected) << c.name;
    }
}

// Matching respects case: "Rec" keeps Recorder visible and "rec" hides it. An empty text hides
// nothing in mode 0, but in mode 8 camera 20 is hidden regardless of the text while recorder 10
// stays.
TEST(DeviceTree, FilterHidesDevicesByCaseSensitiveName)
{
    // One fixture can serve all cases because hidden rows belong to the view, and each case builds
    // its own tree with its own view.
    TreeFixture f;
    struct Case
    {
        int mode;
        const char *text;
        int device;
        bool hidden;
    };
    const Case cases[] = {
        {0, "Rec", 10, false}, {0, "rec", 10, true}, {0, "", 10, false},
        {8, "", 20, true},     {8, "", 10, false},   {0, "", 20, false},
    };
    for (const Case &c : cases) {
        CDeviceTree tree(nullptr, c.mode, f.mm.get());
        tree.onFliterChanged(QString::fromLatin1(c.text));
        const QModelIndex row = f.device(c.device);
        EXPECT_EQ(tree.view()->isRowHidden(row.row(), row.parent()), c.hidden)
            << "mode " << c.mode << " text '" << c.text << "' device " << c.device;
    }
}

TEST(DeviceTreeWidget, CheckedChannelsInTreeOrder)
{
    TreeFixture f;
    CDeviceTreeWidget widget(nullptr, 1, f.mm.get());
    QStandardItemModel *m = f.mm->getModel(1);
    // Checked in the order 20, 10, 50 on purpose: the result must follow the rows of the tree and
    // not the order of checking.
    m->setData(f.device(20, 1), Qt::Checked, Qt::CheckStateRole);
    m->setData(f.channel(10, 3, 1), Qt::Checked, Qt::CheckStateRole);
    m->setData(f.device(50, 1), Qt::Checked, Qt::CheckStateRole);
    // A checked camera counts as its channel 0, and checked recorder 50 expands to both of its
    // channels. Recorder 10 contributes only channel 3, the one checked by itself.
    const QList<CheckedChannel> expected{{10, 3}, {20, 0}, {50, 0}, {50, 1}};
    EXPECT_EQ(widget.getCheckedChannels(), expected);

    QSignalSpy selected(&widget, &CDeviceTreeWidget::channelSelected);
    QSignalSpy notice(&widget, &CDeviceTreeWidget::noticeHasSelectedChannels);
    // Emits channelSelected once for each of the four pairs above, but the notice once for the
    // whole request.
    widget.onGetSelectedChannels();
    EXPECT_EQ(selected.count(), 4);
    EXPECT_EQ(notice.count(), 1);

    // A separate fixture gives a model with nothing checked. The request then ends in a toast, and
    // neither signal is sent.
    TreeFixture empty;
    CDeviceTreeWidget none(nullptr, 2, empty.mm.get());
    QSignalSpy noneSelected(&none, &CDeviceTreeWidget::channelSelected);
    QSignalSpy noneNotice(&none, &CDeviceTreeWidget::noticeHasSelectedChannels);
    none.onGetSelectedChannels();
    EXPECT_EQ(noneSelected.count(), 0);
    EXPECT_EQ(noneNotice.count(), 0);
    EXPECT_EQ(empty.toasts, QStringList{"Select Some Channels Please!"});
}

TEST(DeviceTreeWidget, PanelsByModeAndViewList)
{
    TreeFixture f;
    f.mm->onViewProjectAdded(7, "Lobby");
    CDeviceTreeWidget live(nullptr, 0, f.mm.get());
    // isVisible is true only when the window itself is shown, so the panel checks below would fail
    // without this.
    live.show();
    EXPECT_TRUE(live.devicesButton()->isVisible());
    EXPECT_FALSE(live.viewList()->isVisible());
    live.viewButton()->click();
    EXPECT_TRUE(live.viewList()->isVisible());
    EXPECT_FALSE(live.tree()->isVisible());
    live.devicesButton()->click();
    EXPECT_TRUE(live.tree()->isVisible());

    // Mode 8 offers the device tree alone, so both buttons for switching panels are hidden.
    CDeviceTreeWidget config(nullptr, 8, f.mm.get());
    config.show();
    EXPECT_FALSE(config.devicesButton()->isVisible());
    EXPECT_FALSE(config.viewButton()->isVisible());
    EXPECT_TRUE(config.tree()->isVisible());

    QSignalSpy views(&live, &CDeviceTreeWidget::doubleClickedView);
    // The 7 here is the number of the model that lists views; the 7 expected below is the id given
    // to onViewProjectAdded. They are equal only by choice of the test data.
    live.onViewRowDoubleClicked(f.mm->getModel(7)->index(0, 0));
    // Must hold before views[0] is read, so a failure ends the test here.
    ASSERT_EQ(views.count(), 1);
    EXPECT_EQ(views[0][0].toInt(), 7);

    // Follows the live view's channel without a click signal.
    QSignalSpy clicks(live.tree(), &CDeviceTree::channelClicked);
    live.onSelectDeviceChannel(10, 2);
    EXPECT_EQ(live.tree()->view()->currentIndex(), f.channel(10, 2));
    // Camera 20 has no channel rows, so its channel 0 resolves to the device row.
    live.onSelectDeviceChannel(20, 0);
    EXPECT_EQ(live.tree()->view()->currentIndex(), f.device(20));
    // Moving the current row from code must not look like a user's click to those connected to
    // channelClicked.
    EXPECT_EQ(clicks.count(), 0);
}
