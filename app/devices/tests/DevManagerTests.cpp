// The device manager page over the real facade and a scripted library: the
// table's per-row buttons, removal, rename, the status display, the counts,
// the search list's address edits, the automatic IP setting, the import of
// hostile device lists and the table delegates.
#include "CAddGroupDlg.h"
#include "CChoiceGroupdlg.h"
#include "CDeviceEditDlg.h"
#include "CDeviceManagerWidget.h"
#include "CFuncWidgetManager.h"
#include "CItemCBGroupDelegate.h"
#include "CItemDeviceNameDelegate.h"
#include "CItemModifyIPDelegate.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CModifyDeviceIP.h"
#include "CModifyIPWidget.h"
#include "CSearchDeviceThread.h"
#include "CShowDimenCode.h"
#include "CTorvinMainWidget.h"
#include "DeviceInputCheck.h"
#include "DeviceListImport.h"
#include "FacadeTestSupport.h"
#include "IniFile.h"
#include "ScriptedLibrary.h"
#include "StringCipher.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace facadetest;
using namespace DeviceRole;

namespace {

// Drives the device manager page through the real facade while lambdas over the maps in `lib`
// answer as the library, so a test decides what a call returns and can read which calls were made.
// addDevice() stores a record and emits the facade's signal; the models take it up and the page
// shows it, either while it is being built or as a row added later. The hooks and handlers read
// the fixture's members when they are called, so a test changes an answer between two steps simply
// by assigning the member. Searches run on their own thread and are held by BlockingSearch, whose
// lock guards what both threads touch. The input checks at the end of the page's import and add
// paths also get a table of their own without the fixture.
class DevManagerPage : public FacadeFixture
{
public:
    void SetUp() override
    {
        // The base class provides the facade and the scripted exports, so it comes before the
        // models that connect to them.
        FacadeFixture::SetUp();
        CMainIni::resetForTest();
        CModelManager::searchedDevicesNum = CModelManager::allDevicesNum = CModelManager::onlineDevicesNum = 0;
        // The key of the map is the group id that the handlers look up, so it has to equal the id
        // inside the record.
        lib.groups[0] = ScriptedLibrary::group(0, "Default Group");
        lib.groups[3] = ScriptedLibrary::group(3, "Hall");
        CModelManager::setServices(lib.services());
        CModelManager::Instance(); // connected to the facade of the fixture
        bindScript();

        CDeviceManagerWidget::Hooks hooks;
        hooks.toast = [this](const QString &text) { shown << text; };
        hooks.runDialog = [this](QDialog &dialog) {
            // Notes which dialog the page wanted without showing it. The chooser reports its group
            // only for the answer 1, so a cancelled choice delivers none.
            ran << dialog.metaObject()->className();
            if (auto *choice = qobject_cast<CChoiceGroupdlg *>(&dialog); choice && dialogAnswer == 1)
                emit choice->choiceGroupInfo(chosenGroup);
            return dialogAnswer;
        };
        // QMap::value() gives a null array for an id without an entry, which stands for a device
        // that has not answered yet.
        hooks.statusBlock = [this](const Halvo_DeviceInfo &d) { return blocks.value(d.ID); };
        hooks.openFileName = [this](const QString &, const QString &, const QString &) { return chosenFile; };
        hooks.saveFileName = [this](const QString &, const QString &, const QString &) { return chosenFile; };
        CDeviceManagerWidget::setHooks(hooks);
        // Stands in for the user's click in a question box: 0 agrees, 1 is "No" and -1 is the
        // closed box.
        CMessageBox::setExecHook([this](CMessageBox &) { return questionAnswer; });
    }
    void TearDown() override
    {
        // The page goes first because it still uses the models and the facade that the following
        // lines take down. The base class comes last, as it came first in SetUp.
        page.reset();
        CFuncWidgetManager::UnInstance(); // and with it the search thread tied to this test's models
        CMessageBox::setExecHook(nullptr);
        CDeviceManagerWidget::resetHooks();
        CModelManager::UnInstance();
        FacadeFixture::TearDown();
    }

    // The library's device records as the scripted exports answer them.
    void bindScript()
    {
        ScriptedHalvo::Handlers &h = script().handlers;
        // Answers 1 with a filled record, or -2 and an untouched one for an unknown id. Tests may
        // therefore change lib.devices directly and the next query sees it.
        h.GetDeviceInfo = [this](int id, Halvo_DeviceInfo *out) {
            if (!lib.devices.contains(id))
                return -2;
            *out = lib.devices[id];
            return 1;
        };
        // The name decides which user's settings file the page reads and writes. `cloudAccount` is
        // looked at on each query, so a test sets it before building the page.
        h.GetLoginedUser = [this](Halvo_UserInfo *out) {
            *out = Halvo_UserInfo{};
            FixedText::write(out->Name, "admin");
            out->AccountType = cloudAccount ? 1 : 0;
            return 1;
        };
        h.GetVendorCap = [] { return 0x8F; };
        // *count is the room in the array on entry and the number written on return. With two
        // groups and room for one, a single record is written and both *count and the result are
        // 1.
        h.GetGroupList = [this](Halvo_DeviceGroupInfo *out, int *count) {
            int n = 0;
            for (const auto &g : lib.groups)
                if (n < *count)
                    out[n++] = g;
            *count = n;
            return n;
        };
        h.GetGroupInfo = [this](int id, Halvo_DeviceGroupInfo *out) {
            if (!lib.groups.contains(id))
                return 0;
            *out = lib.groups[id];
            return 1;
        };
        // An id in failRemove is refused and keeps its record, which lets one test mix successful
        // and failed removals.
        h.RemoveDevice = [this](int id) {
            if (failRemove.contains(id))
                return -1;
            lib.devices.remove(id);
            return 0;
        };
        // The name is noted before the result is applied, so `edits` also proves that a refused
        // change did reach the library. The record is stored only for a result of 0 or more.
        h.EditDevice = [this](int id, const Halvo_DeviceInfo *record) {
            edits << FixedText::read(record->Name);
            if (editResult >= 0)
                lib.devices[id] = *record;
            return editResult;
        };
    }

    // Without a name the device is called "Dev" and its id, for example "Dev10". It belongs to
    // group 3 and gets a serial in CloudID.
    void addDevice(int id, int vendor, int loginType, const char *name = nullptr)
    {
        // qPrintable() points into a temporary that lives until the end of the full statement, so
        // the name must be copied into the record within this one call.
        Halvo_DeviceInfo d =
            ScriptedLibrary::device(id, 3, name ? name : qPrintable(QStringLiteral("Dev%1").arg(id)), 1, 4, 0, vendor);
        d.LoginType = loginType;
        FixedText::write(d.CloudID, "ABCDEF0123");
        // Stored before the signal, because a receiver of deviceAdded may ask for the record by
        // its id at once.
        lib.devices[id] = d;
        emit facade()->deviceAdded(d);
    }

    // Announces both groups and then builds the page. Devices added before this call get their
    // buttons in the page's constructor, later ones when their row is inserted.
    void makePage()
    {
        emit facade()->groupAdded(lib.groups[0]);
        emit facade()->groupAdded(lib.groups[3]);
        page = std::make_unique<CDeviceManagerWidget>();
    }

