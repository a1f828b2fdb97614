/*
 * Drives the whole map page through its slots and checks what a user would notice: rows in the
 * tree, scenes in the view, the toast text and map.xml on disk. Tests usually write a map.xml,
 * open the page, call a slot, then compare the tree and the scenes; some load the file again with
 * a second CEMapDocument to prove that a change was stored. Menus, drags and the picture chooser
 * go through replaceable static functions, so no test waits for a real popup. The toast is one
 * shared object whose text stays until it is overwritten, which is why some tests clear it first.
 */
#include "CDeviceTreeView.h"
#include "CEMapView.h"
#include "CEMapWidget.h"
#include "CEditMapSources.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "EMapTestSupport.h"
#include "FancyMessageBox.h"
#include "ui_CEMapWidget.h"
#include "ui_CEditMapSources.h"

#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace alarmtest;

namespace {

class EMapPageTest : public EMapFixture
{
protected:
    // The page goes first, while the model manager it works with still exists; the base class
    // destroys that manager. The runners are static and may hold lambdas that refer to locals of a
    // finished test, so they are reset here.
    void TearDown() override
    {
        page.reset();
        CEMapWidget::setDragRunner(nullptr);
        CEMapView::setMenuRunner(nullptr);
        EMapFixture::TearDown();
    }
    void open()
    {
        page = std::make_unique<CEMapWidget>();
        page->resize(1000, 700);
        page->show();
        QCoreApplication::processEvents();
    }
    QString toastNow() const { return FancyMessageBox::Instance()->text(); }
    // Lists the tree depth first. Each level of recursion puts two more spaces before the rows it
    // gets back, so a row at depth 2 starts with four. Without a parent it starts at the invisible
    // root.
    QStringList rowTexts(QStandardItem *parent = nullptr) const
    {
        QStringList out;
        QStandardItem *p = parent ? parent : page->mapTree()->invisibleRootItem();
        for (int r = 0; r < p->rowCount(); ++r) {
            out << p->child(r)->text();
            for (const QString &t : rowTexts(p->child(r)))
                out << "  " + t;
        }
        return out;
    }
    // Right click on a row and "Remove" from its menu.
    void removeRow(const QString &id)
    {
        // Stands in for the user's choice by returning the first action of the menu, or null when
        // the menu is empty. It stays installed until TearDown.
        CEMapView::setMenuRunner([](QMenu *menu, const QPoint &) { return menu->actions().value(0); });
        page->onViewItemRClicked(page->rowOf(id)->index());
    }

