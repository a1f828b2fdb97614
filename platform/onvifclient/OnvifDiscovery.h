#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <atomic>

// WS-Discovery: one Probe for NetworkVideoTransmitter to a destination (the
// standard multicast group by default, a loopback address in tests), and the
// ProbeMatches that answer it within the time allowed. Every answer is
// outside input: datagrams are size-capped, answers must relate to our
// probe, texts are cut, and at most `capacity` devices are kept.
class OnvifDiscovery
{
public:
    static constexpr const char *MulticastGroup = "239.255.255.250";
    static constexpr int Port = 3702;
    static constexpr int MaxDatagram = 64 * 1024;

    struct Match
    {
        QString endpoint; // urn:uuid:…
        QString address;  // host of the first usable service address
        int port = 80;
        QString name; // from the name scope
        QString mac;  // from a MAC scope, where the camera gives one
        QString hardware;
    };

    // The probe message (its MessageID is messageId).
    static QByteArray probe(const QString &messageId);
    // One answer; false when it is not a ProbeMatches relating to messageId.
    // Of a match's service addresses (an xs:list: any XML white space apart)
    // only usable ones count (http, a host, a port that is not 0); the one on
    // the sender's own address is taken, else the first IPv4 one that is not
    // link-local, else the first.
    static bool parse(const QByteArray &datagram, const QString &messageId, QList<Match> *out,
                      const QHostAddress &sender = QHostAddress());

    // Sends the probe to host:port and collects answers for timeoutMs.
    static QList<Match> search(const QString &host, int port, int timeoutMs, int capacity,
                               const std::atomic<bool> *cancel = nullptr);
    // The destination from the settings: "Onvif/ProbeAddress" in the data root's config.ini, "host:port"
    // (default: the multicast group). The environment's TORVIN_ONVIF_PROBE, where set, comes first: the
    // test environment points every probe at loopback with it.
    static void destination(QString *host, int *port);
    // Splits "host:port" ("[v6]:port", or a host alone for the standard port).
    static bool splitTarget(const QString &text, QString *host, int *port);
};
