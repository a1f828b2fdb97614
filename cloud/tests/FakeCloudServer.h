#pragma once

#include "CloudWire.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A cloud-account server on 127.0.0.1 (ephemeral port) for tests. It answers
// the handshake, checks the handshake block of each request, and answers the
// requests from a small account model; a script per message id replaces or
// alters the answer (failure results, wrong ids, odd bodies, silence, early
// close, answers in pieces). Every request it receives is recorded.
class FakeCloudServer
{
public:
    enum class Behaviour
    {
        Answer,      // send the (possibly altered) answer
        NeverAnswer, // keep the connection open and silent until the client leaves
        CloseEarly,  // read the request, close without a byte
    };

    struct Script
    {
        Behaviour behaviour = Behaviour::Answer;
        std::optional<int32_t> marker; // header fields replacing the model's
        std::optional<int32_t> messageId;
        std::optional<int32_t> count;
        std::optional<int32_t> result;
        std::optional<std::string> body; // replaces the model's body
        std::optional<std::string> raw;  // sent instead of header and body
        std::string trailer;             // bytes sent after the answer
        std::vector<size_t> splitAt;     // send in pieces cut at these offsets...
        int pieceGapMs = 0;              // ...this far apart
        bool holdOpen = false;           // after answering, stay open until the client leaves
        int times = -1;                  // connections it applies to; -1 for every one
    };

    struct Device
    {
        std::string serial;
        std::string alias;
        std::string loginName;
        std::string loginPsw;
        std::string ip;
        std::string port;
    };

    struct Picture
    {
        std::string name;
        std::string time;
        std::string downPath;
        bool update = false;
    };

    struct UpdateOffer
    {
        bool offered = false;
        std::string version;
        std::string downPath;
        std::string tip; // items separated by ';'
        std::vector<Picture> pictures;
    };

    struct Received
    {
        vaskel::CloudRequestHeader header;
        std::string body;
        bool handshakeValid = false;
    };

    static Script act(Behaviour behaviour)
    {
        Script s;
        s.behaviour = behaviour;
        return s;
    }

    // Script key of the handshake connection.
    static constexpr int32_t kHandshake = vaskel::kHandshakeCode;

    // Any address of 127.0.0.0/8 may be taken, so tests can give each server
    // its own address where the caller's port is fixed; port 0 picks a free one.
    explicit FakeCloudServer(const std::string &address = "127.0.0.1", uint16_t port = 0);
    ~FakeCloudServer();
    FakeCloudServer(const FakeCloudServer &) = delete;
    FakeCloudServer &operator=(const FakeCloudServer &) = delete;

    bool listening() const { return m_listenFd >= 0; }
    const std::string &address() const { return m_address; }
    uint16_t port() const { return m_port; }

    void script(int32_t messageId, const Script &script);
    void clearScripts();

    void addAccount(const std::string &user, const std::string &password, const std::string &email = {});
    std::optional<std::string> passwordOf(const std::string &user) const;
    void addDevice(const std::string &user, const Device &device);
    std::vector<Device> devices(const std::string &user) const;
    void setDeviceState(const std::string &serial, char state);
    void setUpdate(const UpdateOffer &offer);

    std::vector<Received> requests() const;
    int handshakes() const;
    // Waits until at least n requests have arrived.
    bool waitForRequests(size_t n, int timeoutMs) const;

    // The body of a login answer listing these devices.
    static std::string deviceListXml(const std::vector<Device> &devices);

private:
    struct Account
    {
        std::string password;
        std::string email;
        std::vector<Device> devices;
    };
    struct Answer
    {
        vaskel::CloudReplyHeader header;
        std::string body;
        bool headerless = false; // the handshake answer is the bare 28-byte block
    };

    void acceptLoop();
    void serve(int fd);
    void serveHandshake(int fd, const std::string &challenge);
    void serveRequest(int fd, const std::string &head);
    Answer modelAnswer(const vaskel::CloudRequestHeader &header, const std::string &body);
    std::optional<Script> takeScript(int32_t messageId);
    void reply(int fd, const Answer &answer, const std::optional<Script> &script);
    void waitForClientClose(int fd) const;
    bool sleepUnlessStopping(int ms) const;

    std::string m_address;
    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    struct Connection
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Connection> m_connections; // finished ones are joined as new ones arrive

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<int32_t, Script> m_scripts;
    std::map<std::string, Account> m_accounts;
    std::map<std::string, char> m_states;
    UpdateOffer m_update;
    std::deque<vaskel::HandshakeBlock> m_issued;
    std::vector<Received> m_requests;
    int m_handshakes = 0;
};
