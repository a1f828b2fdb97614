#pragma once

// The configuration window over the real library and the simulated fleet,
// for the page check that needs a device: a page test derives from
// ConfigFleetHarness (linking TorvinConfigHarness) and runs
//
//   confharness::FleetCase c{"127.0.0.11", functionId, type, length, channel};
//   c.edit = [](CConfigPageBase *page) { /* change one widget */ };
//   c.editedFields = [](int channel) { return confharness::Fields{{offset, 4}}; };
//   EXPECT_TRUE(checkEditReachesTheDevice(c));
//
// The fixture starts the facade on the real library with a fresh data root,
// logs in the first-run superuser and adds fleet devices as the device
// manager does.
#include "CConfigPageBase.h"
#include "CDeviceConfigWidget.h"
#include "ConfigPageHarness.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class CGlobalLogic;

namespace confharness {

struct FleetCase
{
    const char *address = "127.0.0.11";
    int functionId = 0;
    int type = 0;
    int length = 0;
    int channel = 0;
    // Changes the form through its widgets.
    std::function<void(CConfigPageBase *page)> edit;
    // The bytes the edit changes; every other byte must stay as the device
    // had it.
    std::function<Fields(int channel)> editedFields;
    std::function<CConfigPageBase *(QWidget *opened)> findPage;
    // Bytes the device changes by itself between two reads (its clock):
    // neither the edit nor a stray change.
    std::function<Fields(int channel)> deviceFields = {};
};

class ConfigFleetHarness : public shelltest::FreshDataRoot
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The window's pages; by default the program's table.
    virtual QList<ConfigPageEntry> pages() const;

    // Adds a fleet device with the client's preset user and, for the
    // maker's devices, waits for its login; its id, or 0.
    int addDevice(const char *address, int port = 34567, int vendor = 0, bool logIn = true);
    CDeviceConfigWidget &window();
    // Runs the GUI thread until done() holds; false after timeoutMs.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs);
    // The device's record of a type and channel read through the library.
    QByteArray readThroughLibrary(int device, int channel, int type, int length);

    // (d) Opens the page for the case's device and channel, edits it through
    // its widgets and saves; read back through the library, the edited
    // fields changed and every other byte is as the device had it.
    ::testing::AssertionResult checkEditReachesTheDevice(const FleetCase &c);

    CGlobalLogic *facade = nullptr;

private:
    std::unique_ptr<CDeviceConfigWidget> m_window;
    QList<int> m_devices;
    int m_group = 0;
};

} // namespace confharness
