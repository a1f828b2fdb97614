#pragma once

#include "../../api/tests/pipeline/PipelineTestSupport.h"

#include "DevSimFleet.h"
#include "HalvoClient.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// A client with one simulated camera of the maker (two channels) logged in
// through the maker's connector, and the library reading that record.
class LiveFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The camera's record comes from the library's device store (a user
    // logged in, the device added) instead of the test's own record.
    virtual bool UsesStore() const { return false; }
    void LogUserInAndAddDevice();
    // Logs the camera in and marks it logged in, as the login module does.
    void LogIn();
    // The first event that matches, waiting (with the event loop running) up
    // to timeoutMs; null when none came.
    std::unique_ptr<ClientEvent> WaitEvent(const std::function<bool(const ClientEvent &)> &match, int timeoutMs = 5000);
    std::unique_ptr<ClientEvent> WaitEvent(int category, int code, int timeoutMs = 5000);
    bool HasEvent(int category, int code);

    // A shown top-level widget of the stream's size with a plain idle look.
    std::unique_ptr<QWidget> MakeWindow(int width = 640, int height = 360);
    // The smallest mean difference between the window's picture and any of the
    // reference pictures, within area.
    static double BestMatch(const QImage &shown, const std::vector<QImage> &reference, const QRect &area = {});

    int m_device = 7;
    Halvo_DeviceInfo m_record{};
    int m_simId = 0;
    EventSink m_sink;
};
