/*
 * Drives a live-view page with answers that lambdas work out from the fixture's fields at call
 * time, so a test can change a field after SetUp and the next call sees it. Requests to the
 * library end up as lines in own and in the script's call log, which library() filters from the
 * last forget() on. A configuration read takes two steps: the handler keeps the caller's buffer in
 * lent, and reply() later hands it to the page with a result. The installed hooks capture the
 * fixture, so TearDown has to take them out again.
 */
#pragma once

// A live-view page over the real facade and a scripted library: the
// library's calls (the device requests also as short lines), the display's
// own window closes, toasts and question boxes are recorded; devices and
// groups are scripted.
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CRealPlayWidget.h"
#include "FacadeTestSupport.h"
#include "FixedText.h"
#include "LiveCalls.h"
#include "LiveViewServices.h"

#include <QLabel>
#include <QMap>

#include <string>
#include <vector>

namespace livepagetest {

// Joins the arguments with commas and no spaces, so the arguments 3, 0 and 1 become "3,0,1", the
// form that library() puts after the call's name.
inline std::string text(const QVariantList &args)
{
    std::string out;
    for (const QVariant &a : args)
        out += (out.empty() ? "" : ",") + a.toString().toStdString();
    return out;
}

class LivePageFixture : public facadetest::FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        LiveViewServices::setLoginedUserName(nullptr);
        // An unknown id gives -2 and leaves the output struct untouched.
        script().handlers.GetDeviceInfo = [this](int id, Halvo_DeviceInfo *out) {
            if (!devices.contains(id))
                return -2;
            *out = devices[id];
            return 1;
        };
        // On entry *count is the room in the caller's array, on return the number written. With
        // room for 2 and three devices in the group, the two lowest IDs are returned, since QMap
        // iterates in key order.
        script().handlers.GetLocalDeviceList = [this](int group, Halvo_DeviceInfo *out, int *count) {
            int n = 0;
            for (const Halvo_DeviceInfo &d : devices)
                if (d.GroupID == group && n < *count)
                    out[n++] = d;
            *count = n;
            return 1;
        };
        // Uses the same in-and-out count, in the order in which addDevice() first met each group.
        // Only ID is filled; the rest of each entry is zeroed.
        script().handlers.GetGroupList = [this](Halvo_DeviceGroupInfo *out, int *count) {
            int n = 0;
            for (int id : groups)
                if (n < *count) {
                    out[n] = Halvo_DeviceGroupInfo{};
                    out[n++].ID = id;
                }
            *count = n;
            return 1;
        };
        // The shift binds before the &, so this picks out bit number right: with rights at 0xFFF7,
        // right 3 gives 0 and right 4 gives 1.
        script().handlers.GetUserPower = [this](int right) { return rights >> right & 1; };
        script().handlers.GetDeviceConfig = [this](int d, int ch, int type, void *buffer, int length, int) {
            // Success is returned with the buffer still unfilled; the pointer is kept so the test
            // can write the answer into it before reply().
            lent.push_back(static_cast<char *>(buffer));
            own.push_back("get " + std::to_string(d) + "/" + std::to_string(ch) + " type " + std::to_string(type) +
                          " size " + std::to_string(length));
            return 1;
        };
        script().handlers.SetDeviceConfig = [this](int d, int ch, int type, const void *buffer, int length) {
            // A deep copy, so the test can still inspect the bytes after the caller's buffer is
            // gone.
            written = QByteArray(static_cast<const char *>(buffer), length);
            own.push_back("set " + std::to_string(d) + "/" + std::to_string(ch) + " type " + std::to_string(type) +
                          " size " + std::to_string(length));
            return type == 343 ? alarmOutResult : 1;
        };
        script().handlers.RebootDevice = [this](int d) {
            own.push_back("reboot " + std::to_string(d));
            return rebootResult;
        };
        // The handlers below capture note by value because this local ends with SetUp, while they
        // are called during the test.
        const auto note = [this](const std::string &call) {
            own.push_back(call);
            return 1;
        };
        script().handlers.SycDeviceTime = [note](int d) { return note("syncTime " + std::to_string(d)); };
        script().handlers.StartTalk = [note](int d) { return note("startTalk " + std::to_string(d)); };
        script().handlers.StopTalk = [note](int d) { return note("stopTalk " + std::to_string(d)); };
        // The device tree's models read the same scripted devices.
        DeviceModelServices models = DeviceModelServices::standard();
        models.getDeviceInfo = [this](long id, Halvo_DeviceInfo *out) {
            // Looks the handler up on each call, so a test that replaces GetDeviceInfo changes
            // what the tree's models see as well.
            return script().handlers.GetDeviceInfo(int(id), out);
        };
        models.getGroupInfo = [this](long id, Halvo_DeviceGroupInfo *out) {
            if (!groups.contains(int(id)))
                return -6;
            *out = Halvo_DeviceGroupInfo{};
            out->ID = int(id);
            return 1;
        };
        CModelManager::setServices(models);
        setLiveCalls(table());
        // Answers a question box without waiting for a user: its text is recorded and answer is
        // returned as the result.
        CMessageBox::setExecHook([this](CMessageBox &box) {
            questions.push_back(box.textLabel()->text().toStdString());
            return answer;
        });
    }

    void TearDown() override
    {
        // The hooks, live calls and model services hold this fixture's address, so they are
        // replaced while it still exists. The base class was set up first and is torn down last.
        CMessageBox::setExecHook(nullptr);
        resetLiveCalls();
        LiveViewServices::setLoginedUserName(nullptr);
        CModelManager::UnInstance();
        CModelManager::setServices(DeviceModelServices::standard());
        FacadeFixture::TearDown();
    }

    LiveCalls table()
    {
        LiveCalls c;
        c.stopPreviewByWnd = [this](int w) {
            own.push_back("closeWnd " + std::to_string(w));
            return 1;
        };
        c.memoryUsageMb = [this] { return memory; };
        c.toast = [this](const QString &t) { shown.push_back(t.toStdString()); };
        c.userPower = [this](int right) { return (rights >> right & 1) != 0; };
        // Without a dialogAnswer the result is 0; calling an empty std::function would throw.
        c.execDialog = [this](QDialog &dialog) { return dialogAnswer ? dialogAnswer(dialog) : 0; };
        return c;
    }

    // The scripted library's calls of those names since the last forget(),
    // "Name args".
    std::vector<std::string> library(std::initializer_list<const char *> names) const
    {
        std::vector<std::string> out;
        const QList<facadetest::ScriptedHalvo::Call> calls = script().calls();
        // Skips the calls made before the mark. The result follows the order of the calls, not the
        // order of names.
        for (const facadetest::ScriptedHalvo::Call &c : calls.mid(qsizetype(m_mark)))
            for (const char *n : names)
                if (c.name == n)
                    out.push_back(c.name.toStdString() + " " + text(c.args));
        return out;
    }

    void forget()
    {
        // Moves the mark to the end of the script's log instead of clearing it. questions, lent
        // and written keep their contents.
        m_mark = size_t(script().calls().size());
        own.clear();
        shown.clear();
    }

    void addDevice(int id, int group, const char *name, int channels, bool loggedIn = true)
    {
        Halvo_DeviceInfo d{};
        d.ID = id;
        d.GroupID = group;
        FixedText::write(d.Name, name);
        d.AnalogChan = channels;
        // A non-zero handle marks the device as logged in: id 3 gets 103, or 0 when loggedIn is
        // false.
        d.LoginHandle = loggedIn ? 100 + id : 0;
        // Adding the same id again replaces the device, while its group is listed only once.
        devices[id] = d;
        if (!groups.contains(group))
            groups.push_back(group);
    }

    // A reply of the library to a configuration read, as the facade relays it.
    void reply(CRealPlayWidget &page, int device, int channel, int type, int length, int result)
    {
        ASSERT_FALSE(lent.empty()) << "no buffer was lent";
        // Takes the latest read first. The pointer leaves lent before the page is called, so a
        // read that the page starts in response adds its own buffer at the end.
        char *buffer = lent.back();
        lent.pop_back();
        page.onGetDevConfig(device, channel, type, buffer, length, result);
    }

    QMap<int, Halvo_DeviceInfo> devices;
    QList<int> groups;
    // One bit per right; the default grants rights 0 to 15.
    int rights = 0xFFFF;
    double memory = 100;
    int answer = 0;
    int rebootResult = 1;
    int alarmOutResult = 1;
    std::function<int(QDialog &)> dialogAnswer;
    std::vector<std::string> own;
    std::vector<std::string> shown;
    std::vector<std::string> questions;
    std::vector<char *> lent;
    QByteArray written;

private:
    // Length of the script's call log at the last forget(); library() starts reading there.
    size_t m_mark = 0;
};

} // namespace livepagetest
