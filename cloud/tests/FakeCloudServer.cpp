/*
 * Plays the cloud end of a binary and XML protocol over loopback TCP, so that client code can be
 * tested against a model of accounts, devices, device states and an update offer held in memory.
 * One thread accepts connections and gives each its own thread, which serves a single exchange and
 * closes. A client first fetches a handshake block, then opens another connection whose request
 * header must prove knowledge of that block. Requests are recorded, answered from the model, and
 * the reply can be bent by a script registered for the message id. Connection threads and test
 * code share this state under m_mutex; m_changed announces new requests and shutdown.
 */
#include "FakeCloudServer.h"

#include "CloudHandshake.h"
#include "FixedText.h"

#include <tinyxml2.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

using namespace vaskel;

namespace {

// Longest single wait in the loops that watch the stopping flag, so it bounds how late they notice
// a shutdown.
constexpr int kTickMs = 20;
// Limits a whole readExact call, not each recv, so a client that trickles bytes can't stretch it.
constexpr int kReadTimeoutMs = 3000;
// The binary state queries carry no length: their body ends when the client falls silent.
constexpr int kQuietMs = 60;
// Bounds the memory one request can take. readUntilQuiet tests it before each recv, so its result
// may pass the limit by just under one buffer.
constexpr size_t kMaxBody = 1 << 20;

// Also true when the peer has hung up: poll reports that as an event, and the recv that follows
// then returns zero or an error.
bool readable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

// Appends exactly n bytes; false on close or time-out.
bool readExact(int fd, std::string &into, size_t n, const std::atomic<bool> &stopping)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    char buf[4096];
    while (n > 0 && !stopping && std::chrono::steady_clock::now() < deadline) {
        if (!readable(fd, kTickMs))
            continue;
        // Asking for no more than n leaves any following bytes in the socket for the next read,
        // which is how the code, header and body are taken apart.
        const ssize_t got = ::recv(fd, buf, std::min(n, sizeof buf), 0);
        if (got <= 0)
            return false;
        into.append(buf, size_t(got));
        n -= size_t(got);
    }
    return n == 0;
}

// Ends on silence, on close or at the size cap. A client that pauses longer than kQuietMs in
// mid-body has its body cut there.
void readUntilQuiet(int fd, std::string &into)
{
    char buf[4096];
    while (into.size() < kMaxBody && readable(fd, kQuietMs)) {
        const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
        if (got <= 0)
            return;
        into.append(buf, size_t(got));
    }
}

void sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test process. A short send is continued from where it
        // stopped.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

// A null parent, a missing child and an element without text all give an empty string, so callers
// can pass the root of a body that didn't parse.
std::string text(const tinyxml2::XMLElement *parent, const char *name)
{
    const tinyxml2::XMLElement *child = parent ? parent->FirstChildElement(name) : nullptr;
    return child && child->GetText() ? child->GetText() : "";
}

void addText(tinyxml2::XMLElement *parent, const char *name, const std::string &value)
{
    parent->InsertNewChildElement(name)->SetText(value.c_str());
}

std::string print(const tinyxml2::XMLDocument &doc)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // The returned string copies the text before the printer, which owns the buffer, is destroyed.
    return printer.CStr();
}

uint32_t randomValue()
{
    // One engine per thread, because connection threads draw values at the same time and an engine
    // isn't safe to share without a lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine();
}

} // namespace

// Port 0 lets the kernel choose a free port, and m_port then holds the real one. If any step
// fails, no accept thread is started and m_port isn't set here.
FakeCloudServer::FakeCloudServer(const std::string &address, uint16_t port) : m_address(address)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // Nothing but loopback: a server here must never be reachable from outside.
    if (::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1 || (ntohl(addr.sin_addr.s_addr) >> 24) != 127)
        return;
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Must be set before bind to have effect; it lets a new server take a port whose old
    // connections still linger in TIME_WAIT.
    const int reuse = 1;
    if (m_listenFd >= 0)
        ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    socklen_t len = sizeof addr;
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(m_listenFd, 64) != 0 || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        if (m_listenFd >= 0)
            ::close(m_listenFd);
        m_listenFd = -1;
        return;
    }
    m_port = ntohs(addr.sin_port);
    // Started last, once the socket listens and m_port is set, since the loop uses the socket at
    // once.
    m_acceptThread = std::thread(&FakeCloudServer::acceptLoop, this);
}

