// Live view of the simulated ONVIF camera through the exported interface:
// the ONVIF library logs in over SOAP, the stream comes over RTSP, and the
// decoded picture shows in a registered window.
#include "LiveTestSupport.h"

#include "FixedText.h"
#include "OnvifCameraFleet.h"
#include "PlayerTestSupport.h"
#include "api/CDataCenter.h"
#include "connectors/ISocketInterFace.h"

using namespace torvin::player::test;

namespace {

constexpr int kWindow = 5;
// Picture comparisons use only this part of the grab, x 80 to 559 and y 60 to 299, so whatever is
// drawn nearer the edges does not count.
const QRect kCentre(80, 60, 480, 240);

} // namespace

class OnvifLiveView : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        devsim::Device cam;
        cam.name = "Porch";
        cam.hostName = "Porch";
        cam.vendor = 1;
        cam.kind = devsim::KindIpc;
        cam.address = "127.0.0.92";
        cam.port = 80;
        cam.analog = 1;
        cam.users = {{"admin", "pw", false, 0}};
        cam.serial = "SN92";
        cam.mac = "00:12:41:00:00:92";
        devsim::Fleet::instance().setDevices({cam});
        // The fleet is a process-wide singleton, so this scale would carry over into later tests
        // if TearDown did not put 1.0 back.
        devsim::Fleet::instance().setTimeScale(0.05);
        devsim::OnvifCameraFleet::instance().serveFleet();
        devsim::Device served;
        // Read back after serveFleet so that m_record gets the port the fleet now reports, which
        // need not be the 80 set above.
        ASSERT_TRUE(devsim::Fleet::instance().device(devsim::Fleet::instance().devices().front().id, &served));
        FixedText::write(m_record.Name, "Porch");
        FixedText::write(m_record.Address, "127.0.0.92");
        m_record.Port = served.port;
        m_record.AnalogChan = 1;
        m_record.Vendor = HalvoVendor_Onvif;
    }
    void TearDown() override
    {
        // The client side is torn down first, while the camera servers still run; they stop only
        // afterwards.
        LiveFixture::TearDown();
        devsim::OnvifCameraFleet::instance().stopAll();
        devsim::Fleet::instance().setTimeScale(1.0);
    }
    // Logs the camera in through the ONVIF connector, as the login module does.
    void LogInOnvif()
    {
        ISocketInterFace *socket = GetSocketInterFace(0, HalvoVendor_Onvif);
        ASSERT_NE(socket, nullptr);
        // ConnectDevice takes the copy as both input and output, so whatever it writes there stays
        // out of m_record, which gains only the handle.
        Halvo_DeviceInfo copy = m_record;
        const int handle = socket->ConnectDevice(copy, &copy);
        ASSERT_GT(handle, 0);
        m_record.LoginHandle = handle;
        CDataCenter::Instance()->SetDeviceLoginStatus(m_device, 2);
    }
};

TEST_F(OnvifLiveView, TheDecodedPictureOfTheCameraShowsInTheRegisteredWindow)
{
    LogInOnvif();
    const auto reference = referencePictures(clipPath("sub.h264"));
    ASSERT_FALSE(reference.empty());
    auto window = MakeWindow();
    // Grabbed before the window is registered, as the baseline for the check after the stop.
    const QImage idle = window->grab().toImage();
    Halvo_Client_CreatePlayWindow(kWindow, intptr_t(window->winId()), 0);
    ASSERT_EQ(Halvo_Client_StartPreview(m_device, kWindow, 0, 1, 0), 1);
    auto opened = WaitEvent(3, 0, 8000);
    ASSERT_TRUE(opened) << "video opened";
    EXPECT_EQ(opened->p3, kWindow);

    QImage shown;
    // The best match over all reference pictures counts, so any frame of the clip may be on
    // screen. shown outlives the lambda, so the failure message measures the last grab.
    EXPECT_TRUE(waitFor(
        [&] {
            shown = window->grab().toImage();
            return BestMatch(shown, reference, kCentre) < 6.0;
        },
        8000))
        << "closest clip picture differs by " << BestMatch(shown, reference, kCentre) << ", from the idle look by "
        << meanDifference(shown, idle, kCentre);

    EXPECT_EQ(Halvo_Client_StopPreviewByWnd(kWindow), 1);
    EXPECT_TRUE(WaitEvent(2, 1, 3000));
    EXPECT_TRUE(waitFor(
        [&] {
            shown = window->grab().toImage();
            // No rectangle is passed here, unlike the kCentre checks above, and the limit is
            // tighter: 1.0 instead of 6.0.
            return meanDifference(shown, idle) < 1.0;
        },
        3000))
        << "the stop gives the window its idle look again";
}
