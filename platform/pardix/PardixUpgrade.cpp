// The device side of a firmware upgrade: the device takes the file in
// parts on a thread of its own, reports each step and ends done or failed.
// The second start is the online upgrade: the "path" names the version the
// device found online, which it downloads itself (its own steps) instead of
// taking a file from the client.
#include "PardixState.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>

using namespace pardix;

namespace {

constexpr int Parts = 8;
constexpr int PartMs = 20;
constexpr int OnlineImageBytes = 4 * 1024 * 1024;

struct Upgrade
{
    std::atomic<int> state{PARDIX_UPGRADE_RUNNING};
    int login = 0;
    int deviceId = 0;
};

std::mutex g_mutex;
std::map<int, std::shared_ptr<Upgrade>> g_upgrades;
int g_next = 1;

std::shared_ptr<Upgrade> find(int handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_upgrades.find(handle);
    return it == g_upgrades.end() ? nullptr : it->second;
}

// The firmware text a version name such as DVR_V4.10.R02 installs.
QString onlineFirmware(const QString &name)
{
    const int v = name.indexOf(QLatin1String("_V"));
    return v >= 0 ? name.mid(v + 1) : name;
}

void run(int handle, std::shared_ptr<Upgrade> u, QString path, bool online, Pardix_UpgradeCallback callback, void *user)
{
    auto &fleet = devsim::Fleet::instance();
    const QFileInfo file(path);
    const qint64 size = online ? OnlineImageBytes : file.exists() && file.isFile() ? file.size() : 0;
    const auto step = [&](int total, int sent) {
        std::this_thread::sleep_for(fleet.scaled(PartMs));
        if (callback)
            callback(u->login, handle, total, sent, user);
    };
    const int failure = fleet.forcedError(u->deviceId, QStringLiteral("upgradewrite"));
    if (size <= 0 || size > 0x7fffffff) {
        u->state = PARDIX_UPGRADE_FAILED;
        step(0, PARDIX_E_UPGRADE_FILE);
        return;
    }
    const int total = int(size);
    for (int part = 1; part <= Parts; ++part) {
        if (!fleet.online(u->deviceId) || (failure && part > Parts / 2)) {
            u->state = PARDIX_UPGRADE_FAILED;
            step(0, failure ? failure : PARDIX_E_OFFLINE);
            return;
        }
        const int taken = int(qint64(total) * part / Parts);
        if (online)
            step(-2, taken); // downloaded by the device
        else
            step(total, taken);
    }
    if (!online)
        step(-2, total);
    step(-1, total);
    step(total, -1);
    fleet.update(u->deviceId, [&](devsim::Device &d) {
        d.firmware = online ? onlineFirmware(path) : file.completeBaseName();
        d.log.append({QDateTime::currentSecsSinceEpoch(), QStringLiteral("Upgrade"), QString(), d.firmware});
    });
    u->state = PARDIX_UPGRADE_DONE;
    step(total, total);
}

int start(int login, const char *path, bool online, Pardix_UpgradeCallback callback, void *user)
{
    const int id = deviceFor(login, "upgrade");
    if (!id)
        return 0;
    if (!path || !*path) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    auto u = std::make_shared<Upgrade>();
    u->login = login;
    u->deviceId = id;
    int handle;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handle = g_next++;
        g_upgrades[handle] = u;
    }
    // The device answers the start at once and reports from its own thread.
    std::thread(run, handle, u, QString::fromUtf8(path), online, callback, user).detach();
    return handle;
}

} // namespace

extern "C" {

int Pardix_StartUpgrade(int login, const char *path, int, Pardix_UpgradeCallback callback, void *user)
{
    return start(login, path, false, callback, user);
}

int Pardix_StartUpgradeV2(int login, const char *path, int, Pardix_UpgradeCallback callback, void *user)
{
    return start(login, path, true, callback, user);
}

int Pardix_GetUpgradeState(int upgrade)
{
    const auto u = find(upgrade);
    return u ? u->state.load() : PARDIX_UPGRADE_FAILED;
}

int Pardix_CloseUpgrade(int upgrade)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_upgrades.erase(upgrade) ? 1 : 0;
}

} // extern "C"
