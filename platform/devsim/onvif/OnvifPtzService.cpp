#include "OnvifPtzService.h"

#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <QXmlStreamWriter>

namespace devsim {

using OnvifSoapAnswer::fault;
using OnvifSoapAnswer::ok;

namespace {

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

} // namespace

void OnvifPtzService::advance(Head &h)
{
    const auto now = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(now - h.since).count();
    h.pan = clampUnit(h.pan + h.vPan * s);
    h.tilt = clampUnit(h.tilt + h.vTilt * s);
    h.zoom = qBound(0.0, h.zoom + h.vZoom * s, 1.0);
    h.since = now;
}

OnvifPtzService::Head &OnvifPtzService::live(int channel)
{
    auto it = m_heads.find(channel);
    if (it == m_heads.end()) {
        it = m_heads.insert(channel, Head());
        it->since = std::chrono::steady_clock::now();
    }
    return *it;
}

OnvifPtzService::Head OnvifPtzService::head(int channel)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    Head &h = live(channel);
    advance(h);
    return h;
}

OnvifSoapAnswer::Answer OnvifPtzService::handle(const OnvifXmlNode &action, int channel)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    Head &h = live(channel);
    advance(h);
    const QString &name = action.name;
    auto empty = [&](const char *response) {
        return ok([response](QXmlStreamWriter &w) { w.writeEmptyElement(Tptz, QLatin1String(response)); });
    };
    if (name == QLatin1String("ContinuousMove")) {
        const OnvifXmlNode *v = action.child(QStringLiteral("Velocity"));
        const OnvifXmlNode *pt = v ? v->child(QStringLiteral("PanTilt")) : nullptr;
        const OnvifXmlNode *z = v ? v->child(QStringLiteral("Zoom")) : nullptr;
        h.vPan = attributeValue(pt, "x");
        h.vTilt = attributeValue(pt, "y");
        h.vZoom = attributeValue(z, "x");
        h.moves++;
        return empty("ContinuousMoveResponse");
    }
    if (name == QLatin1String("Stop")) {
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
    auto found = std::find_if(h.presets.begin(), h.presets.end(), [&](const Preset &p) { return p.token == token; });
    if (name == QLatin1String("SetPreset")) {
        if (!token.isEmpty() && found == h.presets.end())
            return fault(400, "Sender", "NoToken", QStringLiteral("No such preset"));
        if (found == h.presets.end()) {
            if (h.presets.size() >= 255)
                return fault(500, "Receiver", "TooManyPresets", QStringLiteral("No room for a preset"));
            Preset p;
            p.token = QStringLiteral("Preset_%1").arg(h.nextPreset++);
            h.presets.append(p);
            found = h.presets.end() - 1;
        }
        const QString presetName = action.textAt({QStringLiteral("PresetName")});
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
            h.presets.erase(found);
            return empty("RemovePresetResponse");
        }
        h.pan = found->pan;
        h.tilt = found->tilt;
        h.zoom = found->zoom;
        h.vPan = h.vTilt = h.vZoom = 0;
        return empty("GotoPresetResponse");
    }
    return fault(400, "Sender", "ActionNotSupported", QStringLiteral("Unknown action"));
}

} // namespace devsim
