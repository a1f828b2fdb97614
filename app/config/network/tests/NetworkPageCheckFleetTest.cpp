// The framework's page check on the real library for every network tab: on
// the simulated camera each page's edit, made through its widgets, reaches
// the device and no other byte of its record changes.
#include "CNetworkConfig.h"
#include "ConfigFleetHarness.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include <cctype>
#include <functional>

namespace {

// One row per tab. The title both finds the page in the container and names the generated test, so
// two rows may not differ only in spaces or punctuation.
struct TabCase
{
    const char *title;
    // The type picks the record that is read and saved, and the length is its full size in bytes;
    // the NTP row, for instance, covers 216 bytes.
    int type, length;
    const char *widget; // a line edit given the text, or a check box toggled
    const char *text;
    // The byte ranges the edit may change, as offset and length. One widget can touch two of them:
    // the Email row allows bytes 4 to 67 and 273 to 304.
    confharness::Fields edited;
};

// GoogleTest finds this operator by the argument's type and prints the title for a failing row;
// without it the struct would be dumped as raw bytes, pointers included.
std::ostream &operator<<(std::ostream &out, const TabCase &c)
{
    return out << c.title;
}

class NetworkPageCheckFleet : public confharness::ConfigFleetHarness, public ::testing::WithParamInterface<TabCase>
{
};

TEST_P(NetworkPageCheckFleet, TheEditReachesTheDeviceAndNothingElseChanges)
{
    // A copy, so the lambdas below can capture the row by value and hold nothing of the parameter.
    const TabCase k = GetParam();
    confharness::FleetCase c;
    c.address = "127.0.0.13"; // "Demo IPC H.265": every network tab
    c.functionId = 17;
    c.type = k.type;
    c.length = k.length;
    c.channel = -1;
    const QString title = QString::fromLatin1(k.title);
    // Gives null when the opened widget is not the container or has no tab of that title. The page
    // is made the current tab before it is returned, so the edit works on the tab in front.
    c.findPage = [title](QWidget *opened) -> CConfigPageBase * {
        auto *container = qobject_cast<CNetworkConfig *>(opened);
        CConfigPageBase *page = container ? container->page(title) : nullptr;
        if (page)
            container->tabWidget()->setCurrentWidget(page);
        return page;
    };
    // A line edit is looked for first, and the check box only when no line edit has the name, so
    // the row needs no kind of its own. The box is toggled rather than set, which changes its
    // state whatever the camera held. A misspelt name fails the test instead of passing as an edit
    // without effect.
    c.edit = [k](CConfigPageBase *page) {
        if (auto *edit = page->findChild<QLineEdit *>(QString::fromLatin1(k.widget)))
            edit->setText(QString::fromLatin1(k.text));
        else if (auto *box = page->findChild<QCheckBox *>(QString::fromLatin1(k.widget)))
            box->toggle();
        else
            ADD_FAILURE() << "no widget " << k.widget;
    };
    const confharness::Fields edited = k.edited;
    // The argument is ignored because a row's ranges are the same for every call.
    c.editedFields = [edited](int) { return edited; };
    EXPECT_TRUE(checkEditReachesTheDevice(c));
}

// The e-mail page stores the device's "none" recipient as an empty one, and
// the Wi-Fi page the key type of a network without WEP as ASCII.
INSTANTIATE_TEST_SUITE_P(
    Tabs, NetworkPageCheckFleet,
    ::testing::Values(TabCase{"TCP/IP", 2, 3024, "lineEditHttpPort", "8081", {{84, 4}}},
                      TabCase{"RTSP", 12, 3024, "lineEditPort", "8554", {{2680, 4}}},
                      TabCase{"UPNP", 20, 16, "checkBoxEnableUPNP", "", {{0, 1}}},
                      TabCase{"Mobile", 19, 208, "lineEditHostPort", "34600", {{72, 4}}},
                      TabCase{"PPPoE", 11, 212, "lineEditUserName", "dialer", {{76, 64}}},
                      TabCase{"Email", 5, 716, "lineEditSMTPServerAddr", "mail.lan", {{4, 64}, {273, 32}}},
                      TabCase{"FTP", 7, 472, "lineEditRemotePath", "/upload", {{208, 260}}},
                      TabCase{"DDNS", 8, 2048, "lineEditUserName", "ddnsuser", {{324 + 204, 64}}},
                      TabCase{"NTP", 16, 216, "lineEditUpdateInterval", "30", {{208, 4}}},
                      TabCase{"Wifi", 21, 452, "lineEditPPPoEPassWord", "k3y-phrase", {{308, 4}, {312, 128}}},
                      TabCase{"3G", 18, 464, "lineEditWirelessAP", "internet", {{8, 64}}},
                      TabCase{"VPN", 33, 212, "lineEditUserName", "vpnuser", {{12, 64}}},
                      TabCase{"IPV6", 34, 168, "lineEditEffctive", "48", {{164, 4}}},
                      TabCase{"DAS", 3, 264, "lineEditServerAddr", "das.lan", {{1, 64}}},
                      TabCase{"Cloud", 4, 84, "lineEditMTU", "1400", {{4, 4}}},
                      TabCase{"ARSP", 17, 1720, "lineEditFtpUser", "arsp-user", {{208, 64}}},
                      TabCase{"Domain Server", 28, 228, "lineEditServerName", "domain.lan", {{8, 64}}},
                      TabCase{"God Eye", 29, 140, "lineEditMainPort", "6060", {{68, 4}}},
                      TabCase{"LocalSDKPlatForm", 31, 144, "lineEditID", "sdk-id", {{40, 32}}},
                      TabCase{"SPVMN", 32, 9064, "lineEditDevNo", "3402", {{198, 64}}},
                      TabCase{"IPFiliter", 13, 516, "checkBoxEnableIPFiliter", "", {{0, 1}}},
                      TabCase{"Alarm Center", 23, 1380, "lineEditFtpHostPort", "15003", {{276 + 136, 4}}},
                      TabCase{"Phone", 26, 56, "lineEditPhoneNum1", "5550101", {{1, 16}}},
                      TabCase{"PhoneMultiMsg", 27, 140, "lineEditPhoneNum1", "5550102", {{1, 16}}},
                      TabCase{"PMS", 24, 232, "checkBoxEnable", "", {{4, 1}}},
                      TabCase{"TransFunction", 188, 84, "lineEditName", "127.0.0.1", {{12, 64}}},
                      TabCase{"Key Board", 30, 2104, "lineEditHostPort", "8601", {{8, 4}}}),
    [](const ::testing::TestParamInfo<TabCase> &info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name and needs each
        // to be unique, so "TCP/IP" becomes TCPIP and "God Eye" becomes GodEye.
        std::string name;
        // The cast matters because isalnum is undefined for a negative char.
        for (const char *p = info.param.title; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

} // namespace
