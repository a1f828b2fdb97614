#pragma once

// The test harness of the configuration pages. A page test links the
// library TorvinConfigHarness and, in a few lines:
//
//   class MyPageTest : public confharness::ConfigPageHarness {};
//   TEST_F(MyPageTest, KeepsWhatItDoesNotOwn) {
//       confharness::PageCase c = confharness::PageCase::forFunction(33, 39, 8812);
//       c.ownedFields = [](int channel) { return confharness::Fields{{16, 4}, {40 + channel * 8, 8}}; };
//       for (uint32_t seed : {1u, 2u, 3u})
//           EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
//       EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
//       EXPECT_TRUE(checkIgnoresForeignAnswers(c));
//   }
//
// The window under test is the real CDeviceConfigWidget over the real
// facade, made with the program's page table (or with the pages a test
// gives); the library under it is the fake configuration host, host().
// The devices of the case are added to the host by the fixture (device 1:
// a DVR of 4 analog and 4 digital channels; override setUpDevices()).
#include "CConfigPageBase.h"
#include "CDeviceConfigWidget.h"
#include "FacadeTestSupport.h"
#include "FakeConfigHost.h"

#include <gtest/gtest.h>

class QToolButton;

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace confharness {

// Byte ranges of a record: offset and length.
using Fields = std::vector<std::pair<size_t, size_t>>;

struct PageCase
{
    // The panel's function id that opens the page, and the page's record.
    int functionId = 0;
    int type = 0;
    int length = 0;
    long device = 1;
    int channel = 0;
    // The fields the page may write for a channel; every other byte must go
    // back as it was read.
    std::function<Fields(int channel)> ownedFields;
    // The page inside the widget the function opens (a tab container's
    // page); by default that widget itself.
    std::function<CConfigPageBase *(QWidget *opened)> findPage;
    // The Apply of a container around the page, when there is one.
    std::function<void(QWidget *opened)> containerApply;
    // Makes a seeded record one the page's checks accept (delays in range),
    // for pages that refuse some random values.
    std::function<void(QByteArray &record)> prepareRecord;

    static PageCase forFunction(int functionId, int type, int length);
};

class ConfigPageHarness : public facadetest::FacadeFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The devices of the host; by default device 1 as described above.
    virtual void setUpDevices();
    // The pages of the window; by default the program's table.
    virtual QList<ConfigPageEntry> pages() const;

    FakeConfigHost &host() { return *m_host; }
    CDeviceConfigWidget &window();
    // The window made (and shown) now, with the pages() table.
    CDeviceConfigWidget &makeWindow();

    // A click on the device's row (channel -1) or on a channel's row of the
    // window's tree; the ability read is answered as the host answers.
    void bind(long device, int channel);
    // Opens the function's widget on the window (showing it asks its
    // page's record), then lets the queued answers arrive.
    QWidget *open(int functionId);
    // Runs the GUI thread until every answer raised so far arrived.
    void settleAnswers() { settle(); }
    // A record of seeded random bytes.
    static QByteArray randomRecord(int length, uint32_t seed);
    // The last toast text.
    static QString lastToast();
    // The page's tool button showing text (the buttons carry the style
    // sheet's object name, so they are found by text); a failure when none.
    static QToolButton *buttonByText(QWidget *page, const char *text);

    // (a) A record of random bytes from seed, loaded and saved without an
    // edit: every byte outside the page's fields for the case's channel comes
    // back unchanged. The failure names the seed and the first bytes that
    // changed.
    ::testing::AssertionResult checkPreservesUnownedBytes(const PageCase &c, uint32_t seed);
    // (b) Before any read, after a failed read and while a read is
    // outstanding, Apply, OK, the container's Apply and onSaveConfig send
    // nothing; after a good read one save goes out.
    ::testing::AssertionResult checkNoSaveWithoutGoodRead(const PageCase &c);
    // (c) Answers of another type, device or channel, from the library and
    // from the window's broadcast, leave the page disabled and its record
    // unchanged.
    ::testing::AssertionResult checkIgnoresForeignAnswers(const PageCase &c);

    CConfigPageBase *pageOf(const PageCase &c, QWidget *opened) const;

private:
    std::unique_ptr<FakeConfigHost> m_host;
    std::unique_ptr<CDeviceConfigWidget> m_window;
};

} // namespace confharness
