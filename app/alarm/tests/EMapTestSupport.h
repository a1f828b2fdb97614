#pragma once

#include "AlarmTestSupport.h"
#include "CEMapDocument.h"
#include "CModelManager.h"
#include "CSkinManager.h"

#include <QImage>

#include <tinyxml2.h>

namespace alarmtest {

// The facade over the scripted library with a logged-in user "alice", a
// fleet of named devices, the item models and the skin.
class EMapFixture : public AlarmFixture
{
protected:
    void SetUp() override
    {
        AlarmFixture::SetUp();
        CSkinManager::loadSkin();
        script().handlers.GetLoginedUser = [](Halvo_UserInfo *out) {
            *out = Halvo_UserInfo{};
            std::strcpy(out->Name, "alice");
            return 1;
        };
        script().handlers.GetDeviceInfo = [this](int device, Halvo_DeviceInfo *out) {
            if (!names.contains(device))
                return 0;
            *out = Halvo_DeviceInfo{};
            out->ID = device;
            out->Vendor = vendors.value(device, 0);
            std::snprintf(out->Name, sizeof out->Name, "%s", names.value(device).toUtf8().constData());
            return 1;
        };
        CModelManager::setServices(DeviceModelServices{});
        CModelManager::Instance();
        user = CMainIni::userFolder("alice");
    }
    void TearDown() override
    {
        CModelManager::UnInstance();
        AlarmFixture::TearDown();
    }
    // A picture file of the given size in a folder of its own.
    QString picture(const QString &fileName, QSize size = QSize(800, 600))
    {
        const QString dir = root() + "/pictures";
        QDir().mkpath(dir);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir + "/" + fileName;
        EXPECT_TRUE(image.save(path)) << qPrintable(path);
        return path;
    }
    void writeMapFile(const QByteArray &xml) { shelltest::FreshDataRoot::writeFile(user + "/map.xml", xml); }

    QHash<int, QString> names{{5, "Gate"}, {7, "Yard"}, {12, "Hall"}};
    QHash<int, int> vendors;
    QString user;
};

} // namespace alarmtest
