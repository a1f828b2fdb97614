// The configuration window on the fake host: read and save routing, the
// restart question, pictures, binding, offline and back.
#include "CButtonPanel.h"
#include "CConfigTarget.h"
#include "CDeviceConfigPanel.h"
#include "CFunToolButton.h"
#include "CMessageBox.h"
#include "ConfigPageHarness.h"
#include "FancyMessageBox.h"
#include "ProbePage.h"
#include "WindowRecorder.h"

#include <QButtonGroup>
#include <QLabel>
#include <QStackedLayout>

#include <climits>
#include <vector>

namespace {

using confharness::FakeConfigHost;

// Tests the configuration window between its pages and the library, with the fake host in the
// library's place. Requests go in through the window's slots, the host holds or answers them, and
// WindowRecorder turns the signals that come out into short texts such as "updateConfig 39 1/2
// r1". Most tests start with bindLate(), so that the target is device 1 and reads stay open until
// the test answers them. An answer has to pass settle() before its effects are checked. Message
// boxes are replaced by a hook, so the restart question can be tested without a dialog.
constexpr int ProbeFunction = 33;

class DeviceConfigWindowTest : public confharness::ConfigPageHarness
{
protected:
    QList<ConfigPageEntry> pages() const override
    {
        return {{{ProbeFunction}, [](CDeviceConfigWidget *w) -> QWidget * { return new ProbePage(w, 39, 8812); }}};
    }
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        // The hook keeps the text of each question and returns the prepared answer, so no test
        // stops at a box waiting for a click.
        CMessageBox::setExecHook([this](CMessageBox &box) {
            questions.append(box.textLabel()->text());
            return answer;
        });
    }
    void TearDown() override
    {
        // The hook refers to this fixture, so it has to go before the fixture does.
        CMessageBox::setExecHook(nullptr);
        ConfigPageHarness::TearDown();
    }
    // Bound to device 1, channel 2, with the panel's ability read answered;
    // reads wait for the test.
    void bindLate(int channel = 2)
    {
        // Has to come before bind(), or the panel's read would not wait for answerAll(). The
        // closing forget() clears the record of that read, so tests count only their own requests.
        host().late = true;
        bind(1, channel);
        host().answerAll();
        settle();
        host().forget();
    }
    ProbePage *probe() { return static_cast<ProbePage *>(window().page(ProbeFunction)); }

    QStringList questions;
    // 0 means yes to the restart question; the default of 1 declines it.
    int answer = 1;
};

TEST_F(DeviceConfigWindowTest, ReadAnswersAreRoutedForTheCurrentTargetOnly)
{
    struct Case
    {
        const char *name;
        int type;
        int lent;
        FakeConfigHost::Reply reply;
        QStringList expected;
    };
    // A reply lists result, length, device, channel and type, and INT_MIN keeps the device or
    // channel that was asked for. A failed read gives a notice with the real code and then an
    // update with result 0 and no data. Some types have rules of their own: 50 treats -1 as
    // success, 345 accepts a shorter answer but not 9300 bytes for a buffer of 9216, and 64
    // accepts an answer for another channel.
    const Case cases[] = {
        {"current device and channel", 39, 8812, {1}, {"updateConfig 39 1/2 r1"}},
        {"another device", 39, 8812, {1, -1, 3}, {}},
        {"another channel", 39, 8812, {1, -1, INT_MIN, 3}, {}},
        {"wrong length", 39, 8812, {1, 8000}, {}},
        {"an answer of another type than asked", 39, 8812, {1, 204, INT_MIN, INT_MIN, 0}, {}},
        {"failed read", 39, 8812, {0}, {"readNotice 39 r0", "updateConfig 39 1/2 r0 empty"}},
        {"failed read with a code", 39, 8812, {-12}, {"readNotice 39 r-12", "updateConfig 39 1/2 r0 empty"}},
        {"alarm inputs with -1 is a success", 50, 166692, {-1}, {"updateConfig 50 1/2 r1"}},
        {"alarm inputs with -2 fails", 50, 166692, {-2}, {"readNotice 50 r-2", "updateConfig 50 1/2 r0 empty"}},
        {"length not compared, shorter", 345, 9216, {1, 100}, {"updateConfig 345 1/2 r1"}},
        {"length not compared, longer than lent", 345, 9216, {1, 9300}, {}},
        {"DDNS status", 9, 64, {1}, {"ddns 9 r1"}},
        {"user information", 62, 721972, {1}, {"userInfo 62 r1"}},
        {"user information of another length", 62, 721972, {1, 100}, {}},
        {"remote channel of any channel", 64, 216, {1, -1, INT_MIN, 0}, {"remoteChannel 64 1/0 r1"}},
        {"remote search for the device", 65, 4000, {1, 1234, INT_MIN, -1}, {"remoteSearch 65 ch-1 r1 n1234"}},
        {"remote search of another channel", 65, 4000, {1, 1234, INT_MIN, 3}, {}},
        {"export", 69, 65604, {1}, {"export 69 r1", "updateConfig 69 1/2 r1"}},
    };
    bindLate();
    WindowRecorder recorder(window());
    for (const Case &c : cases) {
        std::vector<char> buffer(size_t(c.lent), 0);
        window().onGetDeviceConfig(c.type, buffer.data(), c.lent);
        ASSERT_EQ(host().pending().size(), 1) << c.name;
        // The library may answer long after the request, so it has to write into a buffer that
        // does not belong to the page.
        EXPECT_NE(host().pending().first().buffer, buffer.data()) << c.name << ": the library got the page's buffer";
        // Empties the recorder, so that only signals caused by the answer are compared.
        recorder.take();
        host().answer(0, c.reply);
        settle();
        EXPECT_EQ(recorder.take(), c.expected) << c.name;
        // Answers that are dropped must end their read as well, or the window would count it as
        // open for good.
        EXPECT_EQ(window().outstandingReads(), 0) << c.name;
    }
}

