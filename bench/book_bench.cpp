// The panel book at an office's size: 10,000 sites and 200,000 history entries, in SQLite and in a
// PostgreSQL server started here. What the installer feels: the sites found as each letter is typed,
// and a site's history opened.
#include "book/Book.h"
#include "records/Journal.h"
#include "support/PgServer.h"
#include "support/RandomConfig.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

using namespace zorel8z;

namespace {

// Sites are numbered 1..kSites, and entry panels wrap over them, so every site gets kEntries /
// kSites = 20 history entries.
constexpr int kSites = 10000;
constexpr int kEntries = 200000;

// Each list is picked by index modulo its size: site 7 takes kTowns[7 % 6] = kTowns[1], kStreets[7
// % 5] = kStreets[2] and kKinds[7 % 5] = kKinds[2].
const QStringList kTowns = {QStringLiteral("Київ"),   QStringLiteral("Львів"),  QStringLiteral("Одеса"),
                            QStringLiteral("Харків"), QStringLiteral("Дніпро"), QStringLiteral("Вінниця")};
const QStringList kStreets = {QStringLiteral("Зелена"), QStringLiteral("Шевченка"), QStringLiteral("Соборна"),
                              QStringLiteral("Франка"), QStringLiteral("Садова")};
const QStringList kKinds = {QStringLiteral("Аптека"), QStringLiteral("Магазин"), QStringLiteral("Склад"),
                            QStringLiteral("Офіс"), QStringLiteral("Кафе")};

// All 10,000 sites and then all 200,000 entries are added inside one transaction that is committed
// at the end, so the load pays for one commit, not one per row.
void fill(book::Book& b) {
    QSqlDatabase& db = b.database();
    db.transaction();
    for (int i = 1; i <= kSites; ++i) {
        book::Site s;
        s.panel = i;
        s.name = QStringLiteral("%1 №%2").arg(kKinds[i % kKinds.size()]).arg(i);
        s.address = QStringLiteral("вул. %1, %2").arg(kStreets[i % kStreets.size()]).arg(i % 200);
        s.contact = QStringLiteral("+380 67 %1").arg(1000000 + i);
        s.group = kTowns[i % kTowns.size()];
        // The serial is i * 7 padded with zeros to 7 digits: i = 3 gives "0000021" and i = 10000
        // gives "0070000".
        s.serial = QStringLiteral("%1").arg(i * 7, 7, 10, QLatin1Char('0'));
        b.addSite(s);
    }
    // One configuration, from seed 1, is shared by every entry; e.config points at this local, so
    // it must outlive the entry loop.
    const model::PanelConfig cfg = test::RandomConfig(1).next();
    const QDateTime t0 = QDateTime::fromString(QStringLiteral("2024-01-01T08:00:00+02:00"), Qt::ISODate);
    for (int k = 0; k < kEntries; ++k) {
        book::NewEntry e;
        // k = 0 gives panel 1, k = 9999 gives panel 10000, and k = 10000 wraps back to panel 1.
        e.panel = 1 + k % kSites;
        e.time = t0.addSecs(qint64(k) * 300);
        // Every third entry (k divisible by 3) is a write; the other two are reads.
        e.operation = k % 3 == 0 ? journal::op::kWrite : journal::op::kRead;
        e.outcome = journal::outcome::kOk;
        e.link = QStringLiteral("ПЦС 10.0.0.1:15001, № ППК %1").arg(e.panel);
        e.block = QStringLiteral("1-5");
        e.changed = {QStringLiteral("Шлейфи: 3 Тип")};
        e.config = &cfg;
        b.addEntry(e);
    }
    // The commit comes before ANALYZE, so the statistics are gathered over all the rows.
    db.commit();
    // Both servers plan by their statistics: gather them, as a long-lived book has them.
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
}

// One book per store, filled once for every benchmark of that store.
book::Book& bookOf(bool server) {
    // Static per store: the first call for a store opens and fills its book, and later calls
    // return it unfilled again. The static dir keeps the SQLite file until exit.
    static std::map<bool, std::unique_ptr<book::Book>> books;
    static QTemporaryDir dir;
    auto it = books.find(server);
    if (it != books.end())
        return *it->second;
    // The QCoreApplication is created once, before any book is opened; argc and argv are static
    // because Qt requires them to stay valid for the application's lifetime.
    static int argc = 1;
    static char name[] = "book_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    // The server store gets a fresh database; the other a file in the temporary dir. An empty
    // location aborts with the server's error.
    const QString location =
        server ? test::PgServer::instance().freshDatabase() : dir.filePath(QStringLiteral("book.sqlite"));
    if (location.isEmpty()) {
        fprintf(stderr, "PostgreSQL: %s\n", qPrintable(test::PgServer::instance().error()));
        std::abort();
    }
    QString error;
    // A book that fails to open aborts the whole bench with its error message.
    std::unique_ptr<book::Book> b = book::Book::open(location, &error);
    if (!b) {
        fprintf(stderr, "%s\n", qPrintable(error));
        std::abort();
    }
    fill(*b);
    // The book is moved into the map first, and the reference points at the map's copy.
    return *(books[server] = std::move(b));
}

// Typing "шевч" one letter at a time: each prefix is one search of every field.
void BM_SearchAsYouType(benchmark::State& state) {
    // Arg(0) selects SQLite and Arg(1) PostgreSQL.
    book::Book& b = bookOf(state.range(0) != 0);
    const QString typed = QStringLiteral("шевченка, 17");
    int letter = 1;
    size_t found = 0;
    for (auto _ : state) {
        found = b.find(typed.left(letter), 200).size();
        benchmark::DoNotOptimize(found);
        // The typed text has 12 characters, so prefix lengths run 1, 2, …, 12 and then 1 again (12
        // % 12 + 1).
        letter = letter % typed.size() + 1;
    }
    state.SetLabel(state.range(0) ? "PostgreSQL" : "SQLite");
}

void BM_OpenSiteHistory(benchmark::State& state) {
    book::Book& b = bookOf(state.range(0) != 0);
    int panel = 1;
    for (auto _ : state) {
        const std::vector<book::Entry> h = b.history(panel);
        benchmark::DoNotOptimize(h.size());
        // 10000 % kSites + 1 = 1, so the history lookups cycle through every site.
        panel = panel % kSites + 1;
    }
    state.SetLabel(state.range(0) ? "PostgreSQL" : "SQLite");
}

} // namespace

// Both stores are measured in milliseconds; each repeats five times and reports only aggregates.
BENCHMARK(BM_SearchAsYouType)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_OpenSiteHistory)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
