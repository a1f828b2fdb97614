/*
 * Builds a page with two tabs and keeps the device list of the second one current. A show event or
 * a tab change runs refreshDevices, which walks the facade's devices, keeps those logged in in
 * m_online and copies them into the combo box the device tab hands out. The refill is bracketed by
 * updateDevicesInfo(0) and updateDevicesInfo(1), so the device tab is told before and after it.
 */
#include "CLogInfoWidget.h"

#include "CGlobalLogic.h"
#include "CLogInfoClient.h"
#include "CLogInfoDevice.h"
#include "FixedText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QTabWidget>

CLogInfoWidget::CLogInfoWidget(QWidget *parent) : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CLogInfoWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(35, 30, 35, 30);
    m_tabs = new QTabWidget(this);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_client = new CLogInfoClient(this);
    m_client->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->addTab(m_client, tr("Client"));
    m_device = new CLogInfoDevice(this);
    m_device->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->addTab(m_device, tr("Device"));
    layout->addWidget(m_tabs);
    // Connected after both addTab calls: the first tab added already changes the current index,
    // and refreshDevices needs m_device.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CLogInfoWidget::ontabShowChanged);
    connect(this, &CLogInfoWidget::updateDevicesInfo, m_device, &CLogInfoDevice::onUpdateDevicesInfo);
}

void CLogInfoWidget::showEvent(QShowEvent *)
{
    refreshDevices();
}

void CLogInfoWidget::ontabShowChanged(int)
{
    refreshDevices();
}

void CLogInfoWidget::refreshDevices()
{
    m_online.clear();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Halvo_DeviceInfo device{};
    // Keyed by ID, the map yields the devices in ascending ID order and keeps one entry per ID.
    for (int more = facade->getFirstDevice(&device, 0); more > 0; more = facade->getNextDevice(&device, 0))
        if (device.LoginHandle > 0)
            m_online.insert(device.ID, FixedText::read(device.Name));
    emit updateDevicesInfo(0);
    QComboBox *list = m_device->deviceList();
    list->clear();
    // Each item carries its id from the start, so that the device tab never
    // sees an item without one while it follows the selection.
    for (auto it = m_online.cbegin(); it != m_online.cend(); ++it)
        list->addItem(it.value(), it.key());
    emit updateDevicesInfo(1);
}
