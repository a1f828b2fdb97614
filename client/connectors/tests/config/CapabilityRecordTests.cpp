// The configuration module's capability records from the device's JSON:
// each of the ten requests fills its record as laid out, and hostile
// answers (oversized arrays, wrong kinds, long texts, broken text) never
// write past the record the module supplies.
#include "ConfigTestSupport.h"

#include "connectors/CDeviceConfigSession.h"

using namespace configtest;

namespace {

// Runs each test against one logged-in simulated device. Serve plants the JSON that the device
// answers, and Ask sends the request and returns the filled record. device is the library's id for
// it and sim the fleet's, and the two must not be mixed up.
class CapabilityRecords : public ConfigFixture
{
protected:
    void SetUp() override
    {
        Start({logintest::SimDevice(QStringLiteral("127.0.7.21"))});
        device = AddLoggedIn(QStringLiteral("127.0.7.21"));
        sim = Sim(QStringLiteral("127.0.7.21"));
        session = std::make_unique<CDeviceConfigSession>(QStringLiteral("capabilities"), device);
    }
    // The session was built on the logged-in device, so it is released before the base fixture
    // takes its own setup down.
    void TearDown() override
    {
        session.reset();
        ConfigFixture::TearDown();
    }
    // The key joins member and channel, as in ChannelCameraAbility@1, and channel -1 stands for a
    // request without a single channel. A member that holds an @ itself just gets a second one:
    // ChannelSystemFunction@SmartH264@0.
    void Serve(const QString &member, int channel, const QByteArray &json)
    {
        ASSERT_TRUE(devsim::Fleet::instance().update(
            sim, [&](devsim::Device &d) { d.json.insert(QStringLiteral("%1@%2").arg(member).arg(channel), json); }));
    }
    // The record of a request after the module asked for it.
    GuardedBuffer Ask(int index, int channel, int *result = nullptr)
    {
        // The buffer has exactly the size the module states for this request and channel, so a
        // write past the record runs into the guard. A fresh GuardedBuffer holds 0x3c throughout,
        // which is how the tests recognise fields that were not written.
        GuardedBuffer record(size_t(Tressa_CapabilitySize(index, channel)));
        const int r = Tressa_GetCapability(index, channel, record.data(), device);
        if (result)
            *result = r;
        EXPECT_TRUE(record.GuardsIntact()) << "index " << index;
        return record;
    }
    static int32_t Int(GuardedBuffer &b, size_t at) { return RecordField::getInt32(b.data(), b.size(), at); }
    static QString Text(GuardedBuffer &b, size_t at, size_t width)
    {
        return RecordField::getText(b.data(), b.size(), at, width);
    }

    int device = 0;
    int sim = 0;
    std::unique_ptr<CDeviceConfigSession> session;
};

// Wraps data in the header fields that land at the front of a record: Name at 0, Ret at 120 and
// SessionID at 124. data goes in as it is, so it must already be JSON text, with quotes if it is a
// string.
QByteArray Answer(const char *member, const QByteArray &data)
{
    return QByteArray(R"({"Name":")") + member + R"(","Ret":100,"SessionID":"0x00000007",")" + member + R"(":)" + data +
           "}";
}

// The count appears twice, as Count and inside Version, so both ends of a block show which camera
// it came from: 3 gives Count 3 and Version V3.
QByteArray Camera(int count, const QByteArray &speeds)
{
    return QByteArray(R"({"Count":)") + QByteArray::number(count) + R"(,"ElecLevel":50,"Luminace":7,"Speeds":)" +
           speeds + R"(,"Status":1,"SupportIntellDoubleLight":1,"SupportPreventOverExpo":0,"Version":"V)" +
           QByteArray::number(count) + R"("})";
}

} // namespace

