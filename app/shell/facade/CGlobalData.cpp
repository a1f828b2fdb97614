/*
 * Keeps one lazily created object of shared window and device state, and converts parts of it to
 * and from XML. Windows move through three lists: playing, pending from the last run, and lost by
 * a disconnect; callers move entries between them, since no method here does so by itself.
 * savePreview writes the open live pages with their playing windows, and loadPreview turns that
 * file back into page selections and pending entries. These entries wait until takePendingWindow
 * claims them by device and channel. The device export works from the ids in the device map and
 * fetches each full record through the installed source.
 */
#include "CGlobalData.h"

#include "FixedText.h"
#include "SafePath.h"
#include "StringCipher.h"

#include <QFile>

#include <tinyxml2.h>

namespace {

CGlobalData *s_instance = nullptr;

bool validPage(int page)
{
    return page >= 0 && page < CGlobalData::LivePageCount;
}

// Gives the lowest matching index, or -1 for an empty list or no match. Callers test for -1 before
// they index or remove.
template <typename List, typename Match> int firstIndex(const List &list, Match match)
{
    for (int i = 0; i < list.size(); ++i)
        if (match(list.at(i)))
            return i;
    return -1;
}

// Info can't be deduced from the arguments, so callers name it. The same test thereby serves the
// playing, pending and lost lists.
template <typename Info> auto sameChannel(uint32_t device, int channel)
{
    return [device, channel](const Info &i) { return i.deviceId == device && i.channel == channel; };
}

PreviewWindowInfo makePreview(uint32_t device, int channel, int window, int stream, bool record, bool audio)
{
    PreviewWindowInfo info;
    info.deviceId = device;
    info.channel = channel;
    info.windowIndex = window;
    info.stream = stream;
    info.record = record;
    info.audio = audio;
    return info;
}

// tinyxml2 takes the path as a char string, so it is converted to the encoding Qt uses for local
// file names.
QByteArray localPath(const QString &path)
{
    return QFile::encodeName(path);
}

// A missing attribute and one that is not a number both read as 0, so a page element without
// PageNo counts as page 0.
int intAttribute(const tinyxml2::XMLElement *e, const char *name)
{
    return e->IntAttribute(name, 0);
}

} // namespace

CGlobalData *CGlobalData::Instance()
{
    if (!s_instance)
        s_instance = new CGlobalData;
    return s_instance;
}

// Clearing the pointer lets a later Instance() start again with empty state. Pointers obtained
// from getDeviceItem end here too.
void CGlobalData::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

// The range test keeps the index inside the four-element arrays.
void CGlobalData::setLivePageOpen(int page, bool open)
{
    if (validPage(page))
        m_pageOpen[page] = open;
}

bool CGlobalData::isLivePageOpen(int page) const
{
    return validPage(page) && m_pageOpen[page];
}

void CGlobalData::setLivePageWndCount(int page, int count)
{
    if (validPage(page))
        m_pageWndCount[page] = count;
}

int CGlobalData::getLivePageWndCount(int page) const
{
    return validPage(page) ? m_pageWndCount[page] : 0;
}

void CGlobalData::addPlayingWindow(uint32_t device, int channel, int window, int stream, bool record, bool audio)
{
    m_playing.append(makePreview(device, channel, window, stream, record, audio));
}

void CGlobalData::appendPlayingWindow(const PreviewWindowInfo &info)
{
    m_playing.append(info);
}

void CGlobalData::removePlayingWindow(int window)
{
    const int i = firstIndex(m_playing, [window](const PreviewWindowInfo &p) { return p.windowIndex == window; });
    if (i >= 0)
        m_playing.removeAt(i);
}

void CGlobalData::removePlayingChannel(uint32_t device, int channel)
{
    const int i = firstIndex(m_playing, sameChannel<PreviewWindowInfo>(device, channel));
    if (i >= 0)
        m_playing.removeAt(i);
}

// All six fields must match, so a copy whose stream, record or audio value differs from the stored
// entry removes nothing and gives false.
bool CGlobalData::removePlayingRecord(const PreviewWindowInfo &info)
{
    const int i = firstIndex(m_playing, [&info](const PreviewWindowInfo &p) { return p == info; });
    if (i < 0)
        return false;
    m_playing.removeAt(i);
    return true;
}

