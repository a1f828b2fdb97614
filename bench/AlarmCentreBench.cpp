// An alarm storm on the GUI thread of the alarm centre.
//   BM_AlarmStorm/markers:N  alarms (starts and ends of N cameras, in turn)
//     go through the facade's alarm signal to the item models and the alarm
//     list page, first with the list alone, then with the e-map page open on
//     a map holding all N cameras as markers, which blink while their alarms
//     run. Reported: microseconds of GUI-thread time per alarm for both, with
//     the events they post (repaints, blink ticks) run after each batch, and
//     their ratio.
#include "CAlarmInfoWidget.h"
#include "CEMapView.h"
#include "CEMapWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "FixedText.h"
#include "ScriptedHalvo.h"
#include "SettingsKeys.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int Devices = 50;
constexpr int AlarmsPerBatch = 200;

Halvo_LogInfo alarmOf(int device, int channel, int state)
{
    Halvo_LogInfo a{};
    a.LogType = 1;
    a.SubLogType = 2;
    a.Year = 2026;
    a.Month = 3;
    a.Day = 4;
    a.DeviceID = device;
    a.ChannelID = channel;
    a.AlarmState = state;
    return a;
}

// Microseconds per alarm for batches of starts and ends over the cameras,
// the posted events run after each batch.
double perAlarm(CGlobalLogic *facade, int cameras, int batches)
{
    QElapsedTimer clock;
    qint64 ns = 0;
    int sent = 0;
    for (int b = 0; b < batches; ++b) {
        clock.start();
        for (int i = 0; i < AlarmsPerBatch; ++i, ++sent) {
            const int camera = sent % cameras;
            // Starts in the first half of the rounds, ends in the second, so
            // many markers blink at any time.
            const int state = (sent / cameras) % 2;
            emit facade->alarmInfo(alarmOf(1 + camera / (cameras / Devices), camera % (cameras / Devices), state));
        }
        QCoreApplication::processEvents();
        ns += clock.nsecsElapsed();
    }
    return double(ns) / 1000.0 / double(sent);
}

void BM_AlarmStorm(benchmark::State &state)
{
    const int cameras = int(state.range(0));
    QTemporaryDir home;
    qputenv("TORVIN_HOME", home.path().toLocal8Bit());
    CMainIni::resetForTest();
    facadetest::ScriptedHalvo &script = facadetest::ScriptedHalvo::instance();
    script.reset();
    script.handlers.GetDeviceInfo = [](int device, Halvo_DeviceInfo *out) {
        *out = Halvo_DeviceInfo{};
        out->ID = device;
        out->Vendor = 2; // no preview pop-ups: only the marks are measured
        FixedText::write(out->Name, QStringLiteral("Camera %1").arg(device));
        return 1;
    };
    script.handlers.GetLoginedUser = [](Halvo_UserInfo *out) {
        *out = Halvo_UserInfo{};
        std::strcpy(out->Name, "bench");
        return 1;
    };
    FacadeEnvironment env = FacadeEnvironment::standard();
    env.api = script.table();
    env.addLog = [](const Halvo_LogInfo &) {};
    env.toast = [](const QString &) {};
    env.soundFactory = nullptr;
    CGlobalLogic::setEnvironment(env);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    CModelManager::setServices(DeviceModelServices{});
    CModelManager::Instance();

    // The map with every camera on it.
    const QString user = CMainIni::userFolder("bench");
    QDir().mkpath(user);
    const QString plan = home.path() + "/plan.png";
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    picture.save(plan);
    QByteArray xml = "<MapInfo><Maps><Map id=\"1\" pos=\"0:0\" name=\"Site\" image=\"" + plan.toUtf8() + "\">";
    const int perDevice = cameras / Devices;
    for (int c = 0; c < cameras; ++c)
        xml += QStringLiteral("<Camera id=\"%1_%2\" type=\"1\" direction=\"0\" pos=\"%3:%4\"/>")
                   .arg(1 + c / perDevice)
                   .arg(c % perDevice)
                   .arg(40 + (c % 30) * 50)
                   .arg(40 + (c / 30) * 60)
                   .toUtf8();
    xml += "</Map></Maps><NextMap id=\"2\"/></MapInfo>";
    QFile file(user + "/map.xml");
    file.open(QIODevice::WriteOnly);
    file.write(xml);
    file.close();

    CAlarmInfoWidget list;
    list.resize(1200, 800);
    list.show();
    double listUs = 0, emapUs = 0;
    for (auto _ : state) {
        listUs = perAlarm(facade, cameras, 10);
        auto page = std::make_unique<CEMapWidget>();
        page->resize(1400, 900);
        page->show();
        page->view()->showMap("1");
        QCoreApplication::processEvents();
        emapUs = perAlarm(facade, cameras, 10);
        page.reset();
        CModelManager::Instance()->onClearList();
    }
    state.counters["list_us_per_alarm"] = listUs;
    state.counters["emap_us_per_alarm"] = emapUs;
    state.counters["emap_to_list"] = listUs > 0 ? emapUs / listUs : 0;

    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalLogic::resetEnvironment();
    CGlobalData::UnInstance();
}

BENCHMARK(BM_AlarmStorm)->ArgName("markers")->Arg(200)->Arg(500)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CMainIni::setValue(SettingsKeys::MotionDetect, true);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
