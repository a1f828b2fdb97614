#pragma once

#include "../../api/tests/pipeline/PipelineTestSupport.h"

#include "DevSimFleet.h"
#include "HalvoClient.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A client with a simulated recorder of the maker (four channels, short
// record files) and one of Dahua, both logged in, the library reading their
// records. Records that events point to are copied as they come.
class PlaybackFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void LogIn(int device);
    devsim::Device Sim(int device) const;
    std::unique_ptr<ClientEvent> WaitEvent(const std::function<bool(const ClientEvent &)> &match, int timeoutMs = 5000);
    std::vector<ClientEvent> Events(int category, int code);
    // The (1,12) records of a device, in arrival order.
    std::vector<Halvo_RecordInfo> Records(int device);
    // The text an event of (category, code) pointed to, by arrival; code +
    // 1000 for the path in P4 of the download events.
    std::vector<std::string> Texts(int category, int code);
    void ClearEvents();
    std::unique_ptr<QWidget> MakeWindow();
    // Measures one window after another (measure() takes windowMs) until one
    // shows expected within tolerance, for up to deadlineMs; the last value.
    // A loaded machine can fall behind for a window (frames decoded late),
    // but a wrong speed never shows the rate.
    static double MeasureUntilNear(const std::function<double()> &measure, double expected, double tolerance,
                                   int windowMs, int deadlineMs = 15000);
    // Whether a measured rate shows the expected one: within tolerance where
    // the build keeps real time. A sanitizer build that cannot only falls
    // behind: there a picture that moves, no faster than expected allows.
    // A held picture (expected 0) is held in every build.
    static bool RateShows(double rate, double expected, double tolerance);
    // The check of RateShows, saying which part failed.
    static void ExpectRate(double rate, double expected, double tolerance, const std::string &what);

    static void Callback(int category, int code, int p1, int p2, int p3, intptr_t data, intptr_t p4, intptr_t p5,
                         void *user);

    static constexpr int kMaker = 11;
    static constexpr int kDahua = 12;
    static constexpr int kFileSeconds = 8;
    std::map<int, Halvo_DeviceInfo> m_records;
    std::map<int, int> m_simIds;

    std::mutex m_mutex;
    std::vector<ClientEvent> m_events;
    std::vector<std::pair<int, Halvo_RecordInfo>> m_found;
    std::vector<std::pair<std::pair<int, int>, std::string>> m_texts;
};
