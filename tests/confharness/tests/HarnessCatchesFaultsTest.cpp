// The page checks against a sound test page and against pages with the
// faults they exist to catch.
#include "CConfigTarget.h"
#include "ConfigFleetHarness.h"
#include "ConfigPageHarness.h"
#include "FixedText.h"

#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

namespace {

using confharness::Fields;
using confharness::PageCase;

constexpr int TestFunction = 21;
constexpr int TestType = 67;
constexpr int TestLength = 3308;
// The page edits one 32-bit value per channel.
const ConfigTable Channels{8, 16, 16};

// A page that owns one value per channel and nothing else.
class SoundPage : public CConfigPageBase
{
public:
    // The range clamps what a random record holds: 2000000 is shown, and saved, as 1000000. That
    // is allowed because the field is the page's own. The default range of a spin box, 0 to 99,
    // would not take the 4242 used below.
    explicit SoundPage(QWidget *parent) : CConfigPageBase(parent)
    {
        char *buffer = nullptr;
        initConfigBuffer(TestType, &buffer, TestLength);
        value = new QSpinBox(this);
        value->setRange(-1000000, 1000000);
        (new QVBoxLayout(this))->addWidget(value);
    }

    QSpinBox *value;

protected:
    void readRecord(int) override { value->setValue(entry().int32(0)); }
    bool writeRecord() override
    {
        ConfigRecord e = entry();
        return e.setInt32(0, value->value());
    }
    // The channel is looked up on each call, so loading and saving both follow the target bound at
    // that moment.
    ConfigRecord entry() const { return record().entry(Channels, CConfigTarget::current().nChannel); }
};

// Also clears a byte far from its own fields.
class WritesForeignByte : public SoundPage
{
public:
    using SoundPage::SoundPage;

protected:
    bool writeRecord() override
    {
        ConfigRecord r = record();
        // Flipping all bits changes the byte whatever the seed put there, 0x5A becoming 0xA5,
        // while a fixed value could happen to match it. Offset 3000 lies inside the 3308-byte
        // record.
        r.setUInt8(3000, uint8_t(r.uint8(3000) ^ 0xFF));
        return SoundPage::writeRecord();
    }
};

// Waits for an outstanding read but not for a good one: after a failed read
// it sends the record it never got.
class SavesAfterFailedRead : public SoundPage
{
public:
    using SoundPage::SoundPage;
    // Replaces the base class's save, so the only condition left is that no read is under way; how
    // the last read ended is not asked.
    void onSaveConfig() override
    {
        if (readOutstanding())
            return;
        writeRecord();
        emit saveConfig(configType(), const_cast<char *>(configBuffer()), configLength());
    }
};

// Checks the type and the device of an answer, but not its channel.
class TakesAnyChannel : public SoundPage
{
public:
    using SoundPage::SoundPage;
    // The unnamed parameter is the channel. With the page bound to channel 2, an answer for
    // channel 3 of the same type and device is copied in and enables the page.
    void onUpdateConfig(int nType, long lDeviceID, int, char *pConfig, int nResult) override
    {
        if (nType != configType() || lDeviceID != CConfigTarget::current().lDeviceID)
            return;
        // Only a good answer is copied, but a failed one still goes on to readRecord() and enables
        // the page.
        if (nResult > 0 && pConfig)
            std::memcpy(const_cast<char *>(configBuffer()), pConfig, size_t(configLength()));
        readRecord(nResult);
        setEnabled(true);
    }
};

// A table of one entry whose factory parents the new page to the window, so each test can put a
// different page behind the same function id.
template <typename Page> QList<ConfigPageEntry> table()
{
    return {{{TestFunction}, [](CDeviceConfigWidget *w) -> QWidget * { return new Page(w); }}};
}

PageCase testCase()
{
    PageCase c = PageCase::forFunction(TestFunction, TestType, TestLength);
    // A channel other than 0 makes the stride count: a page that always used the first entry would
    // write outside the owned field.
    c.channel = 2;
    c.ownedFields = [](int channel) { return Fields{{Channels.base + size_t(channel) * Channels.stride, 4}}; };
    return c;
}

class HarnessTest : public confharness::ConfigPageHarness
{
protected:
    // The window is made with this table, so each test assigns m_pages before its first check,
    // bind or open.
    QList<ConfigPageEntry> pages() const override { return m_pages; }
    QList<ConfigPageEntry> m_pages;
};

TEST_F(HarnessTest, SoundPagePassesEveryCheck)
{
    m_pages = table<SoundPage>();
    for (uint32_t seed : {1u, 2u})
        EXPECT_TRUE(checkPreservesUnownedBytes(testCase(), seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(testCase()));
    EXPECT_TRUE(checkIgnoresForeignAnswers(testCase()));
}

TEST_F(HarnessTest, CatchesAPageWritingAByteItDoesNotOwn)
{
    m_pages = table<WritesForeignByte>();
    const ::testing::AssertionResult r = checkPreservesUnownedBytes(testCase(), 41);
    // The message is worth reading only after a failure, so the test stops here if the check
    // passed.
    ASSERT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("seed 41"), std::string::npos) << r.message();
    // The reported offset shows that the check failed because of the flipped byte and not for some
    // other reason.
    EXPECT_NE(std::string(r.message()).find("@3000"), std::string::npos) << r.message();
    // The fault is in what it writes, not in when it saves.
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(testCase()));
}

