/*
 * Simulates a pan/tilt/zoom head for each channel and answers the ONVIF PTZ operations on it. No
 * timer moves a head: it stores a position, a speed and the time it was last brought up to date,
 * and advance() works out the present position from these on demand. handle() answers node and
 * configuration queries from the channel count alone; other operations lock the mutex, fetch the
 * head with live(), advance it, and then change or report it. head() gives callers a copy by the
 * same steps. Positions run from -1 to 1 for pan and tilt and from 0 to 1 for zoom.
 */
#include "OnvifPtzService.h"

#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <QDateTime>
#include <QXmlStreamWriter>

namespace devsim {

using OnvifSoapAnswer::fault;
using OnvifSoapAnswer::ok;
using OnvifSoapAnswer::tokenIndex;
using OnvifSoapAnswer::writeRange;

namespace {

// Tptz qualifies the operations' responses and their direct parts, Tt the shared schema types
// nested in them. Clients match on the namespace as well as the name, so the two must not be
// swapped.
const QLatin1String Tptz(OnvifSoapRequest::PtzNs);
const QLatin1String Tt(OnvifSoapRequest::SchemaNs);

double clampUnit(double v)
{
    return qBound(-1.0, v, 1.0);
}

double attributeValue(const OnvifXmlNode *n, const char *name)
{
    return n ? clampUnit(n->attribute(QLatin1String(name)).toDouble()) : 0.0;
}

// These URIs are announced as the node's spaces and named again as the configuration's defaults.
// Sharing the constants keeps the two in step, so that a client finds each default among the
// supported spaces.
const char *const PanTiltPosition = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace";
const char *const ZoomPosition = "http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace";
const char *const PanTiltTranslation = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/TranslationGenericSpace";
const char *const ZoomTranslation = "http://www.onvif.org/ver10/tptz/ZoomSpaces/TranslationGenericSpace";
const char *const PanTiltVelocity = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace";
const char *const ZoomVelocity = "http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocityGenericSpace";
const char *const PanTiltSpeed = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/GenericSpeedSpace";
const char *const ZoomSpeed = "http://www.onvif.org/ver10/tptz/ZoomSpaces/ZoomGenericSpeedSpace";

// A space of the node: its URI and the ranges of its axes (y only for pan/tilt).
void writeSpace(QXmlStreamWriter &w, const char *element, const char *uri, double min, double max, bool twoAxes)
{
    w.writeStartElement(Tt, QLatin1String(element));
    w.writeTextElement(Tt, QStringLiteral("URI"), QLatin1String(uri));
    writeRange(w, "XRange", min, max);
    if (twoAxes)
        writeRange(w, "YRange", min, max);
    w.writeEndElement();
}

// The token counts channels from 0 and the display name from 1: channel 0 is PtzNode_0, named "PTZ
// 1". The ranges told here have to agree with the clamping in advance() and handle().
void writeNode(QXmlStreamWriter &w, const char *element, int channel)
{
    w.writeStartElement(Tptz, QLatin1String(element));
    w.writeAttribute(QStringLiteral("token"), QStringLiteral("PtzNode_%1").arg(channel));
    // Home is the fixed point 0, 0, 0 that GotoHomePosition goes to; handle() has no operation to
    // move it.
    w.writeAttribute(QStringLiteral("FixedHomePosition"), QStringLiteral("true"));
    w.writeTextElement(Tt, QStringLiteral("Name"), QStringLiteral("PTZ %1").arg(channel + 1));
    w.writeStartElement(Tt, QStringLiteral("SupportedPTZSpaces"));
    writeSpace(w, "AbsolutePanTiltPositionSpace", PanTiltPosition, -1, 1, true);
    // Zoom positions start at 0, while zoom translations and velocities are signed, because a
    // client must be able to zoom out as well as in.
    writeSpace(w, "AbsoluteZoomPositionSpace", ZoomPosition, 0, 1, false);
    writeSpace(w, "RelativePanTiltTranslationSpace", PanTiltTranslation, -1, 1, true);
    writeSpace(w, "RelativeZoomTranslationSpace", ZoomTranslation, -1, 1, false);
    writeSpace(w, "ContinuousPanTiltVelocitySpace", PanTiltVelocity, -1, 1, true);
    writeSpace(w, "ContinuousZoomVelocitySpace", ZoomVelocity, -1, 1, false);
    writeSpace(w, "PanTiltSpeedSpace", PanTiltSpeed, 0, 1, false);
    writeSpace(w, "ZoomSpeedSpace", ZoomSpeed, 0, 1, false);
    w.writeEndElement();
    // The same limit is enforced by SetPreset in handle(); change both together.
    w.writeTextElement(Tt, QStringLiteral("MaximumNumberOfPresets"), QStringLiteral("255"));
    w.writeTextElement(Tt, QStringLiteral("HomeSupported"), QStringLiteral("true"));
    w.writeEndElement();
}

// Null for a space leaves that attribute out.
void writeVector(QXmlStreamWriter &w, const char *element, double pan, double tilt, double zoom, const char *panSpace,
                 const char *zoomSpace)
{
    w.writeStartElement(Tt, QLatin1String(element));
    // The writer keeps an empty element's tag open for attributes, so these must follow it
    // directly, before the next element is begun.
    w.writeEmptyElement(Tt, QStringLiteral("PanTilt"));
    w.writeAttribute(QStringLiteral("x"), QString::number(pan));
    w.writeAttribute(QStringLiteral("y"), QString::number(tilt));
    if (panSpace)
        w.writeAttribute(QStringLiteral("space"), QLatin1String(panSpace));
    w.writeEmptyElement(Tt, QStringLiteral("Zoom"));
    w.writeAttribute(QStringLiteral("x"), QString::number(zoom));
    if (zoomSpace)
        w.writeAttribute(QStringLiteral("space"), QLatin1String(zoomSpace));
    w.writeEndElement();
}

} // namespace

// Moves the head on by speed times elapsed seconds and stops it at the ends of its range. With
// zoom 0.2 and speed 0.5, two seconds give 1.2, cut to 1. At full speed pan crosses from -1 to 1
// in two seconds. The caller must hold m_mutex.
void OnvifPtzService::advance(Head &h)
{
    // The steady clock never goes backwards, so setting the system time cannot make a head jump.
    const auto now = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(now - h.since).count();
    h.pan = clampUnit(h.pan + h.vPan * s);
    h.tilt = clampUnit(h.tilt + h.vTilt * s);
    h.zoom = qBound(0.0, h.zoom + h.vZoom * s, 1.0);
    // Without this the next call would count the same stretch of time again.
    h.since = now;
}

// Finds the channel's head or makes one on first use. The channel is not checked, so keeping it in
// range is up to the caller. The result refers to the stored head itself: hold m_mutex for the
// call and for as long as the reference is used.
OnvifPtzService::Head &OnvifPtzService::live(int channel)
{
    auto it = m_heads.find(channel);
    if (it == m_heads.end()) {
        it = m_heads.insert(channel, Head());
        // A new head's time starts now, so that its first advance() covers next to no time.
        it->since = std::chrono::steady_clock::now();
    }
    return *it;
}

// Returns a copy taken under the lock, which the caller can read without holding it; it shows the
// head at the moment of the call and does not move on.
OnvifPtzService::Head OnvifPtzService::head(int channel)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    Head &h = live(channel);
    advance(h);
    return h;
}

