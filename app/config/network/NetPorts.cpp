/*
 * Corrects port texts during editing and looks for port clashes in a record. The check tests the
 * reserved numbers first, then compares the ports pairwise, and stops at the first hit.
 */
#include "NetPorts.h"

#include "ConfigRecord.h"
#include "FancyMessageBox.h"

#include <QCoreApplication>

// With NegativeToOne "-5" becomes "1", otherwise it stays. A number too long for 64 bits fails to
// convert and also gives "1".
QString NetPorts::corrected(const QString &text, Negative negative)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value == 0 || (value < 0 && negative == NegativeToOne))
        return QStringLiteral("1");
    if (value > 65535)
        return QStringLiteral("65535");
    return text;
}

bool NetPorts::checkConflict(const ConfigRecord &record, const char *context)
{
    const bool onvif = record.uint8(OnvifSupported) != 0;
    struct Port
    {
        const char *name;
        int value;
    };
    // Without ONVIF its entry is 0, which hits no reserved number, and count leaves it out of the
    // pairs.
    const Port ports[] = {
        {QT_TRANSLATE_NOOP("NetPorts", "TCP Port"), record.int32(TcpPort)},
        {QT_TRANSLATE_NOOP("NetPorts", "Http Port"), record.int32(HttpPort)},
        {QT_TRANSLATE_NOOP("NetPorts", "RTSP Port"), record.int32(RtspPort)},
        {QT_TRANSLATE_NOOP("NetPorts", "Onvif Port"), onvif ? record.int32(OnvifPort) : 0},
    };
    const auto tr = [context](const char *text) { return QCoreApplication::translate(context, text); };
    for (const Port &p : ports) {
        if (p.value == 34568 || p.value == 34569 || p.value == 34570) {
            FancyMessageBox::showMessage(tr("Port Conflict"));
            return false;
        }
    }
    const int count = onvif ? 4 : 3;
    for (int a = 0; a < count; ++a) {
        // Starting behind a compares each pair once.
        for (int b = a + 1; b < count; ++b) {
            if (ports[a].value != ports[b].value)
                continue;
            FancyMessageBox::showMessage(tr(ports[a].name) + tr(" and ") + tr(ports[b].name) + tr(" Conflict"));
            return false;
        }
    }
    return true;
}
