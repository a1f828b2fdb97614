// The maintenance page on the fake host: the dependent fields of automatic
// maintenance, the upgrade rows and their messages, and export and import
// of the configuration's data area.
#include "CMessageBox.h"
#include "COtherToolFunctionConfig.h"
#include "ConfigPageHarness.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <climits>
#include <cstring>

namespace {

// The number under which the window opens this page and finds it again; the helpers below look for
// widgets inside that page.
constexpr int Function = 38;
constexpr int Length = COtherToolFunctionConfig::Length;
constexpr int TransferLength = COtherToolFunctionConfig::TransferLength;

// The defaults describe a device without online information whose offered release is later than
// its build. A test changes just the fields it is about, and maintenanceRecord() puts them at
// their offsets.
struct Maintenance
{
    uint8_t flagA = 1, flagB = 1, autoUpgrade = 0;
    int day = 1, hour = 3, days = 0;
    QByteArray board = "HI3536_8CH";
    int build[3] = {2023, 5, 17};
    int query = 1;
    uint8_t present = 0;
    int available = 1;
    QByteArray version = "DVR_V2.10.R05", release = "2024-02-01";
};

// Builds the record the page reads. It starts as zeros, so bytes not set here are 0 and a text
// shorter than its field ends in a zero byte.
QByteArray maintenanceRecord(const Maintenance &m)
{
    QByteArray r(Length, '\0');
    char *p = r.data();
    const auto put = [p](size_t offset, int v) { RecordField::setInt32(p, Length, offset, v); };
    p[0] = char(m.flagA);
    put(4, m.day);
    put(8, m.hour);
    put(12, m.days);
    p[16] = char(m.flagB);
    p[84] = char(m.autoUpgrade);
    // The length replaced equals the length of the text, so the bytes are overwritten in place:
    // the offsets behind it stay put and p remains usable for the writes that follow.
    r.replace(96, int(m.board.size()), m.board);
    put(160, m.build[0]);
    put(164, m.build[1]);
    put(168, m.build[2]);
    put(192, m.query);
    p[196] = char(m.present);
    put(200, m.available);
    r.replace(204, int(m.version.size()), m.version);
    r.replace(332, int(m.release.size()), m.release);
    return r;
}

// Builds an export answer: length at 0, device name at 4, data from 68, which leaves 64 bytes for
// the name. INT_MIN means "use the size of the data", so a test can claim any other length, even a
// negative one such as -5.
QByteArray exportRecord(const QByteArray &name, const QByteArray &data, int length = INT_MIN)
{
    QByteArray r(TransferLength, '\0');
    RecordField::setInt32(r.data(), TransferLength, 0, length != INT_MIN ? length : int(data.size()));
    r.replace(4, int(name.size()), name);
    r.replace(68, int(data.size()), data);
    return r;
}

// Adds to the harness what this page needs from outside: chosen paths and a fixed time through the
// seams, a second device, and a temporary folder for files.
class OtherToolFunctionConfigTest : public confharness::ConfigPageHarness
{
protected:
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The choosers read chosenFile and chosenFolder when they are called, so a test may change
        // the choice between two clicks. Upgrade and import share chosenFile.
        COtherToolFunctionConfig::Seams s;
        s.chooseUpgradeFile = [this](QWidget *) { return chosenFile; };
        s.chooseExportFolder = [this](QWidget *) { return chosenFolder; };
        s.chooseImportFile = [this](QWidget *) { return chosenFile; };
        // The fixed time is what makes export file names predictable: 20 December 2014, 01:05
        // becomes 201412200105.
        s.now = [] { return QDateTime(QDate(2014, 12, 20), QTime(1, 5)); };
        COtherToolFunctionConfig::setSeams(s);
    }
    void TearDown() override
    {
        // The seams are set on the class and their lambdas hold this fixture's pointer, so they
        // have to go before the fixture does.
        COtherToolFunctionConfig::setSeams({});
        ConfigPageHarness::TearDown();
    }
    void setUpDevices() override
    {
        ConfigPageHarness::setUpDevices();
        // Device 2 exists for the tests in which an answer belongs to a device other than the
        // bound one, or the window moves on from device 1.
        host().addDevice(2, 1, 0, 8);
    }
    // Opens the page on a given record. The order matters: the record is in the host before the
    // page can ask for it, and the device is bound before the page opens.
    COtherToolFunctionConfig *show(const QByteArray &record, long device = 1)
    {
        host().setRecord(int(device), -1, COtherToolFunctionConfig::Type, record);
        // A page still on display is first sent back to the panel, so that opening it is a fresh
        // start; before the first opening there may be no page at all.
        if (QWidget *shown = window().page(Function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        bind(device, -1);
        return qobject_cast<COtherToolFunctionConfig *>(open(Function));
    }
    template <class T> T *child(const char *name)
    {
        T *w = window().page(Function)->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    bool shown(const char *name) { return !child<QWidget>(name)->isHidden(); }
    QToolButton *button(const char *text) { return buttonByText(window().page(Function), text); }
    // The two "Upgrade" buttons: 0 the local row's, 1 the online row's.
    QToolButton *upgradeButton(int which)
    {
        // Both rows use the same button text, so the two are told apart by their order among the
        // page's children. Reordering their creation would swap 0 and 1.
        QList<QToolButton *> found;
        for (QToolButton *b : window().page(Function)->findChildren<QToolButton *>())
            if (b->text() == QLatin1String("Upgrade"))
                found << b;
        EXPECT_EQ(found.size(), 2);
        // value() takes a fallback, so a count other than two is reported above without an index
        // out of range here.
        return found.value(which, button("Upgrade"));
    }
    QGroupBox *group(const char *title)
    {
        for (QGroupBox *g : window().page(Function)->findChildren<QGroupBox *>())
            if (g->title() == QLatin1String(title))
                return g;
        ADD_FAILURE() << "no group " << title;
        // The failure above does not stop the test, so the caller still gets a widget it can
        // query. Being static, it outlives the call.
        static QGroupBox none;
        return &none;
    }
    // Presses OK and gives back the last maintenance record written by that click. Earlier writes
    // are forgotten first; an empty result means that nothing was saved.
    QByteArray saved()
    {
        host().forget();
        button("OK")->click();
        settle();
        QByteArray last;
        for (const auto &w : host().writes())
            if (w.type == COtherToolFunctionConfig::Type)
                last = w.record;
        return last;
    }
    // The file is closed when f goes out of scope, so the data is on disk before the path is used.
    // Writing the same name again replaces the old content.
    QString writeFile(const char *name, const QByteArray &data)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    // Filters by the transfer type, so maintenance records written in between do not count. It
    // does not clear the host; callers call forget() before the click.
    QList<confharness::FakeConfigHost::Write> imports()
    {
        QList<confharness::FakeConfigHost::Write> out;
        for (const auto &w : host().writes())
            if (w.type == COtherToolFunctionConfig::TransferType)
                out << w;
        return out;
    }

    QTemporaryDir folder;
    QString chosenFile, chosenFolder;
};

int32_t at(const QByteArray &r, size_t offset)
{
    return RecordField::getInt32(r.constData(), size_t(r.size()), offset);
}

TEST_F(OtherToolFunctionConfigTest, KeepsWhatItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    confharness::PageCase c = confharness::PageCase::forFunction(Function, COtherToolFunctionConfig::Type, Length);
    c.channel = -1;
    // The page owns day, hour and days (12 bytes from 4) and the automatic upgrade byte at 84.
    // Whatever else the record holds has to come back as it was read.
    c.ownedFields = [](int) { return confharness::Fields{{4, 12}, {84, 1}}; };
    for (uint32_t seed : {7u, 68u, 3084u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

TEST_F(OtherToolFunctionConfigTest, AutomaticMaintenanceAndItsDependentFields)
{
    struct Case
    {
        const char *name;
        int day, hour, days;
        QString dayText, daysText;
        bool atShown, daysShown;
        int savedDay, savedDays;
    };
    // Values without a matching item survive: day 9 shows an empty text and is saved as 9. Days 0
    // hides the field, which then holds "1", yet 0 is saved. 300 is shown and saved as 255. The
    // hour is saved even when its box is hidden.
    const Case cases[] = {
        {"never rebooting, never deleting", 0, 5, 0, "Never", "1", false, false, 0, 0},
        {"Sunday, after 30 days", 2, 23, 30, "Sunday", "30", true, true, 2, 30},
        {"a day no item has", 9, 4, 7, "", "7", true, true, 9, 7},
        {"more days than the field holds", 1, 0, 300, "Everyday", "255", true, true, 1, 255},
    };
    for (const Case &k : cases) {
        Maintenance m;
        m.day = k.day;
        m.hour = k.hour;
        m.days = k.days;
        show(maintenanceRecord(m));
        EXPECT_EQ(child<QComboBox>("comboBoxAutoReboot")->currentText(), k.dayText) << k.name;
        EXPECT_EQ(shown("comboBoxAtTime"), k.atShown) << k.name;
        EXPECT_EQ(shown("labelAt"), k.atShown) << k.name;
        EXPECT_EQ(child<QLineEdit>("lineEditDaysAgo")->text(), k.daysText) << k.name;
        EXPECT_EQ(shown("lineEditDaysAgo"), k.daysShown) << k.name;
        EXPECT_EQ(shown("labelDaysAgo"), k.daysShown) << k.name;
        const QByteArray r = saved();
        EXPECT_EQ(at(r, 4), k.savedDay) << k.name;
        EXPECT_EQ(at(r, 8), k.hour) << k.name;
        EXPECT_EQ(at(r, 12), k.savedDays) << k.name;
    }

    Maintenance m;
    // Starts with day 0 and days 0, so both dependent fields are hidden and the changes below have
    // to bring them up at once, without a new read.
    m.day = 0;
    show(maintenanceRecord(m));
    child<QComboBox>("comboBoxAutoReboot")->setCurrentText("Sunday");
    EXPECT_TRUE(shown("comboBoxAtTime"));
    child<QComboBox>("comboBoxAtTime")->setCurrentText("22:00");
    child<QComboBox>("comboBoxAutoDelete")->setCurrentText("DeleteCustom");
    EXPECT_TRUE(shown("lineEditDaysAgo"));
    EXPECT_EQ(child<QLineEdit>("lineEditDaysAgo")->text(), "1");
    QByteArray r = saved();
    // "Sunday" is saved as 2, since 0 stands for "Never" and 1 for "Everyday"; "22:00" is saved as
    // the plain hour 22.
    EXPECT_EQ(at(r, 4), 2);
    EXPECT_EQ(at(r, 8), 22);
    EXPECT_EQ(at(r, 12), 1);
}

TEST_F(OtherToolFunctionConfigTest, TheDaysFieldHoldsOneTo255)
{
    Maintenance m;
    m.days = 12;
    show(maintenanceRecord(m));
    QLineEdit *days = child<QLineEdit>("lineEditDaysAgo");
    struct Case
    {
        const char *set;
        QString shown;
    };
    // setText() is not held back by a validator, so text set from code has to be corrected
    // afterwards: empty and 0 become 1, and 300 becomes 255.
    for (const Case &k : {Case{"", "1"}, Case{"0", "1"}, Case{"300", "255"}, Case{"255", "255"}, Case{"42", "42"}}) {
        days->setText(QString::fromLatin1(k.set));
        EXPECT_EQ(days->text(), k.shown) << "set " << k.set;
    }
    // Typed: a digit that would leave 0..255 is not taken.
    days->selectAll();
    // With the text selected, the first key replaces it. "2" and "25" are taken and the 6 is
    // refused because 256 is past the limit, which leaves 25.
    QTest::keyClicks(days, QStringLiteral("256"));
    EXPECT_EQ(days->text(), "25");
    days->selectAll();
    // A typed 0 is taken as a digit but corrected to 1, the lowest value the field holds.
    QTest::keyClicks(days, QStringLiteral("0"));
    EXPECT_EQ(days->text(), "1");
}

TEST_F(OtherToolFunctionConfigTest, UpgradeRowsFollowTheDevicesBoardAndOnlineVersion)
{
    struct Case
    {
        const char *name;
        Maintenance m;
        bool local, online, group, onlineButton;
        QString label;
    };
    // The defaults alone have no online information, so just the local row appears.
    Maintenance none;
    Maintenance failed;
    failed.present = 1;
    failed.query = 0;
    Maintenance noVersion;
    noVersion.present = 1;
    noVersion.available = 0;
    // The release date equals the build date 2023-05-17. That does not count as newer, so the row
    // is shown without its button.
    Maintenance sameDay;
    sameDay.present = 1;
    sameDay.release = "2023-05-17";
    // The default release 2024-02-01 is later than the build of 2023-05-17. The label then shows
    // the version without its "DVR_" prefix.
    Maintenance newer;
    newer.present = 1;
    // The local row is locked by board and build date together. otherDay differs from this record
    // by one day, 27 instead of 26, and has the row back.
    Maintenance locked;
    locked.board = "BOARD_HI3520D_4CH_A_X";
    locked.build[0] = 2014;
    locked.build[1] = 9;
    locked.build[2] = 26;
    // The lock covers the local row alone: with online information the group and the online button
    // are there again.
    Maintenance lockedOnline = locked;
    lockedOnline.present = 1;
    Maintenance otherDay = locked;
    otherDay.build[2] = 27;
    const Case cases[] = {
        {"no online information", none, true, false, true, false, ""},
        {"online query failed", failed, true, true, true, false, "Online Failed"},
        {"no version online", noVersion, true, true, true, false, "Online Version New"},
        {"released the day of the build", sameDay, true, true, true, false, "Online Version New"},
        {"a newer version", newer, true, true, true, true, "V2.10.R05"},
        {"the locked board", locked, false, false, false, false, ""},
        {"the locked board with online information", lockedOnline, false, true, true, true, "V2.10.R05"},
        {"the locked board built another day", otherDay, true, false, true, false, ""},
    };
    for (const Case &k : cases) {
        show(maintenanceRecord(k.m));
        EXPECT_EQ(shown("lineEditFilePath"), k.local) << k.name;
        EXPECT_EQ(!button("Browse")->isHidden(), k.local) << k.name;
        EXPECT_EQ(!upgradeButton(0)->isHidden(), k.local) << k.name;
        EXPECT_EQ(shown("labelOnlineUpgradeVersion"), k.online) << k.name;
        EXPECT_EQ(!group("Upgrade")->isHidden(), k.group) << k.name;
        EXPECT_EQ(!upgradeButton(1)->isHidden(), k.onlineButton) << k.name;
        // The label's text matters only while its row is shown, so the rows without one leave it
        // empty in the table.
        if (k.online) {
            EXPECT_EQ(child<QLabel>("labelOnlineUpgradeVersion")->text(), k.label) << k.name;
        }
    }
}

TEST_F(OtherToolFunctionConfigTest, TheAutomaticUpgradeRowNeedsBothFlags)
{
    struct Case
    {
        uint8_t a, b, on;
        bool shown;
    };
    // The last row stores 7 rather than 1, so a hidden check box that wrote its own state back as
    // 0 or 1 would be caught.
    for (const Case &k : {Case{1, 1, 1, true}, Case{1, 0, 1, false}, Case{0, 1, 0, false}, Case{0, 0, 7, false}}) {
        Maintenance m;
        m.flagA = k.a;
        m.flagB = k.b;
        m.autoUpgrade = k.on;
        show(maintenanceRecord(m));
        EXPECT_EQ(shown("checkBoxAutoUpgrade"), k.shown) << int(k.a) << int(k.b);
        EXPECT_EQ(shown("labelOnlineUpgrade"), k.shown) << int(k.a) << int(k.b);
        // Clearing the box when it is on display shows that the saved byte then follows the box, 0
        // instead of the 1 that was read.
        if (k.shown)
            child<QCheckBox>("checkBoxAutoUpgrade")->setChecked(false);
        EXPECT_EQ(uint8_t(saved()[84]), k.shown ? 0 : k.on) << "hidden: the byte goes back as read";
    }
}

TEST_F(OtherToolFunctionConfigTest, LocalAndOnlineUpgradeMessagesAndRequests)
{
    Maintenance m;
    m.present = 1;
    COtherToolFunctionConfig *page = show(maintenanceRecord(m));
    // The spy is tied to this page object, so the loop relies on show() returning the same one
    // after an upgrade has closed it.
    QSignalSpy upgrades(page, &COtherToolFunctionConfig::startUpgrade);
    QLineEdit *path = child<QLineEdit>("lineEditFilePath");
    struct Case
    {
        const char *name;
        QString chosen; // what the file dialog gives (empty: nothing chosen)
        QString typed;  // the field's text before the choice
        QString toast;  // after Browse and Upgrade
        QString field;  // the field afterwards
        bool started;
    };
    // "/tmp/" has 5 characters, so 252 more make 257, one past the limit, and the 251 below make
    // exactly 256, the longest path accepted.
    const QString tooLong = QStringLiteral("/tmp/") + QString(252, QLatin1Char('f'));
    const QString longest = QStringLiteral("/tmp/") + QString(251, QLatin1Char('f'));
    // A chosen path that is too long is not put in the field, so Upgrade afterwards asks for a
    // file. The same length typed by hand stays in the field and is refused by Upgrade itself.
    const Case cases[] = {
        {"no file", "", "", "Please select a upgrade file!", "", false},
        {"a path of 257 characters", tooLong, "", "Please select a upgrade file!", "", false},
        {"a chosen file", "/tmp/fw.bin", "", "", "/tmp/fw.bin", true},
        {"a path of 256 characters", longest, "", "", longest, true},
        {"a typed path of 257 characters", "", tooLong, "The upgrade filepath is too long!", tooLong, false},
    };
    for (const Case &k : cases) {
        path->setText(k.typed);
        upgrades.clear();
        // An empty message clears the last toast, so the next check sees what this click caused
        // and nothing from the row before.
        FancyMessageBox::showMessage(QString());
        chosenFile = k.chosen;
        button("Browse")->click();
        if (k.chosen.size() > 256) {
            EXPECT_EQ(lastToast(), "The upgrade filepath is too long!") << k.name;
        }
        EXPECT_EQ(path->text(), k.field) << k.name;
        // Cleared again between the clicks: the toast in the table is the one from Upgrade, while
        // the message from Browse was checked just above.
        FancyMessageBox::showMessage(QString());
        upgradeButton(0)->click();
        EXPECT_EQ(lastToast(), k.toast) << k.name;
        // This has to stop the test when it fails, because the lines below index into the recorded
        // signals.
        ASSERT_EQ(upgrades.size(), k.started ? 1 : 0) << k.name;
        if (k.started) {
            // For a local upgrade the signal's second argument is the length of the path and its
            // third is 0; the online request further down has 1 there.
            EXPECT_EQ(upgrades[0][1].toInt(), int(k.field.size())) << k.name;
            EXPECT_EQ(upgrades[0][2].toInt(), 0) << k.name;
            EXPECT_FALSE(page->isVisible()) << k.name << ": back to the panel";
            // Starting an upgrade leaves the page, so it is opened again for the next row.
            page = show(maintenanceRecord(m));
        }
    }

    upgrades.clear();
    // The record has online information and a later release, which is what puts the online button
    // on display.
    upgradeButton(1)->click();
    ASSERT_EQ(upgrades.size(), 1);
    EXPECT_EQ(upgrades[0][1].toInt(), 144);
    EXPECT_EQ(upgrades[0][2].toInt(), 1);
    EXPECT_FALSE(page->isVisible());
}

TEST_F(OtherToolFunctionConfigTest, ExportWritesTheDataBytesUnderASafeName)
{
    struct Case
    {
        const char *name;
        QByteArray deviceName;
        QString file;
    };
    // Slashes in the device name become underscores while dots inside a longer name stay. A name
    // that is just ".." becomes two underscores, which with those around it gives four in a row.
    const Case cases[] = {
        {"a plain name", "NVR01", "Cfg_NVR01_201412200105_.cfg"},
        {"a hostile name", "../../x/../y", "Cfg_.._.._x_.._y_201412200105_.cfg"},
        {"a name that is dots", "..", "Cfg____201412200105_.cfg"},
    };
    QByteArray data;
    // 7 and 256 have no common factor, so 5000 steps pass through every byte value. Export that
    // stopped at a zero byte or converted line ends would change the file.
    for (int i = 0; i < 5000; ++i)
        data.append(char(i * 7 + 3));
    for (const Case &k : cases) {
        QTemporaryDir out;
        chosenFolder = out.path();
        host().setRecord(1, -1, COtherToolFunctionConfig::TransferType, exportRecord(k.deviceName, data));
        show(maintenanceRecord({}));
        FancyMessageBox::showMessage(QString());
        button("ExportConfig")->click();
        settle();
        EXPECT_EQ(lastToast(), "Export Config Success!") << k.name;
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        // Comparing the whole list also shows that no second file was left beside the expected
        // one.
        ASSERT_EQ(files, QStringList{k.file}) << k.name;
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty()) << k.name << ": nothing outside";
        // The reference file goes into the folder just checked for being empty, so it is written
        // after that check and removed before the next row.
        const QString expected = writeFile("expected.bin", data);
        QProcess cmp;
        // Runs the system's cmp, which has to be on the path. Exit code 0 means equal, and its
        // output names the first difference.
        cmp.start(QStringLiteral("cmp"), {expected, out.filePath(k.file)});
        ASSERT_TRUE(cmp.waitForFinished(10000));
        EXPECT_EQ(cmp.exitCode(), 0) << k.name << ": " << cmp.readAllStandardOutput().toStdString();
        QFile::remove(expected);
    }
}

TEST_F(OtherToolFunctionConfigTest, AnExportAnswerOutsideTheDataAreaOrOfAnotherDeviceWritesNothing)
{
    QTemporaryDir out;
    chosenFolder = out.path();
    // One byte past the data area of 65536, a negative length and a very large one. The folder is
    // shared by all three, so the export that succeeds comes after them.
    for (int length : {65537, -5, 1 << 30}) {
        host().setRecord(1, -1, COtherToolFunctionConfig::TransferType, exportRecord("NVR", "abc", length));
        show(maintenanceRecord({}));
        button("ExportConfig")->click();
        settle();
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty()) << "length " << length;
    }
    // The largest length that still fits is written in full.
    host().setRecord(1, -1, COtherToolFunctionConfig::TransferType, exportRecord("NVR", QByteArray(65536, 'q')));
    show(maintenanceRecord({}));
    button("ExportConfig")->click();
    settle();
    EXPECT_EQ(QFileInfo(out.filePath("Cfg_NVR_201412200105_.cfg")).size(), 65536);

    // The answer of a device the window has left is not written.
    QTemporaryDir late;
    chosenFolder = late.path();
    // The host now holds its answers until answerAll(). The first call delivers the maintenance
    // record, so that the page is loaded before the export is requested.
    host().late = true;
    show(maintenanceRecord({}));
    host().answerAll();
    settle();
    button("ExportConfig")->click();
    settle();
    // The window moves to device 2 while the export of device 1 is outstanding. The answer is
    // still the valid one of 65536 bytes, so its device is the one reason not to write it.
    show(maintenanceRecord({}), 2);
    host().answerAll();
    settle();
    EXPECT_TRUE(QDir(late.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(OtherToolFunctionConfigTest, ImportSendsTheFileAndAnswersCountForItsDevice)
{
    show(maintenanceRecord({}));
    struct Case
    {
        const char *name;
        QByteArray file;
        int length;
    };
    // The small file has 10 + 7 = 17 bytes, line ends included. Of the 70000 bytes the first 65536
    // are sent, and the length says so.
    const Case cases[] = {
        {"an empty file", {}, 0},
        {"a small file", "[General]\nName=x\n", 17},
        {"a file past the data area", QByteArray(70000, 'k'), 65536},
    };
    for (const Case &k : cases) {
        chosenFile = writeFile("in.cfg", k.file);
        host().forget();
        button("ImportConfig")->click();
        settle();
        const auto sent = imports();
        ASSERT_EQ(sent.size(), 1) << k.name;
        // The record has its full size whatever the file's length; the name area from 4 to 67
        // stays zero on import.
        EXPECT_EQ(sent[0].record.size(), TransferLength) << k.name;
        EXPECT_EQ(at(sent[0].record, 0), k.length) << k.name;
        EXPECT_EQ(sent[0].record.mid(4, 64), QByteArray(64, '\0')) << k.name;
        EXPECT_EQ(sent[0].record.mid(68, k.length), k.file.left(k.length)) << k.name;
    }
    chosenFile = folder.filePath("missing.cfg");
    host().forget();
    button("ImportConfig")->click();
    settle();
    EXPECT_TRUE(imports().isEmpty()) << "a file that cannot be opened sends nothing";

    struct Answer
    {
        int result;
        QString toast;
        bool reboot;
        int restartAnswer; // the button of a restart question: 0 Yes, 1 No
        QString question;  // empty: none is asked
    };
    const QString restart = QStringLiteral("Import Config Success! [device 1] Whether to restart immediately?");
    QStringList questions;
    int restartAnswer = 1;
    // The hook answers message boxes in place of a user, who would otherwise be waited for, and
    // keeps each question. It refers to local variables, so it is removed before the test returns.
    CMessageBox::setExecHook([&](CMessageBox &box) {
        questions.append(box.textLabel()->text());
        return restartAnswer;
    });
    // Result 1 succeeds without a question, -100 succeeds and asks about a restart, and -10002
    // fails. The two rows with -100 differ in the button pressed: Yes reboots the device, No
    // leaves it running.
    for (const Answer &a :
         {Answer{1, "Import Config Success!", false, 0, {}}, Answer{-100, "Import Config Success!", true, 0, restart},
          Answer{-100, "Import Config Success!", false, 1, restart},
          Answer{-10002, "Import Config Failed!", false, 0, {}}}) {
        questions.clear();
        restartAnswer = a.restartAnswer;
        COtherToolFunctionConfig *page = show(maintenanceRecord({}));
        // The host must not answer the import by itself, so that the test can send a foreign
        // answer first and the proper one after it. The setting is put back at the end of the
        // round.
        host().answerWrites = false;
        chosenFile = writeFile("in.cfg", "abc");
        host().forget();
        button("ImportConfig")->click();
        settle();
        FancyMessageBox::showMessage(QString());
        // Another device's answer does not count.
        host().answerWrite(2, -1, COtherToolFunctionConfig::TransferType, a.result);
        settle();
        EXPECT_EQ(lastToast(), "") << a.result;
        host().answerWrite(1, -1, COtherToolFunctionConfig::TransferType, a.result);
        settle();
        EXPECT_EQ(lastToast(), a.toast) << a.result;
        // The reboot goes to device 1, the one that was imported to, and the page closes in that
        // case alone.
        EXPECT_EQ(host().reboots(), a.reboot ? QList<int>{1} : QList<int>{}) << a.result;
        EXPECT_EQ(page->isVisible(), !a.reboot) << a.result;
        EXPECT_EQ(questions, a.question.isEmpty() ? QStringList() : QStringList{a.question}) << a.result;
        host().answerWrites = true;
    }
    CMessageBox::setExecHook(nullptr);
}

} // namespace