// This list has to match the branches of handle(): a name added in one place needs adding in the
// other.
bool OnvifPtzService::handles(const QString &name)
{
    for (const char *n :
         {"GetNodes", "GetNode", "GetConfigurations", "GetConfiguration", "GetStatus", "ContinuousMove", "AbsoluteMove",
          "RelativeMove", "Stop", "GotoHomePosition", "GetPresets", "SetPreset", "GotoPreset", "RemovePreset"})
        if (name == QLatin1String(n))
            return true;
    return false;
}

// The caller picks the namespace of the outer element, so the same configuration can be written
// into another service's answer; its children stay in the schema namespace.
void OnvifPtzService::writeConfiguration(QXmlStreamWriter &w, const QLatin1String &ns, const char *element, int channel)
{
    w.writeStartElement(ns, QLatin1String(element));
    w.writeAttribute(QStringLiteral("token"), QStringLiteral("PtzConfig_%1").arg(channel));
    w.writeTextElement(Tt, QStringLiteral("Name"), QStringLiteral("PTZ %1").arg(channel + 1));
    // Two uses, matching the main and sub stream profiles that the media service has for each
    // channel.
    w.writeTextElement(Tt, QStringLiteral("UseCount"), QStringLiteral("2"));
    // Must be the token writeNode() gives the same channel, as clients follow it to GetNode.
    w.writeTextElement(Tt, QStringLiteral("NodeToken"), QStringLiteral("PtzNode_%1").arg(channel));
    // "Pant" is how the ONVIF schema itself spells this element; correcting it would hide the
    // element from clients.
    w.writeTextElement(Tt, QStringLiteral("DefaultAbsolutePantTiltPositionSpace"), QLatin1String(PanTiltPosition));
    w.writeTextElement(Tt, QStringLiteral("DefaultAbsoluteZoomPositionSpace"), QLatin1String(ZoomPosition));
    w.writeTextElement(Tt, QStringLiteral("DefaultRelativePanTiltTranslationSpace"), QLatin1String(PanTiltTranslation));
    w.writeTextElement(Tt, QStringLiteral("DefaultRelativeZoomTranslationSpace"), QLatin1String(ZoomTranslation));
    w.writeTextElement(Tt, QStringLiteral("DefaultContinuousPanTiltVelocitySpace"), QLatin1String(PanTiltVelocity));
    w.writeTextElement(Tt, QStringLiteral("DefaultContinuousZoomVelocitySpace"), QLatin1String(ZoomVelocity));
    writeVector(w, "DefaultPTZSpeed", 0.5, 0.5, 0.5, PanTiltSpeed, ZoomSpeed);
    w.writeTextElement(Tt, QStringLiteral("DefaultPTZTimeout"), QStringLiteral("PT10S"));
    w.writeEndElement();
}