// When a channel plays in several windows, the one started earliest is reported. On false, out
// keeps its old value.
bool CGlobalData::findPlayingChannel(uint32_t device, int channel, PreviewWindowInfo &out) const
{
    const int i = firstIndex(m_playing, sameChannel<PreviewWindowInfo>(device, channel));
    if (i < 0)
        return false;
    out = m_playing.at(i);
    return true;
}

void CGlobalData::addPendingWindow(uint32_t device, int channel, int window, int stream, bool record, bool audio)
{
    m_pending.append(makePreview(device, channel, window, stream, record, audio));
}

// Claiming removes the entry, so a channel saved in two windows yields them one after the other on
// successive calls. On false, window and stream stay unchanged.
bool CGlobalData::takePendingWindow(uint32_t device, int channel, int &window, int &stream)
{
    const int i = firstIndex(m_pending, sameChannel<PreviewWindowInfo>(device, channel));
    if (i < 0)
        return false;
    window = m_pending.at(i).windowIndex;
    stream = m_pending.at(i).stream;
    m_pending.removeAt(i);
    return true;
}

void CGlobalData::addLostWindow(const LostWindowInfo &info)
{
    m_lost.append(info);
}

// Unlike takePendingWindow, this leaves the entry in the list; it stays until removeLostWindow is
// called for the same channel.
bool CGlobalData::findLostWindow(uint32_t device, int channel, int &window, int &stream) const
{
    const int i = firstIndex(m_lost, sameChannel<LostWindowInfo>(device, channel));
    if (i < 0)
        return false;
    window = m_lost.at(i).windowIndex;
    stream = m_lost.at(i).stream;
    return true;
}

void CGlobalData::removeLostWindow(uint32_t device, int channel)
{
    const int i = firstIndex(m_lost, sameChannel<LostWindowInfo>(device, channel));
    if (i >= 0)
        m_lost.removeAt(i);
}

void CGlobalData::addDeviceItem(const DeviceItemInfo &item)
{
    // QMap::insert would replace the value of an existing key and so lose state such as talking.
    if (!m_devices.contains(item.deviceId))
        m_devices.insert(item.deviceId, item);
}

void CGlobalData::removeDeviceItem(int device)
{
    m_devices.remove(device);
}

// The pointer leads into the map, so changes through it reach the stored entry. It must not be
// used after that device is removed.
DeviceItemInfo *CGlobalData::getDeviceItem(int device)
{
    auto it = m_devices.find(device);
    return it == m_devices.end() ? nullptr : &it.value();
}

bool CGlobalData::exportDevices(const QString &filePath) const
{
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement *root = doc.NewElement("DeviceManager");
    doc.InsertEndChild(root);

    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it) {
        // A fresh zeroed record for each device keeps values of the previous one out. The default
        // port is set before the read, so it stands if the source leaves Port alone.
        Halvo_DeviceInfo device{};
        device.Port = HALVO_DEVICE_DEFAULT_PORT;
        // A device whose record can't be read is left out, and the export goes on with the next
        // one.
        if (!m_deviceSource || m_deviceSource(it.key(), &device) <= 0)
            continue;
        char password[256] = {};
        const QByteArray clear = FixedText::bytes(device.Password);
        // If encryption fails, the Password attribute is written empty instead of carrying the
        // clear text.
        if (!EncryptUserPassword(clear.constData(), password))
            password[0] = '\0';

        tinyxml2::XMLElement *e = doc.NewElement("Device");
        e->SetAttribute("GroupID", device.GroupID);
        e->SetAttribute("Name", FixedText::bytes(device.Name).constData());
        e->SetAttribute("IP", FixedText::bytes(device.Address).constData());
        e->SetAttribute("SN", FixedText::bytes(device.CloudID).constData());
        e->SetAttribute("Port", device.Port);
        e->SetAttribute("UserName", FixedText::bytes(device.UserName).constData());
        e->SetAttribute("Password", password);
        e->SetAttribute("LoginType", device.LoginType);
        e->SetAttribute("Vendor", device.Vendor);
        e->SetAttribute("DevcType", device.DeviceType);
        e->SetAttribute("ChanNum", device.AnalogChan);
        root->InsertEndChild(e);
    }
    // The result reflects the file write alone: skipped devices don't make it false, and with no
    // devices a file with an empty root is still written.
    return doc.SaveFile(localPath(filePath).constData()) == tinyxml2::XML_SUCCESS;
}