    std::unique_ptr<CEMapWidget> page;
};

TEST_F(EMapPageTest, AFirstOpeningMakesTheFileAndTheMapsAddedAppearInTreeAndView)
{
    open();
    EXPECT_TRUE(QFileInfo(user + "/maps").isDir());
    EXPECT_TRUE(QFileInfo::exists(user + "/map.xml"));
    EXPECT_TRUE(page->form()->checkBoxShowPriviewWhenAlarm->isChecked());
    EXPECT_EQ(page->form()->tabWidget->tabText(0), "Maps");
    EXPECT_EQ(page->form()->tabWidget->tabText(1), "All Channels");

    const QString png = picture("hall.png"), jpg = picture("hall.jpg");
    page->onMapAdded(png, "Hall");
    EXPECT_EQ(page->view()->currentMapId(), "1");
    // Cleared so that the text read below can only come from the second map.
    FancyMessageBox::Instance()->setText(QString());
    page->onMapAdded(jpg, "Hall");
    EXPECT_EQ(toastNow(), "Map name is exist!");
    // A sub-map may share a name as long as the picture copy differs.
    page->onMapAdded("1", jpg, "Hall", QPoint(40, 50));
    // The new sub-map has id 2, so the refused second "Hall" used up no id.
    EXPECT_EQ(page->view()->currentMapId(), "2");
    // Same parent and same picture as the sub-map just made: now the picture is the reason for the
    // refusal, and the tree keeps its two rows.
    page->onMapAdded("1", jpg, "Hall", QPoint(60, 70));
    EXPECT_EQ(toastNow(), "File is Exist!");
    EXPECT_EQ(rowTexts(), (QStringList{"Hall", "  Hall"}));
    ASSERT_TRUE(page->view()->scenes().value("1")->item("2")) << "the parent map shows the new sub-map's marker";
    EXPECT_EQ(page->view()->scenes().value("1")->item("2")->pos(), QPointF(40, 50));

    // After a restart the page finds the same maps.
    page.reset();
    // The model manager outlives the page, so its model is emptied by hand. The rows seen after
    // the second opening must then come from the file.
    CModelManager::Instance()->getModel(9)->clear();
    open();
    EXPECT_EQ(rowTexts(), (QStringList{"Hall", "  Hall"}));
    EXPECT_EQ(page->view()->scenes().keys(), (QStringList{"1", "2"}));
}

TEST_F(EMapPageTest, CamerasAreLabelledRelabelledAndRemovedByDevice)
{
    const QString a = picture("a.png");
    // Covers the kinds of row on two levels. Labels are the device name and the channel plus one:
    // 12_70 becomes "Hall:71". Device 99 is not in the fixture's names, so its lookup fails and
    // the label is just ":1". AlarmDev and Device entries show their plain id.
    writeMapFile(QString("<MapInfo><Maps><Map id=\"1\" pos=\"0:0\" name=\"A\" image=\"%1\">"
                         "<Camera id=\"12_0\" pos=\"10:10\"/><Camera id=\"5_1\" pos=\"20:20\"/>"
                         "<Map id=\"2\" pos=\"5:5\" name=\"S\" image=\"%1\"><Camera id=\"12_70\" pos=\"30:30\"/>"
                         "<Camera id=\"99_0\" pos=\"1:1\"/><AlarmDev id=\"ad1\"/><Device id=\"dv\"/></Map></Map>"
                         "</Maps><NextMap id=\"3\"/></MapInfo>")
                     .arg(a)
                     .toUtf8());
    open();
    EXPECT_EQ(rowTexts(),
              (QStringList{"A", "  Hall:1", "  Gate:2", "  S", "    Hall:71", "    :1", "    ad1", "    dv"}));

    Halvo_DeviceInfo renamed{};
    renamed.ID = 12;
    std::strcpy(renamed.Name, "Lobby");
    // The scripted lookup answers from this table, so it has to agree with the struct handed to
    // the page; the new name then holds whichever of the two is read.
    names[12] = "Lobby";
    page->onUpdateDeviceInfo(renamed);
    EXPECT_EQ(rowTexts(),
              (QStringList{"A", "  Lobby:1", "  Gate:2", "  S", "    Lobby:71", "    :1", "    ad1", "    dv"}));
    // The marker on the map words its label differently from the tree row, "Lobby:Channel71"
    // against "Lobby:71", and both have to follow the new name.
    EXPECT_EQ(page->view()->scenes().value("2")->item("12_70")->text(), "Lobby:Channel71");

    // A device of one channel that is not logged in: every marker of its id
    // prefix goes, channel 70 included, and nothing of device 1 or 123.
    renamed.AnalogChan = 1;
    page->onDeviceRemoved(renamed);
    EXPECT_EQ(rowTexts(), (QStringList{"A", "  Gate:2", "  S", "    :1", "    ad1", "    dv"}));
    // A second document reads the file afresh, so these checks see what was stored and not what
    // the page holds in memory.
    CEMapDocument reread(user);
    ASSERT_TRUE(reread.load());
    EXPECT_FALSE(reread.hasCamera("12_0"));
    EXPECT_FALSE(reread.hasCamera("12_70"));
    EXPECT_TRUE(reread.hasCamera("5_1"));
}

TEST_F(EMapPageTest, RemovingARowReloadsAroundTheSameMapAndCentre)
{
    const QString a = picture("a.png"), b = picture("b.png");
    writeMapFile(
        QString(
            "<MapInfo><Maps><Map id=\"1\" pos=\"0:0\" name=\"A\" image=\"%1\"><Camera id=\"5_0\" pos=\"10:10\"/></Map>"
            "<Map id=\"2\" pos=\"0:0\" name=\"B\" image=\"%2\"><Camera id=\"7_0\" pos=\"10:10\"/>"
            "<Camera id=\"7_1\" pos=\"300:200\"/></Map></Maps><NextMap id=\"3\"/></MapInfo>")
            .arg(a, b)
            .toUtf8());
    open();
    page->onViewItemLClicked(page->rowOf("2")->index());
    // Deliberately not the middle of the 800 x 600 picture, 400,300, so a reload that merely
    // centred the map again would be noticed.
    page->view()->translateto(QPoint(333, 222));
    removeRow("7_0");
    EXPECT_EQ(page->view()->currentMapId(), "2");
    EXPECT_EQ(page->view()->centre(), QPoint(333, 222));
    EXPECT_EQ(rowTexts(), (QStringList{"A", "  Gate:1", "B", "  Yard:2"}));
    EXPECT_FALSE(page->view()->scenes().value("2")->item("7_0"));
    CEMapDocument reread(user);
    ASSERT_TRUE(reread.load());
    EXPECT_FALSE(reread.hasCamera("7_0"));

    // A map row goes with its scene.
    removeRow("1");
    EXPECT_EQ(page->view()->scenes().keys(), (QStringList{"2"}));
    EXPECT_EQ(rowTexts(), (QStringList{"B", "  Yard:2"}));

    // A reload whose file no longer parses leaves no scene of the old
    // document behind, and the file as it is.
    writeMapFile("<MapInfo><Maps>");
    page->onUpdateMap(page->mapFilePath());
    EXPECT_TRUE(page->view()->scenes().isEmpty());
    EXPECT_EQ(page->view()->currentScene(), nullptr);
    EXPECT_EQ(page->mapTree()->rowCount(), 0);
    EXPECT_EQ(readFile(user + "/map.xml"), "<MapInfo><Maps>");
    // With no readable document, adding a map must change nothing on disk: the broken file stays
    // byte for byte and no copy of the picture is left in the maps folder.
    page->onMapAdded(a, "New");
    EXPECT_EQ(readFile(user + "/map.xml"), "<MapInfo><Maps>");
    EXPECT_TRUE(QDir(user + "/maps").entryList(QDir::Files).isEmpty());
}

TEST_F(EMapPageTest, AlarmsReachTheViewByTheOneBeginRuleAndNotDuringADrag)
{
    const QString a = picture("a.png");
    writeMapFile(QString("<MapInfo><Maps><Map id=\"1\" pos=\"0:0\" name=\"A\" image=\"%1\">"
                         "<Camera id=\"5_0\" pos=\"10:10\"/><Camera id=\"7_0\" pos=\"20:20\"/></Map></Maps>"
                         "<NextMap id=\"2\"/></MapInfo>")
                     .arg(a)
                     .toUtf8());
    open();
    page->onViewItemLClicked(page->rowOf("1")->index());
    // Previews are switched off so that the cases deal with the marker and the alarm count alone.
    page->form()->checkBoxShowPriviewWhenAlarm->setChecked(false);
    CMapLabelItem *gate = page->view()->currentScene()->item("5_0");
    // Which state means "begin" depends on the type: for type 2 it is state 0 and state 1 ends,
    // while type 1 has it the other way round. Type 8 begins with state 2.
    const struct
    {
        const char *name;
        int type, state;
        bool blinks;
    } cases[] = {
        {"motion begins", 2, 0, true}, {"motion ends", 2, 1, false},      {"input begins", 1, 1, true},
        {"input ends", 1, 0, false},   {"video loss begins", 0, 0, true}, {"blind ends", 4, 1, false},
        {"human state 2", 8, 2, true},
    };
    for (const auto &c : cases) {
        // Ends any blinking left by the case before, so a blinking marker below is the work of
        // this alarm.
        gate->onTimeOut();
        const int before = page->view()->currentScene()->alarmCount();
        page->onEmapAlarm(alarmOf(5, 0, c.type, c.state));
        // An ended alarm may leave the marker blinking until its stop timer fires, so blinking
        // alone does not prove a start; the timer must be idle too.
        const bool started = gate->isBlinking() && !gate->stopTimer().isActive();
        EXPECT_EQ(started, c.blinks) << c.name;
        // The count carries over between cases, so only the difference is checked. An end takes
        // one off but never goes below 0.
        EXPECT_EQ(page->view()->currentScene()->alarmCount() - before, c.blinks ? 1 : (before > 0 ? -1 : 0)) << c.name;
    }

    // An alarm that arrives while a channel is dragged is dropped.
    QStandardItemModel channels;
    auto *row = new QStandardItem("Yard 1");
    row->setData(2, Qt::UserRole + 4);
    row->setData(0, Qt::UserRole + 3);
    row->setData(7, Qt::UserRole + 6);
    channels.appendRow(row);
    page->onChannelItemLClicked(channels.index(0, 0));
    QByteArray dragged;
    // Runs inside onChannelDraged in place of the real drag, so the alarm sent from here arrives
    // while the drag is still going on.
    CEMapWidget::setDragRunner([&](QDrag *drag) {
        dragged = drag->mimeData()->data("id");
        page->onEmapAlarm(alarmOf(7, 0, 2, 0));
    });
    page->onChannelDraged(7, 0, 0);
    EXPECT_EQ(dragged, "7_0");
    EXPECT_FALSE(page->view()->currentScene()->item("7_0")->isBlinking());
    // The same alarm once more, now that the drag is over. That it blinks shows the drag was the
    // reason for the earlier silence.
    page->onEmapAlarm(alarmOf(7, 0, 2, 0));
    EXPECT_TRUE(page->view()->currentScene()->item("7_0")->isBlinking());
}

TEST_F(EMapPageTest, MapSourceDialogNeedsPictureAndName)
{
    CEditMapSources dialog;
    QSignalSpy added(&dialog, &CEditMapSources::addMap);
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CEditMapSources");
    EXPECT_EQ(dialog.form()->ok->objectName(), "NormalControlButton");
    // The path is checked before the name: with both empty the toast speaks of the path. Only the
    // last case emits addMap, so the spy's total is 0 until then and 1 after it.
    const struct
    {
        const char *path;
        const char *name;
        const char *toast;
        bool adds;
    } cases[] = {{"", "", "The path of picture is empty!", false},
                 {"", "Hall", "The path of picture is empty!", false},
                 {"/p/hall.png", "", "The name of picture is empty!", false},
                 {"/p/hall.png", "Hall", "", true}};
    for (const auto &c : cases) {
        // Without this the last case, which expects no toast, would still see the text of the one
        // before.
        FancyMessageBox::Instance()->setText(QString());
        dialog.setPicturePath(c.path);
        dialog.form()->mapName->setText(c.name);
        dialog.form()->ok->click();
        EXPECT_EQ(toastNow(), c.toast) << c.path << "/" << c.name;
        EXPECT_EQ(added.size(), c.adds ? 1 : 0) << c.path << "/" << c.name;
    }
    EXPECT_EQ(added[0][0].toString(), "/p/hall.png");
    EXPECT_EQ(added[0][1].toString(), "Hall");

    // A cancelled browse empties the picture field; names stop at 16.
    CEditMapSources::setPictureChooser([](QWidget *) { return QString(); });
    dialog.form()->browse->click();
    EXPECT_TRUE(dialog.form()->filepath->text().isEmpty());
    // The chooser is static and the fixture's TearDown does not reset it, so the test puts it back
    // itself.
    CEditMapSources::setPictureChooser(nullptr);
    dialog.form()->mapName->clear();
    QTest::keyClicks(dialog.form()->mapName, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(dialog.form()->mapName->text(), "abcdefghijklmnop");
}

} // namespace
