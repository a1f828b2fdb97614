// The facade lends the buffers of requests the library answers later and
// keeps each until its receiver gives it back; the configuration task
// wrappers reach their exports with the device's arguments.
#include "FacadeTestSupport.h"

using namespace facadetest;

namespace {

using LentBufferTest = FacadeFixture;

// Each case runs a granted request and then a refused one. Counts are compared with the value read
// at the start of the case, so buffers lent elsewhere would not upset the result.
TEST_F(LentBufferTest, ABufferLivesUntilItsReceiverReleasesIt)
{
    struct Case
    {
        const char *name;
        QByteArray exportName;
        std::function<const char *(CGlobalLogic *)> call;
        // Number of bytes the test overwrites in the lent buffer. It must not exceed what the
        // facade allocates for that request, or the memset below would run past the end.
        int size;
    };
    // The configuration request is told its buffer size by the caller; the other three take no
    // size, so their constants state what the facade must provide on its own.
    const QList<Case> cases = {
        {"configuration", "GetDeviceConfig",
         [](CGlobalLogic *f) { return f->requestDeviceConfig(7, 1, 504, HALVO_VOLUME_BUFFER_SIZE, -1); },
         HALVO_VOLUME_BUFFER_SIZE},
        {"wifi", "SearchWifiDevices", [](CGlobalLogic *f) { return f->searchWifiDevices(7, 0); }, HALVO_WIFI_LIST_SIZE},
        {"names", "GetChannelName", [](CGlobalLogic *f) { return f->getChannelName(7); }, HALVO_CHANNEL_NAMES_SIZE},
        {"decoder", "GetDecoderStatus", [](CGlobalLogic *f) { return f->getDecoderStatus(7); },
         HALVO_DECODER_STATUS_SIZE},
    };
    for (const Case &c : cases) {
        script().reset();
        script().setResult(c.exportName, 1);
        const size_t before = facade()->lentConfigBuffers();
        const char *buffer = c.call(facade());
        // This must abort the test rather than just record a failure, since the memset below
        // writes through the pointer.
        ASSERT_NE(buffer, nullptr) << c.name;
        const auto calls = script().callsTo(c.exportName);
        ASSERT_EQ(calls.size(), 1) << c.name;
        // Either the buffer's address or its size among the recorded arguments satisfies this
        // check; it does not demand both.
        EXPECT_TRUE(calls[0].args.contains(QVariant::fromValue(reinterpret_cast<quintptr>(buffer))) ||
                    calls[0].args.contains(c.size))
            << c.name;
        EXPECT_EQ(facade()->lentConfigBuffers(), before + 1) << c.name;
        // The whole buffer is the library's to write until the answer.
        std::memset(const_cast<char *>(buffer), 0x5a, size_t(c.size));
        EXPECT_TRUE(facade()->releaseConfigBuffer(buffer)) << c.name;
        // The first release ends the loan, so the same pointer is no longer known and the second
        // call must report false without lowering the count again.
        EXPECT_FALSE(facade()->releaseConfigBuffer(buffer)) << c.name << ": given back once";
        EXPECT_EQ(facade()->lentConfigBuffers(), before) << c.name;

        // A refused request keeps nothing lent: no answer will come.
        script().reset();
        script().setResult(c.exportName, -1);
        EXPECT_EQ(c.call(facade()), nullptr) << c.name;
        EXPECT_EQ(facade()->lentConfigBuffers(), before) << c.name;
    }
}

// The expected lists also pin the values a wrapper adds by itself: getDeviceConfig_V2 is given
// only 7, the record and 64, yet the export receives 7, 0, 63, the record, 64, 0 and 0.
TEST_F(LentBufferTest, TaskWrappersPassTheirArguments)
{
    // Static storage lets the lambdas in the table use the record without capturing it.
    static char record[64];
    const auto at = [](const void *p) { return QVariant::fromValue(reinterpret_cast<quintptr>(p)); };
    struct Case
    {
        const char *name;
        std::function<int(CGlobalLogic *)> call;
        QByteArray exportName;
        QVariantList args;
    };
    const QList<Case> cases = {
        {"fisheye", [](CGlobalLogic *f) { return f->setFishEyeMode(7, 1, 3); }, "SetFishEyeMode", {7, 1, 3}},
        {"by function read",
         [](CGlobalLogic *f) { return f->getDeviceConfigByFunction(7, 1, 12, record, 64, 0, nullptr); },
         "GetDeviceConfigByFunction",
         {7, 1, 12, at(record), 64, 0}},
        {"digital channels",
         [](CGlobalLogic *f) { return f->getDeviceConfig_V2(7, record, 64); },
         "GetDeviceConfig_V2",
         {7, 0, 63, at(record), 64, 0, 0}},
        {"device log",
         [](CGlobalLogic *f) {
             // The end time, 5000000000, does not fit in 32 bits, so a wrapper that narrowed it
             // would fail here. The accented letter must arrive as the two UTF-8 bytes C3 A9.
             return f->queryDeviceLogInfo(QStringLiteral("caf\u00e9"), 2, 1700000000, 5000000000, 1);
         },
         "QueryDeviceLogInfo",
         {QByteArray("caf\xc3\xa9"), 0, 2, qlonglong(1700000000), qlonglong(5000000000), 1}},
        {"upgrade",
         [](CGlobalLogic *f) { return f->startDeviceUpgrade(7, QStringLiteral("/tmp/f\u00e9.bin"), 1); },
         "StartDeviceUpgrade",
         {7, QByteArray("/tmp/f\xc3\xa9.bin"), 0, 1}},
        {"bit rates",
         [](CGlobalLogic *f) { return f->getDeviceEncodeConfigBitRateValue(7, record, 2, 1, nullptr); },
         "GetDeviceEncodeConfigBitRateValue",
         {7, 0, at(record), 2, 1, at(nullptr)}},
    };
    for (const Case &c : cases) {
        script().reset();
        script().setResult(c.exportName, 1);
        EXPECT_EQ(c.call(facade()), 1) << c.name;
        const auto calls = script().callsTo(c.exportName);
        ASSERT_EQ(calls.size(), 1) << c.name;
        // Only the leading arguments are compared, so a case may leave out trailing ones, as the
        // read by function does with its final null pointer. A call with too few arguments still
        // fails, because the shortened list differs in length.
        EXPECT_EQ(calls[0].args.mid(0, c.args.size()), c.args) << c.name;
    }
}

} // namespace
