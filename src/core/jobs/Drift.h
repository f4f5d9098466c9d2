#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zorel8z::book {
class Book;
}

namespace zorel8z::jobs {

// How a panel's latest read stands against its approved configuration.
struct Drift {
    enum class State { Same, Differs, NoApproved, NoRead };
    int panel = 0;
    State state = State::NoRead;
    qint64 approved = 0; // the approved entry
    qint64 latest = 0;   // the latest successful read
    QStringList changed; // "Page: caption" of the differing fields; never a value
};

// Each panel's latest read (whole or of the station's four blocks) against its approved entry, on
// the pages both hold.
std::vector<Drift> drift(book::Book& book, const std::vector<int>& panels);

// "без змін", "відрізняється", "не затверджено", "не зчитано".
QString driftText(Drift::State state);

} // namespace zorel8z::jobs
