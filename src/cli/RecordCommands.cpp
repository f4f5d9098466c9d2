#include "cli/RecordCommands.h"

#include "records/Journal.h"

namespace zorel8z::cli {

int journalCommand(const Command& self, const QStringList& args) {
    Options opt;
    if (!parseOptions(args, {QStringLiteral("--json")}, {QStringLiteral("--since")}, opt) ||
        !opt.positional.isEmpty())
        return self.usageLine();
    QDateTime since;
    if (opt.has(QStringLiteral("--since"))) {
        since = journal::parseSince(opt.value(QStringLiteral("--since")));
        if (!since.isValid())
            return usageLine(QStringLiteral("--since: потрібна дата РРРР-ММ-ДД або РРРР-ММ-ДД ГГ:ХХ"));
    }
    const bool json = opt.has(QStringLiteral("--json"));
    // Newest first, as read from the end of the journal: a journal of any size prints at once.
    // Each record on its one line: describe() makes every control visible, the JSON form escapes
    // them, and print() catches what JSON leaves as it is (DEL, C1, bidirectional controls).
    journal::Journal().newestFirst([&](const journal::Record& r) {
        if (!since.isValid() || r.time >= since)
            print(stdout,
                  (json ? QString::fromUtf8(journal::toLine(r)) : journal::describe(r)) + QLatin1Char('\n'));
        return true;
    });
    return kDone;
}

} // namespace zorel8z::cli
