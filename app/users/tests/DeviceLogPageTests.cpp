// The device tab of the log page over a scripted library: the device list the
// log page fills, the search and its page buttons, the rows and their texts,
// the export, the clear, the ability probe and the log-storage dialog.
#include "CDeviceLogText.h"
#include "CLogInfoDevice.h"
#include "CLogInfoWidget.h"
#include "CLogStorage.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "FacadeTestSupport.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using namespace facadetest;

namespace {

// One device as the scripted library reports it. A login handle of 0 means that it is not logged
// in, and the page must then leave it out of its list.
struct KnownDevice
{
    int id;
    const char *name;
    int loginHandle;
};

// Fixture that scripts the library from plain members: the devices, the rights and the reply to
// questions. The handlers read them when called, so a test can change them while the page is open.
// Log rows and configuration answers do not come from the handlers; the tests emit them as
// signals.
class DeviceLogPage : public FacadeFixture
{
protected:
    void SetUp() override
    {
        // A fixed time zone makes the local times set in the tests convert to the same epoch
        // seconds on every machine.
        qputenv("TZ", "UTC");
        FacadeFixture::SetUp();
        installHandlers();
        FancyMessageBox::Instance()->setText(QString());
        // The hook records the question and returns the scripted reply in place of running the
        // dialog, which would wait for a user.
        CMessageBox::setExecHook([this](CMessageBox &box) {
            m_questions << box.textLabel()->text();
            return m_answer;
        });
    }
    // A fresh script: no calls recorded, the handlers of the fixture.
    void installHandlers()
    {
        // Tests with several cases call this again for each one, so that their call counts start
        // from zero.
        script().reset();
        m_written.clear();
        auto &h = script().handlers;
        // Both handlers share m_walk: the first call rewinds it and then hands out a device like
        // the later ones do.
        h.GetFirstDevice = [this](Halvo_DeviceInfo *out, int) {
            m_walk = 0;
            return next(out);
        };
        h.GetNextDevice = [this](Halvo_DeviceInfo *out, int) { return next(out); };
        // The shift binds tighter than the mask, so this is (m_rights >> bit) & 1. With ~(1 << 3)
        // bit 3 gives 0 and the other bits 1.
        h.GetUserPower = [this](int bit) { return m_rights >> bit & 1; };
        // The read is accepted but nothing is filled in. A test completes it later by writing to
        // the page's buffer and emitting deviceConfigUpdated.
        h.GetDeviceConfig = [](int, int, int, void *, int, int) { return 1; };
        h.QueryDeviceLogInfo = [](const char *, int, int, int64_t, int64_t, int) { return 0; };
        h.ClearDevLog = [](const char *) { return 1; };
        // The bytes are copied during the call, so the test can compare them after the page has
        // finished with its record.
        h.SetDeviceConfig = [this](int, int, int, const void *record, int length) {
            m_written = QByteArray(static_cast<const char *>(record), length);
            return 1;
        };
    }
    void TearDown() override
    {
        // The hook points at this fixture and must not outlive it.
        CMessageBox::setExecHook(nullptr);
        FacadeFixture::TearDown();
    }
    int next(Halvo_DeviceInfo *out)
    {
        // 0 ends the walk, and for an empty list it is already the answer to the first call.
        if (m_walk >= m_devices.size())
            return 0;
        const KnownDevice &d = m_devices[m_walk++];
        *out = Halvo_DeviceInfo{};
        out->ID = d.id;
        FixedText::write(out->Name, d.name);
        out->LoginHandle = d.loginHandle;
        return 1;
    }
    static QString toast() { return FancyMessageBox::Instance()->text(); }
    // Each entry becomes "id:name", such as "1:Yard", so two devices with the same name can still
    // be told apart.
    static QStringList items(CLogInfoDevice *page)
    {
        QStringList out;
        QComboBox *list = page->deviceList();
        for (int i = 0; i < list->count(); ++i)
            out << QStringLiteral("%1:%2").arg(list->itemData(i, Qt::UserRole).toInt()).arg(list->itemText(i));
        return out;
    }
    static QStandardItemModel *model(CLogInfoDevice *page)
    {
        return qobject_cast<QStandardItemModel *>(page->findChild<QTableView *>("tableViewLog")->model());
    }
    // Finds a button by its visible text. The first match is returned, or null if there is none,
    // so the texts in the tests have to follow those of the page.
    static QToolButton *button(QWidget *page, const char *text)
    {
        for (QToolButton *b : page->findChildren<QToolButton *>())
            if (b->text() == QLatin1String(text))
                return b;
        return nullptr;
    }
    // Builds an entry for 2026-05-01 10:00 plus the given seconds; fields not set here stay zero.
    // The user goes into DeviceName, because that is the field the page shows in its user column.
    static Halvo_LogInfo entry(int type, int code, const char *user, const char *info, int second = 0)
    {
        Halvo_LogInfo e{};
        e.SubLogType = type;
        e.AlarmState = code;
        e.Year = 2026;
        e.Month = 5;
        e.Day = 1;
        e.Hour = 10;
        e.Second = second;
        FixedText::write(e.DeviceName, user);
        FixedText::write(e.Info, info);
        return e;
    }
    // Selects by id, since the row of a device changes when others log in or out.
    static void select(CLogInfoDevice *page, int id)
    {
        page->deviceList()->setCurrentIndex(page->deviceList()->findData(id, Qt::UserRole));
    }
    // The last configuration read the page asked for: device, type and buffer.
    static std::tuple<int, int, const char *> lastRead()
    {
        // The script records the buffer's address as a number, which is turned back into a pointer
        // here. It may be used only while the page still lends that buffer. Without any read the
        // result is device 0, type -1 and null.
        const auto calls = script().callsTo("GetDeviceConfig");
        if (calls.isEmpty())
            return {0, -1, nullptr};
        const QVariantList &a = calls.last().args;
        return {a[0].toInt(), a[2].toInt(), reinterpret_cast<const char *>(a[3].value<qulonglong>())};
    }