// Node and configuration requests cover all channels and ignore the channel argument; the rest act
// on that one channel's head.
OnvifSoapAnswer::Answer OnvifPtzService::handle(const OnvifXmlNode &action, int channel, int channels)
{
    const QString &name = action.name;
    if (name == QLatin1String("GetNodes") || name == QLatin1String("GetNode")) {
        const bool one = name == QLatin1String("GetNode");
        // -1 stands for "no single node asked for" in GetNodes, but for GetNode a negative index
        // means the token was refused. That is why the checks below test one as well.
        const int only = one ? tokenIndex(action.textAt({QStringLiteral("NodeToken")}), "PtzNode_", channels) : -1;
        if (one && only < 0)
            return fault(400, "Sender", "NoEntity", QStringLiteral("No such node"));
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tptz, name + QStringLiteral("Response"));
            for (int c = 0; c < channels; ++c)
                if (!one || c == only)
                    writeNode(w, "PTZNode", c);
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetConfigurations") || name == QLatin1String("GetConfiguration")) {
        const bool one = name == QLatin1String("GetConfiguration");
        const int only =
            one ? tokenIndex(action.textAt({QStringLiteral("PTZConfigurationToken")}), "PtzConfig_", channels) : -1;
        if (one && only < 0)
            return fault(400, "Sender", "NoConfig", QStringLiteral("No such configuration"));
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tptz, name + QStringLiteral("Response"));
            for (int c = 0; c < channels; ++c)
                if (!one || c == only)
                    writeConfiguration(w, Tptz, "PTZConfiguration", c);
            w.writeEndElement();
        });
    }
    // Held until return, so a request reads and changes the head in one piece. The queries above
    // touch no head and need no lock.
    std::lock_guard<std::mutex> lk(m_mutex);
    Head &h = live(channel);
    // Must come before any change of speed: the time up to now belongs to the old speed, the time
    // after it to the new one. A head panning at 0.2 for three seconds has gained 0.6 before a new
    // speed is stored.
    advance(h);
    auto empty = [&](const char *response) {
        return ok([response](QXmlStreamWriter &w) { w.writeEmptyElement(Tptz, QLatin1String(response)); });
    };
    if (name == QLatin1String("ContinuousMove")) {
        const OnvifXmlNode *v = action.child(QStringLiteral("Velocity"));
        const OnvifXmlNode *pt = v ? v->child(QStringLiteral("PanTilt")) : nullptr;
        const OnvifXmlNode *z = v ? v->child(QStringLiteral("Zoom")) : nullptr;
        // Unlike the absolute and relative moves, an axis left out here gets speed 0 and so stops.
        h.vPan = attributeValue(pt, "x");
        h.vTilt = attributeValue(pt, "y");
        h.vZoom = attributeValue(z, "x");
        h.moves++;
        return empty("ContinuousMoveResponse");
    }
    if (name == QLatin1String("AbsoluteMove") || name == QLatin1String("RelativeMove")) {
        const bool absolute = name == QLatin1String("AbsoluteMove");
        const OnvifXmlNode *v = action.child(absolute ? QStringLiteral("Position") : QStringLiteral("Translation"));
        // Refused before the position, speeds or move counter are touched, so a running move goes
        // on.
        if (!v)
            return fault(400, "Sender", "InvalidArgVal", QStringLiteral("No position"));
        const OnvifXmlNode *pt = v->child(QStringLiteral("PanTilt"));
        const OnvifXmlNode *z = v->child(QStringLiteral("Zoom"));
        // An axis the request leaves out stays where it is.
        if (pt) {
            // An absolute move starts from 0, a relative one from the present position: from pan
            // 0.8, x = 0.5 leads to 0.5 or to 1.3, cut to 1. If PanTilt is present but lacks x or
            // y, that value counts as 0.
            h.pan = clampUnit((absolute ? 0 : h.pan) + attributeValue(pt, "x"));
            h.tilt = clampUnit((absolute ? 0 : h.tilt) + attributeValue(pt, "y"));
        }
        if (z)
            h.zoom = qBound(0.0, (absolute ? 0 : h.zoom) + attributeValue(z, "x"), 1.0);
        // The move arrives at once. A speed left from an earlier ContinuousMove would carry the
        // head off its target at the next advance().
        h.vPan = h.vTilt = h.vZoom = 0;
        h.moves++;
        return empty(absolute ? "AbsoluteMoveResponse" : "RelativeMoveResponse");
    }
    if (name == QLatin1String("GotoHomePosition")) {
        h.pan = h.tilt = h.zoom = 0;
        h.vPan = h.vTilt = h.vZoom = 0;
        h.moves++;
        return empty("GotoHomePositionResponse");
    }
    if (name == QLatin1String("GetStatus")) {
        // Judged by speed, not by change of position, so a head reads IDLE directly after an
        // absolute or relative move.
        const bool panTiltMoving = h.vPan != 0 || h.vTilt != 0;
        const bool zoomMoving = h.vZoom != 0;
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tptz, QStringLiteral("GetStatusResponse"));
            w.writeStartElement(Tptz, QStringLiteral("PTZStatus"));
            writeVector(w, "Position", h.pan, h.tilt, h.zoom, PanTiltPosition, ZoomPosition);
            w.writeStartElement(Tt, QStringLiteral("MoveStatus"));
            w.writeTextElement(Tt, QStringLiteral("PanTilt"),
                               panTiltMoving ? QStringLiteral("MOVING") : QStringLiteral("IDLE"));
            w.writeTextElement(Tt, QStringLiteral("Zoom"),
                               zoomMoving ? QStringLiteral("MOVING") : QStringLiteral("IDLE"));
            w.writeEndElement();
            w.writeTextElement(Tt, QStringLiteral("UtcTime"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("Stop")) {
        // Stopping is the default: a group of axes keeps moving only if its element reads "false".
        // The position was already brought up to now above, so the head halts where it is at this
        // moment.
        const bool panTilt = action.textAt({QStringLiteral("PanTilt")}) != QLatin1String("false");
        const bool zoom = action.textAt({QStringLiteral("Zoom")}) != QLatin1String("false");
        if (panTilt)
            h.vPan = h.vTilt = 0;
        if (zoom)
            h.vZoom = 0;
        h.stops++;
        return empty("StopResponse");
    }
    if (name == QLatin1String("GetPresets")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tptz, QStringLiteral("GetPresetsResponse"));
            for (const Preset &p : h.presets) {
                w.writeStartElement(Tptz, QStringLiteral("Preset"));
                w.writeAttribute(QStringLiteral("token"), p.token);
                w.writeTextElement(Tt, QStringLiteral("Name"), p.name);
                w.writeStartElement(Tt, QStringLiteral("PTZPosition"));
                w.writeEmptyElement(Tt, QStringLiteral("PanTilt"));
                w.writeAttribute(QStringLiteral("x"), QString::number(p.pan));
                w.writeAttribute(QStringLiteral("y"), QString::number(p.tilt));
                w.writeEmptyElement(Tt, QStringLiteral("Zoom"));
                w.writeAttribute(QStringLiteral("x"), QString::number(p.zoom));
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
        });
    }
    const QString token = action.textAt({QStringLiteral("PresetToken")});
    // Looked up once for the three operations below; end() means no preset has this token.
    auto found = std::find_if(h.presets.begin(), h.presets.end(), [&](const Preset &p) { return p.token == token; });
    if (name == QLatin1String("SetPreset")) {
        // A token asks to overwrite that preset, so an unknown one is an error and not a wish to
        // create it. Without a token a new preset is made.
        if (!token.isEmpty() && found == h.presets.end())
            return fault(400, "Sender", "NoToken", QStringLiteral("No such preset"));
        if (found == h.presets.end()) {
            if (h.presets.size() >= 255)
                return fault(500, "Receiver", "TooManyPresets", QStringLiteral("No room for a preset"));
            Preset p;
            // The counter is not lowered when a preset is removed, so a client holding an old
            // token is not led to a newer preset. With nextPreset at 4 this one is Preset_4 and
            // the next Preset_5, whatever is removed between.
            p.token = QStringLiteral("Preset_%1").arg(h.nextPreset++);
            h.presets.append(p);
            // Appending may move the list's storage, so the earlier iterator is no longer valid
            // and is taken anew.
            found = h.presets.end() - 1;
        }
        const QString presetName = action.textAt({QStringLiteral("PresetName")});
        // Overwriting without a name also replaces the old name by the token. Longer names are cut
        // to 64 UTF-16 units.
        found->name = presetName.isEmpty() ? found->token : presetName.left(64);
        found->pan = h.pan;
        found->tilt = h.tilt;
        found->zoom = h.zoom;
        const QString made = found->token;
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tptz, QStringLiteral("SetPresetResponse"));
            w.writeTextElement(Tptz, QStringLiteral("PresetToken"), made);
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GotoPreset") || name == QLatin1String("RemovePreset")) {
        if (found == h.presets.end())
            return fault(400, "Sender", "NoToken", QStringLiteral("No such preset"));
        if (name == QLatin1String("RemovePreset")) {
            // Erasing invalidates found, so nothing below may use it; the branch returns at once.
            h.presets.erase(found);
            return empty("RemovePresetResponse");
        }
        h.pan = found->pan;
        h.tilt = found->tilt;
        h.zoom = found->zoom;
        // As with the absolute move, the head must rest at the preset and not drift on.
        h.vPan = h.vTilt = h.vZoom = 0;
        return empty("GotoPresetResponse");
    }
    // Reached by names that no branch above takes.
    return fault(500, "Receiver", "ActionNotSupported", QStringLiteral("Optional action not implemented"));
}

} // namespace devsim
