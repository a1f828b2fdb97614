// The client tab of the log page over the user's real logs.db, checked
// against sqlite3's own reading of the file, and its export.
#include "CLogInfoClient.h"
#include "CLogInfoWidget.h"
#include "CMainIni.h"
#include "CSqlLogManager.h"
#include "FacadeTestSupport.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>

using namespace facadetest;

namespace {

// Writes log entries through the log manager, shows them on the client log page and compares the
// table with what sqlite3 reads from the same file. Entries are placed at offsets from this fixed
// day, so expected times can be worked out from their position. The fixture scripts the logged-in
// user and one known device, and the tests set the range, search and read the table's model.
// Writing waits until the manager has handled the entries, because a search before that could miss
// some.
const QDateTime Day(QDate(2026, 5, 1), QTime(0, 0, 0));

// Builds an entry of log type 0 from its parts, splitting the time into the library's separate
// fields. The entry starts zeroed, so its device name stays empty unless named() fills it in.
Halvo_LogInfo entry(int sub, const QDateTime &t, int device, int channel, const char *info)
{
    Halvo_LogInfo e{};
    e.LogType = 0;
    e.SubLogType = sub;
    e.Year = t.date().year();
    e.Month = t.date().month();
    e.Day = t.date().day();
    e.Hour = t.time().hour();
    e.Minute = t.time().minute();
    e.Second = t.time().second();
    e.DeviceID = device;
    e.ChannelID = channel;
    FixedText::write(e.Info, info);
    return e;
}

Halvo_LogInfo named(Halvo_LogInfo e, const char *deviceName)
{
    FixedText::write(e.DeviceName, deviceName);
    return e;
}

// Scripts user "tirbo" and prepares the helpers that find the page's widgets by object name or by
// text. The time zone is set to UTC before the base fixture starts, so times do not depend on the
// machine.
class ClientLogPage : public FacadeFixture
{
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        FacadeFixture::SetUp();
        auto &h = script().handlers;
        h.GetLoginedUser = [](Halvo_UserInfo *out) {
            *out = Halvo_UserInfo{};
            out->ID = 1;
            FixedText::write(out->Name, "tirbo");
            return 1;
        };
        // Device 7 exists under the name "Gate". Any other id gets -2 and counts as a device that
        // is gone.
        h.GetDeviceInfo = [](int id, Halvo_DeviceInfo *out) {
            if (id != 7)
                return -2;
            FixedText::write(out->Name, "Gate");
            return 1;
        };
        FancyMessageBox::Instance()->setText(QString());
    }
    void TearDown() override
    {
        // The log manager is a shared instance, so it is released before the base fixture is taken
        // down and the next test starts with a new one.
        CSqlLogManager::UnInstance();
        FacadeFixture::TearDown();
    }
    static void write(const std::vector<Halvo_LogInfo> &entries)
    {
        CSqlLogManager *logs = CSqlLogManager::Instance();
        // The manager works asynchronously: it must be ready before entries are added, and they
        // must be handled before the file is read.
        ASSERT_TRUE(logs->waitUntilReady(5000));
        for (const Halvo_LogInfo &e : entries)
            ASSERT_EQ(logs->addLog(e), 1);
        ASSERT_TRUE(logs->waitUntilHandled(5000));
    }
    // The ids sqlite3 itself finds for a filter, in id order.
    static QStringList sqliteIds(const QString &where)
    {
        // The path comes from the manager itself, so sqlite3 opens the very file the page reads.
        // The filter text is put into the statement as it is and has to be valid SQL.
        const QString file = CSqlLogManager::databaseFileFor(0, QStringLiteral("tirbo"));
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")),
                {file, QStringLiteral("SELECT id FROM operateLogInfo WHERE LogType=0 AND ") + where +
                           QStringLiteral(" ORDER BY id")});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    template <typename T> static T *child(QWidget *w, const char *name) { return w->findChild<T *>(name); }
    static QStandardItemModel *model(CLogInfoClient *page)
    {
        return qobject_cast<QStandardItemModel *>(child<QTableView>(page, "tableViewLog")->model());
    }
    static void setRange(CLogInfoClient *page, const QDateTime &begin, const QDateTime &end)
    {
        child<QDateTimeEdit>(page, "dateTimeEditBegin")->setDateTime(begin);
        child<QDateTimeEdit>(page, "dateTimeEditEnd")->setDateTime(end);
    }
    static void selectCode(CLogInfoClient *page, int code)
    {
        auto *sub = child<QComboBox>(page, "comboBoxSubType");
        // The entry is found by its stored code and not by its text. An unknown code gives -1,
        // which clears the selection.
        sub->setCurrentIndex(sub->findData(code));
    }
    static QToolButton *button(QWidget *page, const char *text)
    {
        for (QToolButton *b : page->findChildren<QToolButton *>())
            if (b->text() == QLatin1String(text))
                return b;
        return nullptr;
    }
    static QString toast() { return FancyMessageBox::Instance()->text(); }
    static QString cellText(QStandardItemModel *m, int row, int column)
    {
        const QStandardItem *item = m->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
};

} // namespace