    QList<KnownDevice> m_devices;
    int m_walk = 0;
    int m_rights = ~0;
    // For the clear question 0 means Yes, 1 means No and -1 Escape.
    int m_answer = 0;
    QStringList m_questions;
    QByteArray m_written;
};

} // namespace

// A remark is usually a bracketed event followed by the info. Some codes have a fixed text that
// drops the info: type 1 with code 3 gives "Recover Time" whatever the info says, and type 6 with
// code 1 gives "Logout".
TEST(DeviceLogText, TypesAndRemarksOfEveryKindOfEntry)
{
    struct Case
    {
        // The info is matched with its exact case: "BlindDetect" becomes "Camera Masking", while
        // "blinddetect" and names without a translation, such as "NetCommon", are shown as they
        // are.
        int type, code;
        const char *info;
        const char *typeText, *remark;
    };
    // The table includes the edges of the ranges. Types 0 and 8 lie just outside the known 1 to 7
    // and give an empty type and the bare info. Codes outside a type's list, such as 12 and -1 for
    // type 1 or 4 for type 5, keep the type and show the bare info.
    const Case cases[] = {
        {1, 0, "power", "SystemManager", "[Shut Down]power"},
        {1, 1, "TimeChanged", "SystemManager", "[Time Changed]Check Time"},
        {1, 1, "other", "SystemManager", "[Time Changed]other"},
        {1, 3, "ignored", "SystemManager", "Recover Time"},
        {1, 4, "ServerError", "SystemManager", "[NTP]Server Error"},
        {1, 6, "watchdog", "SystemManager", "[Reboot]watchdog"},
        {1, 11, "s", "SystemManager", "[Save System State]s"},
        {1, 12, "beyond", "SystemManager", "beyond"},
        {1, -1, "below", "SystemManager", "below"},
        {2, 0, "BlindDetect", "ConfigOperation", "[Save Config]Camera Masking"},
        {2, 0, "StorageNotExist", "ConfigOperation", "[Save Config]StorageNotExist"},
        {2, 0, "NetCommon", "ConfigOperation", "[Save Config]NetCommon"},
        {2, 0, "blinddetect", "ConfigOperation", "[Save Config]blinddetect"},
        {2, 1, "Encode", "ConfigOperation", "Encode"},
        {3, 2, "x", "StorageManager", "Disk Over"},
        {3, 4, "sda", "StorageManager", "[Disk Error]sda"},
        {4, 18, "2", "AlarmEvent", "[Event Stop]Motion Detect2 Channel"},
        {4, 21, "2", "AlarmEvent", "[Event Stop]Video Split2"},
        {4, 0, "1", "AlarmEvent", "[Event Start]Local Alarm1 Channel"},
        {4, 44, "", "AlarmEvent", "[Event Latch]Face Detection"},
        {4, 60, "3", "AlarmEvent", "[]Local Alarm3 Channel"},
        {4, -1, "n", "AlarmEvent", "[Event Start]n"},
        {5, 2, "not shown", "RecordOperation", "[Record]Close Record"},
        {5, 3, "", "RecordOperation", "[Record]Unknow"},
        {5, 4, "beyond", "RecordOperation", "beyond"},
        {6, 0, "admin", "UserManager", "[Login]admin"},
        {6, 1, "admin", "UserManager", "Logout"},
        {6, 9, "g", "UserManager", "[Modify Group]g"},
        {7, 1, "f", "FileAccess", "[File Search]f"},
        {0, 0, "zero", "", "zero"},
        {8, 1, "eight", "", "eight"},
    };
    for (const Case &c : cases) {
        const CDeviceLogText::Texts t = CDeviceLogText::translate(c.type, c.code, QString::fromUtf8(c.info));
        EXPECT_EQ(t.type, QString::fromUtf8(c.typeText)) << c.type << "/" << c.code;
        EXPECT_EQ(t.remark, QString::fromUtf8(c.remark)) << c.type << "/" << c.code;
    }
}

