// The models' side of the client facade: its event signals feed the slots,
// and the program's manager reads records through the library's exports.
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"

// Wires the library's events to the model slots and gives the models their way of asking the
// library back. connectFacade ties the signals of one logic object to slots here, facade hands
// that object out again, and bindLibrary fills a service table with functions that call the
// library or the global device store. A typical path is a signal that reaches a slot, which then
// reads the device record through the table. Connect a logic object once: a second call would make
// each slot run twice per signal and so add group and device rows twice.
void CModelManager::connectFacade(CGlobalLogic *logic)
{
    if (!logic)
        return;
    m_facade = logic;
    // This slot and the next delete the buffer they receive, so no other receiver may free it or
    // keep the pointer.
    connect(logic, &CGlobalLogic::updateChannelNames, this, &CModelManager::onUpdateChannelName);
    connect(logic, &CGlobalLogic::updateDecoderStatus, this, &CModelManager::onUpdateDecoderStatus);
    connect(logic, &CGlobalLogic::updateFishEyeEnable, this, &CModelManager::onUpdateFishEyeEnable);
    connect(logic, &CGlobalLogic::updateOemDeviceStatusInfo, this, &CModelManager::onUpdateOemDeviceStatusInfo);
    connect(logic, &CGlobalLogic::outputModeConfigChanged, this, &CModelManager::onOutputModeConfigChanged);
    connect(logic, &CGlobalLogic::groupAdded, this, &CModelManager::onGroupAdded);
    connect(logic, &CGlobalLogic::deviceAdded, this, &CModelManager::onDeviceAdded);
    connect(logic, &CGlobalLogic::deviceRemoved, this, &CModelManager::onDeviceRemoved);
    connect(logic, &CGlobalLogic::groupRemoved, this, &CModelManager::onGroupRemoved);
    connect(logic, &CGlobalLogic::deviceConnected, this, &CModelManager::onDeviceConnected);
    connect(logic, &CGlobalLogic::deviceDisconected, this, &CModelManager::onDeviceDisconnected);
    connect(logic, &CGlobalLogic::realPlayStarted, this, &CModelManager::onRealPlayStarted);
    connect(logic, &CGlobalLogic::realPlayStoped, this, &CModelManager::onRealPlayStoped);
    connect(logic, &CGlobalLogic::viewProjectAdded, this, &CModelManager::onViewProjectAdded);
    connect(logic, &CGlobalLogic::searchedOneDevice, this, &CModelManager::onDeviceSearched);
    connect(logic, &CGlobalLogic::updateDeviceStatus, this, &CModelManager::onDeviceStatusChanged);
    connect(logic, &CGlobalLogic::updateDeviceInfo, this, &CModelManager::onUpdateDeviceInfo);
    connect(logic, &CGlobalLogic::alarmInfo, this, &CModelManager::onAlarmInfo);
}

CGlobalLogic *CModelManager::facade() const
{
    return m_facade.data();
}

void DeviceModelServices::bindLibrary(DeviceModelServices &s)
{
    // The table passes ids as long while the exports take int, so ids are narrowed here and must
    // fit an int.
    s.getDeviceInfo = [](long id, Halvo_DeviceInfo *out) { return Halvo_Client_GetDeviceInfo(int(id), out); };
    s.getGroupInfo = [](long id, Halvo_DeviceGroupInfo *out) { return Halvo_Client_GetGroupInfo(int(id), out); };
    s.getGroupList = [](Halvo_DeviceGroupInfo *out, int *count) { return Halvo_Client_GetGroupList(out, count); };
    s.getLocalDeviceList = [](long group, Halvo_DeviceInfo *out, int *count) {
        return Halvo_Client_GetLocalDeviceList(int(group), out, count);
    };
    s.getVendorCap = [] { return Halvo_Client_GetVendorCap(); };
    // A refused login shows as the result's text, never as its code.
    s.getErrorText = [](int result) { return CGlobalLogic::getErrorText(result); };
    // The device-status thread asks from its own thread.
    s.getOemDeviceStatusInfo = [](long id) { return Halvo_Client_GetOemDeviceStatusInfo(int(id)); };
    // The block is zeroed before the call, and a result below 1 returns false with *out left as it
    // was.
    s.readStatusBlock = [](const Halvo_DeviceInfo &d, DeviceStatusSummary *out) {
        QByteArray block(HALVO_DEVICE_STATUS_BLOCK_SIZE, '\0');
        if (Halvo_Client_GetDeviceStatusBlock(d.ID, block.data(), int(block.size())) < 1)
            return false;
        *out = DeviceStatusSummary::fromBlock(block);
        return true;
    };
    s.addDeviceItem = [](int vendor, int device) {
        DeviceItemInfo item;
        item.vendor = vendor;
        item.deviceId = device;
        CGlobalData::Instance()->addDeviceItem(item);
    };
    s.removeDeviceItem = [](int device) { CGlobalData::Instance()->removeDeviceItem(device); };
    // An unknown device returns false and leaves vendor and talking untouched, so the caller must
    // test the result before using them.
    s.getDeviceItem = [](int device, int *vendor, bool *talking) {
        DeviceItemInfo *item = CGlobalData::Instance()->getDeviceItem(device);
        if (!item)
            return false;
        *vendor = item->vendor;
        *talking = item->talking;
        return true;
    };
}