    // Model 6 holds the known devices, one row each, with the id in column 0 and the name in
    // column 1.
    QStandardItemModel *devices() const { return CModelManager::Instance()->getModel(6); }
    // Model 5 holds the search answers; its third column shows address and port as one text.
    QStandardItemModel *found() const { return CModelManager::Instance()->getModel(5); }
    // The file the page's chooser answers with, in the test's folder.
    bool writeChosenFile(const QString &name, const QByteArray &content)
    {
        // Also selects the file, since the open and save hooks both answer with chosenFile. A
        // short write gives false, and the callers stop on that.
        chosenFile = root() + "/" + name;
        QFile f(chosenFile);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
    }
    // Gives -1 for an unknown id. Row numbers shift when a device is removed, so tests ask again
    // instead of keeping one.
    int rowOf(int id) const
    {
        for (int r = 0; r < devices()->rowCount(); ++r)
            if (devices()->item(r)->data(Id).toInt() == id)
                return r;
        return -1;
    }
    // Lists the tool buttons in column 10 as "name width", so one comparison covers which buttons
    // exist, their order and their size. A row without a cell widget yields "no cell", which
    // cannot be mistaken for a cell without buttons.
    QStringList operationButtons(int id) const
    {
        QStringList names;
        QWidget *cell = page->ExistingDevices->indexWidget(devices()->index(rowOf(id), 10));
        if (!cell)
            return {QStringLiteral("no cell")};
        for (QToolButton *b : cell->findChildren<QToolButton *>())
            names << QStringLiteral("%1 %2").arg(b->objectName()).arg(b->width());
        return names;
    }
    // The device must have a row: for an unknown id there would be no item to set.
    void check(int id, bool on) { devices()->item(rowOf(id))->setCheckState(on ? Qt::Checked : Qt::Unchecked); }

    ScriptedLibrary lib;
    QMap<int, QByteArray> blocks;
    QSet<int> failRemove;
    QStringList edits;
    // The answer of the scripted EditDevice: 0 or more accepts the change, a negative value is the
    // error the page has to explain.
    int editResult = 0;
    bool cloudAccount = false;
    // The result that runDialog reports for whichever dialog the page opens; 1 accepts, 0 cancels.
    int dialogAnswer = 0;
    long chosenGroup = 3;
    QStringList ran;
    int questionAnswer = 0;
    // An empty name is what a cancelled file chooser returns.
    QString chosenFile;
    QStringList shown;
    std::unique_ptr<CDeviceManagerWidget> page;
};

} // namespace

TEST_F(DevManagerPage, RowButtonsFollowVendorLoginTypeAndWhenTheRowWasBuilt)
{
    struct Case
    {
        const char *name;
        int vendor;
        int loginType;
        QStringList atConstruction;
        QStringList later;
    };
    // Buttons built with the page are 20 wide and those of later rows 22, apart from the refresh
    // button, which stays at 20.
    const QStringList all20 = {"EditDeviceButton 20", "DimenCodeImageButton 20", "ModifyIpButton 20",
                               "RefreshButton 20"};
    const QStringList all22 = {"EditDeviceButton 22", "DimenCodeImageButton 22", "ModifyIpButton 22",
                               "RefreshButton 20"};
    // The four buttons belong to the maker's devices, to which vendor 8 counts too. A maker's
    // device added by serial has neither QR code nor address button, and other makers' devices
    // keep just the edit button.
    const Case cases[] = {
        {"maker by address", 0, 0, all20, all22},
        {"maker variant found by search", 8, -1, all20, all22},
        {"maker by cloud serial",
         0,
         2,
         {"EditDeviceButton 20", "RefreshButton 20"},
         {"EditDeviceButton 22", "RefreshButton 20"}},
        {"ONVIF", 1, 0, {"EditDeviceButton 20"}, {"EditDeviceButton 22"}},
        {"Dahua", 3, 0, {"EditDeviceButton 20"}, {"EditDeviceButton 22"}},
    };
    // The ids run on through both loops: the five cases get 10 to 14 before the page exists and 15
    // to 19 after it.
    int id = 10;
    for (const Case &c : cases)
        addDevice(id++, c.vendor, c.loginType);
    makePage();
    for (const Case &c : cases)
        addDevice(id++, c.vendor, c.loginType);

    // Restarting at 10 and walking the cases twice pairs each id with the case it was made from.
    id = 10;
    for (const Case &c : cases)
        EXPECT_EQ(operationButtons(id++), c.atConstruction) << c.name << " (built with the page)";
    for (const Case &c : cases)
        EXPECT_EQ(operationButtons(id++), c.later) << c.name << " (added later)";
    // The edit and disk buttons are found in their groups by device id, for other makers' devices
    // as well. No block was scripted, so the disk status is unknown throughout.
    for (int device = 10; device < id; ++device) {
        EXPECT_NE(page->editButtons()->button(device), nullptr) << device;
        auto *disk = qobject_cast<QToolButton *>(page->diskButtons()->button(device));
        ASSERT_NE(disk, nullptr) << device;
        EXPECT_FALSE(disk->isEnabled());
        EXPECT_EQ(disk->toolTip(), "Disk status unkown");
    }
}

TEST_F(DevManagerPage, CloudAccountMarksEveryRowAndHidesAddGroup)
{
    // Set before the page is built, because the cloud mark expected below is part of the row.
    cloudAccount = true;
    addDevice(10, 1, 0);
    makePage();
    // A child of a hidden page is not visible in any case, so without show() the next check would
    // hold for the wrong reason.
    page->show();
    EXPECT_FALSE(page->AddGroupBtn->isVisible());
    EXPECT_EQ(operationButtons(10), (QStringList{"EditDeviceButton 20", "CloudButton 22"}));
}

TEST_F(DevManagerPage, RemoveWalksTheCheckedRowsAndReportsEachFailure)
{
    for (int id : {1, 2, 3, 4})
        addDevice(id, 0, 0);
    makePage();

    shown.clear();
    // With no row checked the page says so and leaves the list alone.
    page->onRemoveDevice();
    EXPECT_EQ(shown, QStringList{"Please select a device."});

    for (int id : {1, 2, 3})
        check(id, true);
    // Signals are blocked so that ticking the header box does not check device 4 too. The box is
    // set merely to see that a removal clears it.
    page->deviceSelectAll()->blockSignals(true);
    page->deviceSelectAll()->setChecked(true);
    page->deviceSelectAll()->blockSignals(false);

    questionAnswer = 1; // "No"
    shown.clear();
    page->onRemoveDevice();
    EXPECT_EQ(devices()->rowCount(), 4) << "No removes nothing";
    EXPECT_TRUE(shown.isEmpty());

    questionAnswer = -1; // closed
    page->onRemoveDevice();
    EXPECT_EQ(devices()->rowCount(), 4) << "a closed question removes nothing";

    questionAnswer = 0;
    // Of the checked devices 1, 2 and 3 the library refuses 2. So 1 and 3 go, 2 and the unchecked
    // 4 remain, and the one failure gives one message.
    failRemove = {2};
    page->onRemoveDevice();
    EXPECT_EQ(shown, QStringList{"remove device failed, please try again"});
    EXPECT_EQ(devices()->rowCount(), 2);
    ASSERT_GE(rowOf(2), 0);
    EXPECT_EQ(devices()->item(rowOf(2))->checkState(), Qt::Checked) << "the failed device stays checked";
    EXPECT_GE(rowOf(4), 0);
    // The header box is cleared although device 2 is still checked.
    EXPECT_FALSE(page->deviceSelectAll()->isChecked());
    // The button of a removed device must leave the group, or a lookup by its id would still find
    // it.
    EXPECT_EQ(page->editButtons()->button(1), nullptr);
    EXPECT_NE(page->editButtons()->button(2), nullptr);
}