// The order matters: raise the flag, wake sleepers, join the accept thread so that m_connections
// stops changing, join the connection threads, then close the socket that the accept thread was
// polling.
FakeCloudServer::~FakeCloudServer()
{
    {
        // Setting the flag under the mutex keeps sleepUnlessStopping from testing it just before
        // the change and then missing the notification.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    for (Connection &c : m_connections)
        c.thread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

// m_connections needs no lock: this thread alone touches it until the destructor has joined this
// thread.
void FakeCloudServer::acceptLoop()
{
    while (!m_stopping) {
        if (!readable(m_listenFd, kTickMs))
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // Finished threads are collected whenever the listening socket has woken the loop. A set
        // done flag means the thread is past its last real work, so join returns almost at once.
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (!*it->done) {
                ++it;
                continue;
            }
            it->thread.join();
            it = m_connections.erase(it);
        }
        if (fd < 0)
            continue;
        // Shared by the thread and its list entry, because the thread may finish before the entry
        // exists.
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The thread owns fd and closes it whichever way serve returns. The flag is set last, so a
        // collected thread has already closed its socket.
        m_connections.push_back({std::thread([this, fd, done] {
                                     serve(fd);
                                     ::close(fd);
                                     *done = true;
                                 }),
                                 done});
    }
}

// The first four bytes pick the kind of exchange. An unknown code or a short read closes the
// connection without a reply.
void FakeCloudServer::serve(int fd)
{
    std::string head;
    if (!readExact(fd, head, 4, m_stopping))
        return;
    // These four bytes stay in head and the rest is appended, hence the "- 4" in the reads below;
    // field offsets then count from the start of the block.
    const int32_t code = RecordField::getInt32(head.data(), head.size(), 0);
    if (code == kHandshakeCode && readExact(fd, head, kHandshakeSize - 4, m_stopping))
        serveHandshake(fd, head);
    else if (code == kRequestMarker && readExact(fd, head, kRequestHeaderSize - 4, m_stopping))
        serveRequest(fd, head);
}

void FakeCloudServer::serveHandshake(int fd, const std::string &challenge)
{
    const uint16_t operation = RecordField::getUInt16(challenge.data(), challenge.size(), 22);
    // Filled as code at 0, random bytes from 4 to 19, a variant below kVariants at 20 and the
    // group for the client's operation at 22.
    HandshakeBlock test{};
    uint8_t *b = test.data();
    RecordField::setInt32(b, test.size(), 0, kHandshakeCode);
    RecordField::setInt32(b, test.size(), 4, int32_t(randomValue()));
    RecordField::setInt32(b, test.size(), 8, int32_t(randomValue()));
    for (size_t i = 12; i < 20; ++i)
        b[i] = uint8_t(randomValue());
    RecordField::setUInt16(b, test.size(), 20, uint16_t(randomValue() % CloudHandshake::kVariants));
    RecordField::setUInt16(b, test.size(), 22, uint16_t(CloudHandshake::groupFor(operation)));
    {
        // The block is stored before it is sent; otherwise a quick client could present its proof
        // on a new connection before the server knew the block.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_handshakes;
        m_issued.push_back(test);
    }
    Answer answer;
    // A handshake reply is the bare block, so reply must not put a reply header in front.
    answer.headerless = true;
    answer.body.assign(reinterpret_cast<const char *>(b), test.size());
    reply(fd, answer, takeScript(kHandshake));
}

void FakeCloudServer::serveRequest(int fd, const std::string &head)
{
    Received received;
    CloudRequestHeader::decode(reinterpret_cast<const uint8_t *>(head.data()), head.size(), received.header);
    // A positive length is read exactly, up to kMaxBody. Any other length means the end of the
    // body is found by silence.
    if (received.header.length > 0) {
        if (!readExact(fd, received.body, std::min(size_t(received.header.length), kMaxBody), m_stopping))
            return;
    } else {
        readUntilQuiet(fd, received.body);
    }
    {
        // A matching block is removed, so each issued block admits one request. Find and erase
        // share one lock, so two connections can't both use the same block.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto issued = std::find_if(m_issued.begin(), m_issued.end(), [&](const HandshakeBlock &sent) {
            return CloudHandshake::verify(sent, received.header.handshake);
        });
        received.handshakeValid = issued != m_issued.end();
        if (received.handshakeValid)
            m_issued.erase(issued);
        // Recorded even when the proof fails, so a test can inspect handshakeValid. This happens
        // before the answer is worked out, so waitForRequests may return while the model is still
        // unchanged.
        m_requests.push_back(received);
    }
    m_changed.notify_all();
    // A client without a valid proof gets nothing.
    if (!received.handshakeValid)
        return;
    // The model is updated before the script is looked up: a Register scripted to close early
    // still creates the account.
    const Answer answer = modelAnswer(received.header, received.body);
    reply(fd, answer, takeScript(received.header.messageId));
}