TEST_F(CapabilityRecords, CameraAbilityOfOneChannelAndOfAll)
{
    // Speeds are hexadecimal texts with or without a prefix: 1F becomes 31 and 0x20 becomes 32.
    // Ten are served for the eight places in the record.
    Serve(QStringLiteral("ChannelCameraAbility"), 1,
          Answer("ChannelCameraAbility", Camera(3, R"(["1F","0x20","3","4","5","6","7","8","9","A"])")));
    int result = 0;
    GuardedBuffer one = Ask(0, 1, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Text(one, 0, 120), QStringLiteral("ChannelCameraAbility"));
    EXPECT_EQ(Int(one, 120), 100);
    EXPECT_EQ(Text(one, 124, 20), QStringLiteral("0x00000007"));
    EXPECT_EQ(Int(one, 144), 3);
    EXPECT_EQ(Int(one, 148), 50);
    EXPECT_EQ(Int(one, 152), 7);
    // Eight ints from offset 156 end at 187. A ninth would fall on Status at 188, which must read
    // 1 and not 9.
    const int speeds[] = {0x1F, 0x20, 3, 4, 5, 6, 7, 8};
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(Int(one, 156 + 4 * size_t(j)), speeds[j]) << "speed " << j;
    EXPECT_EQ(Int(one, 188), 1) << "the ninth and tenth speed are not kept";
    EXPECT_EQ(Int(one, 192), 1);
    EXPECT_EQ(Int(one, 196), 0);
    EXPECT_EQ(Text(one, 200, 88), QStringLiteral("V3"));

    Serve(QStringLiteral("ChannelCameraAbility"), -1,
          Answer("ChannelCameraAbility", "[" + Camera(1, R"(["11"])") + "," + Camera(2, R"(["22","23"])") + "," +
                                             Camera(3, R"(["33"])") + "]"));
    GuardedBuffer all = Ask(0, -1);
    for (int m = 0; m < 3; ++m) {
        // The blocks follow the 288 bytes of the one-channel layout and take 300 bytes each, so
        // the third starts at 888. Within a block Count is at 0, the speeds start at 12 and
        // Version is at 56.
        const size_t block = 288 + 300 * size_t(m);
        EXPECT_EQ(Int(all, block), m + 1) << "block " << m;
        EXPECT_EQ(Int(all, block + 12), 0x11 * (m + 1)) << "block " << m << " has its own speeds";
        EXPECT_EQ(Text(all, block + 56, 244), QStringLiteral("V%1").arg(m + 1));
    }
    EXPECT_EQ(Int(all, 288 + 300 + 16), 0x23);
    EXPECT_EQ(Int(all, 288 + 16), 0x3c3c3c3c) << "a speed the block's array lacks stays as it was";
}