TEST_F(DeviceConfigWindowTest, TheWifiListReachesOnlyItsOwnSignal)
{
    bindLate();
    WindowRecorder recorder(window());
    // The second answer has a length of 4000 and must produce no signal, but its buffer has to be
    // returned just like that of the accepted one.
    const FakeConfigHost::Reply cases[] = {{1}, {1, 4000}};
    const QStringList expected[] = {{"wifi"}, {}};
    for (int i = 0; i < 2; ++i) {
        const size_t lentBefore = facade()->lentConfigBuffers();
        window().onSearchWifiDevices(nullptr);
        ASSERT_EQ(host().pending().size(), 1);
        host().answer(0, cases[i]);
        settle();
        EXPECT_EQ(recorder.take(), expected[i]) << i;
        EXPECT_EQ(facade()->lentConfigBuffers(), lentBefore) << "the search buffer goes back after its answer";
    }
}

TEST_F(DeviceConfigWindowTest, AlarmInputReadsCarryTheDevicesKind)
{
    struct Case
    {
        int alarmIn, analog, digital, channel, extra;
    };
    // The expected value is 0 for a device with alarm inputs of its own and 1 for a digital
    // channel, otherwise -1. With 4 analog and 4 digital channels, channel 4 is the first digital
    // one and gives 1, while channel 1 gives -1. Channel 5 without digital channels gives -1 too.
    const Case cases[] = {{2, 4, 0, 0, 0}, {0, 4, 4, 5, 1}, {0, 4, 4, 4, 1}, {0, 4, 4, 1, -1}, {0, 4, 0, 5, -1}};
    for (const Case &c : cases) {
        Halvo_DeviceInfo &d = host().addDevice(1, 0, c.analog, c.digital, c.alarmIn, 1);
        (void)d;
        bindLate(c.channel);
        std::vector<char> buffer(166692);
        window().onGetDeviceConfig(50, buffer.data(), int(buffer.size()));
        ASSERT_FALSE(host().reads().isEmpty());
        EXPECT_EQ(host().reads().last().extra, c.extra) << c.alarmIn << " " << c.digital << " " << c.channel;
        // Another type read from the same target must not carry the value worked out for type 50.
        window().onGetDeviceConfig(39, buffer.data(), 8812);
        EXPECT_EQ(host().reads().last().extra, -1);
        host().answerAll();
        settle();
        // Leaves the window without a device, so the next case binds from the start with its
        // changed device data.
        bind(0, 0);
    }
}