TEST_F(DeviceLogPage, OffersTheLoggedInDevicesByIdAndKeepsTheSelectionAcrossRefills)
{
    // The devices are given out of order and "Off" has no login handle, so the expected list shows
    // both the sorting by id and the filtering.
    m_devices = {{5, "Hall", 3}, {1, "Yard", 7}, {2, "Off", 0}, {3, "Yard", 9}};
    CLogInfoWidget page;
    page.resize(1200, 700);
    page.show();
    CLogInfoDevice *tab = page.deviceTab();
    EXPECT_EQ(items(tab), QStringList({"1:Yard", "3:Yard", "5:Hall"}));

    page.tabs()->setCurrentIndex(1);
    select(tab, 5);
    EXPECT_EQ(tab->selectedDevice(), 5);
    // A device logging in before the refill: the selection stays on its id.
    m_devices.prepend({4, "Gate", 2});
    page.tabs()->setCurrentIndex(0);
    page.tabs()->setCurrentIndex(1);
    // Hall moves from the third row to the fourth because Gate, with id 4, sorts before it. A
    // selection kept by row would now be on Gate.
    EXPECT_EQ(items(tab), QStringList({"1:Yard", "3:Yard", "4:Gate", "5:Hall"}));
    EXPECT_EQ(tab->deviceList()->currentText(), "Hall");
    EXPECT_EQ(std::get<0>(lastRead()), 5) << "the abilities are asked of the kept device";

    // The selected device gone: the first one is chosen and the table emptied.
    emit CGlobalLogic::Instance()->deviceLogInfoSearch(entry(6, 0, "admin", "admin"), 1);
    // One row has to be in the table first, or finding it empty later would prove nothing.
    ASSERT_EQ(model(tab)->rowCount(), 1);
    // Gate was put in front, so the first removal takes it and the second takes Hall, the selected
    // device.
    m_devices.removeFirst();
    m_devices.removeFirst();
    // Leaving the tab is enough to refill the list: the checks come before it is shown again.
    page.tabs()->setCurrentIndex(0);
    EXPECT_EQ(tab->deviceList()->currentText(), "Yard");
    EXPECT_EQ(tab->selectedDevice(), 1);
    EXPECT_EQ(model(tab)->rowCount(), 0);

    // With no device left nothing is selected, and Search must stop at the message without asking
    // the library.
    m_devices.clear();
    page.tabs()->setCurrentIndex(1);
    EXPECT_EQ(tab->deviceList()->currentIndex(), -1);
    button(tab, "Search")->click();
    EXPECT_EQ(toast(), "There is no device!");
    EXPECT_TRUE(script().callsTo("QueryDeviceLogInfo").isEmpty());
}