TEST_F(DevManagerPage, RenameChecksTheNameAndPutsTheOldOneBackOnRefusal)
{
    struct Case
    {
        const char *name;
        QString typed;
        int result;
        QStringList toasts;
        QStringList edits;
        QString shownName;
    };
    const QString forbidden = QStringLiteral("Device name can't contains ?\\/*\"<>|'");
    // The `edits` column shows where a name is stopped: forbidden, empty and unchanged names do
    // not reach the library, the others do. Results -1 and -2 have their own messages; -7 stands
    // for a code without one.
    const Case cases[] = {
        {"apostrophe", "Gate's", 0, {forbidden}, {}, "Gate"},
        {"slash", "a/b", 0, {forbidden}, {}, "Gate"},
        {"empty", "", 0, {"Device name can't be Empty"}, {}, "Gate"},
        {"unchanged", "Gate", 0, {}, {}, "Gate"},
        {"accepted", "Porch", 0, {}, {"Porch"}, "Porch"},
        {"name taken", "Yard", -1, {"Device Name Is Exist"}, {"Yard"}, "Gate"},
        {"device gone", "Yard", -2, {"Device Not Exist"}, {"Yard"}, "Gate"},
        {"other failure", "Yard", -7, {"Unknow Error"}, {"Yard"}, "Gate"},
    };
    addDevice(5, 0, 0, "Gate");
    makePage();
    for (const Case &c : cases) {
        // Each case starts from the stored name "Gate" again, as the accepted case leaves "Porch"
        // in the record.
        FixedText::write(lib.devices[5].Name, "Gate");
        devices()->item(rowOf(5), 1)->setText(c.typed); // the model holds the typed text when the editor closes
        shown.clear();
        edits.clear();
        editResult = c.result;
        QLineEdit editor;
        // The slot learns the row from the editor's placeholder text, which is where the name
        // delegate puts it when it creates the editor.
        editor.setPlaceholderText(QString::number(rowOf(5)));
        editor.setText(c.typed);
        page->onCloseEditDeviceName(&editor, QAbstractItemDelegate::NoHint);
        EXPECT_EQ(shown, c.toasts) << c.name;
        EXPECT_EQ(edits, c.edits) << c.name;
        // After an empty or refused name the old one is expected, otherwise the typed one: "Yard"
        // with result -1 goes back to "Gate", while "Porch" with result 0 stays.
        EXPECT_EQ(devices()->item(rowOf(5), 1)->text(),
                  c.typed.isEmpty() || !c.toasts.isEmpty() ? c.shownName : c.typed)
            << c.name;
    }
}