TEST_F(DeviceConfigWindowTest, RequestsWithoutTargetBufferOrLengthAreNotSent)
{
    std::vector<char> buffer(8812);
    window().onGetDeviceConfig(39, buffer.data(), 8812);
    window().onSaveDeviceConfig(39, buffer.data(), 8812);
    bindLate();
    // With a target bound, a null buffer or a length of 0 is enough to keep a request from
    // reaching the host.
    window().onGetDeviceConfig(39, nullptr, 8812);
    window().onGetDeviceConfig(39, buffer.data(), 0);
    window().onSaveDeviceConfig(39, nullptr, 8812);
    EXPECT_TRUE(host().reads().isEmpty());
    EXPECT_TRUE(host().writes().isEmpty());
}

TEST_F(DeviceConfigWindowTest, SaveAnswersAreRoutedByTypeAndShownOnlyForTheCurrentTarget)
{
    struct Case
    {
        int type;
        int result;
        QStringList expected;
        QString toast;
        // The same answer of another device: the signals that carry their
        // device go out (their pages compare it), nothing else is shown.
        QStringList foreign;
    };
    // Each row is answered once for the bound target 1/2 and once for 7/5. Type 42 with -40 shows
    // a text of the window's own in place of the notice. A result of -100 for 36 or 69 goes to
    // that type's signal and asks no restart question, which the check after the loop confirms.
    const Case cases[] = {
        {25, 1, {"pmsClear r1"}, {}, {"pmsClear r1"}},
        {6, -3, {"emailTest r-3"}, {}, {"emailTest r-3"}},
        {57, 1, {"userResult 57 r1", "saveNotice 57 r1"}, {}, {"userResult 57 r1"}},
        {10, 1, {"ddns 10 r1 null"}, {}, {"ddns 10 r1 null"}},
        {66, 1, {"modifyIP 66 r1"}, {}, {"modifyIP 66 r1"}},
        {42, -40, {}, QStringLiteral("channel name is too long"), {}},
        {42, 1, {"saveNotice 42 r1"}, {}, {}},
        {36, -100, {"storage 36 r-100"}, {}, {"storage 36 r-100"}},
        {39, 1, {"saveNotice 39 r1"}, {}, {}},
        {39, -40, {"saveNotice 39 r-40"}, {}, {}},
        {69, 1, {"saveNotice 69 r1", "import 69 r1"}, {}, {}},
        {69, -100, {"import 69 r-100"}, {}, {}},
        {63, 1, {"saveNotice 63 r1"}, {}, {}},
    };
    bindLate();
    WindowRecorder recorder(window());
    for (const Case &c : cases) {
        for (const bool current : {true, false}) {
            FancyMessageBox::Instance()->clear();
            recorder.take();
            if (current)
                host().answerWrite(1, 2, c.type, c.result);
            else
                host().answerWrite(7, 5, c.type, c.result);
            settle();
            EXPECT_EQ(recorder.take(), current ? c.expected : c.foreign) << c.type << " " << c.result << " " << current;
            EXPECT_EQ(lastToast(), current ? c.toast : QString()) << c.type << " " << c.result << " " << current;
        }
    }
    EXPECT_TRUE(questions.isEmpty());
}

// Device 1's page is on show: a restart answer of device 7, or of another
// channel, asks nothing and restarts nothing.
TEST_F(DeviceConfigWindowTest, ARestartQuestionComesOnlyForTheCurrentTarget)
{
    host().addDevice(7, 0, 1, 0);
    bindLate();
    // Set to yes, so that a question asked by mistake would also restart a device and show up in
    // reboots().
    answer = 0;
    // The first pair differs from the bound target only in the device, the second only in the
    // channel.
    for (const auto &[device, channel] : {std::pair<int, int>{7, 2}, {1, 5}}) {
        host().answerWrite(device, channel, 39, -100);
        settle();
    }
    EXPECT_TRUE(questions.isEmpty()) << questions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(host().reboots().isEmpty());
    EXPECT_TRUE(lastToast().isEmpty());
}

TEST_F(DeviceConfigWindowTest, ARestartQuestionNamesItsDeviceAndRebootsOnlyOnYes)
{
    host().addDevice(3, 0, 1, 0);
    host().late = true;
    bind(3, 0);
    host().answerAll();
    settle();
    // Paired by position with the expected restarts: only 0 restarts device 3, while 1 and -1,
    // which is neither button's value in these tests, leave it running.
    const int answers[] = {0, 1, -1};
    const QList<int> reboots[] = {{3}, {}, {}};
    for (int i = 0; i < 3; ++i) {
        answer = answers[i];
        questions.clear();
        host().forget();
        WindowRecorder recorder(window());
        host().answerWrite(3, 0, 39, -100);
        settle();
        ASSERT_EQ(questions.size(), 1) << answers[i];
        EXPECT_EQ(questions.first(), QStringLiteral("Save Config") + CGlobalLogic::getErrorText(-100) +
                                         QStringLiteral(",[device 3] Whether to restart immediately?"));
        EXPECT_EQ(host().reboots(), reboots[i]) << answers[i];
        // The question takes the place of the usual save notice, whichever way it is answered.
        EXPECT_TRUE(recorder.only(QStringLiteral("saveNotice")).isEmpty());
    }
}