TEST_F(DeviceLogPage, SearchesTheChosenDeviceAndPagesOnlyWhileTheFilterIsShown)
{
    m_devices = {{1, "Yard", 7}, {3, "Gate", 9}};
    CLogInfoWidget page;
    page.show();
    page.tabs()->setCurrentIndex(1);
    CLogInfoDevice *tab = page.deviceTab();
    select(tab, 3);
    auto *begin = tab->findChild<QDateTimeEdit *>("dateTimeEditBegin");
    auto *end = tab->findChild<QDateTimeEdit *>("dateTimeEditEnd");
    auto *type = tab->findChild<QComboBox *>("comboBoxType");
    const QDateTime from(QDate(2026, 5, 1), QTime(0, 0, 0));
    // Equal times are refused too. The one second added to the end below is enough for the search
    // to go through.
    begin->setDateTime(from);
    end->setDateTime(from);
    button(tab, "Search")->click();
    EXPECT_EQ(toast(), "Begin time more than end time");
    EXPECT_TRUE(script().callsTo("QueryDeviceLogInfo").isEmpty());

    end->setDateTime(from.addSecs(1));
    type->setCurrentIndex(4);
    button(tab, "Search")->click();
    const auto calls = script().callsTo("QueryDeviceLogInfo");
    ASSERT_EQ(calls.size(), 1);
    // The library is asked by the device's name, not its id, with the index of the type box and
    // both times in epoch seconds. The last argument is 0 for a new search; Next Page sends 2
    // there.
    EXPECT_EQ(calls[0].args,
              QVariantList({QByteArray("Gate"), 0, 4, from.toSecsSinceEpoch(), from.toSecsSinceEpoch() + 1, 0}));

    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Rows arrive one signal at a time, each carrying the total of 128. The remainder keeps the
    // seconds valid: entry 127 gets second 7.
    for (int i = 0; i < 128; ++i)
        emit facade->deviceLogInfoSearch(entry(4, 18, "admin", "2", i % 60), 128);
    // Reports the button states for device 3, the one searched: previous off, next on.
    emit facade->emitLoginfoDeviceBtnState(3, 0, 1);
    QStandardItemModel *rows = model(tab);
    ASSERT_EQ(rows->rowCount(), 128);
    EXPECT_EQ(rows->item(0, 0)->text(), "1");
    // The first column counts from 1, so the row with index 127 shows 128.
    EXPECT_EQ(rows->item(127, 0)->text(), "128");
    EXPECT_EQ(rows->item(1, 1)->text(), "2026-05-01 10:00:01");
    EXPECT_EQ(rows->item(0, 2)->text(), "admin");
    EXPECT_EQ(rows->item(0, 3)->text(), "AlarmEvent");
    EXPECT_EQ(rows->item(0, 4)->text(), "[Event Stop]Motion Detect2 Channel");
    QToolButton *previous = button(tab, "Previous Page"), *nextPage = button(tab, "Next Page");
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(nextPage->isEnabled());

    // Any control away from the searched filter disables both; back, they
    // take the reported states again.
    const std::function<void(bool)> changes[] = {
        [&](bool away) { type->setCurrentIndex(away ? 2 : 4); },
        [&](bool away) { begin->setDateTime(away ? from.addSecs(-60) : from); },
        [&](bool away) { end->setDateTime(away ? from.addSecs(60) : from.addSecs(1)); },
        [&](bool away) { select(tab, away ? 1 : 3); },
    };
    // One control is moved at a time and put back to the exact searched value before the next, so
    // a failure points to a single control. Previous must stay disabled after the return, since
    // the report had it off.
    for (const auto &change : changes) {
        change(true);
        EXPECT_FALSE(previous->isEnabled() || nextPage->isEnabled());
        change(false);
        EXPECT_TRUE(nextPage->isEnabled());
        EXPECT_FALSE(previous->isEnabled());
    }

    // Turning the page empties the table at once and disables the button, so the old rows do not
    // stay beside the new request.
    nextPage->click();
    EXPECT_EQ(rows->rowCount(), 0);
    EXPECT_FALSE(nextPage->isEnabled());
    ASSERT_EQ(script().callsTo("QueryDeviceLogInfo").size(), 2);
    EXPECT_EQ(script().callsTo("QueryDeviceLogInfo").last().args.last(), 2);

    // A total of 0 announces an empty result. The zeroed entry that comes with it must not be
    // added as a row.
    emit facade->deviceLogInfoSearch(Halvo_LogInfo{}, 0);
    EXPECT_EQ(toast(), "No logs");
    EXPECT_EQ(rows->rowCount(), 0);
}

