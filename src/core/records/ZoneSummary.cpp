/*
 * Turns the zone table into the monitoring station's JSON summary. zoneCode maps each zone's type
 * and modifier to a station code. GetConfig walks groups 1..8 and lists the zones of each group by
 * position.
 */
#include "records/ZoneSummary.h"

namespace zorel8z::exporting {

QString zoneCode(const model::ZoneEntry& zone) {
    if (!zone.typeValid() || !zone.modifierValid() || zone.zoneType() != model::ZoneType::AllDay)
        return QStringLiteral("0");
    switch (zone.zoneModifier()) {
    case model::ZoneModifier::NoChange:
    case model::ZoneModifier::PanicButton:
    case model::ZoneModifier::Bypass:
    case model::ZoneModifier::Disabled:
        return QStringLiteral("6");
    case model::ZoneModifier::Fire:
        return QStringLiteral("2");
    // A silent or NoUK1 24-hour zone falls through to "0", the same as a zone of any other type.
    case model::ZoneModifier::Silent:
    case model::ZoneModifier::NoUK1:
        break;
    }
    return QStringLiteral("0");
}

QString GetConfig(const std::array<model::ZoneEntry, model::kZoneCount>& lines) {
    // Built as text so the member order is exactly the one the station export reads back.
    QString groups;
    QString gp;
    for (int g = 1; g <= 8; ++g) {
        QString zones;
        for (int z = 0; z < model::kZoneCount; ++z) {
            const model::ZoneEntry& zone = lines[z];
            if (zone.group != g)
                continue;
            if (!zones.isEmpty())
                zones += QLatin1Char(',');
            // p is the 1-based zone number: lines[0] is written as "1".
            zones += QStringLiteral("{\"p\":\"%1\",\"t\":\"%2\"}").arg(z + 1).arg(zoneCode(zone));
        }
        // Empty groups leave no trace. With zones only in groups 2 and 5, the result holds
        // "groups":[2,5] and the gp_2 and gp_5 entries, with commas only between them.
        if (zones.isEmpty())
            continue;
        if (!groups.isEmpty()) {
            groups += QLatin1Char(',');
            gp += QLatin1Char(',');
        }
        groups += QString::number(g);
        gp += QStringLiteral("{\"gp_%1\":[%2]}").arg(g).arg(zones);
    }
    return QStringLiteral("{\"device\":\"ppk\",\"groups\":[%1],\"gp\":[%2]}").arg(groups, gp);
}

} // namespace zorel8z::exporting
