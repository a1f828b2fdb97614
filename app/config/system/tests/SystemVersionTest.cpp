// The version page on the fake host: the two layouts, the counts, NAT and
// cloud ID texts, the second version number, and the UUID's QR code read
// back by a real reader.
#include "../../../widgets/tests/QrCodeReader.h"
#include "CSystemVersion.h"
#include "ConfigPageHarness.h"
#include "FixedText.h"

#include <QLabel>
#include <QToolButton>

namespace {

constexpr int Function = 34;
constexpr int Length = CSystemVersion::Length;
// The device that is bound, not the record, decides the layout: the same kind of record gives the
// standard one on the first device and the UUID one on the second.
constexpr long AddressDevice = 1, UuidDevice = 2;

// The defaults are chosen so that the expected texts can be worked out from them; tests change
// single fields.
struct Version
{
    QByteArray version = "V4.03.R11.A", cloudId = "cafe0001", condition = "on", model = "HNVR", uuid, nat = "2:abc";
    // A run value of 3599 is expected on the page as 59: it is divided by 60 and the remainder is
    // dropped, not rounded up.
    int channelsA = 4, channelsB = 4, extra = 2, alarmIn = 3, alarmOut = 1, run = 3599, natCode = 3;
    uint8_t cloudFlag = 1;
    int hardware = 1, uuidPresent = 1;
    uint32_t second = 0x01020304;
    // Year, month, day, a number the page's text does not show, then hour, minute and second,
    // which gives 2023-05-17 14:32:08.
    int build[7] = {2023, 5, 17, 0, 14, 32, 8};
};

QByteArray versionRecord(const Version &v)
{
    QByteArray r(Length, '\0');
    char *p = r.data();
    const auto put = [p](size_t offset, int value) { RecordField::setInt32(p, Length, offset, value); };
    // Replaces as many bytes as it puts in, so the record keeps its length. No end mark is
    // written: a short text ends at the zeros already there, and one that fills its field has no
    // end at all.
    const auto text = [&r](size_t offset, const QByteArray &t) { r.replace(int(offset), int(t.size()), t); };
    text(0, v.version);
    put(64, v.channelsA);
    put(68, v.channelsB);
    put(72, v.extra);
    put(76, v.alarmIn);
    put(80, v.alarmOut);
    put(84, v.run);
    p[88] = char(v.cloudFlag);
    for (int i = 0; i < 7; ++i)
        put(92 + size_t(i) * 4, v.build[i]);
    put(124, v.natCode);
    text(128, v.nat);
    text(384, v.cloudId);
    text(512, v.condition);
    put(640, v.hardware);
    text(644, v.model);
    put(676, int32_t(v.second));
    put(680, v.uuidPresent);
    text(756, v.uuid);
    return r;
}

class SystemVersionTest : public confharness::ConfigPageHarness
{
protected:
    void setUpDevices() override
    {
        host().addDevice(int(AddressDevice), 0, 4, 4, 4, 2);
        Halvo_DeviceInfo &uuid = host().addDevice(int(UuidDevice), 1, 2, 6, 0, 0);
        uuid.LoginType = 4;
        // A text unlike the record's "cafe0001", so the tests can tell which of the two sources a
        // cloud ID came from.
        FixedText::write(uuid.CloudID, QStringLiteral("from-the-panel"));
    }
    CSystemVersion *show(long device, const QByteArray &record)
    {
        host().setRecord(int(device), -1, CSystemVersion::Type, record);
        if (QWidget *shown = window().page(Function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        bind(device, -1);
        return qobject_cast<CSystemVersion *>(open(Function));
    }
    QLabel *label(const char *name)
    {
        QLabel *l = window().page(Function)->findChild<QLabel *>(name);
        EXPECT_NE(l, nullptr) << name;
        return l;
    }
    QString text(const char *name) { return label(name)->text(); }
    // Asks for the label's own hidden state, so the result does not depend on whether the page or
    // a parent is on the screen.
    bool shown(const char *name) { return !label(name)->isHidden(); }
};

TEST_F(SystemVersionTest, TheStandardLayoutShowsTheRecord)
{
    struct Case
    {
        const char *name;
        Version v;
        QString records, run, nat, cloud;
    };
    Version base;
    Version stopped;
    stopped.run = 0;
    // A code without a known text: the label ends after the slash.
    stopped.natCode = 7;
    Version noCondition;
    noCondition.condition = "";
    Version noFlag;
    noFlag.cloudFlag = 0;
    const Case cases[] = {
        {"a running device", base, "8", "59", "2:abc/Connected", "cafe0001"},
        {"just started, unknown NAT code", stopped, "8", "0", "2:abc/", "cafe0001"},
        {"no cloud condition", noCondition, "8", "59", "2:abc/Connected", "from-the-panel"},
        {"cloud flag off", noFlag, "8", "59", "2:abc/Connected", "from-the-panel"},
    };
    // The address device shows the panel's cloud ID of itself: none here, so
    // the kept ID is the UUID device's when that was bound last.
    for (const Case &k : cases) {
        // Coming from the UUID layout also means that the labels which that layout hides have to
        // be shown again.
        show(UuidDevice, versionRecord(base));
        show(AddressDevice, versionRecord(k.v));
        EXPECT_EQ(label("label")->text(), "Version") << k.name;
        EXPECT_TRUE(shown("labelCloudID") && shown("labelRunStatusInfo")) << k.name;
        EXPECT_FALSE(shown("labelUUID_2") || shown("labelSnQRCode") || shown("labelModel_2")) << k.name;
        EXPECT_FALSE(shown("labelExChansInfo")) << k.name;
        EXPECT_EQ(text("labelVersionInfo"), "V4.03.R11.A") << k.name;
        EXPECT_EQ(text("labelBuilTimeInfo"), "2023-05-17 14:32:08") << k.name;
        EXPECT_EQ(text("labelRecordChansInfo"), k.records) << k.name;
        EXPECT_EQ(text("labelRunStatusInfo"), k.run) << k.name;
        EXPECT_EQ(text("labelAlarmInChannels"), "3") << k.name;
        EXPECT_EQ(text("labelAlarmOutChannels"), "1") << k.name;
        EXPECT_EQ(text("labelExtraChannel"), "2") << k.name;
        EXPECT_EQ(text("labelNatStatus"), k.nat) << k.name;
        // Only the record's ID is compared exactly. The other text in the table just marks the
        // cases in which the record's ID must not appear, since the flag is off or the condition
        // is empty.
        if (k.cloud == "cafe0001")
            EXPECT_EQ(text("labelCloudID"), k.cloud) << k.name;
        else
            EXPECT_NE(text("labelCloudID"), "cafe0001") << k.name << ": the record's ID is not taken";
    }
}

TEST_F(SystemVersionTest, TextsWithoutTheirEndStopAtTheirRoom)
{
    Version v;
    // Both texts fill their fields to the last byte. The NAT text runs from 128 to 383 and the
    // cloud ID starts at 384, so reading past the end would add "cafe0001" to the label.
    v.version = QByteArray(64, 'v');
    v.nat = QByteArray(256, 'n');
    // Month 13 gives no valid date, and the label is then expected to be empty instead of showing
    // the raw numbers.
    v.build[1] = 13;
    show(AddressDevice, versionRecord(v));
    EXPECT_EQ(text("labelVersionInfo"), QString(64, QLatin1Char('v')));
    EXPECT_EQ(text("labelNatStatus"), QString(256, QLatin1Char('n')) + "/Connected");
    EXPECT_EQ(text("labelBuilTimeInfo"), "") << "a build time that is no date";
}

TEST_F(SystemVersionTest, SecondVersionNumberFromItsBcdBytes)
{
    // Each byte holds two decimal digits, highest byte first: 0x12 is shown as 12, not 18, and
    // 0x01 as 1 without its leading zero. Bytes such as 0x0a, whose digit is above 9, come out as
    // 0.
    const std::pair<uint32_t, const char *> cases[] = {{0x01020304, "V1.2.3.4"},
                                                       {0x12345678, "V12.34.56.78"},
                                                       {0x00010203, "V0.1.2.3"},
                                                       {0x0a0b0c0d, "V0.0.0.0"},
                                                       {0x99000000, "V99.0.0.0"}};
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(CSystemVersion::secondVersionText(value), expected) << std::hex << value;
}

TEST_F(SystemVersionTest, TheUuidLayoutShowsHardwareAndTheQrCodeThatReadsBack)
{
    struct Case
    {
        const char *name;
        QByteArray uuid;
        int modules; // 0: any
    };
    // Eight bytes fit the smallest QR code, which has 21 modules a side. The long text ends in
    // "-END", so a code cut short would not read back as equal.
    const Case cases[] = {
        {"a short UUID", "HV-00001", 21},
        {"a device UUID", "4b5600b-0000-4000-8000-000000000011", 0},
        {"a long UUID", QByteArray("HALVO-").append(QByteArray(300, 'Z')).append("-END"), 0},
    };
    for (const Case &k : cases) {
        Version v;
        v.uuid = k.uuid;
        // Unlike the default 2, so it would be noticed if this layout wrote the number into the
        // label.
        v.extra = 9;
        CSystemVersion *page = show(UuidDevice, versionRecord(v));
        EXPECT_EQ(label("label")->text(), "Hardware Version") << k.name;
        EXPECT_FALSE(shown("labelCloudID") || shown("labelRunStatusInfo") || shown("labelRecordChansInfo")) << k.name;
        // Model, underscore and build date, with month and day padded to two digits.
        EXPECT_EQ(text("labelFirmwareVersion_2"), "HNVR_20230517") << k.name;
        EXPECT_EQ(text("labelDeviceName_2"), "HNVRB-8") << k.name;
        EXPECT_EQ(text("labelModel_2"), "HNVRB-8") << k.name;
        EXPECT_EQ(text("labelTUTKVersion_2"), "V1.2.3.4") << k.name;
        EXPECT_EQ(text("labelUUID_2"), QString::fromLatin1(k.uuid)) << k.name;
        EXPECT_EQ(text("labelNatStatus"), "2:abc/Connected") << k.name;
        EXPECT_NE(text("labelExtraChannel"), "9") << k.name << ": not updated in this layout";
        ASSERT_TRUE(shown("labelSnQRCode")) << k.name;
        EXPECT_EQ(label("labelSnQRCode")->size(), QSize(115, 115)) << k.name;
        // The label keeps its fixed size, while the image grows with the text, so the code is
        // measured and read from the page's image and not from the label.
        const QImage qr = page->qrImage();
        ASSERT_FALSE(qr.isNull()) << k.name;
        // Every module is 5 pixels wide and 11 pixels are added to the whole: 21 * 5 + 11 = 116
        // for the short UUID.
        EXPECT_EQ((qr.width() - 11) % 5, 0) << k.name;
        if (k.modules) {
            EXPECT_EQ(qr.width(), k.modules * 5 + 11) << k.name;
        }
        // Doubling by a whole factor gives the reader more pixels per module and keeps the modules
        // square.
        EXPECT_EQ(readQrCode(qr.scaled(qr.size() * 2)), k.uuid) << k.name;
    }
    Version v;
    // Version 1 at level M holds only 14 bytes and version 2 holds 26. The width is then 25 * 5 +
    // 11 = 136.
    v.uuid = QByteArray(20, 'z'); // 20 bytes: version 2 (25 modules) at level M
    CSystemVersion *page = show(UuidDevice, versionRecord(v));
    EXPECT_EQ(page->qrImage().size(), QSize(136, 136));
}

TEST_F(SystemVersionTest, TheUuidLayoutWithoutHardwareOrUuid)
{
    // Fills the labels first, so that the empty texts expected below show that they were really
    // cleared.
    Version first;
    first.uuid = "HV-1";
    first.second = 0x05060708;
    show(UuidDevice, versionRecord(first));
    Version v;
    v.hardware = 0;
    v.uuidPresent = 0;
    // The text is there but its flag is 0: the flag decides, so neither the UUID nor a code may
    // appear.
    v.uuid = "HV-2";
    show(UuidDevice, versionRecord(v));
    for (const char *name : {"labelBuilTimeInfo", "labelFirmwareVersion_2", "labelDeviceName_2", "labelModel_2"})
        EXPECT_EQ(text(name), "") << name;
    EXPECT_EQ(text("labelTUTKVersion_2"), "V5.6.7.8") << "the second version keeps its text";
    EXPECT_EQ(text("labelUUID_2"), "");
    EXPECT_FALSE(shown("labelSnQRCode"));

    // Now the opposite case, the flag set and the text empty.
    v.uuidPresent = 1;
    v.uuid = "";
    show(UuidDevice, versionRecord(v));
    EXPECT_EQ(text("labelUUID_2"), "");
    EXPECT_FALSE(shown("labelSnQRCode")) << "an empty UUID draws no code";
}

TEST_F(SystemVersionTest, IgnoresForeignAnswers)
{
    confharness::PageCase c = confharness::PageCase::forFunction(Function, CSystemVersion::Type, Length);
    c.channel = -1;
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

TEST_F(SystemVersionTest, OkReturnsWithoutARequest)
{
    show(AddressDevice, versionRecord({}));
    // Drops the read made while opening the page; otherwise the loop below would find it and blame
    // OK.
    host().forget();
    QToolButton *ok = buttonByText(window().page(Function), "OK");
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
    settle();
    EXPECT_TRUE(host().writes().isEmpty());
    // Only reads of this page's own type count, so reads of other types do not fail the test.
    for (const auto &r : host().reads())
        EXPECT_NE(r.type, CSystemVersion::Type) << "OK asks the device for nothing";
    EXPECT_FALSE(window().page(Function)->isVisible());
}

} // namespace