std::optional<FakeCloudServer::Script> FakeCloudServer::takeScript(int32_t messageId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_scripts.find(messageId);
    if (it == m_scripts.end())
        return std::nullopt;
    // Copied first, since the erase below destroys the stored script.
    Script script = it->second;
    // With times at 2, the first use leaves 1, the second reaches 0 and erases the entry, and the
    // third finds nothing. A script stored with times at 0 stays until replaced or cleared.
    if (it->second.times > 0 && --it->second.times == 0)
        m_scripts.erase(it);
    return script;
}

// A raw script replaces header and body together; otherwise it overrides single header fields or
// the body. The trailer is added in either case.
void FakeCloudServer::reply(int fd, const Answer &answer, const std::optional<Script> &script)
{
    std::string bytes;
    if (script && script->raw) {
        bytes = *script->raw;
    } else {
        CloudReplyHeader header = answer.header;
        if (script) {
            header.marker = script->marker.value_or(header.marker);
            header.messageId = script->messageId.value_or(header.messageId);
            header.count = script->count.value_or(header.count);
            header.result = script->result.value_or(header.result);
        }
        if (!answer.headerless) {
            bytes.assign(kReplyHeaderSize, '\0');
            header.encode(reinterpret_cast<uint8_t *>(&bytes[0]));
        }
        bytes += script && script->body ? *script->body : answer.body;
    }
    if (script)
        bytes += script->trailer;
    // Returning unsent makes the connection thread close the socket, so the client sees an end of
    // stream without data.
    if (script && script->behaviour == Behaviour::CloseEarly)
        return;
    if (script && script->behaviour == Behaviour::NeverAnswer) {
        waitForClientClose(fd);
        return;
    }
    size_t from = 0;
    std::vector<size_t> cuts = script ? script->splitAt : std::vector<size_t>{};
    // Cuts are offsets from the start of the reply, and the total size as last cut sends the
    // remainder. For 10 bytes and cuts 4, 4, 20, the pieces are 0 to 4 and 4 to 10: the repeated 4
    // is skipped, 20 is clamped to 10, and the final 10 adds nothing.
    cuts.push_back(bytes.size());
    for (size_t cut : cuts) {
        cut = std::min(cut, bytes.size());
        if (cut <= from)
            continue;
        // A second piece exists only if a script supplied cuts, so script is set whenever from is
        // above zero.
        if (from > 0 && !sleepUnlessStopping(script->pieceGapMs))
            return;
        sendAll(fd, bytes.data() + from, cut - from);
        from = cut;
    }
    if (script && script->holdOpen)
        waitForClientClose(fd);
}

// Incoming bytes are read and dropped, because the close shows up as a recv of zero only after
// pending data is consumed.
void FakeCloudServer::waitForClientClose(int fd) const
{
    char buf[4096];
    while (!m_stopping) {
        if (!readable(fd, kTickMs))
            continue;
        if (::recv(fd, buf, sizeof buf, 0) <= 0)
            return;
    }
}

// Returns false when the server is stopping. New requests notify m_changed too; the predicate
// sends those wake-ups back to sleep for the time left.
bool FakeCloudServer::sleepUnlessStopping(int ms) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
}