TEST_F(CapabilityRecords, FlagsVoiceTipsAndRuleLimits)
{
    const char *flagMembers[] = {"ChannelSystemFunction@SoftPhotoSensitiveMask", "ChannelSystemFunction@SmartH264",
                                 "ChannelSystemFunction@SmartH264V2", "ChannelSystemFunction@SupportPeaInHumanPed"};
    struct FlagCase
    {
        int index;
        const char *member;
    };
    const FlagCase flagCases[] = {{1, flagMembers[0]},
                                  {2, flagMembers[1]},
                                  {3, flagMembers[2]},
                                  {4, flagMembers[3]},
                                  {9, "ChannelSystemFunction@SupportFaceDetectV2"}};
    for (const FlagCase &c : flagCases) {
        Serve(QString::fromLatin1(c.member), 0, Answer(c.member, "[1,0,1,2,true]"));
        GuardedBuffer flags = Ask(c.index, 0);
        // Just the number 1 sets a flag. Both 2 and the JSON literal true come out as 0.
        const uint8_t expected[] = {1, 0, 1, 0, 0};
        for (size_t k = 0; k < 5; ++k)
            EXPECT_EQ(flags.data()[144 + k], expected[k]) << c.member << " element " << k;
        EXPECT_EQ(Text(flags, 0, 120), QString::fromLatin1(c.member));
    }

    // The escape stays unresolved in the raw string, so the module's JSON reader has to turn it
    // into one accented letter.
    Serve(QStringLiteral("Ability.VoiceTipType"), 0,
          Answer("Ability.VoiceTipType",
                 R"({"VoiceTip":[{"VoiceEnum":5,"VoiceText":"Welcome"},{"VoiceEnum":9,"VoiceText":"Caf\u00e9"}]})"));
    GuardedBuffer tips = Ask(6, 0);
    // The count is at 144 and entries of 156 bytes follow, a 4-byte number and 152 bytes of text.
    // The second entry therefore starts at 148 + 156 = 304.
    EXPECT_EQ(Int(tips, 144), 2);
    EXPECT_EQ(Int(tips, 148), 5);
    EXPECT_EQ(Text(tips, 152, 152), QStringLiteral("Welcome"));
    EXPECT_EQ(Int(tips, 304), 9);
    EXPECT_EQ(Text(tips, 308, 152), QStringLiteral("Caf\u00e9"));

    const QByteArray rules =
        R"({"ShowRule":true,"ShowTrack":false,"Sensitivity":true,"SupportArea":true,"SupportLine":false,)"
        R"("dwLowObjectType":"0x0000001F","dwHighObjectType":"0x00000100","dwAreaLine":"0x00000003",)"
        R"("LineNum":4,"dwLineDirect":"0x00000002","AreaNum":5,"dwAreaDirect":"0x00000007"})";
    // One of the two members is asked without a channel even though Ask passes channel 1, so its
    // answer is planted under -1.
    Serve(QStringLiteral("HumanRuleLimit"), -1, Answer("HumanRuleLimit", rules));
    Serve(QStringLiteral("ChannelHumanRuleLimit"), 1, Answer("ChannelHumanRuleLimit", rules));
    for (int index : {7, 8}) {
        GuardedBuffer r = Ask(index, 1);
        // The five flags are single bytes from 144 to 148, while the ints start at 152. The ints
        // come from JSON numbers and from hexadecimal texts alike, so 0x0000001F must read as 31.
        const uint8_t bools[] = {1, 0, 1, 1, 0};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(r.data()[144 + i], bools[i]) << "index " << index << " flag " << i;
        EXPECT_EQ(Int(r, 152), 0x1F) << index;
        EXPECT_EQ(Int(r, 156), 0x100) << index;
        EXPECT_EQ(Int(r, 160), 3) << index;
        EXPECT_EQ(Int(r, 164), 4) << index;
        EXPECT_EQ(Int(r, 168), 2) << index;
        EXPECT_EQ(Int(r, 172), 5) << index;
        EXPECT_EQ(Int(r, 176), 7) << index;
    }
}