TEST_F(DeviceLogPage, ANameTwoDevicesShareIsRefusedForSearchClearAndPages)
{
    // Only one of the two is logged in, but the library finds logs by name.
    m_devices = {{1, "Yard", 7}, {3, "Yard", 0}};
    CLogInfoWidget page;
    page.show();
    page.tabs()->setCurrentIndex(1);
    CLogInfoDevice *tab = page.deviceTab();
    for (const char *name : {"Search", "Next Page", "Clear"}) {
        FancyMessageBox::Instance()->setText(QString());
        // A disabled button ignores click(), and without a search the page buttons have no reason
        // to be enabled. Enabling each by hand makes sure that the refusal comes from the click
        // itself.
        button(tab, name)->setEnabled(true);
        button(tab, name)->click();
        // The toast was emptied before each click, so every button has to name the shared device
        // itself.
        EXPECT_TRUE(toast().contains("Yard")) << name;
    }
    EXPECT_TRUE(script().callsTo("QueryDeviceLogInfo").isEmpty());
    EXPECT_TRUE(script().callsTo("ClearDevLog").isEmpty());
    // Clear is refused before its question is asked.
    EXPECT_TRUE(m_questions.isEmpty());
}

TEST_F(DeviceLogPage, ClearAsksFirstAndNeedsTheDeviceConfigurationRight)
{
    m_devices = {{1, "Yard", 7}};
    CLogInfoWidget page;
    page.show();
    page.tabs()->setCurrentIndex(1);
    CLogInfoDevice *tab = page.deviceTab();
    struct Case
    {
        int answer;
        int rights;
        bool cleared;
        bool asked;
    };
    // The third case answers Yes but lacks the right, so a missing right has to be noticed before
    // the question is asked. The clearing case comes last, after the ones that must leave the
    // table alone.
    const Case cases[] = {
        {-1, ~0, false, true},        // Escape
        {1, ~0, false, true},         // No
        {0, ~(1 << 3), false, false}, // no device-configuration right
        {0, ~0, true, true},          // Yes
    };
    for (const Case &c : cases) {
        installHandlers();
        m_answer = c.answer;
        m_rights = c.rights;
        m_questions.clear();
        emit CGlobalLogic::Instance()->deviceLogInfoSearch(entry(6, 0, "admin", "admin"), 1);
        // The count is taken anew in each case, because a refused clear leaves its rows in the
        // table.
        const int shown = model(tab)->rowCount();
        button(tab, "Clear")->click();
        EXPECT_EQ(m_questions.size(), c.asked ? 1 : 0) << c.answer << " " << c.rights;
        const auto calls = script().callsTo("ClearDevLog");
        EXPECT_EQ(calls.size(), c.cleared ? 1 : 0) << c.answer << " " << c.rights;
        EXPECT_EQ(model(tab)->rowCount(), c.cleared ? 0 : shown);
        if (c.cleared) {
            EXPECT_EQ(calls[0].args[0].toByteArray(), "Yard");
        }
        if (!c.asked) {
            EXPECT_EQ(toast(), "No Power!");
        }
    }
}