// Works out the reply and applies the request's effect to the model. The reply id is the request
// id plus one, and result stays 1 unless a case changes it.
FakeCloudServer::Answer FakeCloudServer::modelAnswer(const CloudRequestHeader &request, const std::string &body)
{
    Answer answer;
    answer.header.marker = kListStateMarker;
    answer.header.messageId = request.messageId + 1;
    answer.header.result = 1;

    tinyxml2::XMLDocument doc;
    doc.Parse(body.data(), body.size());
    const tinyxml2::XMLElement *root = doc.RootElement();
    const std::string user = text(root, "UserName");

    // Held to the end, since the cases read and write accounts, states and the update offer
    // through iterators that another thread could invalidate.
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto account = m_accounts.find(user);
    const bool known = account != m_accounts.end();
    // Result of the account check most requests start with.
    const int32_t access = !known ? -1 : account->second.password != text(root, "Password") ? -2 : 1;
    auto findDevice = [](Account &a, const std::string &serial) {
        return std::find_if(a.devices.begin(), a.devices.end(), [&](const Device &d) { return d.serial == serial; });
    };

    switch (request.messageId) {
    case MessageId::Login:
        // Login has its own codes: 0 with a device list, 1 for an unknown user, 2 for a wrong
        // password, 3 for an account without devices.
        answer.header.result = !known ? 1 : access != 1 ? 2 : account->second.devices.empty() ? 3 : 0;
        if (answer.header.result == 0)
            answer.body = deviceListXml(account->second.devices);
        break;
    case MessageId::Register:
        answer.header.result = known ? -3 : 1;
        if (!known)
            m_accounts[user] = Account{text(root, "Password"), text(root, "Email"), {}};
        break;
    case MessageId::CheckUser:
        answer.header.result = known ? 1 : -1;
        break;
    case MessageId::ChangePsw:
        // The password arrives as OldPassword here, so the shared access value doesn't apply.
        answer.header.result = !known ? -1 : account->second.password != text(root, "OldPassword") ? -2 : 1;
        if (answer.header.result == 1)
            account->second.password = text(root, "NewPassword");
        break;
    case MessageId::RestorePsw:
        answer.header.result = known ? 1 : -1;
        if (known)
            account->second.password = text(root, "NewPassword");
        break;
    case MessageId::AddDevice:
        answer.header.result = access;
        if (access == 1) {
            // The values are positional and must follow the field order of Device; Devmac becomes
            // the serial that findDevice compares.
            Device d{text(root, "Devmac"),   text(root, "Devname"), text(root, "loginName"),
                     text(root, "loginPsw"), text(root, "Devip"),   text(root, "devPort")};
            // Adding a serial the account already has overwrites that entry in place, so this
            // request creates no duplicates.
            const auto existing = findDevice(account->second, d.serial);
            if (existing != account->second.devices.end())
                *existing = d;
            else
                account->second.devices.push_back(d);
        }
        break;
    case MessageId::ChangeDevice:
    case MessageId::DeleteDevice: {
        answer.header.result = access;
        if (access != 1)
            break;
        const auto device = findDevice(account->second, text(root, "Devmac"));
        if (device == account->second.devices.end()) {
            answer.header.result = -4;
        } else if (request.messageId == MessageId::DeleteDevice) {
            account->second.devices.erase(device);
        } else {
            // Address, port and serial keep their values; a change touches the alias and login
            // alone.
            device->alias = text(root, "Devname");
            device->loginName = text(root, "loginName");
            device->loginPsw = text(root, "loginPsw");
        }
        break;
    }
    case MessageId::CopyDevInfo: {
        // Names two accounts instead of UserName, and no password is compared.
        const auto source = m_accounts.find(text(root, "SrcUser"));
        const auto dest = m_accounts.find(text(root, "DestUser"));
        if (source == m_accounts.end() || dest == m_accounts.end()) {
            answer.header.result = -1;
            break;
        }
        const auto device = findDevice(source->second, text(root, "Devmac"));
        if (device == source->second.devices.end()) {
            answer.header.result = -4;
            break;
        }
        // A separate copy keeps the source's alias intact and stays valid if both names are the
        // same account, where push_back may move the vector's elements.
        Device copy = *device;
        // The element is DevName here but Devname in the add and change requests, and the lookup
        // is case-sensitive.
        copy.alias = text(root, "DevName");
        dest->second.devices.push_back(copy);
        break;
    }
    case MessageId::Update: {
        tinyxml2::XMLDocument out;
        tinyxml2::XMLElement *message = out.NewElement("UpdateMessage");
        out.InsertEndChild(message);
        tinyxml2::XMLElement *morrik = message->InsertNewChildElement("Morrik");
        addText(morrik, "AppSignUpdate", m_update.offered ? "1" : "0");
        addText(morrik, "AppVision", m_update.version);
        addText(morrik, "AppDownPath", m_update.downPath);
        addText(morrik, "MorrikTip", m_update.tip);
        tinyxml2::XMLElement *pics = message->InsertNewChildElement("PicUpdate");
        pics->SetAttribute("PicCount", int(m_update.pictures.size()));
        for (const Picture &p : m_update.pictures) {
            tinyxml2::XMLElement *pic = pics->InsertNewChildElement("Pic");
            addText(pic, "PicName", p.name);
            addText(pic, "PicSignUpdate", p.update ? "1" : "0");
            addText(pic, "PicTime", p.time);
            addText(pic, "PicDownPath", p.downPath);
        }
        answer.body = print(out);
        break;
    }
    case MessageId::DeviceStateQuery: {
        // The whole body is the serial. For "A1" with state '1' the reply is "A1**1"; an unknown
        // serial gets '0'.
        const auto state = m_states.find(body);
        answer.body = body + "**" + (state == m_states.end() ? '0' : state->second);
        break;
    }
    case MessageId::DevicesStateQuery: {
        // Entries for the asked serials the model knows, each "serial**s" and a separator byte.
        size_t pos = 4;
        // The first four bytes are skipped. If "A1**B2**" follows them and only A1 is known, with
        // state '1', the reply is "A1**1," and count rises by one. A last serial without its "**"
        // is ignored.
        while (pos < body.size()) {
            const size_t mark = body.find("**", pos);
            if (mark == std::string::npos)
                break;
            const std::string serial = body.substr(pos, mark - pos);
            const auto state = m_states.find(serial);
            if (state != m_states.end()) {
                answer.body += serial + "**" + state->second + ',';
                ++answer.header.count;
            }
            pos = mark + 2;
        }
        break;
    }
    default:
        answer.header.result = -4;
        break;
    }
    return answer;
}

