#pragma once

// The decoder page's parts over the facade and the real library with the
// simulated fleet: the default fleet and a decoder with analog outputs, the
// recorders, cameras and decoders logged in, and the item models filled as
// the program fills them.
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "DevSimFleet.h"
#include "FancyMessageBox.h"
#include "FleetFacade.h"
#include "SimulatedGrid.h"

#include <QStringList>

#include <memory>

namespace decoderfleet {

struct Member
{
    const char *address;
    int port;
    const char *name;
};

class Fleet
{
public:
    // The address of the fleet's decoder with 4 analog and 4 digital outputs.
    static constexpr const char *AnalogDecoder = "127.0.0.19";

    Fleet()
    {
        QList<devsim::Device> devices = devsim::Fleet::defaultFleet();
        devsim::Device wall = devices.at(4);
        wall.name = QStringLiteral("Wall Decoder");
        wall.address = QString::fromLatin1(AnalogDecoder);
        wall.analog = 4;
        wall.digital = 4;
        wall.mac = QStringLiteral("00:12:41:00:00:19");
        wall.cloudSerial = wall.serial = QStringLiteral("9f3a000019");
        wall.uuid.clear();
        devices << wall;
        devsim::Fleet::instance().setDevices(devices);
        live = std::make_unique<SimulatedGrid>();
    }

    ~Fleet()
    {
        if (facade) {
            fleetfacade::detach();
            live.reset();
            fleetfacade::stop();
        }
        devsim::Fleet::instance().reload();
    }

    // Logs the devices in, then starts the facade and the models over them.
    bool start(std::initializer_list<Member> members)
    {
        for (const Member &m : members) {
            if (!live->addDevice(m.address, m.port, m.name, 15000))
                return false;
            ids[QString::fromLatin1(m.address)] = live->deviceId();
        }
        facade = fleetfacade::start();
        models = CModelManager::Instance();
        facade->loadLocalDevices();
        for (long id : std::as_const(ids))
            models->onDeviceConnected(id);
        return true;
    }

    long id(const char *address) const { return ids.value(QString::fromLatin1(address)); }

    static int simId(const char *address, int port = 34567)
    {
        return devsim::Fleet::instance().findByAddress(QString::fromLatin1(address), port);
    }

    // What the simulated device keeps under a command.
    static QByteArray kept(const char *address, int command)
    {
        devsim::Device d;
        devsim::Fleet::instance().device(simId(address), &d);
        return d.configs.value({command, -1});
    }

    static QString toast() { return FancyMessageBox::Instance()->text(); }
    static void clearToast() { FancyMessageBox::Instance()->setText(QString()); }

    std::unique_ptr<SimulatedGrid> live;
    CGlobalLogic *facade = nullptr;
    CModelManager *models = nullptr;
    QMap<QString, long> ids;
};

} // namespace decoderfleet