TEST_F(DevManagerPage, StatusButtonsShowDisksAndRecordingOnceTheDeviceAnswered)
{
    auto block = [](const char *version, const QList<std::array<int, 3>> &disks, const QList<int> &recording) {
        // Zero-filled to the full size, so whatever a case does not set reads as no disk, no
        // recording and an empty version.
        QByteArray b(CDeviceManagerWidget::StatusBlockSize, '\0');
        for (int i = 0; i < disks.size(); ++i) {
            // A disk takes 12 bytes from offset 8 on: the present flag first, the total size at +4
            // and the free size at +8. The second disk therefore has its fields at 20, 24 and 28.
            RecordField::setUInt8(b.data(), size_t(b.size()), size_t(8 + 12 * i), uint8_t(disks[i][0]));
            RecordField::setInt32(b.data(), size_t(b.size()), size_t(8 + 12 * i + 4), disks[i][1]);
            RecordField::setInt32(b.data(), size_t(b.size()), size_t(8 + 12 * i + 8), disks[i][2]);
        }
        // One byte per channel from offset 104 on. Channel index 63 lands at 167, the last byte
        // before the version text at 168.
        for (int ch : recording)
            b[104 + ch] = 1;
        RecordField::setText(b.data(), size_t(b.size()), 168, 64, QString::fromLatin1(version));
        return b;
    };
    struct Case
    {
        const char *name;
        int analog, digital;
        QByteArray block;
        bool enabled;
        QString diskTip;
        int recordLines;
        QString firstLines;
    };
    // An empty version counts as no answer even when disks are set. In the three-disk case the
    // absent one is left out, so the total is 1000 + 3000000000 = 3000001000 and the rest 100 + 7
    // = 107; the large size does not fit a signed 32-bit number and has to be read as unsigned.
    // Seventy channels, 64 analog and 6 digital, are cut to the 64 lines the block has bytes for.
    const Case cases[] = {
        {"no answer yet", 4, 0, QByteArray(), false, "Disk status unkown", 1, "Record status unkown"},
        {"empty version with disks", 4, 0, block("", {{1, 1000, 10}}, {0}), false, "Disk status unkown", 1,
         "Record status unkown"},
        {"two of three disks present", 2, 1,
         block("V4.0", {{1, 1000, 100}, {0, 500, 50}, {1, int(3000000000u), 7}}, {1}), true,
         "Total Space:3000001000MB\nRemain Space:107MB", 3, "Channel1:unRecord\nChannel2:Recording\nChannel3:unRecord"},
        {"seventy channels", 64, 6, block("V5", {}, {0, 63}), true, "Total Space:0MB\nRemain Space:0MB", 64,
         "Channel1:Recording\nChannel2:unRecord"},
    };
    int id = 20;
    for (const Case &c : cases) {
        addDevice(id, 0, 0);
        // The number of lines in the record tool tip comes from these two counts, 2 + 1 = 3 for
        // example, and not from the block.
        lib.devices[id].AnalogChan = c.analog;
        lib.devices[id].DigitalChan = c.digital;
        // The case without an answer gets no entry at all, so the hook returns a null array for
        // it.
        if (!c.block.isNull())
            blocks[id] = c.block;
        ++id;
    }
    makePage();
    id = 20;
    for (const Case &c : cases) {
        page->onUpdateOemDeviceStatusInfo(id);
        auto *disk = qobject_cast<QToolButton *>(page->diskButtons()->button(id));
        auto *record = qobject_cast<QToolButton *>(page->recordButtons()->button(id));
        EXPECT_EQ(disk->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(record->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(disk->toolTip(), c.diskTip) << c.name;
        // Counts the lines of the tool tip; the unknown state is a single line.
        EXPECT_EQ(record->toolTip().split('\n').size(), c.recordLines) << c.name;
        EXPECT_TRUE(record->toolTip().startsWith(c.firstLines)) << c.name << ": " << record->toolTip().toStdString();
        ++id;
    }
    page->onUpdateOemDeviceStatusInfo(999); // no such device: nothing happens
}

TEST_F(DevManagerPage, ColumnsAreNeverNarrowerThanTheirCaptions)
{
    makePage();
    addDevice(1, 0, 0);
    // The page in the main window of the default size, and narrower.
    for (int width : {CMainIni::getWindowSize().width() - 40, 700}) {
        page->resize(width, 700);
        page->show();
        // Lets the resize and show events run, so the header has its final column widths when they
        // are measured.
        QCoreApplication::processEvents();
        for (QTableView *table :
             {static_cast<QTableView *>(page->ExistingDevices), static_cast<QTableView *>(page->searchedDevices)}) {
            QHeaderView *header = table->horizontalHeader();
            // Starts at 1, leaving out the column that carries the check boxes.
            for (int c = 1; c < header->count(); ++c) {
                const QString caption = table->model()->headerData(c, Qt::Horizontal).toString();
                // The caption's width in the header's own font plus 8 pixels is the least a column
                // may have, at both page widths.
                EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(caption) + 8)
                    << width << " px: \"" << caption.toStdString() << "\" is cut";
            }
        }
    }
}

TEST_F(DevManagerPage, CountLabelsShowTheModelCounters)
{
    makePage();
    addDevice(1, 0, 0);
    addDevice(2, 1, 0);
    Halvo_LanDeviceInfo info{};
    FixedText::write(info.IP, "127.0.0.40");
    FixedText::write(info.SerialNo, "SN40");
    info.TcpPort = 34567;
    // The second argument is the address family: 0 for an IPv4 answer, 1 for an IPv6 one.
    CModelManager::Instance()->onDeviceSearched(info, 0);
    // Sets the static counter directly, as no device logs in here; the calls below make the page
    // take up the number.
    CModelManager::onlineDevicesNum = 1;
    CModelManager::Instance()->changeDevicesNum(CModelManager::OnlineCounter, 0);
    CModelManager::Instance()->changeDevicesNum(CModelManager::OnlineCounter, 1);
    // In spite of its name this label counts the search results. The devices that are logged in
    // are shown by labelOnlineNum.
    EXPECT_EQ(page->labelOnlineDevicesNum->text(), "1");
    EXPECT_EQ(page->labelAllDevicesNum->text(), "2");
    EXPECT_EQ(page->labelOnlineNum->text(), "1");
}

TEST_F(DevManagerPage, AnEditedAddressRenamesOnlyAnUnrenamedRow)
{
    makePage();
    for (const char *ip : {"127.0.0.41", "127.0.0.42"}) {
        Halvo_LanDeviceInfo info{};
        FixedText::write(info.IP, ip);
        // The address doubles as serial, which gives the two answers different identities and so
        // two rows.
        FixedText::write(info.SerialNo, ip);
        info.TcpPort = 34567;
        CModelManager::Instance()->onDeviceSearched(info, 0);
    }
    ASSERT_EQ(found()->rowCount(), 2);
    // Row 0 still carries its address as name, row 1 now has a name of its own; the two edits
    // below must treat them differently.
    found()->item(1, 1)->setText("Named");
    page->onIPSaved(0, "127.0.0.51", 8000, "255.0.0.0", "127.0.0.1");
    page->onIPSaved(1, "127.0.0.52", 8001, "255.0.0.0", "127.0.0.1");
    // Row numbers outside the list, below and above, must change nothing.
    page->onIPSaved(-1, "127.0.0.53", 1, "", "");
    page->onIPSaved(7, "127.0.0.53", 1, "", "");
    EXPECT_EQ(found()->item(0, 1)->text(), "127.0.0.51");
    EXPECT_EQ(found()->item(1, 1)->text(), "Named");
    EXPECT_EQ(found()->item(0, 3)->text(), "127.0.0.51:8000");
    // The new values also go into the item data: the mask into the address cell, address and port
    // into column 0. Adding a found device and editing it again start from that data, not from the
    // visible text.
    EXPECT_EQ(found()->item(0, 3)->data(role(34)).toString(), "255.0.0.0");
    EXPECT_EQ(found()->item(0, 0)->data(role(10)).toString(), "127.0.0.51");
    EXPECT_EQ(found()->item(0, 0)->data(role(11)).toInt(), 8000);
}

TEST_F(DevManagerPage, AutomaticAddressChangeIsStoredPerUserAndToldToTheLibrary)
{
    const QString file = CMainIni::userSettingsPath("admin");
    {
        // Written before the page is built, which takes the state of its check box from this
        // user's file.
        IniFile ini(file);
        ini.setValue("System/automodifyip", true);
    }
    makePage();
    EXPECT_TRUE(page->checkBoxAutoModIP->isChecked());
    EXPECT_TRUE(script().callsTo("EnableAutoModDeviceIP").isEmpty()) << "building the page tells the library nothing";

    page->checkBoxAutoModIP->setChecked(false);
    // Exactly one call shows that the user's change is passed on while the initial setting of the
    // box was not.
    ASSERT_EQ(script().callsTo("EnableAutoModDeviceIP").size(), 1);
    EXPECT_EQ(script().callsTo("EnableAutoModDeviceIP")[0].args[0].toInt(), 0);
    // A new IniFile reads the value from the file, so this proves that it was stored.
    EXPECT_FALSE(IniFile(file).value("System/automodifyip").toBool());
    page->checkBoxAutoModIP->setChecked(true);
    EXPECT_TRUE(IniFile(file).value("System/automodifyip").toBool());
}

TEST_F(DevManagerPage, ImportAddsOnlyEntriesThatPassTheChecksAndSaysWhatHappened)
{
    makePage();
    char cipher[256] = {};
    // Enciphered with the application's own function, since the import expects the password
    // attribute in that form.
    ASSERT_TRUE(EncryptUserPassword("s3cret", cipher));
    const QByteArray good = QByteArray("<Device GroupID=\"3\" Name=\"Gate\" IP=\"127.0.0.60\" SN=\"\" Port=\"34567\" "
                                       "UserName=\"admin\" Password=\"") +
                            cipher + "\" LoginType=\"0\" Vendor=\"0\" DevcType=\"2\" ChanNum=\"1\"/>";
    // The varying attributes are appended to a fixed set. An attribute must not occur twice in an
    // element, so the entry with its own Port has the fixed one cut out.
    auto device = [](const char *attrs) {
        QByteArray e = "<Device GroupID=\"0\" Port=\"34567\" UserName=\"admin\" Password=\"\" Vendor=\"0\" "
                       "DevcType=\"2\" ChanNum=\"1\" ";
        return e + attrs + "/>";
    };
    // Ten entries, each with its own reason to be refused: a forbidden character in the name, text
    // after the address, an octet above 255, an IPv6 address, a malformed serial, an unknown login
    // type, an empty name, a port above 65535, missing numbers and a foreign tag.
    const QByteArray hostile[] = {
        device("Name=\"a'b\" IP=\"127.0.0.61\" SN=\"\" LoginType=\"0\""),
        device("Name=\"ok\" IP=\"127.0.0.61;rm -rf /\" SN=\"\" LoginType=\"0\""),
        device("Name=\"ok\" IP=\"300.1.1.1\" SN=\"\" LoginType=\"0\""),
        device("Name=\"ok\" IP=\"::1\" SN=\"\" LoginType=\"0\""),
        device("Name=\"ok\" IP=\"127.0.0.62\" SN=\"zz\" LoginType=\"2\""),
        device("Name=\"ok\" IP=\"127.0.0.63\" SN=\"\" LoginType=\"77\""),
        device("Name=\"\" IP=\"127.0.0.64\" SN=\"\" LoginType=\"0\""),
        device("Name=\"ok\" IP=\"127.0.0.65\" SN=\"\" LoginType=\"0\" Port=\"70000\"").replace("Port=\"34567\" ", ""),
        QByteArray("<Device Name=\"missing numbers\" IP=\"127.0.0.66\"/>"),
        QByteArray("<Script Name=\"other tag\" IP=\"127.0.0.67\" GroupID=\"0\" Port=\"1\" LoginType=\"0\" "
                   "Vendor=\"0\" DevcType=\"2\" ChanNum=\"1\" UserName=\"admin\"/>"),
    };
    // Login type 2 sends this entry to AddDeviceByID with its serial; the empty address is no
    // obstacle there.
    const QByteArray serial = device("Name=\"Cloud\" IP=\"\" SN=\"ABCDEF0123\" LoginType=\"2\"")
                                  .replace("Password=\"\"", "Password=\"abcdef0123456789\"");
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceManager>" + good + serial;
    for (const QByteArray &e : hostile)
        xml += e;
    xml += "</DeviceManager>";
    ASSERT_TRUE(writeChosenFile("hostile.xml", xml));

    int nextId = 100;
    // Plays a library that accepts the device: it stores the record and returns its id, counting
    // from 100, so the facade can look the new device up.
    script().handlers.AddDeviceByIP = [&](const char *ip, int port, const char *user, const char *password, int vendor,
                                          const char *name, int group, int, int, uint8_t) {
        Halvo_DeviceInfo d = ScriptedLibrary::device(nextId, group, name, 2, 1, 0, vendor);
        FixedText::write(d.Address, ip);
        FixedText::write(d.UserName, user);
        FixedText::write(d.Password, password);
        d.Port = port;
        lib.devices[nextId] = d;
        return nextId++;
    };
    QStringList serialIds;
    script().handlers.AddDeviceByID = [&](const char *id, const char *, const char *password, int, const char *, int) {
        serialIds << QString::fromUtf8(id) << QString::fromUtf8(password);
        // The code for a device that exists already. It counts neither as imported nor as invalid,
        // which is why the summary says 1 and 10 for twelve entries.
        return -13;
    };
    page->onImportDevice();
    ASSERT_EQ(script().callsTo("AddDeviceByIP").size(), 1) << "only the sound entry reaches the library";
    EXPECT_EQ(lib.devices[100].Password, QByteArray("s3cret"));
    EXPECT_EQ(lib.devices[100].GroupID, 3);
    // The id handed over is the serial followed by an underscore and twelve zeros.
    EXPECT_EQ(serialIds, (QStringList{"ABCDEF0123_000000000000", ""})) << "a lower-case hex password is empty";
    EXPECT_EQ(shown, QStringList{"Imported 1 devices; 10 invalid entries were skipped!"});
    EXPECT_GE(rowOf(100), 0) << "the device table grows as the import runs";

    // The same file again: the library refuses what is there already.
    script().handlers.AddDeviceByIP = [](const char *, int, const char *, const char *, int, const char *, int, int,
                                         int, uint8_t) { return -13; };
    shown.clear();
    // Nothing is new this time, so the message changes its form, but the ten invalid entries are
    // still reported.
    page->onImportDevice();
    EXPECT_EQ(shown, QStringList{"No device was imported: 10 invalid entries were skipped!"});
}

TEST_F(DevManagerPage, ImportEndsAtTheDeviceLimitAndIgnoresCancelAndForeignFiles)
{
    makePage();
    struct Case
    {
        const char *name;
        QByteArray content; // null: no file chosen
        QList<int> results;
        int calls;
        QStringList toasts;
    };
    auto list = [](int n) {
        QByteArray xml = "<DeviceManager>";
        for (int i = 0; i < n; ++i)
            xml += QStringLiteral("<Device GroupID=\"0\" Name=\"D%1\" IP=\"127.0.1.%1\" SN=\"\" Port=\"34567\" "
                                  "UserName=\"admin\" Password=\"\" LoginType=\"0\" Vendor=\"0\" DevcType=\"2\" "
                                  "ChanNum=\"1\"/>")
                       .arg(i + 1)
                       .toUtf8();
        return xml + "</DeviceManager>";
    };
    // `results` are the library's answers in call order. The code -100 ends the import at once, so
    // five entries give three calls and the two devices already added do not soften the message.
    // Both -13 and -12 mean that the device is there already, and an empty list gets the same
    // message as one without news. A foreign root or broken XML is refused before any call.
    const Case cases[] = {
        {"cancelled", QByteArray(), {}, 0, {}},
        {"limit on the third", list(5), {7, 8, -100}, 3, {"Import failed!"}},
        {"all new", list(2), {7, 8}, 2, {"Successfully imported device config file!"}},
        {"all present",
         list(2),
         {-13, -12},
         2,
         {"No device was imported: every device of the file is already in the device list!"}},
        {"empty list",
         "<DeviceManager/>",
         {},
         0,
         {"No device was imported: every device of the file is already in the device list!"}},
        {"another root", "<Other><Device/></Other>", {}, 0, {"The file is not a device config file!"}},
        {"not XML", "<DeviceManager><Device", {}, 0, {"The file is not a device config file!"}},
    };
    for (const Case &c : cases) {
        shown.clear();
        // Cleared for each case, so a case with null content answers like a cancelled chooser.
        chosenFile.clear();
        if (!c.content.isNull()) {
            chosenFile = root() + "/list.xml";
            QFile f(chosenFile);
            // The QFile ends with this block, which closes it and writes out its buffer before the
            // import reads the file.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.content);
        }
        int call = 0;
        // Installed anew for each case, because it refers to `call` and `c`, which live for one
        // round of the loop.
        script().handlers.AddDeviceByIP = [&](const char *, int, const char *, const char *, int, const char *, int,
                                              int, int, uint8_t) {
            // Calls beyond the scripted answers get 0 but are still counted, so an import that
            // runs on too long shows up in the number of calls.
            const int r = call < c.results.size() ? c.results[call] : 0;
            ++call;
            if (r > 0)
                lib.devices[r] = ScriptedLibrary::device(r, 0, "x", 2, 1, 0);
            return r;
        };
        page->onImportDevice();
        EXPECT_EQ(call, c.calls) << c.name;
        EXPECT_EQ(shown, c.toasts) << c.name;
    }
}

// A device of a group this client lacks would be in no tree: it is added to
// the default group; devices of known groups keep theirs.
TEST_F(DevManagerPage, ImportPutsDevicesOfUnknownGroupsIntoTheDefaultGroup)
{
    makePage();
    struct Case
    {
        const char *name;
        int fileGroup;
        int addedGroup;
    };
    // Group 42 is not among the scripted groups 0 and 3, so its device must end up in group 0.
    const Case cases[] = {
        {"known group", 3, 3},
        {"default group", 0, 0},
        {"group of another client", 42, 0},
    };
    QByteArray xml = "<DeviceManager>";
    for (size_t i = 0; i < std::size(cases); ++i)
        xml += QStringLiteral("<Device GroupID=\"%1\" Name=\"G%2\" IP=\"127.0.2.%2\" SN=\"\" Port=\"34567\" "
                              "UserName=\"admin\" Password=\"\" LoginType=\"0\" Vendor=\"0\" DevcType=\"2\" "
                              "ChanNum=\"1\"/>")
                   .arg(cases[i].fileGroup)
                   .arg(i + 1)
                   .toUtf8();
    xml += "</DeviceManager>";
    ASSERT_TRUE(writeChosenFile("groups.xml", xml));

    int nextId = 200;
    // Ids are given out in the order of the file, so device 200 + i belongs to case i; the checks
    // below rely on that.
    script().handlers.AddDeviceByIP = [&](const char *, int, const char *, const char *, int vendor, const char *name,
                                          int group, int, int, uint8_t) {
        lib.devices[nextId] = ScriptedLibrary::device(nextId, group, name, 2, 1, 0, vendor);
        return nextId++;
    };
    page->onImportDevice();
    EXPECT_EQ(shown, QStringList{"Successfully imported device config file!"});
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int id = 200 + int(i);
        ASSERT_TRUE(lib.devices.contains(id)) << cases[i].name;
        EXPECT_EQ(lib.devices[id].GroupID, cases[i].addedGroup) << cases[i].name;
        // The group is checked twice, in the library's record and as the parent node in the device
        // tree, since a correct record alone would not show that the user can find the device.
        QStandardItem *inTree = CModelManager::Instance()->findItem(0, id);
        ASSERT_NE(inTree, nullptr) << cases[i].name << ": the device is in the device tree";
        ASSERT_NE(inTree->parent(), nullptr) << cases[i].name;
        EXPECT_EQ(inTree->parent()->data(Id).toInt(), cases[i].addedGroup) << cases[i].name << ": under its group";
    }
}

