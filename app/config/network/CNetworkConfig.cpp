/*
 * Hosts the network pages as tabs with Apply, OK and Cancel below. A static table gives each tab
 * its title, the ability that must be present and a function that makes its page; m_pages runs
 * parallel to it by index. Showing the widget rebuilds the tabs for the current device, making
 * pages on first need and reusing them later. Some pages also exchange signals with the outside
 * through this container, wired when the page is made. Saving concerns only the page in front.
 */
#include "CNetworkConfig.h"

#include "CConfigPageBase.h"
#include "CConfigTarget.h"
#include "CNet3GConfig.h"
#include "CNetARSPConfig.h"
#include "CNetAlarmCenterConfig.h"
#include "CNetDASConfig.h"
#include "CNetDDNSConfig.h"
#include "CNetDomainServerSetConfig.h"
#include "CNetEmailConfig.h"
#include "CNetFTPConfig.h"
#include "CNetGodEyeConfig.h"
#include "CNetIPFiliter.h"
#include "CNetIpv6Config.h"
#include "CNetKeyBoardConfig.h"
#include "CNetKorvelCloudConfig.h"
#include "CNetLocalSDKPlatformConfig.h"
#include "CNetMobileConfig.h"
#include "CNetNTPConfig.h"
#include "CNetPMSConfig.h"
#include "CNetPPOEConfig.h"
#include "CNetPhoneConfig.h"
#include "CNetPhoneMultiMediaMsgConfig.h"
#include "CNetRTSPConfig.h"
#include "CNetSPVMNConfig.h"
#include "CNetSerialTransConfig.h"
#include "CNetTCPIPConfig.h"
#include "CNetUPNPConfig.h"
#include "CNetVPNConfig.h"
#include "CNetWifiConfig.h"

#include <QFrame>
#include <QGridLayout>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Makes a page that needs no extra signal connections. Each instantiation is an ordinary function,
// so it can stand in the table beside the lambdas; the container is the page's first parent, until
// addTab moves the page into the tab widget.
template <typename Page> CConfigPageBase *plain(CNetworkConfig *container)
{
    return new Page(container);
}

} // namespace

// The table is built on the first call and shared afterwards. An ability of -1 means the tab needs
// none. Titles are kept untranslated: rebuildTabs translates them for display, while page()
// compares the raw text.
const std::vector<CNetworkConfig::Tab> &CNetworkConfig::tabs()
{
    // The tab order is the product's, not that of the ability bytes.
    static const std::vector<Tab> table = {
        {QT_TR_NOOP("TCP/IP"), -1, plain<CNetTCPIPConfig>},
        {QT_TR_NOOP("IPV6"), 86, plain<CNetIpv6Config>},
        {QT_TR_NOOP("DAS"), 63, plain<CNetDASConfig>},
        {QT_TR_NOOP("Cloud"), 66, plain<CNetKorvelCloudConfig>},
        {QT_TR_NOOP("Email"), 44,
         [](CNetworkConfig *c) -> CConfigPageBase * {
             auto *page = new CNetEmailConfig(c);
             // Connected once, as the page is made, so a test result emitted before this tab first
             // existed does not reach the page.
             connect(c, &CNetworkConfig::updateNetEmailTestResult, page, &CNetEmailConfig::onUpdateNetEmailTestResult);
             return page;
         }},
        {QT_TR_NOOP("FTP"), 53, plain<CNetFTPConfig>},
        {QT_TR_NOOP("DDNS"), 43,
         [](CNetworkConfig *c) -> CConfigPageBase * {
             auto *page = new CNetDDNSConfig(c);
             connect(c, &CNetworkConfig::updateDDNSStatus, page, &CNetDDNSConfig::onUpdateConfigByType);
             return page;
         }},
        {QT_TR_NOOP("PPPoE"), 47, plain<CNetPPOEConfig>},
        {QT_TR_NOOP("RTSP"), 60, plain<CNetRTSPConfig>},
        {QT_TR_NOOP("IPFiliter"), 41, plain<CNetIPFiliter>},
        {QT_TR_NOOP("NTP"), 46, plain<CNetNTPConfig>},
        {QT_TR_NOOP("3G"), 50, plain<CNet3GConfig>},
        {QT_TR_NOOP("Alarm Center"), 55, plain<CNetAlarmCenterConfig>},
        {QT_TR_NOOP("ARSP"), 49, plain<CNetARSPConfig>},
        {QT_TR_NOOP("TransFunction"), 151, plain<CNetSerialTransConfig>},
        {QT_TR_NOOP("Mobile"), 51, plain<CNetMobileConfig>},
        {QT_TR_NOOP("UPNP"), 52, plain<CNetUPNPConfig>},
        {QT_TR_NOOP("Wifi"), 54,
         [](CNetworkConfig *c) -> CConfigPageBase * {
             auto *page = new CNetWifiConfig(c);
             // The request travels up from the page through the container's signal of the same
             // name, and the answer comes back down on the next connection; the page itself
             // decides whether it was waiting for one.
             connect(page, &CNetWifiConfig::emitSearchWifiDevices, c, &CNetworkConfig::emitSearchWifiDevices);
             connect(c, &CNetworkConfig::getSeviceWifiDevices, page, &CNetWifiConfig::ongetSeviceWifiDevices);
             return page;
         }},
        {QT_TR_NOOP("Domain Server"), 73, plain<CNetDomainServerSetConfig>},
        {QT_TR_NOOP("God Eye"), 65, plain<CNetGodEyeConfig>},
        {QT_TR_NOOP("Key Board"), 68, plain<CNetKeyBoardConfig>},
        {QT_TR_NOOP("LocalSDKPlatForm"), 64, plain<CNetLocalSDKPlatformConfig>},
        {QT_TR_NOOP("Phone"), 61, plain<CNetPhoneConfig>},
        {QT_TR_NOOP("PhoneMultiMsg"), 62, plain<CNetPhoneMultiMediaMsgConfig>},
        {QT_TR_NOOP("SPVMN"), 69, plain<CNetSPVMNConfig>},
        {QT_TR_NOOP("VPN"), 67, plain<CNetVPNConfig>},
        {QT_TR_NOOP("PMS"), 70, plain<CNetPMSConfig>},
    };
    return table;
}