TEST_F(ClientLogPage, SearchAndPagesEqualWhatSqliteFinds)
{
    std::vector<Halvo_LogInfo> entries;
    // Entry i lies i minutes after the start of the day. Multiples of 3 get code 5, which makes
    // 100 entries of code 5 and 200 of code 1.
    for (int i = 0; i < 300; ++i)
        entries.push_back(entry(i % 3 == 0 ? 5 : 1, Day.addSecs(60 * i), 0, -1, "x"));
    // This entry lies beyond the end of the range, so it has code 5 but must not turn up in either
    // search.
    entries.push_back(entry(5, Day.addDays(2), 0, -1, "outside the range"));
    write(entries);

    CLogInfoWidget page;
    EXPECT_EQ(page.objectName(), QStringLiteral("MainWidget_CLogInfoWidget"));
    CLogInfoClient *client = page.clientTab();
    setRange(client, Day, Day.addDays(1));
    QToolButton *next = button(client, "Next Page");
    QToolButton *previous = button(client, "Previous Page");
    ASSERT_TRUE(next && previous);
    struct Case
    {
        const char *name;
        int code;
        // The filter needs no lower bound, because no entry is older than the start of the range.
        QString where;
    } cases[] = {
        {"All", 0, "time <= '2026-05-02T00:00:00'"}, // three pages
        {"Start Preview", 5, "SubLogType=5 AND time <= '2026-05-02T00:00:00'"},
    };
    for (const Case &c : cases) {
        selectCode(client, c.code);
        client->onSearchLogInfo();
        QStringList shown;
        int pageNo = 0;
        // The loop leaves before the increment, so pageNo ends as the index of the last page and
        // is 0 when there is just one.
        for (;; ++pageNo) {
            QStandardItemModel *m = model(client);
            EXPECT_LE(m->rowCount(), CLogInfoClient::PageSize) << c.name;
            EXPECT_EQ(previous->isEnabled(), pageNo > 0) << c.name;
            for (int r = 0; r < m->rowCount(); ++r) {
                EXPECT_EQ(cellText(m, r, 0), QString::number(r + 1)) << c.name << ": numbered from 1 on every page";
                shown.append(cellText(m, r, 1));
            }
            if (!next->isEnabled())
                break;
            next->click();
        }
        const QStringList ids = sqliteIds(c.where);
        // The sizes are compared with an assertion that stops the test, because the loop below
        // indexes both lists together.
        ASSERT_EQ(shown.size(), ids.size()) << c.name;
        // Every entry sits one minute after the one before, so the times name the ids.
        for (int i = 0; i < ids.size(); ++i)
            EXPECT_EQ(shown[i], Day.addSecs(60 * (ids[i].toInt() - 1)).toString("yyyy-MM-dd hh:mm:ss")) << c.name;
        // Going back from the last page must show a full page, since only the last one may be
        // short.
        if (pageNo > 0) {
            previous->click();
            EXPECT_EQ(model(client)->rowCount(), CLogInfoClient::PageSize) << c.name << ": back one page";
        }
    }
}

