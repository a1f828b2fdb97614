/*
 * Runs the configuration window against the real library and its devices and checks, byte by byte,
 * that an edit made on a page arrives on the device. SetUp starts the facade, logs in and picks
 * the group that addDevice puts its devices into; the window is built on first use. The edit check
 * reads the record past the window before and after the page saves it, then compares the two
 * copies. Answers come back as facade signals, so the waits keep the event loop running through
 * waitFor.
 */
#include "ConfigFleetHarness.h"

#include "CConfigTarget.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "DefaultUser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardItem>

#include <sstream>

namespace confharness {

void ConfigFleetHarness::SetUp()
{
    FreshDataRoot::SetUp();
    CConfigTarget::reset();
    FacadeEnvironment env = FacadeEnvironment::standard();
    env.addLog = [](const Halvo_LogInfo &) {};
    env.toast = [](const QString &) {};
    // Set before the Instance() call below, because that call starts the library.
    CGlobalLogic::setEnvironment(env);
    facade = CGlobalLogic::Instance(); // starts the library with the facade's callback
    DeviceModelServices services = DeviceModelServices::standard();
    services.toast = {};
    CModelManager::setServices(services);
    // The device models' status round asks for the digital channels' states
    // in a buffer of their own.
    QObject::connect(CModelManager::Instance(), &CModelManager::getDecoderStatus, facade,
                     [](long device, char *buffer) {
                         // The buffer is freed here only when the request fails; after a positive
                         // result it is still in use.
                         if (Halvo_Client_GetDecoderStatus(int(device), buffer, HALVO_DECODER_STATUS_SIZE) <= 0)
                             delete[] buffer;
                     });
    ASSERT_GT(Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr), 0);
    Halvo_DeviceGroupInfo groups[8];
    int count = 8;
    if (Halvo_Client_GetGroupList(groups, &count) < 0 || count == 0) {
        ASSERT_GT(Halvo_Client_AddGroup("Fleet"), 0);
        // count carries the array's capacity in and the number of groups out, so it goes back to 8
        // before the second call.
        count = 8;
        ASSERT_GT(Halvo_Client_GetGroupList(groups, &count), 0);
    }
    for (int i = 0; i < count; ++i)
        emit facade->groupAdded(groups[i]);
    // New devices go into the last group listed: with three groups that is groups[2].
    m_group = groups[count - 1].ID;
}

void ConfigFleetHarness::TearDown()
{
    // The window is destroyed while the models and the facade still exist, and the devices are
    // logged out before the facade goes.
    m_window.reset();
    for (int id : m_devices)
        Halvo_Client_DeviceLoginOrLogout(id, 0);
    CModelManager::UnInstance();
    CModelManager::setServices(DeviceModelServices::standard());
    CGlobalLogic::UnInstance();
    CGlobalLogic::resetEnvironment();
    CGlobalData::UnInstance();
    CConfigTarget::reset();
    FreshDataRoot::TearDown();
}

QList<ConfigPageEntry> ConfigFleetHarness::pages() const
{
    return ConfigPageTable::entries();
}

bool ConfigFleetHarness::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // done() is asked before each round of events and once more after the loop, so a condition met
    // in the last round counts and a zero timeout still gets its check.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

int ConfigFleetHarness::addDevice(const char *address, int port, int vendor, bool logIn)
{
    const int id = Halvo_Client_AddDeviceByIP(address, port, DefaultUser::kName, "", vendor, address, m_group, 0, 0, 0);
    Halvo_DeviceInfo record{};
    if (id <= 0 || Halvo_Client_GetDeviceInfo(id, &record) != 1)
        return 0;
    // Noted before the login, so that TearDown logs the device out even when the wait below times
    // out.
    m_devices << id;
    emit facade->deviceAdded(record);
    if (logIn) {
        Halvo_Client_DeviceLoginOrLogout(id, 1);
        // Logged in once the device models show it connected: the library
        // serves its configuration from then on.
        const bool in = waitFor(
            [id] {
                Halvo_DeviceInfo r{};
                const QStandardItem *row = CModelManager::Instance()->findItem(0, id);
                return Halvo_Client_GetDeviceInfo(id, &r) == 1 && r.LoginHandle > 0 && row &&
                       row->data(DeviceRole::Owner).toInt() == 1;
            },
            15000);
        if (!in)
            return 0;
    }
    return id;
}

CDeviceConfigWidget &ConfigFleetHarness::window()
{
    if (!m_window) {
        // pages() is asked once, here, so an override must have its table ready by the first call
        // of window().
        m_window = std::make_unique<CDeviceConfigWidget>(nullptr, pages());
        m_window->resize(1200, 800);
        m_window->show();
    }
    return *m_window;
}

