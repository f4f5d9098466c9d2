#include "sim/GeneratedPanel.h"

#include <initializer_list>
#include <set>

namespace zorel8z::sim {

namespace {

using model::ZoneModifier;
using model::ZoneType;

// SplitMix64: its output is fixed by the seed alone on every platform and library, unlike the
// standard distributions, and it needs no state worth keeping.
class Stream {
  public:
    Stream(quint32 seed, quint16 number, quint64 purpose)
        : m_state(quint64(seed) * 0x9E3779B97F4A7C15ULL ^ (quint64(number) << 20) ^ purpose) {}

    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int pick(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    bool chance(int percent) { return pick(0, 99) < percent; }
    template <typename T> T among(std::initializer_list<T> items) {
        return *(items.begin() + pick(0, int(items.size()) - 1));
    }

    QString digits(int count, bool leadingZero = true) {
        QString s;
        for (int k = 0; k < count; ++k)
            s += QChar('0' + pick(k == 0 && !leadingZero ? 1 : 0, 9));
        return s;
    }
    QString hex(int count) {
        static const char kHex[] = "0123456789ABCDEF";
        QString s;
        for (int k = 0; k < count; ++k)
            s += QLatin1Char(kHex[pick(0, 15)]);
        return s;
    }
    // An address that names a host: the first group is never 0.
    QString address() {
        QStringList groups;
        for (int k = 0; k < 4; ++k)
            groups << QString::number(pick(k == 0 ? 1 : 0, k == 0 ? 223 : 255))
                          .rightJustified(3, QLatin1Char('0'));
        return groups.join(QLatin1Char('.'));
    }
    // Letters, digits and a few marks a form has to escape, never a blank at either end.
    QString apn() {
        static const QString kEnds =
            QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        static const QString kInside = kEnds + QStringLiteral(".-_ +&%=:/");
        const int length = pick(1, model::widths::apn);
        QString s;
        for (int k = 0; k < length; ++k) {
            const QString& from = (k == 0 || k == length - 1) ? kEnds : kInside;
            s += from[pick(0, int(from.size()) - 1)];
        }
        return s;
    }

  private:
    quint64 m_state;
};

// Separate streams, so that the password does not depend on how much the configuration draws.
constexpr quint64 kConfigStream = 0xC0F16ULL;
constexpr quint64 kPasswordStream = 0x9A55ULL;

// The modifiers the zone rules let each type carry.
int modifierFor(Stream& rng, ZoneType type) {
    if (rng.chance(50))
        return int(ZoneModifier::NoChange);
    switch (type) {
    case ZoneType::AllDay:
        return int(rng.among(
            {ZoneModifier::PanicButton, ZoneModifier::Bypass, ZoneModifier::Disabled, ZoneModifier::Fire}));
    case ZoneType::EntryPoint:
    case ZoneType::EntryPath:
        return int(rng.among({ZoneModifier::Silent, ZoneModifier::Bypass, ZoneModifier::Disabled}));
    case ZoneType::Normal:
        break;
    }
    return int(rng.among({ZoneModifier::Bypass, ZoneModifier::Disabled, ZoneModifier::NoUK1}));
}

// One entry point at most per group, and an entry path only behind one.
void generateZones(Stream& rng, model::PanelConfig& cfg) {
    const int groups = rng.pick(1, 8);
    std::set<int> withEntryPoint;
    for (model::ZoneEntry& zone : cfg.lines) {
        zone.group = rng.pick(1, groups);
        const int roll = rng.pick(0, 9);
        ZoneType type = ZoneType::Normal;
        if (roll >= 6 && roll <= 7) {
            type = ZoneType::AllDay;
        } else if (roll == 8 && withEntryPoint.insert(zone.group).second) {
            type = ZoneType::EntryPoint;
        } else if (roll == 9 && withEntryPoint.count(zone.group)) {
            type = ZoneType::EntryPath;
        }
        zone.type = int(type);
        zone.modifier = modifierFor(rng, type);
    }
}

int zoneGroup(Stream& rng, const model::PanelConfig& cfg) {
    return cfg.lines[size_t(rng.pick(0, model::kZoneCount - 1))].group;
}

// Distinct even numbers from 1000 up: no leading zero, no two a duress step apart, never 9999.
void generateUsers(Stream& rng, model::PanelConfig& cfg) {
    std::set<int> taken;
    for (model::UserEntry& user : cfg.users) {
        user.group = QString::number(zoneGroup(rng, cfg));
        if (rng.chance(25)) {
            user.password = QStringLiteral("0000");
            continue;
        }
        int value = 0;
        do
            value = 2 * rng.pick(500, 4999);
        while (!taken.insert(value).second);
        user.password = QString::number(value);
    }
}

// Each input serves a group that has a zone, and the two never the same group.
void generateSetInputs(Stream& rng, model::PanelConfig& cfg) {
    for (model::SetInput* in : {&cfg.Set1, &cfg.Set2}) {
        in->group = rng.chance(30) ? 0 : zoneGroup(rng, cfg);
        if (in == &cfg.Set2 && in->group == cfg.Set1.group)
            in->group = 0;
        in->indicator = in->group > 0 && rng.chance(50);
    }
}

void generateKeyCodes(Stream& rng, model::PanelConfig& cfg) {
    std::set<QString> taken{model::kEmptyKeyCode};
    for (QString& code : cfg.UVICode) {
        if (rng.chance(50)) {
            code = model::kEmptyKeyCode;
            continue;
        }
        do
            code = rng.hex(model::kKeyCodeLength);
        while (!taken.insert(code).second);
    }
}

} // namespace

QString generatedPassword(quint32 seed, quint16 number) {
    Stream rng(seed, number, kPasswordStream);
    return rng.digits(model::widths::pwd, false);
}

model::PanelConfig generatedConfig(quint32 seed, quint16 number) {
    Stream rng(seed, number, kConfigStream);
    model::PanelConfig cfg;
    cfg.numPPK = number;
    cfg.serverIP = rng.address();
    cfg.serverPort = rng.pick(1024, 65535);
    cfg.apn = rng.apn();
    cfg.apn2 = rng.apn();
    cfg.pwd = generatedPassword(seed, number);
    generateZones(rng, cfg);
    generateUsers(rng, cfg);
    cfg.PwdLev1 = rng.digits(model::widths::fiveDigits, false);
    cfg.PwdLev2 = rng.digits(model::widths::fiveDigits);
    cfg.LowLevelV = QString::number(rng.pick(10500, 11800));
    cfg.HiLevelV = QString::number(rng.pick(13500, 14800));
    cfg.ppkType = rng.pick(0, 1);
    cfg.timeDelay = rng.pick(model::ranges::timeDelay.min, model::ranges::timeDelay.max);
    cfg.timeDelay2 = rng.pick(model::ranges::timeDelay.min, model::ranges::timeDelay.max);
    cfg.UKworkTime = rng.pick(model::ranges::UKworkTime.min, model::ranges::UKworkTime.max);
    cfg.UKon = rng.pick(model::ranges::UKon.min, model::ranges::UKon.max);
    cfg.UKoff = rng.pick(model::ranges::UKoff.min, model::ranges::UKoff.max);
    cfg.UKinvert = rng.pick(0, 1);
    generateSetInputs(rng, cfg);
    generateKeyCodes(rng, cfg);
    cfg.redIP = rng.address();
    cfg.redPort = rng.pick(1024, 65535);
    return cfg;
}

} // namespace zorel8z::sim