TEST_F(DeviceLogPage, ExportsTheShownRowsLabelledWithTheDeviceSearched)
{
    m_devices = {{1, "Yard", 7}, {3, "Gate", 9}};
    CLogInfoWidget page;
    page.show();
    page.tabs()->setCurrentIndex(1);
    CLogInfoDevice *tab = page.deviceTab();
    // An empty table gives a message instead of a file.
    button(tab, "Export")->click();
    EXPECT_EQ(toast(), "No logs");

    select(tab, 3);
    button(tab, "Search")->click();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // The "%1" in the info must reach the file unchanged. It would be replaced if the finished
    // remark were used as a pattern for QString::arg.
    emit facade->deviceLogInfoSearch(entry(6, 0, "admin", "%1 admin"), 2);
    // The user is empty and the info "x" is dropped by the fixed text "Recover Time", so the
    // second line shows how an empty column is exported.
    emit facade->deviceLogInfoSearch(entry(1, 3, "", "x", 5), 2);
    // The selection moving on after the search does not relabel the rows.
    select(tab, 1);
    const QDir folder(CMainIni::getLogExportPath());
    // The folder may hold earlier exports, so the test compares the count before and after.
    // entryList sorts by name, and last() relies on the new file sorting behind the older ones.
    const QStringList before = folder.entryList({"Device Log-*.txt"}, QDir::Files);
    button(tab, "Export")->click();
    EXPECT_EQ(toast(), "Device log info export success");
    const QStringList after = folder.entryList({"Device Log-*.txt"}, QDir::Files);
    ASSERT_EQ(after.size(), before.size() + 1);
    QFile file(folder.filePath(after.last()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each row ends with a tab and a line break, and one empty line closes the file. Both rows
    // carry Gate, although Yard is selected at the time of the export.
    EXPECT_EQ(file.readAll(), QByteArray("No:1\t DevName:Gate\t Time:2026-05-01 10:00:00\t User Name:admin\t "
                                         "Type:UserManager\t Remark:[Login]%1 admin\t\n"
                                         "No:2\t DevName:Gate\t Time:2026-05-01 10:00:05\t User Name:\t "
                                         "Type:SystemManager\t Remark:Recover Time\t\n"
                                         "\n"));
}

TEST_F(DeviceLogPage, TheSetButtonFollowsTheAbilityOfTheDeviceAsked)
{
    m_devices = {{1, "Yard", 7}, {3, "Gate", 9}};
    CLogInfoWidget page;
    page.show();
    page.tabs()->setCurrentIndex(1);
    CLogInfoDevice *tab = page.deviceTab();
    QToolButton *set = button(tab, "Set");
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Plays the library's part: puts the ability byte into the given buffer and then reports the
    // read as finished. The size check keeps the write inside the buffer, and the cast is needed
    // because the signal passes it as const.
    const auto answer = [&](long device, int type, const char *buffer, int size, int result, char ability) {
        if (buffer && size > CLogInfoDevice::LogStorageAbility)
            const_cast<char *>(buffer)[CLogInfoDevice::LogStorageAbility] = ability;
        emit facade->deviceConfigUpdated(device, -1, type, buffer, size, result);
    };
    // Showing the tab has already asked for the abilities of device 1, the first in the list. The
    // three names are reused with std::tie for the later reads.
    auto [device, type, buffer] = lastRead();
    ASSERT_EQ(device, 1);
    ASSERT_EQ(type, 0);
    // Answers that do not fit what was asked leave the button hidden.
    char foreign[204] = {};
    // Result and ability are both 1 here and in the next answer, so only the unknown buffer, and
    // then the wrong device, can keep the button hidden.
    answer(1, 0, foreign, 204, 1, 1);
    EXPECT_FALSE(set->isVisible()) << "a buffer the page never lent";
    answer(3, 0, buffer, 204, 1, 1);
    EXPECT_FALSE(set->isVisible()) << "another device";
    // The page gives a buffer back with its answer: each check below answers
    // a read the page has just asked for and still lends, and the page must
    // take the answer (the buffer comes back).
    const auto readDevice1Afresh = [&] {
        // Selecting device 3 and returning makes the page ask about device 1 again. The read for
        // device 3 is answered as failed in between, which gives its buffer back and leaves
        // exactly one lent.
        select(tab, 3);
        std::tie(device, type, buffer) = lastRead();
        answer(3, 0, buffer, 204, 0, 0);
        select(tab, 1);
        std::tie(device, type, buffer) = lastRead();
        EXPECT_EQ(device, 1);
        EXPECT_EQ(facade->lentConfigBuffers(), 1u) << "the read of device 1 waits for its answer";
    };
    readDevice1Afresh();
    // The ability byte is set but the result is 0, so the result alone must keep the button
    // hidden.
    answer(1, 0, buffer, 204, 0, 1);
    EXPECT_FALSE(set->isVisible()) << "a failed read";
    EXPECT_EQ(facade->lentConfigBuffers(), 0u) << "the failed read was taken";
    readDevice1Afresh();
    // The reverse case: the read succeeds, but the ability byte is 0.
    answer(1, 0, buffer, 204, 1, 0);
    EXPECT_FALSE(set->isVisible()) << "no ability";
    EXPECT_EQ(facade->lentConfigBuffers(), 0u);
    select(tab, 3);
    std::tie(device, type, buffer) = lastRead();
    ASSERT_EQ(device, 3);
    // Device, buffer, result and ability all fit for the first time, so the button appears.
    answer(3, 0, buffer, 204, 1, 1);
    EXPECT_TRUE(set->isVisible());
    EXPECT_EQ(facade->lentConfigBuffers(), 0u) << "every answered buffer is given back";
}

TEST_F(DeviceLogPage, LogStorageIsReadIntoTheDialogAndWrittenBackWithTheRight)
{
    m_devices = {{3, "Gate", 9}};
    CLogInfoWidget page;
    page.show();
    page.tabs()->setCurrentIndex(1);
    CLogInfoDevice *tab = page.deviceTab();
    CLogStorage *dialog = tab->logStorage();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    struct Case
    {
        unsigned char memory, flash;
        bool uncheckMemory;
        int rights;
        QByteArray written; // the record written, empty: nothing
    };
    // The record is two bytes, memory and then flash. The length is given because the data can
    // begin with a zero byte. In the first case flash is on while memory is off: its box is
    // checked but disabled, and Save must write the pair back unchanged. In the second, unchecking
    // memory also clears flash, so 1,1 becomes 0,0.
    const Case cases[] = {
        {0, 1, false, ~0, QByteArray("\0\1", 2)},
        {1, 1, true, ~0, QByteArray("\0\0", 2)},
        {1, 0, false, ~0, QByteArray("\1\0", 2)},
        {1, 1, false, ~(1 << 3), QByteArray()},
    };
    for (const Case &c : cases) {
        installHandlers();
        m_rights = c.rights;
        // Asks for the record anew in each case. The values are then written into the buffer the
        // page lent, before the signal reports the read as finished.
        tab->onGetDevLogConfig();
        auto [device, type, buffer] = lastRead();
        ASSERT_EQ(type, 340);
        char *record = const_cast<char *>(buffer);
        record[0] = char(c.memory);
        record[1] = char(c.flash);
        emit facade->deviceConfigUpdated(device, -1, 340, buffer, 2, 1);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->memoryBox()->isChecked(), c.memory != 0);
        EXPECT_EQ(dialog->flashBox()->isChecked(), c.flash != 0);
        EXPECT_EQ(dialog->flashBox()->isEnabled(), c.memory != 0);
        if (c.uncheckMemory) {
            // click() acts like a user and emits clicked as well as toggled; setChecked would emit
            // only toggled.
            dialog->memoryBox()->click();
            EXPECT_FALSE(dialog->flashBox()->isEnabled());
            EXPECT_FALSE(dialog->flashBox()->isChecked());
        }
        // The dialog closes on Save even if the missing right stops the write.
        button(dialog, "Save")->click();
        EXPECT_FALSE(dialog->isVisible());
        const auto writes = script().callsTo("SetDeviceConfig");
        ASSERT_EQ(writes.size(), c.written.isEmpty() ? 0 : 1);
        if (writes.isEmpty()) {
            EXPECT_EQ(toast(), "No Power!");
            continue;
        }
        // The write must go to device 3 with the same type that was read and a length of two
        // bytes.
        EXPECT_EQ(writes[0].args[0], 3);
        EXPECT_EQ(writes[0].args[2], 340);
        EXPECT_EQ(writes[0].args[4], 2);
        EXPECT_EQ(m_written, c.written);
    }
    // Checking Memory again enables Flash without checking it.
    dialog->setLogStorage(3, reinterpret_cast<const unsigned char *>("\0\0"));
    dialog->memoryBox()->click();
    EXPECT_TRUE(dialog->flashBox()->isEnabled());
    EXPECT_FALSE(dialog->flashBox()->isChecked());

    // A result other than 1 is shown with its number. The next signal is for device 9, and the
    // unchanged toast shows that it was ignored.
    emit facade->deviceConfigSaved(3, -1, 340, -7);
    EXPECT_EQ(toast(), "Save Fail nRet=-7");
    emit facade->deviceConfigSaved(9, -1, 340, 1);
    EXPECT_EQ(toast(), "Save Fail nRet=-7") << "another device's save";
    emit facade->deviceConfigSaved(3, -1, 340, 1);
    EXPECT_EQ(toast(), "Save Success !");

    // Answers that reach the page while it is hidden change nothing.
    tab->onGetDevLogConfig();
    auto [device, type, buffer] = lastRead();
    // The page is hidden after the read was asked for, so the answer fits in device, type and
    // buffer, and being hidden is the only reason to ignore it.
    page.hide();
    emit facade->deviceConfigUpdated(device, -1, type, buffer, 2, 1);
    EXPECT_FALSE(dialog->isVisible());
    emit facade->deviceConfigSaved(3, -1, 340, -2);
    // A save result of -2 would show a failure on a visible page; the toast must still have the
    // earlier text.
    EXPECT_EQ(toast(), "Save Success !");
}