QByteArray ConfigFleetHarness::readThroughLibrary(int device, int channel, int type, int length)
{
    char *buffer = facade->lendConfigBuffer(length);
    bool answered = false;
    int result = 0;
    // The context object of the connection: its destruction on return disconnects the lambda,
    // which holds references to locals of this call.
    QObject receiver;
    QObject::connect(facade, &CGlobalLogic::deviceConfigUpdated, &receiver,
                     [&](long, int, int, const char *data, int, int r) {
                         // Answers to other reads can arrive on the same signal, so this one is
                         // recognised by its buffer's address.
                         if (data == buffer) {
                             answered = true;
                             result = r;
                         }
                     });
    const int posted = facade->getDeviceConfig(device, channel, type, buffer, length, -1);
    if (posted <= 0 || !waitFor([&] { return answered; }, 10000) || result <= 0)
        return QByteArray(); // an unanswered buffer stays lent
    // The bytes are copied out before the buffer goes back to the facade. An empty array means
    // failure, which callers notice by comparing the size with the length they asked for.
    const QByteArray out(buffer, length);
    facade->releaseConfigBuffer(buffer);
    return out;
}

::testing::AssertionResult ConfigFleetHarness::checkEditReachesTheDevice(const FleetCase &c)
{
    const int device = addDevice(c.address);
    if (device <= 0)
        return ::testing::AssertionFailure() << c.address << " did not log in";
    // The baseline comes through the library, so it does not depend on what the page holds or
    // shows.
    const QByteArray before = readThroughLibrary(device, c.channel, c.type, c.length);
    if (before.size() != c.length)
        return ::testing::AssertionFailure() << "the device's record of type " << c.type << " could not be read";
    emit window().deviceTree()->channelClicked(device, c.channel);
    // A timeout is not reported here; the page's own state is checked once it is open.
    waitFor([this] { return window().outstandingReads() == 0; }, 10000);
    window().onFunctionSelected(c.functionId);
    QWidget *opened = window().page(c.functionId);
    CConfigPageBase *page = c.findPage ? c.findPage(opened) : qobject_cast<CConfigPageBase *>(opened);
    if (!page)
        return ::testing::AssertionFailure() << "function " << c.functionId << " opens no page";
    if (!waitFor([&] { return page->isEnabled() && page->readSucceeded(); }, 10000))
        return ::testing::AssertionFailure() << "the page did not take the device's record";
    if (c.edit)
        c.edit(page);
    bool saved = false;
    int result = 0;
    QObject receiver;
    // Connected before the save is sent, so that an immediate answer is not missed.
    QObject::connect(facade, &CGlobalLogic::deviceConfigSaved, &receiver, [&](long d, int, int t, int r) {
        if (d == device && t == c.type) {
            saved = true;
            result = r;
        }
    });
    page->onSaveConfig();
    if (!waitFor([&] { return saved; }, 10000))
        return ::testing::AssertionFailure() << "the save was not answered";
    // A result of -100 is let through as well; the comparison of the bytes then decides whether
    // the edit arrived.
    if (result <= 0 && result != -100)
        return ::testing::AssertionFailure() << "the device refused the save: " << result;
    const QByteArray after = readThroughLibrary(device, c.channel, c.type, c.length);
    if (after.size() != c.length)
        return ::testing::AssertionFailure() << "the saved record could not be read back";
    std::vector<bool> edited(size_t(c.length), false), ticking(size_t(c.length), false);
    // The field lists become one flag per byte, clipped to the record: {8, 4} marks bytes 8 to 11,
    // but only 8 and 9 in a record of 10 bytes.
    if (c.editedFields)
        for (const auto &[offset, length] : c.editedFields(c.channel))
            for (size_t i = offset; i < offset + length && i < edited.size(); ++i)
                edited[i] = true;
    if (c.deviceFields)
        for (const auto &[offset, length] : c.deviceFields(c.channel))
            for (size_t i = offset; i < offset + length && i < ticking.size(); ++i)
                ticking[i] = true;
    std::ostringstream changed;
    int stray = 0;
    bool editSeen = false;
    for (int i = 0; i < c.length; ++i) {
        // Tested first, so a byte in both masks counts neither as the edit nor as a stray change.
        if (ticking[size_t(i)])
            continue;
        if (edited[size_t(i)]) {
            // One differing byte is enough: 01 00 00 00 becoming 02 00 00 00 sets editSeen
            // although three bytes stay equal.
            editSeen |= before[i] != after[i];
            continue;
        }
        // stray counts each difference, but only the first eight offsets are listed: twelve strays
        // report 12 and eight positions.
        if (before[i] != after[i] && stray++ < 8)
            changed << " @" << i;
    }
    // A case without editedFields marks no byte and therefore fails here.
    if (!editSeen)
        return ::testing::AssertionFailure() << "the edited field did not change on the device";
    if (stray)
        return ::testing::AssertionFailure() << stray << " other bytes changed on the device:" << changed.str();
    return ::testing::AssertionSuccess();
}

} // namespace confharness
