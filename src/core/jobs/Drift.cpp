/*
 * Compares each listed panel's approved configuration in the book with its latest successful read,
 * giving one Drift per panel in the order given; driftText() words the resulting state.
 */
#include "jobs/Drift.h"

#include "book/Book.h"
#include "records/Journal.h"
#include "rules/ConfigCompare.h"

namespace zorel8z::jobs {

std::vector<Drift> drift(book::Book& book, const std::vector<int>& panels) {
    std::vector<Drift> out;
    for (int panel : panels) {
        Drift d;
        d.panel = panel;
        const std::optional<book::Entry> approved = book.approvedEntry(panel);
        std::optional<book::Entry> latest;
        // The first successful read with a stored configuration that history() yields is taken as
        // the latest; failed reads and reads without a configuration are skipped.
        for (const book::Entry& e : book.history(panel))
            if (e.operation == journal::op::kRead && e.outcome == journal::outcome::kOk && e.hasConfig) {
                latest = e;
                break;
            }
        model::PanelConfig a;
        model::PanelConfig b;
        // A missing approved entry, or one whose configuration cannot be loaded, gives NoApproved
        // before any read is looked at, and both ids then stay 0.
        if (!approved || !book.config(approved->id, a)) {
            d.state = Drift::State::NoApproved;
        } else if (!latest || !book.config(latest->id, b)) {
            d.state = Drift::State::NoRead;
        } else {
            d.approved = approved->id;
            d.latest = latest->id;
            std::vector<rules::Page> pages;
            const std::vector<rules::Page> theirs = latest->pages();
            // Only pages that both entries hold are compared, in the approved entry's order:
            // approved {Network, Users} against a read of {Users, Params} compares Users alone.
            for (rules::Page p : approved->pages())
                if (std::find(theirs.begin(), theirs.end(), p) != theirs.end())
                    pages.push_back(p);
            d.changed = compare::changedFieldNames(
                compare::onlyPages(compare::compareConfigs(a, b, rules::Mode::Remote), pages));
            d.state = d.changed.isEmpty() ? Drift::State::Same : Drift::State::Differs;
        }
        out.push_back(d);
    }
    return out;
}

QString driftText(Drift::State state) {
    switch (state) {
    case Drift::State::Same:
        return QStringLiteral("без змін");
    case Drift::State::Differs:
        return QStringLiteral("відрізняється");
    case Drift::State::NoApproved:
        return QStringLiteral("не затверджено");
    case Drift::State::NoRead:
        return QStringLiteral("не зчитано");
    }
    // Reached only for a value outside the four states, which gives an empty string.
    return QString();
}

} // namespace zorel8z::jobs