TEST_F(DevManagerPage, BackupWritesTheChosenFileAndReportsTheOutcome)
{
    makePage();
    // The empty name is a cancelled chooser and gives no message; the last path lies in a folder
    // that does not exist, so the file cannot be opened. Names and expected messages go by the
    // same index.
    const QString names[] = {QString(), root() + "/backup.xml", root() + "/no/such/folder/backup.xml"};
    const QStringList expected[] = {
        {}, {"Successfully exported device congfig file!"}, {"Failure exported device congfig file!"}};
    for (int i = 0; i < 3; ++i) {
        shown.clear();
        chosenFile = names[i];
        page->onBackupDevice();
        EXPECT_EQ(shown, expected[i]) << names[i].toStdString();
    }
    EXPECT_TRUE(QFile::exists(names[1]));
    // Date and time are zero-padded and on the 24-hour clock: 31 January 2024, 14:25:01 becomes
    // 20240131_142501.
    EXPECT_EQ(CDeviceManagerWidget::defaultBackupName(QDateTime(QDate(2024, 1, 31), QTime(14, 25, 1))),
              "20240131_142501_Device.xml");
}

TEST_F(DevManagerPage, DelegatesEditNamesAndGroups)
{
    makePage();
    addDevice(1, 0, 0);
    // Parent of the editors. It is declared before their unique_ptrs, so the editors are destroyed
    // first and are not deleted a second time by their parent.
    QWidget host;
    QStyleOptionViewItem option;
    option.rect = QRect(10, 20, 100, 22);

    CItemDeviceNameDelegate names;
    // Thirteen rows, so that an editor for row 12 can be made; a two-digit number shows that the
    // placeholder holds the whole row number.
    QStandardItemModel model(13, 2);
    model.setItem(12, 1, new QStandardItem("Gate"));
    std::unique_ptr<QWidget> editor(names.createEditor(&host, option, model.index(12, 1)));
    auto *line = qobject_cast<QLineEdit *>(editor.get());
    ASSERT_NE(line, nullptr);
    // CDeviceManagerWidget::onCloseEditDeviceName() reads the row from this text, so the two must
    // agree on it.
    EXPECT_EQ(line->placeholderText(), "12");
    names.setEditorData(line, model.index(12, 1));
    EXPECT_EQ(line->text(), "Gate");
    line->setText("Porch");
    names.setModelData(line, &model, model.index(12, 1));
    EXPECT_EQ(model.item(12, 1)->text(), "Porch");
    names.updateEditorGeometry(line, option, model.index(12, 1));
    EXPECT_EQ(line->geometry(), option.rect);

    // The library answers the default group untranslated; the combo names it
    // through the delegate's translation and keeps the ids.
    CItemCBGroupDelegate groups;
    model.setItem(0, 1, new QStandardItem("Hall"));
    model.setItem(1, 1, new QStandardItem("No such group"));
    std::unique_ptr<QWidget> comboEditor(groups.createEditor(&host, option, model.index(0, 1)));
    auto *combo = qobject_cast<QComboBox *>(comboEditor.get());
    ASSERT_NE(combo, nullptr);
    // One entry for each scripted group, with the group id as item data; the entry's position, 1
    // for "Hall", is not its id, 3.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "Default Group");
    EXPECT_EQ(combo->itemData(1).toInt(), 3);
    // The current entry is found by the text of the cell, not by an id.
    groups.setEditorData(combo, model.index(0, 1));
    EXPECT_EQ(combo->currentIndex(), 1);
    groups.setModelData(combo, &model, model.index(0, 1));
    // The chosen id goes into the Group data of the cell, beside the visible text.
    EXPECT_EQ(model.item(0, 1)->data(Group).toInt(), 3);
    groups.setEditorData(combo, model.index(1, 1));
    EXPECT_EQ(combo->currentIndex(), -1) << "a text of no group selects nothing";
    // With nothing selected the combo has an empty text and no data, so the cell becomes empty and
    // its group 0.
    groups.setModelData(combo, &model, model.index(1, 1));
    EXPECT_EQ(model.item(1, 1)->text(), "");
    EXPECT_EQ(model.item(1, 1)->data(Group).toInt(), 0);
}

