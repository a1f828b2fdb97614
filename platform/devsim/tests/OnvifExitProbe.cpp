// Ends as Selvane and Torvin end (the application object goes, then the
// exit handlers run) while requests to a simulated ONVIF camera are in
// flight; the exit test runs it and wants a clean exit.
#include "DevSimFleet.h"
#include "OnvifCameraFleet.h"
#include "OnvifCameraServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

int main(int argc, char **argv)
{
    using namespace devsim;
    const char *address = "127.0.47.4";
    std::atomic<int> answered{0};
    std::atomic<bool> stop{false};
    std::thread requests;
    {
        QCoreApplication app(argc, argv);
        Device d;
        d.vendor = 1;
        d.address = QString::fromLatin1(address);
        d.port = 8080;
        d.users = {{QStringLiteral("admin"), QStringLiteral("pw"), false, 0}};
        Fleet::instance().setDevices({d});
        OnvifCameraFleet::instance().serveFleet();
        OnvifCameraServer *server = OnvifCameraFleet::instance().server(Fleet::instance().devices().value(0).id);
        if (!server)
            return 2;
        const int port = server->port();
        // Plain sockets: the client must not be what breaks at the exit.
        requests = std::thread([&, port] {
            const QByteArray body = "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body>"
                                    "<GetSystemDateAndTime xmlns=\"http://www.onvif.org/ver10/device/wsdl\"/>"
                                    "</s:Body></s:Envelope>";
            const QByteArray request =
                "POST /onvif/device_service HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size()) +
                "\r\n\r\n" + body;
            for (int i = 0; i < 100000 && !stop.load(); ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(quint16(port));
                ::inet_pton(AF_INET, address, &a.sin_addr);
                if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
                    ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) > 0) {
                    char buf[512];
                    if (::recv(fd, buf, sizeof buf, 0) > 0)
                        answered++;
                }
                ::close(fd);
            }
        });
        // The stop request comes while the requests go on.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (answered.load() >= 20)
                QCoreApplication::quit();
        });
        poll.start(5);
        app.exec();
    }
    // The application object is gone: the servers must be too, with
    // requests still arriving.
    const bool stopped =
        OnvifCameraFleet::instance().server(1) == nullptr && OnvifCameraFleet::instance().discoveryPort() == 0;
    stop = true;
    requests.join();
    return stopped ? 0 : 3;
}
