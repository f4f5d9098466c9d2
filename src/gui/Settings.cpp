/*
 * Reads and writes the per-user QSettings values: the panel port's position and name, the IP
 * address and port, the verify-after-write flag, and the book's location and operator. Each
 * function opens its own QSettings under the same organisation and application names, and every
 * writer calls sync() before returning. panelPortIndex() turns a stored position and name into the
 * entry to select from the current port list.
 */
#include "Settings.h"

#include "common/Errors.h"

#include <QSettings>

namespace zorel8z::gui {

StoredSettings readSettings() {
    StoredSettings out;
    QSettings store(settings::kOrganisation, settings::kApplication);
    // Only the three values count: a store that holds nothing but the check after a write is as new.
    if (!store.contains(settings::kDefaultCom) && !store.contains(settings::kDefaultIP) &&
        !store.contains(settings::kDefaultPort))
        return out;
    // A stored "-1" (no port chosen) parses to -1. panelPortIndex() treats that as out of range
    // and so picks the last entry.
    int com = 0;
    out.defaultCom = tryStrToInt(store.value(settings::kDefaultCom).toString(), com) ? com : 0;
    out.defaultComName = store.value(settings::kDefaultComName).toString();
    out.defaultIP = store.value(settings::kDefaultIP).toString();
    int port = 0;
    const QString portText = store.value(settings::kDefaultPort).toString();
    // A missing, empty or non-numeric port falls back to 15001. Example: "abc" gives 15001, while
    // "15002" gives 15002.
    out.defaultPort = (!portText.isEmpty() && tryStrToInt(portText, port)) ? port : 15001;
    return out;
}

void writeSettings(int comIndex, const QString& ip, int port, const QString& comName) {
    QSettings store(settings::kOrganisation, settings::kApplication);
    store.setValue(settings::kDefaultCom, QString::number(comIndex));
    if (comName.isEmpty())
        store.remove(settings::kDefaultComName);
    else
        store.setValue(settings::kDefaultComName, comName);
    store.setValue(settings::kDefaultIP, ip);
    store.setValue(settings::kDefaultPort, QString::number(port));
    store.sync();
}

bool readVerifyAfterWrite() {
    QSettings store(settings::kOrganisation, settings::kApplication);
    // A missing value yields an empty string, which is not "0", so the check is on. Only a stored
    // "0" turns it off.
    return store.value(settings::kVerifyAfterWrite).toString() != QLatin1String("0");
}

void writeVerifyAfterWrite(bool on) {
    QSettings store(settings::kOrganisation, settings::kApplication);
    store.setValue(settings::kVerifyAfterWrite, on ? QStringLiteral("1") : QStringLiteral("0"));
    store.sync();
}

BookSettings readBookSettings() {
    const QSettings store(settings::kOrganisation, settings::kApplication);
    return {store.value(settings::kBookLocation).toString().trimmed(),
            store.value(settings::kBookOperator).toString().trimmed()};
}

void writeBookSettings(const BookSettings& book) {
    QSettings store(settings::kOrganisation, settings::kApplication);
    // The pairs hold references, so one loop handles both keys against their fields without
    // copying.
    const std::pair<const QString&, const QString&> values[] = {{settings::kBookLocation, book.location},
                                                                {settings::kBookOperator, book.operatorName}};
    for (const auto& [key, value] : values) {
        // A whitespace-only value counts as empty and removes the key. Other values are stored
        // trimmed, matching how readBookSettings() trims on reading.
        if (value.trimmed().isEmpty())
            store.remove(key);
        else
            store.setValue(key, value.trimmed());
    }
    store.sync();
}

int panelPortIndex(int stored, int count) {
    if (stored >= 0 && stored < count)
        return stored;
    // Example: stored 5 with 3 entries gives 2; stored 1 with 3 entries gives 1; 0 entries give
    // -1.
    return count > 0 ? count - 1 : -1;
}

int panelPortIndex(int stored, const QString& storedName, const QStringList& ports) {
    // A name found in the list wins over the position. Example: stored 3 with name "COM7" at index
    // 1 gives 1. A missing name, or an empty stored name, falls back to the position rule.
    const qsizetype byName = storedName.isEmpty() ? -1 : ports.indexOf(storedName);
    return byName >= 0 ? int(byName) : panelPortIndex(stored, int(ports.size()));
}

} // namespace zorel8z::gui

// The texts declared in Settings.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::settings {

const QString kOrganisation = QStringLiteral("QuendalSoftware");
const QString kApplication = QStringLiteral("Settings");
const QString kDefaultCom = QStringLiteral("DefaultCom");
const QString kDefaultComName = QStringLiteral("DefaultComName");
const QString kDefaultIP = QStringLiteral("DefaultIP");
const QString kDefaultPort = QStringLiteral("DefaultPort");
const QString kVerifyAfterWrite = QStringLiteral("VerifyAfterWrite");
const QString kBookLocation = QStringLiteral("Book/Location");
const QString kBookOperator = QStringLiteral("Book/Operator");

} // namespace zorel8z::gui::settings
