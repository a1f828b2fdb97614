#pragma once

// What the benchmarks of the live-view page share: the program's pieces on
// the real library and a simulated fleet in a fresh data root, the first-run
// user logged in, the fleet's devices added and logged in, and the page shown.
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CRealPlayWidget.h"
#include "DefaultUser.h"
#include "HalvoClient.h"
#include "LiveFleet.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class LivePageBench
{
public:
    struct Device
    {
        QByteArray address; // port 34567
        QByteArray name;
        QByteArray json; // the device's object in the fleet file
    };

    // Before the QApplication: offscreen platform, application folder and a
    // fresh data root.
    explicit LivePageBench(const char *appDir)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("TORVIN_APP_DIR"))
            qputenv("TORVIN_APP_DIR", appDir);
        qputenv("TORVIN_HOME", m_home.path().toLocal8Bit());
    }

    // Shows the live-view page once the user and the devices are in, and
    // answers it; by default the page alone, as a top-level window.
    using PageShower = std::function<CRealPlayWidget *()>;

    // The device models start the facade, which starts the library, as in
    // the program; the stored devices then fill the models. false when a
    // device could not be added or logged in, or no page was shown.
    bool start(const std::vector<Device> &devices, const PageShower &showPage = {})
    {
        QByteArray json = "{\"devices\": [";
        for (size_t d = 0; d < devices.size(); ++d)
            json += (d ? ", " : "") + devices[d].json;
        json += "]}";
        QFile file(m_home.path() + QStringLiteral("/fleet.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
            return false;
        file.close();
        if (!CModelManager::Instance() ||
            Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr) <= 0)
            return false;
        for (const Device &d : devices) {
            const int id = LiveFleet::addDevice(d.address.constData(), 34567, d.name.constData());
            if (id <= 0)
                return false;
            m_devices.push_back(id);
        }
        CGlobalLogic::Instance()->loadLocalDevices();
        for (int id : m_devices)
            if (!LiveFleet::logIn(id, 15000))
                return false;
        if (showPage) {
            m_page = showPage();
            return m_page != nullptr;
        }
        m_ownPage = std::make_unique<CRealPlayWidget>(nullptr, 0);
        m_ownPage->resize(1280, 800);
        m_ownPage->show();
        m_page = m_ownPage.get();
        return true;
    }
    // Before the QApplication goes; a page the shower made is its maker's.
    void stop()
    {
        m_page = nullptr;
        m_ownPage.reset();
        CModelManager::UnInstance();
        CGlobalLogic::UnInstance();
    }

    const std::vector<int> &devices() const { return m_devices; }
    CRealPlayWidget *page() const { return m_page; }

private:
    QTemporaryDir m_home;
    std::vector<int> m_devices;
    std::unique_ptr<CRealPlayWidget> m_ownPage;
    CRealPlayWidget *m_page = nullptr;
};