// Replaces any script for the same id, and its use count starts afresh. kHandshake as the id
// scripts the handshake reply.
void FakeCloudServer::script(int32_t messageId, const Script &script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripts[messageId] = script;
}

void FakeCloudServer::clearScripts()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripts.clear();
}

// Unlike a Register request, this overwrites an existing account and drops its devices.
void FakeCloudServer::addAccount(const std::string &user, const std::string &password, const std::string &email)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accounts[user] = Account{password, email, {}};
}

// An empty optional means there is no such account, which keeps it apart from an empty password.
std::optional<std::string> FakeCloudServer::passwordOf(const std::string &user) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_accounts.find(user);
    return it == m_accounts.end() ? std::nullopt : std::optional<std::string>(it->second.password);
}

// Creates the account if it is missing, and appends without looking for an equal serial, unlike
// the AddDevice request.
void FakeCloudServer::addDevice(const std::string &user, const Device &device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accounts[user].devices.push_back(device);
}

// Returns a copy, so the caller can read it while connections change the model. An unknown user
// and an account without devices look the same.
std::vector<FakeCloudServer::Device> FakeCloudServer::devices(const std::string &user) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_accounts.find(user);
    return it == m_accounts.end() ? std::vector<Device>{} : it->second.devices;
}

void FakeCloudServer::setDeviceState(const std::string &serial, char state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_states[serial] = state;
}

void FakeCloudServer::setUpdate(const UpdateOffer &offer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_update = offer;
}

std::vector<FakeCloudServer::Received> FakeCloudServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int FakeCloudServer::handshakes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handshakes;
}

// Counts all requests recorded since the start, including those with a failed proof, so it returns
// true at once if n have already arrived.
bool FakeCloudServer::waitForRequests(size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= n; });
}

// Takes no lock itself; modelAnswer calls it with m_mutex held because the list belongs to the
// model. Address and port are left out of the XML.
std::string FakeCloudServer::deviceListXml(const std::vector<Device> &devices)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement *root = doc.NewElement("DeviceList");
    doc.InsertEndChild(root);
    for (const Device &d : devices) {
        tinyxml2::XMLElement *device = root->InsertNewChildElement("Device");
        addText(device, "DeviceID", d.serial);
        addText(device, "Alias", d.alias);
        addText(device, "LoginName", d.loginName);
        addText(device, "LoginPsw", d.loginPsw);
    }
    return print(doc);
}
