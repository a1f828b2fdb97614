/*
 * Checks configuration pages without a device: a fake host answers the window's reads from records
 * set beforehand and keeps the writes that come out. SetUp puts the host and the device models in
 * place, bind selects a channel, and open shows a page, which makes it ask for its record. Three
 * checks build on this: a save leaves the bytes the page does not own alone, no save goes out
 * without a good read, and an answer for another type, device or channel does not touch the page.
 * Each check starts with a new window, and settle() lets queued work run between steps.
 */
#include "ConfigPageHarness.h"

#include "CConfigTarget.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceTreeWidget.h"
#include "CModelManager.h"
#include "DeviceModelServices.h"
#include "FancyMessageBox.h"

#include <QStackedLayout>
#include <QToolButton>

#include <random>
#include <sstream>

namespace confharness {

// The members not set here keep their declared defaults; a test fills in hooks such as ownedFields
// or findPage afterwards.
PageCase PageCase::forFunction(int functionId, int type, int length)
{
    PageCase c;
    c.functionId = functionId;
    c.type = type;
    c.length = length;
    return c;
}

void ConfigPageHarness::SetUp()
{
    FacadeFixture::SetUp();
    CConfigTarget::reset();
    // The host must exist before setUpDevices, which adds its devices to it.
    m_host = std::make_unique<FakeConfigHost>(script());
    setUpDevices();
    DeviceModelServices models = DeviceModelServices::standard();
    models.getDeviceInfo = [this](long id, Halvo_DeviceInfo *out) {
        // The handler is looked up at each call, so one replaced in the script later also serves
        // the device models.
        return script().handlers.GetDeviceInfo(int(id), out);
    };
    CModelManager::setServices(models);
}

void ConfigPageHarness::TearDown()
{
    // Teardown runs against the order of SetUp: the window goes before the models, and the host,
    // built over the script, before the base fixture.
    m_window.reset();
    CModelManager::UnInstance();
    CModelManager::setServices(DeviceModelServices::standard());
    CConfigTarget::reset();
    m_host.reset();
    FacadeFixture::TearDown();
}

void ConfigPageHarness::setUpDevices()
{
    m_host->addDevice(1, 0, 4, 4, 4, 2);
}

QList<ConfigPageEntry> ConfigPageHarness::pages() const
{
    return ConfigPageTable::entries();
}

CDeviceConfigWidget &ConfigPageHarness::makeWindow()
{
    // The old window is destroyed first, so two windows never listen to the host's answers at
    // once. References returned earlier are invalid from here on.
    m_window.reset();
    m_window = std::make_unique<CDeviceConfigWidget>(nullptr, pages());
    m_window->resize(1200, 800);
    m_window->show();
    settle();
    return *m_window;
}

CDeviceConfigWidget &ConfigPageHarness::window()
{
    if (!m_window)
        makeWindow();
    return *m_window;
}

void ConfigPageHarness::bind(long device, int channel)
{
    // Emits the tree's own signal, so the window handles the selection as it would a click on the
    // channel.
    emit window().deviceTree()->channelClicked(device, channel);
    settle();
}

QWidget *ConfigPageHarness::open(int functionId)
{
    window().onFunctionSelected(functionId);
    settle();
    // The widget returned may only contain the configuration page; pageOf finds the page in it.
    return window().page(functionId);
}

QByteArray ConfigPageHarness::randomRecord(int length, uint32_t seed)
{
    // The sequence of mt19937 is fixed by the standard, so the seed named in a failure message
    // gives the same record again.
    std::mt19937 random(seed);
    QByteArray bytes(length, '\0');
    for (char &b : bytes)
        b = char(random() & 0xFF);
    return bytes;
}

QToolButton *ConfigPageHarness::buttonByText(QWidget *page, const char *text)
{
    if (page)
        for (QToolButton *b : page->findChildren<QToolButton *>())
            if (b->text() == QLatin1String(text))
                return b;
    // A miss, or a null page, fails the test but still returns a button connected to nothing, so
    // the caller can click the result without a null check.
    ADD_FAILURE() << "no button " << text;
    static QToolButton none;
    return &none;
}

QString ConfigPageHarness::lastToast()
{
    return FancyMessageBox::Instance()->text();
}

// Gives null when nothing was opened, or when there is no findPage and the widget is not itself a
// configuration page; the checks report that as a failure.
CConfigPageBase *ConfigPageHarness::pageOf(const PageCase &c, QWidget *opened) const
{
    if (!opened)
        return nullptr;
    if (c.findPage)
        return c.findPage(opened);
    return qobject_cast<CConfigPageBase *>(opened);
}

namespace {

// The argument is unsigned because a negative char would index before the digits: 0xaf gives
// digits[10] and digits[15], "af".
std::string hex(unsigned char v)
{
    static const char digits[] = "0123456789abcdef";
    return std::string{digits[v >> 4], digits[v & 15]};
}

int writesOfType(const FakeConfigHost &host, int type)
{
    int n = 0;
    for (const FakeConfigHost::Write &w : host.writes())
        if (w.type == type)
            ++n;
    return n;
}

// Gives the position of the first outstanding read of the type, or -1. The position is only good
// until the list of pending reads changes.
int pendingOfType(const FakeConfigHost &host, int type)
{
    const QList<FakeConfigHost::Read> pending = host.pending();
    for (int i = 0; i < pending.size(); ++i)
        if (pending[i].type == type)
            return i;
    return -1;
}

} // namespace

::testing::AssertionResult ConfigPageHarness::checkPreservesUnownedBytes(const PageCase &c, uint32_t seed)
{
    makeWindow();
    host().late = false;
    host().readResult = 1;
    // Random bytes make a page show itself when it writes zeros or defaults over parts it does not
    // know; prepareRecord can then set the fields that need valid values.
    QByteArray original = randomRecord(c.length, seed);
    if (c.prepareRecord)
        c.prepareRecord(original);
    host().setRecord(int(c.device), c.channel, c.type, original);
    bind(c.device, c.channel);
    CConfigPageBase *page = pageOf(c, open(c.functionId));
    if (!page)
        return ::testing::AssertionFailure() << "function " << c.functionId << " opens no page";
    if (!page->isEnabled() || !page->readSucceeded())
        return ::testing::AssertionFailure() << "seed " << seed << ": the page did not take its record";
    // Drops what was recorded while the page opened, so that only the save below is counted.
    host().forget();
    page->onSaveConfig();
    settle();
    QList<FakeConfigHost::Write> writes;
    for (const FakeConfigHost::Write &w : host().writes())
        if (w.type == c.type)
            writes.append(w);
    if (writes.size() != 1)
        return ::testing::AssertionFailure()
               << "seed " << seed << ": " << writes.size() << " saves of type " << c.type << " instead of one";
    const QByteArray saved = writes.first().record;
    // The sizes are compared before the loop below indexes both arrays.
    if (saved.size() != original.size())
        return ::testing::AssertionFailure()
               << "seed " << seed << ": saved " << saved.size() << " bytes of " << original.size();
    // One flag per byte, clipped to the record; without ownedFields every byte has to come back
    // unchanged.
    std::vector<bool> owned(size_t(c.length), false);
    if (c.ownedFields) {
        for (const auto &[offset, length] : c.ownedFields(c.channel))
            for (size_t i = offset; i < offset + length && i < owned.size(); ++i)
                owned[i] = true;
    }
    std::ostringstream changed;
    int count = 0;
    for (int i = 0; i < c.length; ++i) {
        if (owned[size_t(i)] || saved[i] == original[i])
            continue;
        // Lists the first eight changes while count takes them all; byte 5 going from 0x1f to 0
        // prints " @5 1f->00".
        if (count < 8)
            changed << " @" << i << " " << hex(uchar(original[i])) << "->" << hex(uchar(saved[i]));
        ++count;
    }
    if (count)
        return ::testing::AssertionFailure()
               << "seed " << seed << ": " << count << " bytes outside the page's fields changed:" << changed.str();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ConfigPageHarness::checkNoSaveWithoutGoodRead(const PageCase &c)
{
    makeWindow();
    // Answers are now held until answerAll or answer releases them, which lets the check stop at
    // each stage of a read.
    host().late = true;
    bind(c.device, c.channel);
    host().answerAll();
    settle();
    // The page is fetched without being shown, so it has not yet been asked to read its record.
    QWidget *opened = window().page(c.functionId);
    CConfigPageBase *page = pageOf(c, opened);
    if (!page)
        return ::testing::AssertionFailure() << "function " << c.functionId << " opens no page";
    // Tries each way a page can be told to save and counts only the writes added since the stage
    // began.
    const auto attempt = [&](const char *stage) -> ::testing::AssertionResult {
        const int before = writesOfType(host(), c.type);
        page->onSaveConfig();
        page->onApply();
        if (c.containerApply)
            c.containerApply(opened);
        page->onOK();
        settle();
        const int sent = writesOfType(host(), c.type) - before;
        if (sent)
            return ::testing::AssertionFailure() << sent << " saves went out " << stage;
        return ::testing::AssertionSuccess();
    };
    if (auto r = attempt("before any read"); !r)
        return r;
    open(c.functionId);
    if (pendingOfType(host(), c.type) < 0)
        return ::testing::AssertionFailure() << "showing the page asked for no record of type " << c.type;
    if (auto r = attempt("while the read was outstanding"); !r)
        return r;
    // A result of 0 is a failed read, after which the page still has no record to save.
    host().answerAll(FakeConfigHost::Reply{0});
    settle();
    if (auto r = attempt("after a failed read"); !r)
        return r;
    // The control: after a good read the same page does save.
    window().onReturnMainPanel();
    // Leaving the page and showing it again starts a new read. Without this control, a page that
    // never saves would pass the stages above.
    open(c.functionId);
    host().answerAll();
    settle();
    const int before = writesOfType(host(), c.type);
    page->onSaveConfig();
    settle();
    if (writesOfType(host(), c.type) - before != 1)
        return ::testing::AssertionFailure() << "no save went out after a good read either";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ConfigPageHarness::checkIgnoresForeignAnswers(const PageCase &c)
{
    makeWindow();
    host().late = true;
    bind(c.device, c.channel);
    host().answerAll();
    settle();
    host().setRecord(int(c.device), c.channel, c.type, randomRecord(c.length, 77));
    QWidget *opened = window().page(c.functionId);
    CConfigPageBase *page = pageOf(c, opened);
    if (!page)
        return ::testing::AssertionFailure() << "function " << c.functionId << " opens no page";
    struct Variant
    {
        const char *name;
        int type;
        long device;
        int channel;
    };
    // Each variant differs from the page's target in one value: for type 10, device 1, channel 0
    // they are type 1010, device 2 and channel 1.
    const Variant variants[] = {
        {"another type", c.type + 1000, c.device, c.channel},
        {"another device", c.type, c.device + 1, c.channel},
        {"another channel", c.type, c.device, c.channel + 1},
    };
    // A page that took the answer would show it in one of two ways: by becoming enabled or by a
    // changed buffer.
    const auto unchanged = [&](const char *how, const Variant &v, const QByteArray &before) {
        if (page->isEnabled())
            return ::testing::AssertionFailure() << "an answer of " << v.name << " " << how << " enabled the page";
        if (QByteArray(page->configBuffer(), page->configLength()) != before)
            return ::testing::AssertionFailure()
                   << "an answer of " << v.name << " " << how << " changed the page's record";
        return ::testing::AssertionSuccess();
    };
    for (const Variant &v : variants) {
        // Showing the page anew gives each variant an outstanding read to answer.
        window().onReturnMainPanel();
        open(c.functionId);
        const int index = pendingOfType(host(), c.type);
        if (index < 0)
            return ::testing::AssertionFailure() << "showing the page asked for no record of type " << c.type;
        // A deep copy, since a view of the page's buffer would change along with it.
        const QByteArray before(page->configBuffer(), page->configLength());
        // Answers the page's own read with a good result but with the variant's identity.
        host().answer(index, FakeConfigHost::Reply{1, -1, int(v.device), v.channel, v.type});
        settle();
        if (auto r = unchanged("from the library", v, before); !r)
            return r;
        QByteArray junk = randomRecord(c.length, 99);
        // Emits the window's signal directly, so the page's own filter is tested without the
        // library path. The seed differs from the stored record's, so the junk cannot pass for it.
        emit window().updateConfig(v.type, v.device, v.channel, junk.data(), 1);
        if (auto r = unchanged("from the window", v, before); !r)
            return r;
    }
    // Releases the reads still held before the check ends.
    host().answerAll();
    settle();
    return ::testing::AssertionSuccess();
}

} // namespace confharness