TEST(DeviceInputCheck, NamesAndAddressesAsTypedInputIsChecked)
{
    struct Case
    {
        const char *text;
        bool name, ipv4, domain, ipv6, serial;
    };
    // The five flags are independent: an address is also a valid name. The rows sit on the limits:
    // 255 passes as an octet and 256 does not, a trailing space spoils an address, a domain needs
    // a dot and no leading hyphen but may end in a dot, a zone mark needs a zone after it, and a
    // serial is hex of either case, with ten digits accepted and nine refused.
    const Case cases[] = {
        {"Gate 1", true, false, false, false, false},
        {"127.0.0.1", true, true, false, false, false},
        {"255.255.255.255", true, true, false, false, false},
        {"256.1.1.1", true, false, false, false, false},
        {"1.2.3", true, false, false, false, false},
        {"127.0.0.1 ", true, false, false, false, false},
        {"cam.example.lan", true, false, true, false, false},
        {"cam.example.lan.", true, false, true, false, false},
        {"-cam.lan", true, false, false, false, false},
        {"cam", true, false, false, false, false},
        {"a;b.lan", true, false, false, false, false},
        {"::1", true, false, false, true, false},
        {"fe80::1%eth0", true, false, false, true, false},
        {"fe80::1%", true, false, false, false, false},
        {"::ffff:127.0.0.1", true, false, false, true, false},
        {"1:2:3:4:5:6:7:8:9", true, false, false, false, false},
        {"ABCDEF0123", true, false, false, false, true},
        {"abcdef012345", true, false, false, false, true},
        {"ABCDEF012", true, false, false, false, false},
        {"ABCDEFG123", true, false, false, false, false},
        {"", false, false, false, false, false},
        {"a?b", false, false, false, false, false},
        {"a\\b", false, false, false, false, false},
        {"a\"b", false, false, false, false, false},
        {"a|b", false, false, false, false, false},
        {"a<b>", false, false, false, false, false},
        {"tab\there", false, false, false, false, false},
    };
    for (const Case &c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(DeviceInputCheck::isValidName(t), c.name) << c.text;
        EXPECT_EQ(DeviceInputCheck::isIPv4(t), c.ipv4) << c.text;
        EXPECT_EQ(DeviceInputCheck::isDomain(t), c.domain) << c.text;
        EXPECT_EQ(DeviceInputCheck::isIPv6(t), c.ipv6) << c.text;
        EXPECT_EQ(DeviceInputCheck::isSerial(t), c.serial) << c.text;
    }
    // The name field holds 64 bytes including its zero, so 63 one-byte characters just fit.
    EXPECT_TRUE(DeviceInputCheck::isValidName(QString(63, 'x')));
    EXPECT_FALSE(DeviceInputCheck::isValidName(QString(64, 'x'))) << "no room for the terminating zero";
    // The limit counts bytes, not characters: 32 characters of two bytes each make 64, one too
    // many.
    EXPECT_FALSE(DeviceInputCheck::isValidName(QString(32, QChar(0x00e9)))) << "64 bytes of UTF-8";
}