// Requests without a device call, and answers the record cannot take:
// the record stays as it was, or keeps what was filled before the fault.
TEST_F(CapabilityRecords, HostileAnswersStayInsideTheRecord)
{
    int result = 0;
    for (int index : {5, 12, -1}) {
        GuardedBuffer untouched(256);
        // The callback is called directly with a 256-byte buffer. It answers 1 for these indexes
        // although it fills nothing, so the result alone does not show that a record was written.
        result = CDeviceConfigSession::OnJsonConfig(index, 0, untouched.data(), 256, session.get(), 0);
        EXPECT_EQ(result, 1) << index;
        EXPECT_TRUE(untouched.bytes() == QByteArray(256, '\x3c')) << index;
    }

    QByteArray manyTips = R"({"VoiceTip":[)";
    // Within the 10240 bytes the voice texts are converted through.
    for (int i = 0; i < 40; ++i)
        manyTips += (i ? "," : "") + QByteArray(R"({"VoiceEnum":)") + QByteArray::number(i) + R"(,"VoiceText":")" +
                    QByteArray(200, 'v') + R"("})";
    manyTips += "]}";
    QByteArray manyBlocks = "[";
    for (int m = 0; m < 100; ++m)
        manyBlocks += (m ? "," : "") + Camera(m, R"(["1","2","3","4","5","6","7","8","9","10","11","12"])");
    manyBlocks += "]";
    QByteArray manyFlags = "[";
    for (int k = 0; k < 1000; ++k)
        manyFlags += k ? ",1" : "1";
    manyFlags += "]";
    const QByteArray longName = QByteArray(500, 'N');
    struct Case
    {
        const char *name;
        int index, channel;
        QString member;
        QByteArray json;
    };
    const Case cases[] = {
        {"40 voice tips", 6, 0, QStringLiteral("Ability.VoiceTipType"), Answer("Ability.VoiceTipType", manyTips)},
        {"100 camera blocks", 0, -1, QStringLiteral("ChannelCameraAbility"),
         Answer("ChannelCameraAbility", manyBlocks)},
        {"1000 flags", 2, 0, QStringLiteral("ChannelSystemFunction@SmartH264"),
         Answer("ChannelSystemFunction@SmartH264", manyFlags)},
        {"long version", 0, 0, QStringLiteral("ChannelCameraAbility"),
         Answer("ChannelCameraAbility", R"({"Count":1,"Speeds":[],"Version":")" + QByteArray(5000, 'x') + R"("})")},
        {"long name", 0, 0, QStringLiteral("ChannelCameraAbility"),
         R"({"Name":")" + longName + R"(","Ret":100,"SessionID":")" + QByteArray(400, 's') + R"("})"},
    };
    // Answers that are too large still give 1: they are cut to fit and not reported as errors.
    for (const Case &c : cases) {
        Serve(c.member, c.channel, c.json);
        GuardedBuffer r = Ask(c.index, c.channel, &result);
        EXPECT_EQ(result, 1) << c.name;
        EXPECT_TRUE(r.GuardsIntact()) << c.name;
    }
    GuardedBuffer tips = Ask(6, 0);
    EXPECT_EQ(Int(tips, 144), TRESSA_CAP_VOICE_TIPS) << "the count says what the record holds";
    // Entry 31 starts at 148 + 156 * 31 = 4984 and its text at 4988. Of the 200 letters 151
    // remain, which leaves one of the 152 bytes for the terminator.
    EXPECT_EQ(Text(tips, 148 + 4 + 156 * 31, 152), QString(151, QLatin1Char('v')));
    // The long name case was the last to serve this member on channel 0, so its answer is read
    // again here. The 500 letters are cut to 119 and the 400 of the session id to 19.
    GuardedBuffer name = Ask(0, 0);
    EXPECT_EQ(Text(name, 0, 120), QString(119, QLatin1Char('N')));
    EXPECT_EQ(Text(name, 124, 20), QString(19, QLatin1Char('s')));
    EXPECT_EQ(name.data()[144], 0x3c) << "nothing past the header for a member that is not there";

    // A wrong kind ends the filling there; a broken text leaves the record.
    Serve(QStringLiteral("ChannelCameraAbility"), 1,
          Answer("ChannelCameraAbility", R"({"Count":4,"ElecLevel":"high","Luminace":9})"));
    // Bytes 148 to 155 hold ElecLevel and Luminace. Luminace is a valid number here but comes
    // after the fault, so it is not written either.
    GuardedBuffer partial = Ask(0, 1);
    EXPECT_EQ(Int(partial, 144), 4);
    EXPECT_EQ(partial.bytes().mid(148, 8), QByteArray(8, '\x3c'));
    for (const QByteArray &broken : {QByteArray(R"({"Name": "ChannelCameraAbility", "Ret": )"),
                                     QByteArray("\xff\xfe garbage"), QByteArray("[1,2,3]")}) {
        // The first two texts do not parse and the third is valid JSON but no object. All three
        // still give result 1, so a caller can notice the failure just by the unchanged record.
        Serve(QStringLiteral("ChannelCameraAbility"), 1, broken);
        GuardedBuffer r = Ask(0, 1, &result);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(r.bytes() == QByteArray(int(r.size()), '\x3c')) << broken.toStdString();
    }
}
