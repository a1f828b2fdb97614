/*
 * Answers one simulated camera's ONVIF event requests and turns the fleet's alarms into
 * notifications. The constructor registers a fleet listener that passes this device's alarms to
 * onAlarm, which queues them on the open subscriptions and wakes waiting pulls; handle then drains
 * one queue per PullMessages. m_mutex guards the subscriptions, the last source states and the
 * shutdown flag, while Reach has its own lock that ties a delivery to the service's lifetime. A
 * client must create a subscription first, then pull, renew or unsubscribe at the address it was
 * given. Times stay on the host clock until they are written.
 */
#include "OnvifEventService.h"

#include "DevSimFleet.h"
#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamWriter>

namespace devsim {

using OnvifSoapAnswer::fault;
using OnvifSoapAnswer::ok;

namespace {

const QLatin1String Tev(OnvifSoapRequest::EventsNs);
const QLatin1String Tt(OnvifSoapRequest::SchemaNs);
const QLatin1String Wsnt("http://docs.oasis-open.org/wsn/b-2");
const QLatin1String Wsa("http://www.w3.org/2005/08/addressing");
const QLatin1String Tns1("http://www.onvif.org/ver10/topics");
const QLatin1String Wstop("http://docs.oasis-open.org/wsn/t-1");
// Used when the requested time is absent, zero or no duration; longer requests are cut to the
// maximum of one hour.
constexpr qint64 DefaultTerminationMs = 60000;
constexpr qint64 MaxTerminationMs = 3600000;

// PT…S style durations ("PT60S", "PT1M", "PT0.5S"); -1 when not one.
qint64 durationMs(const QString &text)
{
    // Not static: answers may still run while the exit handlers do.
    const QRegularExpression re(QStringLiteral("^PT(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:\\.\\d+)?)S)?$"));
    // Every part of the pattern is optional, so a bare "PT" matches too and has to be ruled out
    // separately. An absolute date does not match and gives -1.
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch() || text.trimmed() == QLatin1String("PT"))
        return -1;
    // A part that is absent is captured as an empty string and converts to 0: "PT1M0.5S" gives 0 +
    // 60000 + 500 = 60500.
    return m.captured(1).toLongLong() * 3600000 + m.captured(2).toLongLong() * 60000 +
           qint64(m.captured(3).toDouble() * 1000);
}

// Qt::ISODate drops the milliseconds, so 1500 becomes 1970-01-01T00:00:01Z. The camera's clock
// offset must already be in ms.
QString isoTime(qint64 ms)
{
    // In UTC with "Z", as clients parse it (not "+00:00").
    return QDateTime::fromMSecsSinceEpoch(ms).toUTC().toString(Qt::ISODate);
}

// One topic of the set: its message's source and data items.
void writeTopic(QXmlStreamWriter &w, const char *topic, const char *sourceName, const char *sourceType,
                const char *dataName)
{
    w.writeStartElement(Tns1, QLatin1String(topic));
    w.writeAttribute(Wstop, QStringLiteral("topic"), QStringLiteral("true"));
    w.writeStartElement(Tt, QStringLiteral("MessageDescription"));
    // Marks the topic as a state rather than a one-off event, which is what the Initialized and
    // Changed operations in PullMessages build on.
    w.writeAttribute(QStringLiteral("IsProperty"), QStringLiteral("true"));
    w.writeStartElement(Tt, QStringLiteral("Source"));
    // An empty element needs no end call: the attributes that follow still go to it, and the next
    // writeEndElement closes Source.
    w.writeEmptyElement(Tt, QStringLiteral("SimpleItemDescription"));
    w.writeAttribute(QStringLiteral("Name"), QLatin1String(sourceName));
    w.writeAttribute(QStringLiteral("Type"), QLatin1String(sourceType));
    w.writeEndElement();
    w.writeStartElement(Tt, QStringLiteral("Data"));
    w.writeEmptyElement(Tt, QStringLiteral("SimpleItemDescription"));
    w.writeAttribute(QStringLiteral("Name"), QLatin1String(dataName));
    w.writeAttribute(QStringLiteral("Type"), QStringLiteral("xs:boolean"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
}

void writeEventProperties(QXmlStreamWriter &w)
{
    // Declared ahead of the response element so that they hold for all of it. The "xs:" in the
    // Type values is plain attribute text to the writer, which would not declare that prefix by
    // itself.
    w.writeNamespace(Tns1, QStringLiteral("tns1"));
    w.writeNamespace(Wstop, QStringLiteral("wstop"));
    w.writeNamespace(Wsnt, QStringLiteral("wsnt"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xs"));
    w.writeStartElement(Tev, QStringLiteral("GetEventPropertiesResponse"));
    w.writeTextElement(Tev, QStringLiteral("TopicNamespaceLocation"),
                       QStringLiteral("http://www.onvif.org/onvif/ver10/topics/topicns.xml"));
    w.writeTextElement(Wsnt, QStringLiteral("FixedTopicSet"), QStringLiteral("true"));
    w.writeStartElement(Wstop, QStringLiteral("TopicSet"));
    // The nesting spells the topic paths tns1:VideoSource/MotionAlarm and
    // tns1:Device/Trigger/DigitalInput. PullMessages writes the same paths and item names, so
    // change both places together.
    w.writeStartElement(Tns1, QStringLiteral("VideoSource"));
    writeTopic(w, "MotionAlarm", "Source", "tt:ReferenceToken", "State");
    w.writeEndElement();
    w.writeStartElement(Tns1, QStringLiteral("Device"));
    w.writeStartElement(Tns1, QStringLiteral("Trigger"));
    writeTopic(w, "DigitalInput", "InputToken", "tt:ReferenceToken", "LogicalState");
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeTextElement(Wsnt, QStringLiteral("TopicExpressionDialect"),
                       QStringLiteral("http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet"));
    w.writeTextElement(Wsnt, QStringLiteral("TopicExpressionDialect"),
                       QStringLiteral("http://docs.oasis-open.org/wsn/t-1/TopicExpression/Concrete"));
    w.writeTextElement(Tev, QStringLiteral("MessageContentFilterDialect"),
                       QStringLiteral("http://www.onvif.org/ver10/tev/messageContentFilter/ItemFilter"));
    w.writeTextElement(Tev, QStringLiteral("MessageContentSchemaLocation"),
                       QStringLiteral("http://www.onvif.org/onvif/ver10/schema/onvif.xsd"));
    w.writeEndElement();
}

} // namespace

OnvifEventService::OnvifEventService(int deviceId) : m_deviceId(deviceId), m_reach(std::make_shared<Reach>())
{
    // Set before the listener is registered, because an alarm may come in as soon as the fleet has
    // the callback. The callback holds the shared Reach, not this, so a late copy of it still
    // finds a live mutex.
    m_reach->service = this;
    m_listener = Fleet::instance().addListener([reach = m_reach, deviceId](const Event &e) {
        if (e.type != Event::Alarm || e.deviceId != deviceId)
            return;
        // The fleet delivers from a copy of its listeners: this may run after
        // the service was told to go, on another thread.
        std::lock_guard<std::mutex> lk(reach->mutex);
        // The lock is held across onAlarm, which makes the destructor wait for a delivery in
        // flight. The order is the Reach lock first, then m_mutex; taking them the other way round
        // could deadlock.
        if (reach->service)
            reach->service->onAlarm(e.event, e.channel, e.status);
    });
}

OnvifEventService::~OnvifEventService()
{
    // onAlarm takes only this service's own lock, never the fleet's, so the
    // wait for a delivery in flight cannot close a cycle with a caller that
    // holds the fleet (a reload replacing its cameras).
    {
        std::lock_guard<std::mutex> lk(m_reach->mutex);
        m_reach->service = nullptr;
    }
    // The Reach lock is released by now, so this thread does not hold it while it calls into the
    // fleet.
    Fleet::instance().removeListener(m_listener);
    shutdown();
}

void OnvifEventService::shutdown()
{
    // Setting the flag under the lock keeps a pull from missing the wake-up between its test and
    // its sleep. The flag is not reset: later pulls return at once with whatever is queued.
    std::lock_guard<std::mutex> lk(m_mutex);
    m_shutdown = true;
    m_cv.notify_all();
}

// May count subscriptions that have run out, since they are removed only when an alarm or a
// request calls expire.
int OnvifEventService::subscriptions() const
{
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_subscriptions.size();
}

void OnvifEventService::onAlarm(int event, int channel, int status)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    expire();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Recorded even without subscribers, so that a later subscription starts from the right state.
    // Events other than motion share one key per channel: events 1 and 2 on channel 0 both set
    // {false, 0}.
    m_states[{event == MotionEvent, channel}] = status != 0;
    for (auto &s : m_subscriptions) {
        s.queue.push_back({event, channel, status, now});
        // A client that does not pull loses its oldest alarms: the 1001st pushes out the first.
        while (s.queue.size() > MaxQueued)
            s.queue.pop_front();
    }
    // Wakes all waiting pulls, as each one tests the queue of its own subscription.
    m_cv.notify_all();
}

// The caller must hold m_mutex. erase returns the next element, so the loop steps on by itself
// only past an entry it keeps.
void OnvifEventService::expire()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();)
        it = it->terminationMs < now ? m_subscriptions.erase(it) : std::next(it);
}

OnvifSoapAnswer::Answer OnvifEventService::handle(const OnvifXmlNode &action, const QString &path, const Device &d,
                                                  int port)
{
    const QString &name = action.name;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Counts from the start of the request: "PT2H" is cut to 3600000 ms, "PT0S" or a date gives
    // 60000 ms.
    auto termination = [&](const char *element) {
        const qint64 asked = durationMs(action.textAt({QLatin1String(element)}));
        return now + (asked <= 0 ? DefaultTerminationMs : qMin(asked, MaxTerminationMs));
    };
    if (name == QLatin1String("CreatePullPointSubscription")) {
        int id;
        qint64 until = termination("InitialTerminationTime");
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            // Expired subscriptions go first, so that they do not take up any of the 16 places.
            expire();
            if (m_subscriptions.size() >= 16)
                return fault(500, "Receiver", "MaxNotificationProducers", QStringLiteral("Too many subscriptions"));
            // Ids start at 1 and are not reused, so an old address cannot reach a newer
            // subscription.
            id = m_next++;
            Subscription &sub = m_subscriptions[id];
            sub.terminationMs = until;
            // Every source the camera has, idle unless an alarm left it on,
            // and any other source an alarm came from.
            QMap<QPair<bool, int>, bool> states = m_states;
            for (int c = 0; c < qMax(1, d.channels()); ++c)
                states.insert({true, c}, m_states.value({true, c}, false));
            for (int c = 0; c < d.alarmIn; ++c)
                states.insert({false, c}, m_states.value({false, c}, false));
            // The map sorts false before true, so inputs come before motion: two channels and one
            // input queue input 0, motion 0, motion 1. Event 0 here just means "not motion".
            for (auto it = states.cbegin(); it != states.cend(); ++it)
                sub.queue.push_back({it.key().first ? MotionEvent : 0, it.key().second, it.value() ? 1 : 0, now, true});
        }
        // Called after the lock is released, because an alarm raised within the call would come
        // back to onAlarm, which takes the same non-recursive mutex.
        Fleet::instance().startAlarmScript(m_deviceId);
        const QString address =
            QStringLiteral("http://%1:%2/onvif/events_service/sub%3").arg(d.address).arg(port).arg(id);
        const qint64 offset = d.clockOffset * 1000;
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tev, QStringLiteral("CreatePullPointSubscriptionResponse"));
            w.writeStartElement(Tev, QStringLiteral("SubscriptionReference"));
            w.writeTextElement(Wsa, QStringLiteral("Address"), address);
            w.writeEndElement();
            w.writeTextElement(Wsnt, QStringLiteral("CurrentTime"), isoTime(now + offset));
            w.writeTextElement(Wsnt, QStringLiteral("TerminationTime"), isoTime(until + offset));
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetEventProperties"))
        return ok(writeEventProperties);
    // The other operations address one subscription by its path.
    const QRegularExpression subPath(QStringLiteral("/onvif/events_service/sub(\\d+)$"));
    // "/onvif/events_service/sub3" gives id 3. Any other path gives 0, which no subscription has.
    const auto m = subPath.match(path);
    const int id = m.hasMatch() ? m.captured(1).toInt() : 0;
    std::unique_lock<std::mutex> lk(m_mutex);
    expire();
    // Must come before the lookups below, where operator[] would create a subscription for an
    // unknown id.
    if (!m_subscriptions.contains(id))
        return fault(400, "Sender", "ResourceUnknownFault", QStringLiteral("No such subscription"));
    if (name == QLatin1String("Unsubscribe")) {
        m_subscriptions.remove(id);
        return ok([](QXmlStreamWriter &w) { w.writeEmptyElement(Wsnt, QStringLiteral("UnsubscribeResponse")); });
    }
    if (name == QLatin1String("Renew")) {
        // Counted from now, not added to the old end, so a renewal can also shorten the
        // subscription.
        const qint64 until = termination("TerminationTime");
        m_subscriptions[id].terminationMs = until;
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Wsnt, QStringLiteral("RenewResponse"));
            w.writeTextElement(Wsnt, QStringLiteral("TerminationTime"), isoTime(until + d.clockOffset * 1000));
            w.writeTextElement(Wsnt, QStringLiteral("CurrentTime"), isoTime(now + d.clockOffset * 1000));
            w.writeEndElement();
        });
    }
    if (name != QLatin1String("PullMessages"))
        return fault(500, "Receiver", "ActionNotSupported", QStringLiteral("Optional action not implemented"));
    qint64 wait = durationMs(action.textAt({QStringLiteral("Timeout")}));
    // An unreadable Timeout waits one second, zero does not wait, and "PT60S" is cut to ten
    // seconds.
    wait = qBound<qint64>(0, wait < 0 ? 1000 : wait, qint64(MaxPullSeconds) * 1000);
    // A missing MessageLimit converts to 0 and is raised to 1; 500 becomes 100.
    const int limit = qBound(1, action.textAt({QStringLiteral("MessageLimit")}).toInt(), 100);
    // The wait releases m_mutex, so another request may remove the subscription meanwhile. That is
    // why it is looked up by id each time and not kept as a reference.
    m_cv.wait_for(lk, std::chrono::milliseconds(wait),
                  [&] { return m_shutdown || !m_subscriptions.contains(id) || !m_subscriptions[id].queue.empty(); });
    std::vector<Alarm> taken;
    qint64 terminationMs = now;
    if (m_subscriptions.contains(id)) {
        terminationMs = m_subscriptions[id].terminationMs;
        auto &q = m_subscriptions[id].queue;
        // Takes the oldest first; what exceeds the limit stays queued for the next pull.
        while (!q.empty() && int(taken.size()) < limit) {
            taken.push_back(q.front());
            q.pop_front();
        }
    }
    // The taken alarms are local copies, so the XML is written without holding up onAlarm or other
    // requests.
    lk.unlock();
    return ok([&](QXmlStreamWriter &w) {
        w.writeStartElement(Tev, QStringLiteral("PullMessagesResponse"));
        w.writeTextElement(Tev, QStringLiteral("CurrentTime"), isoTime(now + d.clockOffset * 1000));
        w.writeTextElement(Tev, QStringLiteral("TerminationTime"), isoTime(terminationMs + d.clockOffset * 1000));
        for (const Alarm &a : taken) {
            const bool motion = a.event == MotionEvent;
            w.writeStartElement(Wsnt, QStringLiteral("NotificationMessage"));
            w.writeStartElement(Wsnt, QStringLiteral("Topic"));
            w.writeAttribute(QStringLiteral("Dialect"),
                             QStringLiteral("http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet"));
            // The topic path is text to the writer, so its prefix has to be declared by hand on
            // this element.
            w.writeNamespace(Tns1, QStringLiteral("tns1"));
            w.writeCharacters(motion ? QStringLiteral("tns1:VideoSource/MotionAlarm")
                                     : QStringLiteral("tns1:Device/Trigger/DigitalInput"));
            w.writeEndElement();
            w.writeStartElement(Wsnt, QStringLiteral("Message"));
            w.writeStartElement(Tt, QStringLiteral("Message"));
            // The time the alarm arrived, not the time of the pull; initial states carry the time
            // of the subscription request.
            w.writeAttribute(QStringLiteral("UtcTime"), isoTime(a.time + d.clockOffset * 1000));
            w.writeAttribute(QStringLiteral("PropertyOperation"),
                             a.initial ? QStringLiteral("Initialized") : QStringLiteral("Changed"));
            w.writeStartElement(Tt, QStringLiteral("Source"));
            w.writeEmptyElement(Tt, QStringLiteral("SimpleItem"));
            w.writeAttribute(QStringLiteral("Name"), motion ? QStringLiteral("Source") : QStringLiteral("InputToken"));
            // Channels count from 0 here, as in the VideoSource tokens that the media service
            // hands out.
            w.writeAttribute(QStringLiteral("Value"), motion ? QStringLiteral("VideoSource_%1").arg(a.channel)
                                                             : QStringLiteral("DigitalInput_%1").arg(a.channel));
            w.writeEndElement();
            w.writeStartElement(Tt, QStringLiteral("Data"));
            w.writeEmptyElement(Tt, QStringLiteral("SimpleItem"));
            w.writeAttribute(QStringLiteral("Name"), motion ? QStringLiteral("State") : QStringLiteral("LogicalState"));
            w.writeAttribute(QStringLiteral("Value"), a.status ? QStringLiteral("true") : QStringLiteral("false"));
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    });
}

} // namespace devsim