// m_pages gets one null slot per table entry here, so rebuildTabs can index it without checking
// its size.
CNetworkConfig::CNetworkConfig(QWidget *parent) : QWidget(parent), m_pages(tabs().size(), nullptr)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetworkConfig"));
    auto *layout = new QGridLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    useWindowColourBehindTabs(m_tabs);
    layout->addWidget(m_tabs, 0, 0, 1, 4);
    auto *filler = new QFrame(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(filler, 1, 0);
    // Places a button in the row under the tabs. The expanding filler in column 0 takes the spare
    // width and keeps the fixed-size buttons at the other end.
    const auto button = [this, layout](const QString &text, int column) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setFixedSize(80, 35);
        b->setObjectName(QStringLiteral("NormalControlButton"));
        layout->addWidget(b, 1, column);
        return b;
    };
    QToolButton *apply = button(tr("Apply"), 1);
    QToolButton *ok = button(tr("OK"), 2);
    QToolButton *cancel = button(tr("Cancel"), 3);
    connect(apply, &QToolButton::clicked, this, &CNetworkConfig::onApply);
    connect(ok, &QToolButton::clicked, this, &CNetworkConfig::onOk);
    connect(cancel, &QToolButton::clicked, this, &CNetworkConfig::onCancel);
    // A signal connected to a signal: clicking Cancel runs onCancel first, then emits
    // returnToMainPanel, as connections are served in the order they were made.
    connect(cancel, &QToolButton::clicked, this, &CNetworkConfig::returnToMainPanel);
}

// Expects the untranslated title, for example "Wifi". The result is null for an unknown title and
// also for a page that has not been made yet, so callers must test it.
CConfigPageBase *CNetworkConfig::page(const QString &title) const
{
    const std::vector<Tab> &table = tabs();
    for (size_t i = 0; i < table.size(); ++i)
        if (QLatin1String(table[i].title) == title)
            return m_pages[i];
    return nullptr;
}

// The tabs are rebuilt at each showing because the current device, and with it the set of
// abilities, may have changed since the last one.
void CNetworkConfig::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show)
        rebuildTabs();
    QWidget::showEvent(event);
}

// QTabWidget::clear removes the pages without deleting them, which is why the pointers in m_pages
// stay usable and the same pages can be added again.
void CNetworkConfig::rebuildTabs()
{
    // Hidden pages keep their buffers; a page whose service the device no
    // longer offers simply gets no tab.
    m_tabs->clear();
    const CConfigTarget &target = CConfigTarget::current();
    const std::vector<Tab> &table = tabs();
    for (size_t i = 0; i < table.size(); ++i) {
        const Tab &tab = table[i];
        // Wifi, for instance, appears only if ability 54 is present; TCP/IP with -1 skips the
        // test.
        if (tab.ability >= 0 && !target.ability(tab.ability))
            continue;
        // The slot is the table index, not the tab index: skipped entries make the two differ.
        if (!m_pages[i])
            m_pages[i] = tab.make(this);
        m_tabs->addTab(m_pages[i], tr(tab.title));
    }
    // The first table entry needs no ability, so there is a tab at index 0, and each showing
    // starts on TCP/IP.
    m_tabs->setCurrentIndex(0);
}

void CNetworkConfig::onApply()
{
    // Only the visible page is saved; edits on other tabs stay in their controls. Without a
    // current page the cast gives null and nothing happens.
    if (auto *page = qobject_cast<CConfigPageBase *>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CNetworkConfig::onOk()
{
    // Saving comes before the signal, while the edited page is still the current tab.
    onApply();
    emit returnToMainPanel();
}

// Stores nothing and resets nothing; the return to the main panel comes from the second connection
// made on the Cancel button.
void CNetworkConfig::onCancel() {}