TEST_F(HarnessTest, CatchesAPageSavingAfterAFailedRead)
{
    m_pages = table<SavesAfterFailedRead>();
    const ::testing::AssertionResult r = checkNoSaveWithoutGoodRead(testCase());
    ASSERT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("after a failed read"), std::string::npos) << r.message();
}

TEST_F(HarnessTest, CatchesAPageTakingAnotherChannelsAnswer)
{
    m_pages = table<TakesAnyChannel>();
    const ::testing::AssertionResult r = checkIgnoresForeignAnswers(testCase());
    ASSERT_FALSE(r);
    // Naming the channel case shows that the check got as far as the one field this page ignores.
    EXPECT_NE(std::string(r.message()).find("another channel"), std::string::npos) << r.message();
}

TEST_F(HarnessTest, AnEditOfTheOwnedFieldReachesTheDevice)
{
    m_pages = table<SoundPage>();
    // The record must be in place before open(), which triggers the read that loads it.
    host().setRecord(1, 2, TestType, randomRecord(TestLength, 5));
    bind(1, 2);
    auto *page = static_cast<SoundPage *>(open(TestFunction));
    ASSERT_TRUE(page->isEnabled());
    page->value->setValue(4242);
    // Empties the logs, so that the single write expected below can only come from onApply().
    // Stored records are kept.
    host().forget();
    page->onApply();
    settle();
    ASSERT_EQ(host().writes().size(), 1);
    const QByteArray saved = host().writes().first().record;
    // Looks at the bytes that were sent, not at the page, so the value must have gone through
    // writeRecord() and the save.
    EXPECT_EQ(RecordField::getInt32(saved.constData(), size_t(saved.size()), Channels.base + 2 * Channels.stride),
              4242);
}

class FleetHarnessTest : public confharness::ConfigFleetHarness
{
protected:
    QList<ConfigPageEntry> pages() const override { return m_pages; }
    QList<ConfigPageEntry> m_pages;
};

confharness::FleetCase fleetCase()
{
    confharness::FleetCase c;
    c.address = "127.0.0.11";
    c.functionId = TestFunction;
    c.type = TestType;
    c.length = TestLength;
    c.channel = 2;
    c.edit = [](CConfigPageBase *page) {
        auto *p = static_cast<SoundPage *>(page);
        // The new value must differ from the one loaded, or there would be no change to find: 4242
        // becomes 4243, and anything else becomes 4242.
        p->value->setValue(p->value->value() == 4242 ? 4243 : 4242);
    };
    c.editedFields = [](int channel) { return Fields{{Channels.base + size_t(channel) * Channels.stride, 4}}; };
    return c;
}

TEST_F(FleetHarnessTest, AnEditReachesTheSimulatedDeviceAndNothingElseChanges)
{
    m_pages = table<SoundPage>();
    EXPECT_TRUE(checkEditReachesTheDevice(fleetCase()));
}

TEST_F(FleetHarnessTest, CatchesAPageChangingAnotherFieldOnTheDevice)
{
    // The edit in fleetCase() casts to SoundPage, which holds here because this page derives from
    // it. The owned field is edited as usual, and byte 3000 is flipped along with it on saving.
    m_pages = table<WritesForeignByte>();
    const ::testing::AssertionResult r = checkEditReachesTheDevice(fleetCase());
    ASSERT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("@3000"), std::string::npos) << r.message();
}

} // namespace
