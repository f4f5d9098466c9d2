#pragma once

#include <QString>
#include <QStringList>

namespace zorel8z::gui {

// The three values that outlive a run, in the per-user settings store.
struct StoredSettings {
    int defaultCom = 0;
    // The panel port's name beside its position: a list that follows plugged devices may hold another
    // device at that position by the next start. Empty: none stored.
    QString defaultComName;
    QString defaultIP = QStringLiteral("127.000.000.001");
    int defaultPort = 15001;
};

namespace settings {
extern const QString kOrganisation;
extern const QString kApplication;
extern const QString kDefaultCom;
extern const QString kDefaultComName;
extern const QString kDefaultIP;
extern const QString kDefaultPort;
extern const QString kVerifyAfterWrite;
extern const QString kBookLocation;
extern const QString kBookOperator;
} // namespace settings

// Nothing stored yet: the defaults. Stored but a value missing: "DefaultIP" empties the field,
// "DefaultPort" gives 15001, and a "DefaultCom" that is not a whole number counts as 0.
StoredSettings readSettings();
// Each value is written as a string; a store that cannot be written loses them silently. An empty
// `comName` removes the stored name: the position alone then chooses.
void writeSettings(int comIndex, const QString& ip, int port, const QString& comName = QString());

// "Перевіряти після запису": on unless turned off and stored so. Written when the user switches it.
bool readVerifyAfterWrite();
void writeVerifyAfterWrite(bool on);

// The panel book the window records into: where it is (empty: the default, unless ZOREL8Z_BOOK says
// otherwise) and whom its history names (empty: the system user). Read at start; written when the
// installer chooses another book and it opens.
struct BookSettings {
    QString location;
    QString operatorName;
};
BookSettings readBookSettings();
// An empty value removes the stored one: the default stands again.
void writeBookSettings(const BookSettings& book);

// The panel-port entry to choose at start: the stored position when the list has it, else the last
// entry, else none (-1).
int panelPortIndex(int stored, int count);
// The same, except that a stored name present in `ports` chooses its own entry wherever it now is.
int panelPortIndex(int stored, const QString& storedName, const QStringList& ports);

} // namespace zorel8z::gui