TEST_F(ClientLogPage, RowsShowTheirDeviceChannelTypeAndRemark)
{
    // The six entries cover the ways a device and a channel can be shown. Channels are stored from
    // 0 and shown from 1, so 0 becomes "1" and 3 becomes "4", while -1 leaves the cell without an
    // item. Device 0 likewise gives no device cell. Device 9 is unknown: it shows "Yard" where the
    // entry carries that name and "Device Not Exist" where it carries none.
    write({
        entry(5, Day.addSecs(1), 7, 0, "Stream Type:Main Stream"),
        entry(5, Day.addSecs(2), 9, 3, "Stream Type:Sub Stream"),
        entry(26, Day.addSecs(3), 0, -1, "Maintenance of the Subway gate"),
        entry(23, Day.addSecs(4), 0, -1, ""),
        named(entry(24, Day.addSecs(5), 9, -1, ""), "Yard"),
        named(entry(26, Day.addSecs(6), 7, -1, ""), "Old name"),
    });
    CLogInfoClient page;
    setRange(&page, Day, Day.addDays(1));
    page.onSearchLogInfo();
    QStandardItemModel *m = model(&page);
    ASSERT_EQ(m->rowCount(), 6);
    // A device that is gone is named as it was when the entry was written;
    // one that still exists by its present name.
    const QStringList expected[] = {
        {"1", "2026-05-01 00:00:01", "tirbo", "Start Preview", "Gate", "1", "Stream Type:Main Stream"},
        {"2", "2026-05-01 00:00:02", "tirbo", "Start Preview", "Device Not Exist", "4", "Stream Type:Sub Stream"},
        {"3", "2026-05-01 00:00:03", "tirbo", "Modify IP", "<none>", "<none>", "Maintenance of the Subway gate"},
        {"4", "2026-05-01 00:00:04", "tirbo", "Call Tour", "<none>", "<none>", ""},
        {"5", "2026-05-01 00:00:05", "tirbo", "Remove Device", "Yard", "<none>", ""},
        {"6", "2026-05-01 00:00:06", "tirbo", "Modify IP", "Gate", "<none>", ""},
    };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(cellText(m, r, c), expected[r][c]) << "row " << r << " column " << c;
}

TEST_F(ClientLogPage, RangeNotForwardIsRefusedAndAnEmptyPageSaysNoLogs)
{
    write({entry(1, Day.addSecs(5), 0, -1, "")});
    CLogInfoClient page;
    setRange(&page, Day, Day.addDays(1));
    page.onSearchLogInfo();
    ASSERT_EQ(model(&page)->rowCount(), 1);
    // Equal begin and end times count as not forward, so they are refused like a reversed range.
    setRange(&page, Day, Day);
    page.onSearchLogInfo();
    EXPECT_EQ(toast(), QStringLiteral("Begin time more than end time"));
    EXPECT_EQ(model(&page)->rowCount(), 1) << "the rows shown stay";
    // This range is valid but holds no entries, so unlike the refused one it clears the table.
    setRange(&page, Day.addDays(3), Day.addDays(4));
    page.onSearchLogInfo();
    EXPECT_EQ(toast(), QStringLiteral("No logs"));
    EXPECT_EQ(model(&page)->rowCount(), 0);
}

TEST_F(ClientLogPage, ExportWritesThePageShownWithCrlfLines)
{
    // The second remark contains "%3", which looks like a QString placeholder. It must reach the
    // file unchanged, so a remark may not be treated as a pattern when the line is put together.
    write({entry(5, Day.addSecs(1), 7, 0, "Stream Type:Main Stream"), entry(1, Day.addSecs(2), 0, -1, "a %3 b")});
    CLogInfoClient page;
    const QDir folder(CMainIni::getLogExportPath());
    // Nothing has been searched yet, so the export finds no rows even though the database already
    // holds two entries.
    page.onExportClientLogInfo();
    EXPECT_EQ(toast(), QStringLiteral("No logs"));
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty()) << "an empty page makes no file";

    setRange(&page, Day, Day.addDays(1));
    page.onSearchLogInfo();
    page.onExportClientLogInfo();
    EXPECT_EQ(toast(), QStringLiteral("Client log info export success"));
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QLatin1String("Client Log(Operation)-"))) << files[0].toStdString();
    QFile file(folder.filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Each entry ends with a tab and CRLF, and one more CRLF closes the file. The second entry has
    // no device or channel, yet both labels are written with nothing after them, so the lines keep
    // the same fields.
    EXPECT_EQ(text, QByteArray("No:1\t Time:2026-05-01 00:00:01\t User Name:tirbo\t Type:Start Preview\t Device:Gate\t "
                               "Channel:1\t Remark:Stream Type:Main Stream\t\r\n"
                               "No:2\t Time:2026-05-01 00:00:02\t User Name:tirbo\t Type:Login\t Device:\t Channel:\t "
                               "Remark:a %3 b\t\r\n\r\n"));
}
