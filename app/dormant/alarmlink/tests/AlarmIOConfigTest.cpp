// The alarm input/output tab container on the fake library through the real
// configuration window: fresh pages at every showing, Apply and OK save only
// the visible page, Cancel saves nothing.
#include "CAlarmIOConfig.h"
#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "CDeviceConfigWidget.h"
#include "ConfigPageHarness.h"
#include "RecordBytes.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// No panel function opens the container in the program.
constexpr int AlarmIOFunction = 9101;

// Fixture that builds the container through the configuration window, so its reads, writes and
// return signal take the same path as any other page. Its tests create the window, store the
// records, bind the channel and open the container, in that order.
class AlarmIOConfigTest : public confharness::ConfigPageHarness
{
protected:
    QList<ConfigPageEntry> pages() const override
    {
        return {{{AlarmIOFunction}, [](CDeviceConfigWidget *w) -> QWidget * {
                     // The container gets the window as its parent, and its return signal is wired
                     // to the window's own slot, which OK and Cancel depend on to go back.
                     auto *c = new CAlarmIOConfig(w);
                     QObject::connect(c, &CAlarmIOConfig::returnToMainPanel, w,
                                      &CDeviceConfigWidget::onReturnMainPanel);
                     return c;
                 }}};
    }
    // Both records have to be stored before the container opens, because the tests later require
    // that the pages' reads succeeded.
    void prepareRecords()
    {
        // Four local inputs: the page has an entry to save for channel 0.
        QByteArray in(CAlarmInputConfig::Size, '\0');
        // Three neighbouring 32-bit fields, bytes 12 to 23, all get 4 while the rest of the record
        // stays zero.
        put32(in, 12, 4);
        put32(in, 16, 4);
        put32(in, 20, 4);
        host().setRecord(1, 0, CAlarmInputConfig::Type, in);
        QByteArray out = randomRecord(CAlarmOutputConfig::Size, 4);
        // The record is filled with random bytes, so the four bytes from 12 to 15 are cleared
        // first. Otherwise the 2 set below would share the count with random high bytes.
        for (int i = 12; i < 16; ++i)
            out[i] = 0;
        out[12] = 2; // two outputs
        host().setRecord(1, 0, CAlarmOutputConfig::Type, out);
    }
    // Keeps the order of the writes and any repeats, so comparing with a one-element list also
    // proves that no second write took place.
    QList<int> writtenTypes()
    {
        QList<int> types;
        for (const auto &w : host().writes())
            types.append(w.type);
        return types;
    }
    // Gives null when the opened page is not the container, which the tests assert on. The page's
    // pending answers are settled before it returns.
    CAlarmIOConfig *openContainer()
    {
        auto *c = qobject_cast<CAlarmIOConfig *>(open(AlarmIOFunction));
        settleAnswers();
        return c;
    }
};

TEST_F(AlarmIOConfigTest, EveryShowingStartsFromTwoFreshPagesWithInputFirst)
{
    window();
    prepareRecords();
    bind(1, 0);
    CAlarmIOConfig *c = openContainer();
    ASSERT_NE(c, nullptr);
    // A QPointer turns null when its widget is destroyed, so it can show later whether the first
    // showing's page was really deleted.
    QPointer<QWidget> firstInput = c->tabs()->widget(0);
    c->hide();
    c->show();
    settleAnswers();
    // Widgets released with deleteLater go away when their deferred delete event is delivered.
    // Sending these events here makes the deletion happen before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(c->tabs()->count(), 2);
    EXPECT_EQ(c->tabs()->tabText(0), "Alarm Input");
    EXPECT_EQ(c->tabs()->tabText(1), "Alarm Output");
    EXPECT_EQ(c->tabs()->currentIndex(), 0);
    EXPECT_NE(qobject_cast<CAlarmInputConfig *>(c->tabs()->widget(0)), nullptr);
    EXPECT_NE(qobject_cast<CAlarmOutputConfig *>(c->tabs()->widget(1)), nullptr);
    EXPECT_TRUE(firstInput.isNull()) << "the previous showing's page is gone";
    EXPECT_EQ(c->objectName(), "DeviceConfigWidget_CAlarmIOConfig");
}

TEST_F(AlarmIOConfigTest, OkOnTheOutputTabSavesOnlyTheOutputPageThenReturns)
{
    window();
    prepareRecords();
    bind(1, 0);
    CAlarmIOConfig *c = openContainer();
    ASSERT_NE(c, nullptr);
    c->tabs()->setCurrentIndex(1);
    // Switching tabs can start the output page's read, so the answers must be settled before
    // readSucceeded is checked.
    settleAnswers();
    auto *output = qobject_cast<CAlarmOutputConfig *>(c->tabs()->widget(1));
    ASSERT_TRUE(output && output->readSucceeded());
    // Forgetting earlier traffic here means that the list of written types shows just what the
    // click on OK causes.
    host().forget();
    QSignalSpy back(c, &CAlarmIOConfig::returnToMainPanel);
    QTest::mouseClick(c->okButton(), Qt::LeftButton);
    settleAnswers();
    EXPECT_EQ(writtenTypes(), QList<int>{CAlarmOutputConfig::Type});
    EXPECT_EQ(back.count(), 1);
}

TEST_F(AlarmIOConfigTest, ApplySavesTheVisiblePageAndCancelSavesNothing)
{
    window();
    prepareRecords();
    bind(1, 0);
    CAlarmIOConfig *c = openContainer();
    ASSERT_NE(c, nullptr);
    auto *input = qobject_cast<CAlarmInputConfig *>(c->tabs()->widget(0));
    ASSERT_TRUE(input && input->readSucceeded());
    host().forget();
    QSignalSpy back(c, &CAlarmIOConfig::returnToMainPanel);
    QTest::mouseClick(c->cancelButton(), Qt::LeftButton);
    settleAnswers();
    EXPECT_TRUE(host().writes().isEmpty());
    EXPECT_EQ(back.count(), 1);

    c = openContainer();
    ASSERT_NE(c, nullptr);
    // The input page is looked up again because a new showing replaces the pages, and the pointer
    // from before Cancel may be dangling.
    input = qobject_cast<CAlarmInputConfig *>(c->tabs()->widget(0));
    ASSERT_TRUE(input);
    EXPECT_TRUE(input->isVisible());
    ASSERT_TRUE(input->readSucceeded());
    host().forget();
    QTest::mouseClick(c->applyButton(), Qt::LeftButton);
    settleAnswers();
    EXPECT_EQ(writtenTypes(), QList<int>{CAlarmInputConfig::Type});
    // The one signal counted here is the earlier Cancel's, as the spy is not cleared in between.
    EXPECT_EQ(back.count(), 1) << "Apply stays";
}

} // namespace