TEST_F(DeviceConfigWindowTest, WritesGoOutAsACopyKeptUntilTheirAnswer)
{
    bindLate();
    // Holds the answer back, so the time between sending and answering can be looked at: one more
    // buffer lent and one write open.
    host().answerWrites = false;
    const size_t lentBefore = facade()->lentConfigBuffers();
    std::vector<char> record(6468, 'r');
    // Only 100 of the 6468 bytes are announced, and the host must record exactly those 100.
    window().onSaveDeviceConfig(56, record.data(), 100);
    ASSERT_EQ(host().writes().size(), 1);
    EXPECT_EQ(host().writes().first().record, QByteArray(100, 'r'));
    // The library copies user records by their own size, past the length.
    EXPECT_EQ(facade()->lentConfigBuffers(), lentBefore + 1);
    EXPECT_EQ(window().outstandingWrites(), 1);
    host().answerWrite(1, 2, 56, 1);
    settle();
    EXPECT_EQ(window().outstandingWrites(), 0);
    EXPECT_EQ(facade()->lentConfigBuffers(), lentBefore);
}

TEST_F(DeviceConfigWindowTest, ARulePictureGoesToTheAnalysisPageOnce)
{
    bindLate();
    WindowRecorder recorder(window());
    // Asks for one picture for rule 2. Pictures of 9/2 and 1/3 neither fulfil nor cancel the
    // request; a.jpg from 1/2 fulfils it, so late.jpg finds nothing waiting. The request through
    // onCatchPicture() then leads to the plain picture signal, without a rule number.
    window().onCatchRulePicture(2);
    EXPECT_EQ(script().callsTo("CaptureByChannel").size(), 1);
    // Another device's or channel's picture is not the one asked for.
    window().onCapturePictureByDeviceConfig(9, 2, 0, QStringLiteral("other device.jpg"));
    window().onCapturePictureByDeviceConfig(1, 3, 0, QStringLiteral("other channel.jpg"));
    window().onCapturePictureByDeviceConfig(1, 2, 0, QStringLiteral("a.jpg"));
    // Nothing asked for this one.
    window().onCapturePictureByDeviceConfig(1, 2, 0, QStringLiteral("late.jpg"));
    window().onCatchPicture();
    window().onCapturePictureByDeviceConfig(1, 2, 0, QStringLiteral("b.jpg"));
    EXPECT_EQ(recorder.take(), (QStringList{"rulePicture a.jpg 2", "picture b.jpg"}));
    // The dome's order goes to the channel of the device configured here.
    window().onPtzControllOrder(19, 4, 7, 5, 3);
    EXPECT_TRUE(script().callsTo("SendPTZCommand").isEmpty());
    ASSERT_EQ(script().callsTo("SendPTZCtrl").size(), 1);
    EXPECT_EQ(script().callsTo("SendPTZCtrl").first().args, (QVariantList{1, 7, 19, 4, 5}));
    EXPECT_EQ(window().rulePictureIndex(), 3);
}

TEST_F(DeviceConfigWindowTest, OfflineReturnsToThePanelAndBackRebinds)
{
    bindLate();
    open(ProbeFunction);
    ASSERT_EQ(window().stack()->currentWidget(), probe());
    WindowRecorder recorder(window());
    // The second argument is the state, 0 for offline. Device 5 is not bound, so the page stays on
    // show; the same state for device 1 below clears the target to 0/0 and brings the panel back.
    window().onUpdateDeviceDisconnectStatus(5, 0);
    EXPECT_TRUE(recorder.take().isEmpty()) << "another device";
    EXPECT_EQ(window().stack()->currentWidget(), probe());

    window().onUpdateDeviceDisconnectStatus(1, 1);
    EXPECT_EQ(recorder.take(), QStringList{"deviceChanged 1/2"});
    EXPECT_EQ(CConfigTarget::current().lDeviceID, 1);

    window().onUpdateDeviceDisconnectStatus(1, 0);
    EXPECT_EQ(recorder.take(), QStringList{"deviceChanged 0/0"});
    EXPECT_EQ(window().currentDevice(), 0);
    EXPECT_EQ(window().stack()->currentWidget(), window().panelPage());
    for (int g = 3; g <= 6; ++g)
        EXPECT_FALSE(window().panel()->group(g)->isEnabled()) << g;
    // The page's late answer is dropped: the window has no device now.
    const int fills = probe()->fills;
    host().answerAll();
    settle();
    EXPECT_EQ(probe()->fills, fills);
    // The read went out when the page was opened and its answer was dropped, so nothing has
    // enabled the page again.
    EXPECT_FALSE(probe()->isEnabled());
}

