/*
 * Turns a device or channel description into maps from function id to visible or hidden. Both rule
 * sets first condense the Input into Terms and then combine its flags with ability bytes.
 * atBinding starts from an empty map, while onAnswer overwrites entries in the map it is given, so
 * ids 17, 22, 30, 33 and 34 come out of it as they went in.
 */
#include "ConfigPanelRules.h"

namespace {

struct Terms
{
    // off needs a channel other than -1, so the device itself never counts as offline whatever
    // online holds.
    explicit Terms(const ConfigPanelRules::Input &in)
        : c(in.channel >= 0), ipc(in.deviceType == 2), an(in.analog), dg(in.digital), ai(in.alarmInputs),
          ao(in.alarmOutputs), ch(in.channel), off(in.online == 0 && in.channel != -1), online(in.online != 0),
          ability(in.ability)
    {
    }

    // A null ability record or an index outside 0..203 reads as false. Negated tests therefore
    // turn true without a record: !a(173) shows 32 at binding.
    bool a(int k) const { return ability && k >= 0 && k < 204 && ability[k] != 0; }
    bool detect() const { return a(34) || a(36) || a(38); }
    bool t() const { return a(13) || a(14) || a(15) || a(23); }
    bool x() const { return ipc || (c && ((a(144) && online) || ch < an)); }
    // Channel numbers start with the analog ones: with an = 4, channels 0 to 3 are analog and
    // channel 4 is the first to pass here.
    bool y() const { return (!c && dg > 0) || (c && ch >= an); }

    bool c, ipc;
    int an, dg, ai, ao, ch;
    bool off, online;
    const char *ability;
};

} // namespace

QMap<int, bool> ConfigPanelRules::atBinding(const Input &in)
{
    const Terms t(in);
    const bool device = !t.c || t.ipc;
    QMap<int, bool> s;
    s[17] = device;
    s[18] = t.ipc || (t.c && (t.a(144) || t.ch < t.an));
    s[19] = t.c && t.an != 0 && t.a(99);
    s[20] = t.ipc || (t.a(155) && t.dg != 0);
    s[21] = t.a(100) && device;
    s[22] = device;
    s[23] = !t.detect() && (t.c || t.ipc);
    s[51] = t.detect() && (t.c || t.ipc);
    s[24] = (t.a(29) || t.a(23)) && t.c && t.ao > 0;
    s[25] = t.a(203) && t.a(40) && t.c && !t.ipc;
    s[26] = t.a(192) && t.c && t.ch < t.an;
    // With an = 8 and ai = 4, channels 0 to 3 and 8 upwards pass the last test, while 4 to 7 fail
    // it.
    s[27] = (t.a(16) || t.a(17)) && (t.c || t.ipc) && (t.ch < t.ai || t.ch >= t.an);
    s[28] = t.a(16) && device && t.ao > 0;
    s[29] = (t.c || t.ipc) && (t.a(31) || t.a(175) || t.a(178));
    s[30] = device;
    s[31] = t.c || t.ipc;
    s[32] = t.c || t.ipc || !t.a(173);
    s[52] = t.c || t.ipc || t.a(173);
    s[33] = device;
    s[34] = device;
    s[43] = true;
    s[40] = !t.ipc;
    s[41] = !t.ipc;
    s[42] = !t.ipc;
    s[36] = device;
    s[37] = device;
    s[38] = device;
    return s;
}

QMap<int, bool> ConfigPanelRules::onAnswer(const Input &in, QMap<int, bool> s)
{
    const Terms t(in);
    const bool device = !t.c || t.ipc;
    const bool live = !t.off;
    // In the order the rules are applied; the X override comes after 18.
    s[19] = t.c && t.an != 0 && t.a(99) && live;
    s[23] = !t.detect() && (t.c || t.ipc) && t.t() && live;
    s[51] = t.detect() && (t.c || t.ipc) && t.t() && live;
    s[24] = (t.a(29) || t.a(23)) && t.c && t.ao >= 0;
    s[25] = t.a(203) && t.a(40) && t.c && !t.ipc && live;
    s[26] = t.a(192) && t.c && t.ch < t.an && live;
    s[27] = (t.a(16) || t.a(17)) && (t.c || t.ipc) && (t.ch < t.ai || t.ch >= t.an) && live;
    s[28] = t.a(16) && device && t.ao > 0 && live;
    s[29] = (t.c || t.ipc) && (t.a(31) || t.a(175) || t.a(178));
    s[21] = t.a(100) && device;
    s[43] = live;
    s[18] = t.x() && live;
    // Has to stay below the assignments of these five ids, which would otherwise switch them on
    // again.
    if (!t.x()) {
        for (int id : {23, 51, 27, 19, 28})
            s[id] = false;
    }
    // 32 and 52 test a(173) in opposite senses, so an answer never shows both.
    s[32] = t.a(2) && t.an != 0 && t.c && live && !t.a(173);
    s[52] = t.c && live && t.a(173);
    s[20] = t.c && live && (t.ipc || (t.a(155) && t.dg != 0 && t.ch >= t.an));
    s[31] = t.c || t.ipc;
    s[40] = t.y() && !t.ipc;
    s[41] = !t.c && !t.ipc && live;
    s[42] = t.y();
    s[36] = device && live;
    s[37] = device && live;
    s[38] = device && live;
    return s;
}
