// The ability block a simulated device answers follows its fleet entry,
// from the fleet file as from the fleet's own records.
#include "ConfigTestSupport.h"

using namespace configtest;

namespace {

class Abilities : public ConfigFixture
{
};

} // namespace

TEST_F(Abilities, AbilityBytesFollowTheFleetEntry)
{
    // The first entry leaves out the motion, status, log storage and volume keys and must still
    // get them, so these default to on. The second leaves out fisheye, which defaults to off.
    const QByteArray fleet = R"({"devices":[
        {"name":"all","vendor":0,"kind":2,"address":"127.0.7.61","port":34567,"analog":1,"alarmOut":1,
         "fisheye":true,"users":[{"name":"admin","password":"pw"}]},
        {"name":"none","vendor":0,"kind":2,"address":"127.0.7.62","port":34567,"analog":1,"alarmOut":0,
         "motionAbility":false,"statusAbility":false,"logStorageAbility":false,"volumeAbility":false,
         "users":[{"name":"admin","password":"pw"}]}]})";
    QString error;
    ASSERT_TRUE(devsim::Fleet::instance().loadJson(fleet, &error)) << error.toStdString();
    const QList<devsim::Device> loaded = devsim::Fleet::instance().devices();
    Start(loaded);
    struct Case
    {
        QString address;
        uint8_t alarmOut, motion, fisheye, status, logStorage, volume;
    };
    const Case cases[] = {{QStringLiteral("127.0.7.61"), 1, 1, 1, 1, 1, 1},
                          {QStringLiteral("127.0.7.62"), 0, 0, 0, 0, 0, 0}};
    for (const Case &c : cases) {
        const int device = AddLoggedIn(c.address);
        // The buffer is exactly as long as the length passed to Read, and the highest offset
        // checked below is 202.
        GuardedBuffer ability(204);
        EventLog::Event e{};
        ASSERT_TRUE(Read(device, -1, 0, ability.data(), 204, 0, e));
        EXPECT_EQ(e.a5, 1);
        const uint8_t *b = ability.data();
        // Each ability is one byte at a fixed offset. Comparing them as tuples shows all six
        // values in a single failure.
        EXPECT_EQ(std::make_tuple(b[16], b[34], b[161], b[179], b[196], b[202]),
                  std::make_tuple(c.alarmOut, c.motion, c.fisheye, c.status, c.logStorage, c.volume))
            << c.address.toStdString();
    }
    // The fleet writes the abilities back as it read them.
    const QByteArray written = devsim::Fleet::instance().toJson();
    // Both spellings pass because indented JSON has a space after the colon and compact JSON has
    // none.
    EXPECT_TRUE(written.contains("\"volumeAbility\": false") || written.contains("\"volumeAbility\":false"));
}
