// The channel status page on the fake host: the rows it lists from the
// record, the texts of missing values and states, and that it never saves.
#include "CDigitalChannelStatusConfig.h"
#include "ConfigPageHarness.h"
#include "FixedText.h"

#include <QStandardItemModel>
#include <QToolButton>

namespace {

// Checks the status page for function 42 against records of type 70 that statusRecord() builds.
// show() gives the fake host a record and a read result, opens the page on the device row and
// returns its table model, whose rows are then compared with the expected texts. The page's buffer
// outlives a single show(), and the failed-read test depends on that.
constexpr int Function = 42;
constexpr int Length = CDigitalChannelStatusConfig::Length;

struct Entry
{
    const char *name, *max, *current, *state;
};

// One entry takes 64 + 50 + 50 + 50 = 214 bytes, so entry 1 starts at 214 and its state at 214 +
// 164 = 378. Entries not given stay zero and thus have empty names, which ends the page's list.
QByteArray statusRecord(const QList<Entry> &entries, int at = 0)
{
    QByteArray r(Length, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    for (int i = 0; i < entries.size(); ++i) {
        const size_t e = size_t(at + i) * 214;
        RecordField::setText(p, Length, e, 64, QString::fromUtf8(entries[i].name));
        RecordField::setText(p, Length, e + 64, 50, QString::fromUtf8(entries[i].max));
        RecordField::setText(p, Length, e + 114, 50, QString::fromUtf8(entries[i].current));
        RecordField::setText(p, Length, e + 164, 50, QString::fromUtf8(entries[i].state));
    }
    return r;
}

class DigitalChannelStatusConfigTest : public confharness::ConfigPageHarness
{
protected:
    // Record and result are set before open(), because opening triggers the read; a page still on
    // show is closed first so that it opens anew. The result is null when the page has another
    // type.
    QStandardItemModel *show(const QByteArray &record, int result = 1)
    {
        host().setRecord(1, -1, 70, record);
        host().readResult = result;
        if (QWidget *shown = window().page(Function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        bind(1, -1);
        auto *page = qobject_cast<CDigitalChannelStatusConfig *>(open(Function));
        return page ? page->model() : nullptr;
    }
    static QStringList row(QStandardItemModel *m, int r)
    {
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->item(r, c)->text();
        return out;
    }
};

TEST_F(DigitalChannelStatusConfigTest, RowsShowTheEntriesUpToTheFirstEmptyName)
{
    struct Case
    {
        const char *name;
        QList<Entry> entries;
        QList<QStringList> rows;
    };
    // The text 0x0 is replaced wherever it occurs, so 10x0x0 turns into 1UnKnownx0, while Unknown
    // is replaced as a whole text and Unknownx stays. States outside the known keywords, such as
    // Rebooting, are shown as they come.
    const Case cases[] = {
        {"an empty first name", {{"", "1920x1080", "704x576", "Connected"}, {"D02", "a", "b", "Offline"}}, {}},
        {"missing values and keywords",
         {{"D01", "1920x1080", "704x576", "Connected"},
          {"D02", "0x0", "0x0", "Offline"},
          {"D03", "Unknown", "Unknown", "NoConfig"},
          {"D04", "Unknownx", "10x0x0", ""},
          {"D05", "2560x1440", "1280x720", "Rebooting"}},
         {{"D01", "1920x1080", "704x576", "Connected"},
          {"D02", "UnKnown", "UnKnown", "Offline"},
          {"D03", "UnKnown", "UnKnown", "NoConfig"},
          {"D04", "Unknownx", "1UnKnownx0", ""},
          {"D05", "2560x1440", "1280x720", "Rebooting"}}},
        {"a name after an empty one",
         {{"D01", "1", "2", "NoLogin"}, {"", "", "", ""}, {"D03", "1", "2", "Connected"}},
         {{"D01", "1", "2", "NoLogin"}}},
    };
    for (const Case &k : cases) {
        QStandardItemModel *m = show(statusRecord(k.entries));
        ASSERT_TRUE(m);
        ASSERT_EQ(m->rowCount(), k.rows.size()) << k.name;
        for (int r = 0; r < k.rows.size(); ++r)
            EXPECT_EQ(row(m, r), k.rows[r]) << k.name << " row " << r;
    }
}

TEST_F(DigitalChannelStatusConfigTest, AllSixtyFourEntriesAreListedAndEveryKeywordIsKnown)
{
    QList<Entry> entries;
    // Entry holds bare pointers, so this list has to own the texts until statusRecord() has copied
    // them.
    QList<QByteArray> names;
    for (int i = 0; i < 64; ++i)
        names.append(QByteArray("Channel ") + QByteArray::number(i));
    for (int i = 0; i < 64; ++i)
        entries.append({names[i].constData(), "1x1", "1x1", "Connected"});
    QStandardItemModel *m = show(statusRecord(entries));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->rowCount(), 64);
    EXPECT_EQ(m->item(63, 0)->text(), "Channel 63");

    for (const char *k : {"Offline", "ExceedMaxLink", "None", "NoConfig", "NoLogin", "NoConnect", "Connected",
                          "UnKnown", "ForbitLocalIP", "LoginFailed"})
        EXPECT_EQ(CDigitalChannelStatusConfig::stateText(QString::fromLatin1(k)), QString::fromLatin1(k));
    EXPECT_EQ(CDigitalChannelStatusConfig::stateText("connected"), "connected");
}

TEST_F(DigitalChannelStatusConfigTest, NeverSavesAndAFailedReadLeavesOnlyCancel)
{
    // The good read fills the buffer with two entries. The second show() fails, so its record with
    // the single name X must not appear and row 1 still reads Offline.
    show(statusRecord({{"D01", "1", "2", "Connected"}, {"D02", "1", "2", "Offline"}}));
    QStandardItemModel *m = show(statusRecord({{"X", "1", "2", "Connected"}}), 0);
    ASSERT_TRUE(m);
    QWidget *page = window().page(Function);
    for (QToolButton *b : page->findChildren<QToolButton *>()) {
        if (b->text() == QLatin1String("Cancel"))
            EXPECT_TRUE(b->isEnabled());
        else
            EXPECT_FALSE(b->isVisibleTo(page)) << b->text().toStdString();
    }
    ASSERT_EQ(m->rowCount(), 2) << "a failed read rebuilds the table from what the buffer held";
    EXPECT_EQ(m->item(1, 3)->text(), "Offline");

    confharness::PageCase c = confharness::PageCase::forFunction(Function, 70, Length);
    c.channel = -1;
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

} // namespace