TEST_F(DeviceConfigWindowTest, BindingTheDeviceRowShowsThePanelAndTheSameChannelAsksNothing)
{
    bindLate(0);
    open(ProbeFunction);
    host().answerAll();
    settle();
    host().forget();
    // Reads are still held back here, so a repeated request of the page would stay in pending()
    // and be seen. A read of type 0 by the panel is allowed, but none of type 39.
    bind(1, 0);
    EXPECT_TRUE(host().pending().isEmpty() || host().pending().first().type == 0)
        << "the page asked again for the same target";
    for (const auto &r : host().pending())
        EXPECT_NE(r.type, 39);
    EXPECT_EQ(window().stack()->currentWidget(), probe());
    // Channel -1 is the device's own row. Going there leaves the page for the panel, and the last
    // read asks for type 0 with channel -1.
    bind(1, -1);
    EXPECT_EQ(window().stack()->currentWidget(), window().panelPage());
    EXPECT_EQ(CConfigTarget::current().nChannel, -1);
    ASSERT_FALSE(host().pending().isEmpty());
    EXPECT_EQ(host().pending().last().type, 0);
    EXPECT_EQ(host().pending().last().channel, -1);
}

TEST_F(DeviceConfigWindowTest, OnlyFunctionsWithAPageAreOffered)
{
    // Before any binding the groups are locked.
    for (int g = 3; g <= 6; ++g)
        EXPECT_FALSE(window().panel()->group(g)->isEnabled()) << g;
    host().addDevice(4, 2, 1, 0, 1, 1); // an IPC
    bind(4, 0);
    const CDeviceConfigPanel &panel = *window().panel();
    EXPECT_TRUE(panel.isFunctionShown(ProbeFunction));
    for (int id : {17, 22, 30, 31, 36}) {
        EXPECT_FALSE(panel.isFunctionShown(id)) << id << " is offered by the rules but has no page";
        // The button can only be looked up through its group, so the table of functions is
        // searched for the group first.
        for (const CDeviceConfigPanel::Function &f : CDeviceConfigPanel::functions()) {
            if (f.id != id)
                continue;
            auto *button = qobject_cast<CFunToolButton *>(panel.group(f.group)->buttonGroup()->button(id));
            ASSERT_NE(button, nullptr) << id;
            // The caption is a widget apart from the button and has to be hidden with it.
            EXPECT_FALSE(button->caption()->isVisible()) << id << ": the caption of a hidden button shows";
        }
    }
    window().panel()->functionSelected(ProbeFunction);
    EXPECT_EQ(window().stack()->currentWidget(), probe());
    // Calls the slot directly, since the panel does not offer function 17; an id without a page
    // must leave the current page in place.
    window().onFunctionSelected(17);
    EXPECT_EQ(window().stack()->currentWidget(), probe()) << "a function without a page changes nothing";
}

TEST_F(DeviceConfigWindowTest, AWindowGoneWithAReadOutstandingLeavesTheBufferToTheFacade)
{
    bindLate();
    open(ProbeFunction);
    ASSERT_EQ(host().pending().size(), 1);
    const size_t lent = facade()->lentConfigBuffers();
    EXPECT_GE(lent, 1u);
    // Replaces the window while its read is still open. The number of lent buffers must not drop,
    // because the answer has yet to be written into one of them.
    makeWindow();
    EXPECT_EQ(facade()->lentConfigBuffers(), lent) << "the library may still write into it";
    // The answer now comes after the window and page that asked are gone. Nothing is compared
    // afterwards; delivering it must simply not reach either of them.
    host().answerAll();
    settle();
}

} // namespace