QString CGlobalData::previewFile(const QString &userFolder)
{
    return SafePath::child(userFolder, QStringLiteral("preview.xml"));
}

// Windows still pending are not written, so a saved window that was not reopened drops out of the
// next file.
void CGlobalData::savePreview(const QString &userFolder)
{
    const CGlobalData *data = Instance();
    const QList<PreviewWindowInfo> playing = data->getPlayingWindows();

    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement *root = doc.NewElement("preview");
    doc.InsertEndChild(root);

    for (int page = 0; page < LivePageCount; ++page) {
        if (!data->isLivePageOpen(page))
            continue;
        tinyxml2::XMLElement *pageElement = doc.NewElement("page");
        pageElement->SetAttribute("PageNo", page);
        pageElement->SetAttribute("WndCount", data->getLivePageWndCount(page));
        pageElement->SetAttribute("Detach", 0);
        pageElement->SetAttribute("Actived", 0);
        root->InsertEndChild(pageElement);
        // Integer division picks the page: window 130 gives 130 / 64 = 2, and 300 gives 4, which
        // matches no page. The separate test for negatives is needed because -5 / 64 truncates to
        // 0 and would land on page 0.
        for (const PreviewWindowInfo &p : playing) {
            // Negative windows and those from 256 on belong to no live page.
            if (p.windowIndex < 0 || p.windowIndex / WindowsPerPage != page)
                continue;
            tinyxml2::XMLElement *m = doc.NewElement("Monitor");
            m->SetAttribute("WndNo", p.windowIndex);
            m->SetAttribute("DeviceID", unsigned(p.deviceId));
            m->SetAttribute("Channel", p.channel);
            m->SetAttribute("Stream", p.stream);
            // Record and Audio are saved as 0 whatever the window was doing, so windows restored
            // from this file come back with both off.
            m->SetAttribute("Record", 0);
            m->SetAttribute("Audio", 0);
            pageElement->InsertEndChild(m);
        }
    }
    doc.SaveFile(localPath(previewFile(userFolder)).constData());
}

// Opens no window itself; it appends to the pending list without clearing it, so loading twice
// queues each window twice. A missing or unparsable file changes nothing.
void CGlobalData::loadPreview(const QString &userFolder, ILivePageHost &host)
{
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(localPath(previewFile(userFolder)).constData()) != tinyxml2::XML_SUCCESS)
        return;
    const tinyxml2::XMLElement *root = doc.RootElement();
    if (!root || std::string(root->Name()) != "preview")
        return;

    CGlobalData *data = Instance();
    for (const tinyxml2::XMLElement *page = root->FirstChildElement("page"); page;
         page = page->NextSiblingElement("page")) {
        const int pageNo = intAttribute(page, "PageNo");
        const int wndCount = intAttribute(page, "WndCount");
        // Only the four live pages have a window count; another number
        // would open an unrelated function page.
        if (validPage(pageNo)) {
            // Page numbers 0 to 3 in the file become page ids 2 to 5 of the main window.
            host.selectFunction(pageNo + FirstLivePageId);
            host.setPageWindowCount(pageNo + FirstLivePageId, wndCount);
        }
        // This loop stands outside the range test, so windows are queued even under a page number
        // that was rejected.
        for (const tinyxml2::XMLElement *m = page->FirstChildElement("Monitor"); m;
             m = m->NextSiblingElement("Monitor")) {
            data->addPendingWindow(m->UnsignedAttribute("DeviceID", 0), intAttribute(m, "Channel"),
                                   intAttribute(m, "WndNo"), intAttribute(m, "Stream"), intAttribute(m, "Record") != 0,
                                   intAttribute(m, "Audio") != 0);
        }
    }
}

void CGlobalData::startTour(ILivePageHost &host)
{
    // The page is selected before its tour is triggered.
    host.selectFunction(FirstLivePageId);
    host.triggerTour(FirstLivePageId);
}

void CGlobalData::selectStartPages(ILivePageHost &host)
{
    // The order matters: 2 is the first live page, and coming last it is the final selection the
    // host receives.
    for (int id : {11, 13, 6, 2})
        host.selectFunction(id);
}