TEST_F(DevManagerPage, AddingFoundDevicesGoesIntoTheChosenGroupAndKeepsRefusedRowsChecked)
{
    makePage();
    // Reports one IPv4 answer to the models. The MAC is the same for each call, so the serial has
    // to tell the answers apart.
    auto found4 = [](const char *ip, const char *serial) {
        Halvo_LanDeviceInfo info{};
        FixedText::write(info.IP, ip);
        FixedText::write(info.SerialNo, serial);
        FixedText::write(info.MAC, "00:12:34:56:78:9a");
        info.TcpPort = 34567;
        CModelManager::Instance()->onDeviceSearched(info, 0);
    };
    found4("127.0.0.71", "SN71");
    found4("127.0.0.72", "SN72");
    found4("1.2.3.4'--", "SN73"); // a hostile answer
    // An IPv6 answer leaves IP empty and carries its address in Text2; the 1 in the call below
    // marks it as such.
    Halvo_LanDeviceInfo v6{};
    FixedText::write(v6.SerialNo, "SN74");
    FixedText::write(v6.Text2, "fe80::74");
    v6.TcpPort = 34567;
    CModelManager::Instance()->onDeviceSearched(v6, 1);
    ASSERT_EQ(found()->rowCount(), 4);
    ASSERT_EQ(CModelManager::searchedDevicesNum, 4);

    shown.clear();
    // Without a checked row the page stops before it opens the group chooser.
    page->onAddSearchedDevice();
    EXPECT_EQ(shown, QStringList{"Please select one item in the above!"});
    EXPECT_TRUE(ran.isEmpty());

    // Signals are left on here, so the header box checks the four rows as a user's click would.
    page->searchSelectAll()->setChecked(true);
    dialogAnswer = 0; // group dialog cancelled
    // A cancelled chooser adds nothing and leaves the rows checked, which is why the next attempt
    // needs no new selection.
    page->onAddSearchedDevice();
    EXPECT_EQ(ran, QStringList{"CChoiceGroupdlg"});
    EXPECT_TRUE(script().callsTo("AddDeviceByIP").isEmpty());

    dialogAnswer = 1;
    chosenGroup = 3;
    shown.clear();
    int nextId = 200;
    script().handlers.AddDeviceByIP = [&](const char *ip, int port, const char *, const char *, int vendor,
                                          const char *name, int group, int, int, uint8_t) {
        // One address is refused as present already, so a single run covers accepted, refused and
        // invalid rows.
        if (QByteArray(ip) == "127.0.0.71")
            return -13;
        lib.devices[nextId] = ScriptedLibrary::device(nextId, group, name, 2, 1, 0, vendor);
        FixedText::write(lib.devices[nextId].Address, ip);
        lib.devices[nextId].Port = port;
        return nextId++;
    };
    page->onAddSearchedDevice();
    EXPECT_EQ(page->chosenGroup(), 3);
    const QList<ScriptedHalvo::Call> calls = script().callsTo("AddDeviceByIP");
    ASSERT_EQ(calls.size(), 3) << "the hostile answer never reaches the library";
    struct Expected
    {
        const char *address;
        int deviceType;
    };
    // In the order of the search list. The IPv4 answers are added as device type 2 and the IPv6
    // answer as type 0.
    const Expected expected[] = {{"127.0.0.71", 2}, {"127.0.0.72", 2}, {"fe80::74", 0}};
    for (int i = 0; i < 3; ++i) {
        // The arguments in the order of the AddDeviceByIP export: 0 is the address, 6 the group, 7
        // the channel count, 8 the device type and 9 the flag for the search data.
        const QVariantList &a = calls[i].args;
        EXPECT_EQ(a[0].toByteArray(), expected[i].address);
        EXPECT_EQ(a[6].toInt(), 3) << expected[i].address << ": the chosen group";
        EXPECT_EQ(a[7].toInt(), 1) << expected[i].address << ": one channel";
        EXPECT_EQ(a[8].toInt(), expected[i].deviceType) << expected[i].address;
        EXPECT_EQ(a[9].toInt(), 1) << expected[i].address << ": take serial and MAC from the search";
    }
    // One message per row that was not added, in row order: the library's refusal first, then the
    // page's own check.
    EXPECT_EQ(shown, (QStringList{"Device IP Is Exist", "Invalid device name or address: 1.2.3.4'--"}));
    // Two of the four rows were added and have left the list; the counter and its label must
    // follow to 2.
    ASSERT_EQ(found()->rowCount(), 2) << "the refused and the hostile row stay";
    EXPECT_EQ(found()->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(CModelManager::searchedDevicesNum, 2);
    EXPECT_EQ(page->labelOnlineDevicesNum->text(), "2");
    // The header box is cleared even though the rows that stayed are still checked.
    EXPECT_FALSE(page->searchSelectAll()->isChecked());
    EXPECT_GE(rowOf(200), 0) << "the added device reaches the device table";
}

TEST_F(DevManagerPage, RowActionsOpenTheirDialogsOnlyWhereTheyApply)
{
    addDevice(1, 0, 0); // maker, by address, no MAC
    addDevice(2, 1, 0); // ONVIF
    addDevice(3, 0, 0);
    // Changed in the library's map after the device was announced; the row actions ask the library
    // for the record again and so see the MAC.
    FixedText::write(lib.devices[3].MAC, "00:12:34:56:78:9a");
    addDevice(4, 0, 0);
    lib.devices[4].CloudID[0] = '\0';
    makePage();
    struct Case
    {
        const char *name;
        std::function<void()> act;
        QStringList dialogs;
        QStringList toasts;
    };
    // The address change is refused step by step: another maker's device first, then a record
    // without MAC, which is also the answer for an unknown id. Device 3 passes both, but no search
    // answer matches it, so neither a dialog nor a toast follows. A QR code needs a serial and
    // stays away silently without one.
    const Case cases[] = {
        {"manual add", [&] { page->onAddManual(); }, {"CDeviceEditDlg"}, {}},
        {"edit", [&] { page->onDeviceInfo(1); }, {"CDeviceEditDlg"}, {}},
        {"QR code", [&] { page->onShowDimenCode(1); }, {"CShowDimenCode"}, {}},
        {"QR code without serial", [&] { page->onShowDimenCode(4); }, {}, {}},
        {"QR code of no device", [&] { page->onShowDimenCode(99); }, {}, {}},
        {"IP of ONVIF", [&] { page->onModifyIP(2); }, {}, {"This device isn't support Modify IP!"}},
        {"IP without MAC", [&] { page->onModifyIP(1); }, {}, {"Manually add device isn't support Modify IP!"}},
        {"IP of no device", [&] { page->onModifyIP(99); }, {}, {"Manually add device isn't support Modify IP!"}},
        {"IP not in the search results", [&] { page->onModifyIP(3); }, {}, {}},
        {"add group", [&] { page->onAddGroup(); }, {"CAddGroupDlg"}, {}},
    };
    for (const Case &c : cases) {
        ran.clear();
        shown.clear();
        c.act();
        EXPECT_EQ(ran, c.dialogs) << c.name;
        EXPECT_EQ(shown, c.toasts) << c.name;
    }
    // Drops the status queries made so far, so the list holds just what the click causes.
    lib.statusQueries.clear();
    page->refreshButtons()->button(3)->click();
    EXPECT_EQ(lib.statusQueries, QList<long>{3}) << "the refresh button asks the device for its status";
    ASSERT_NE(page->modifyIpDialog(), nullptr) << "made on the first address change that reached it";
    EXPECT_FALSE(page->modifyIpDialog()->isVisible());
}

namespace {

// A search that reports its arguments and blocks until released. The calls
// are written on the search thread: the test reads them under the lock too.
struct BlockingSearch
{
    // Guards `released` and `calls`, which the search thread and the test both use.
    std::mutex mutex;
    std::condition_variable cv;
    // Lets one search go and is then taken back by it, so each blocked search needs a release() of
    // its own.
    bool released = false;
    QList<QList<int>> calls; // timeout, show-added, IPv6

    // Returns a copy made under the lock, so the caller can look at it while a search goes on.
    QList<QList<int>> recorded()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }

    // The installed function refers to this object. It must be taken out with
    // setSearchFunction(nullptr), with no search running, before the object goes.
    void install()
    {
        CSearchDeviceThread::setSearchFunction([this](int timeoutMs, bool showAdded, int ipv6) {
            std::unique_lock<std::mutex> lock(mutex);
            calls.append({timeoutMs, showAdded ? 1 : 0, ipv6});
            cv.notify_all();
            // Waiting gives up the mutex, so the test can enter the other methods meanwhile. After
            // 10 seconds the search goes on by itself, so a test that failed early does not leave
            // the thread blocked for good.
            cv.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
            released = false;
        });
    }
    // Waits for n calls in total since the last clear(), not for n more. It blocks the GUI thread
    // without handling events, so signals of the search thread stay queued until the event loop
    // runs again.
    bool waitForCalls(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(5), [&] { return calls.size() >= n; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Kept as a flag and not just a notification, so a release that comes before the search
        // starts waiting is not lost.
        released = true;
        cv.notify_all();
    }
};

// Runs the event loop until the condition holds or 5 seconds have passed, and returns the
// condition's final state. It is needed wherever the expected change comes through a queued
// signal.
bool runUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

TEST_F(DevManagerPage, SearchRunsOffTheGuiThreadOnceAtATimeWithTheSearchTime)
{
    struct Case
    {
        const char *setting;
        int timeoutMs;
    };
    // Seconds in the settings become milliseconds. 3 and 10 are taken as they are, while 2, 11 and
    // a missing value lead to the default of 6000.
    const Case cases[] = {{"2", 6000}, {"11", 6000}, {"10", 10000}, {"3", 3000}, {nullptr, 6000}};
    BlockingSearch search;
    search.install();
    for (const Case &c : cases) {
        {
            IniFile ini(CMainIni::appSettingsPath());
            // The null setting stores an invalid QVariant, which stands for a value that is not
            // there.
            ini.setValue("Local/SearchDeviceTime", c.setting ? QVariant(QString::fromLatin1(c.setting)) : QVariant());
        }
        CMainIni::resetForTest();
        // The old page is destroyed before makePage() builds one that takes up the new setting.
        page.reset();
        makePage();
        CSearchDeviceThread *thread = CSearchDeviceThread::getSearchDeviceThread();
        QStringList order;
        QObject probe;
        // As context object, `probe` has the signals delivered on the GUI thread. It is declared
        // after `order` and so destroyed before it, which cuts the connections while the list
        // still exists.
        QObject::connect(thread, &CSearchDeviceThread::searchStateChanged, &probe,
                         [&](bool on) { order << (on ? "running" : "idle"); });
        QObject::connect(thread, &CSearchDeviceThread::searchEnded, &probe, [&] { order << "ended"; });
        // A leftover result, so that the emptying of the list at the start of a search can be
        // seen.
        Halvo_LanDeviceInfo old{};
        FixedText::write(old.IP, "127.0.0.90");
        CModelManager::Instance()->onDeviceSearched(old, 0);

        search.clear();
        page->ReSearchBtn->click();
        ASSERT_TRUE(search.waitForCalls(1)) << c.setting;
        // The buttons change through a signal of the search, so the event loop has to run before
        // they are checked.
        EXPECT_TRUE(runUntil([&] { return !page->ReSearchBtn->isEnabled(); })) << c.setting;
        EXPECT_FALSE(page->searchedDevices->isEnabled());
        // The IPv6 button stays enabled, which makes a click during the running search possible at
        // all.
        EXPECT_TRUE(page->pushButtonipv6Search->isEnabled());
        EXPECT_TRUE(runUntil([&] { return found()->rowCount() == 0; })) << "a new search empties the list";

        page->pushButtonipv6Search->click(); // while the IPv4 search runs: no second search
        search.release();
        EXPECT_TRUE(runUntil([&] { return order.contains("ended"); })) << c.setting;
        EXPECT_TRUE(page->ReSearchBtn->isEnabled());
        // A single running and idle pair shows that the click on the IPv6 button neither started a
        // second search nor queued one.
        EXPECT_EQ(order, (QStringList{"running", "idle", "ended"})) << c.setting;
        page->ReSearchBtn->click(); // runs as an IPv4 search again
        ASSERT_TRUE(search.waitForCalls(2)) << c.setting;
        search.release();
        // Lets the thread finish before the calls are read and before the next case replaces the
        // page.
        thread->wait(5000);
        // The second call repeats the first with IPv6 at 0, so the ignored click has left no trace
        // in the search that follows it.
        EXPECT_EQ(search.recorded(), (QList<QList<int>>{{c.timeoutMs, 0, 0}, {c.timeoutMs, 0, 0}})) << c.setting;
    }
    // Uses the page and the setting of the last case, hence the default of 6000 ms.
    page->onIPV6Search();
    ASSERT_TRUE(search.waitForCalls(1));
    search.release();
    CSearchDeviceThread::getSearchDeviceThread()->wait(5000);
    EXPECT_EQ(search.recorded().last(), (QList<int>{6000, 0, 1})) << "the IPv6 button passes 1";
    CSearchDeviceThread::setSearchFunction(nullptr);

    // A page that outlives the page factory makes no new factory when it goes.
    CFuncWidgetManager::UnInstance();
    EXPECT_EQ(CSearchDeviceThread::existingThread(), nullptr);
    page.reset();
    EXPECT_EQ(CSearchDeviceThread::existingThread(), nullptr);
}

// The primary main window searches once as it opens, over IPv4 for 4000 ms;
// a window made from a dragged-out tab starts none.
TEST_F(DevManagerPage, PrimaryMainWindowStartsOneSearch)
{
    BlockingSearch search;
    search.install();
    // The page factory starts searches through this function; it is given the real thread's entry,
    // which then ends in the blocking search above.
    CFuncWidgetManager::setSearchStarter(&CSearchDeviceThread::startSearchDevice);
    {
        // The inner scope destroys both windows before the starter and the search function are
        // taken out again.
        CTorvinMainWidget detached(nullptr, {}, 1);
        CSearchDeviceThread *thread = CSearchDeviceThread::existingThread();
        // No thread at all is as good as one that does not run: nothing here obliges a detached
        // window to create it.
        EXPECT_TRUE(!thread || !thread->isRunning()) << "a detached window starts no search";
        CTorvinMainWidget primary(nullptr, {}, 0);
        ASSERT_TRUE(search.waitForCalls(1));
        search.release();
        CSearchDeviceThread::getSearchDeviceThread()->wait(5000);
    }
    CFuncWidgetManager::setSearchStarter(nullptr);
    CSearchDeviceThread::setSearchFunction(nullptr);
    const QList<QList<int>> calls = search.recorded();
    // Two windows were opened, so a single call means that the detached one did not search.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0][0], 4000);
    EXPECT_EQ(calls[0][2], 0) << "IPv4";
}

TEST_F(DevManagerPage, AddressEditorOpensOverTheCellWithTheFoundValuesAndReportsToThePage)
{
    makePage();
    Halvo_LanDeviceInfo info{};
    FixedText::write(info.IP, "127.0.0.81");
    FixedText::write(info.SerialNo, "SN81");
    FixedText::write(info.MAC, "00:12:34:56:78:81");
    FixedText::write(info.Mask, "255.255.255.0");
    FixedText::write(info.Gateway, "127.0.0.1");
    info.TcpPort = 34567;
    CModelManager::Instance()->onDeviceSearched(info, 0);
    ASSERT_EQ(found()->rowCount(), 1);

    CItemModifyIPDelegate *delegate = page->ipDelegate();
    // The address column is the third one, and the delegate tested here must be the one that the
    // table really uses for it.
    ASSERT_EQ(page->searchedDevices->itemDelegateForColumn(3), delegate);
    QStyleOptionViewItem option;
    option.rect = QRect(300, 40, 100, 22);
    const QModelIndex cell = found()->index(0, 3);
    // The viewport is passed as parent, as a view would do it, yet the delegate has to choose the
    // page.
    std::unique_ptr<QWidget> editor(delegate->createEditor(page->searchedDevices->viewport(), option, cell));
    auto *widget = qobject_cast<CModifyIPWidget *>(editor.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), page.get()) << "the editor belongs to the page, not the table";
    delegate->setEditorData(widget, cell);
    EXPECT_EQ(widget->row(), 0);
    // The key is made of serial and MAC with an underscore between them and identifies the device
    // apart from its row.
    EXPECT_EQ(widget->deviceKey(), "SN81_00:12:34:56:78:81");
    EXPECT_EQ(widget->ip(), "127.0.0.81");
    EXPECT_EQ(widget->port(), 34567);
    EXPECT_EQ(widget->subMask(), "255.255.255.0");
    EXPECT_EQ(widget->gateway(), "127.0.0.1");
    delegate->updateEditorGeometry(widget, option, cell);
    // The editor is 170 wide over a cell of 100, so half the difference, 35, goes to each side:
    // 300 - 35 = 265. Its top edge stays that of the cell.
    EXPECT_EQ(widget->geometry(), QRect(265, 40, 170, 154)) << "centred on the cell: 35 pixels left of it";

    // Closing the editor through the view must not write to the model.
    delegate->setModelData(widget, found(), cell);
    EXPECT_EQ(found()->item(0, 3)->text(), "127.0.0.81:34567") << "the model changes only through ipSaved";
    // The signal was connected when the delegate made the editor. The page updates the address
    // cell and also the name, because the name was still the old address.
    emit widget->ipSaved(0, "127.0.0.82", 34568, "255.0.0.0", "127.0.0.2");
    EXPECT_EQ(found()->item(0, 3)->text(), "127.0.0.82:34568");
    EXPECT_EQ(found()->item(0, 1)->text(), "127.0.0.82");
}
