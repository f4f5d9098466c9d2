#include "book/Schema.h"

#include "book/BookTexts.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace zorel8z::book::schema {

namespace {

// Column types differ between the two servers; everything else is the same SQL.
QString typed(QString sql, bool server) {
    sql.replace(QLatin1String("%ID%"), server ? QLatin1String("BIGSERIAL PRIMARY KEY")
                                              : QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
    sql.replace(QLatin1String("%BLOB%"), server ? QLatin1String("BYTEA") : QLatin1String("BLOB"));
    return sql;
}

// Version 1: sites, their history and the templates.
const QStringList kVersion1 = {
    QStringLiteral(
        "CREATE TABLE sites (panel INTEGER PRIMARY KEY, serial TEXT NOT NULL DEFAULT '', "
        "name TEXT NOT NULL DEFAULT '', address TEXT NOT NULL DEFAULT '', "
        "contact TEXT NOT NULL DEFAULT '', grp TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '', "
        "password TEXT, approved BIGINT NOT NULL DEFAULT 0, updated TEXT NOT NULL DEFAULT '')"),
    QStringLiteral("CREATE INDEX sites_serial ON sites (serial)"),
    QStringLiteral(
        "CREATE TABLE history (id %ID%, panel INTEGER NOT NULL DEFAULT 0, "
        "serial TEXT NOT NULL DEFAULT '', time TEXT NOT NULL, utc BIGINT NOT NULL, "
        "operator TEXT NOT NULL DEFAULT '', operation TEXT NOT NULL, link TEXT NOT NULL DEFAULT '', "
        "block TEXT NOT NULL DEFAULT '', outcome TEXT NOT NULL, message TEXT NOT NULL DEFAULT '', "
        "changed TEXT NOT NULL DEFAULT '', config %BLOB%)"),
    QStringLiteral("CREATE INDEX history_panel ON history (panel, utc)"),
    QStringLiteral("CREATE INDEX history_serial ON history (serial, utc)"),
    QStringLiteral(
        "CREATE TABLE templates (name TEXT PRIMARY KEY, pages TEXT NOT NULL, config %BLOB% NOT NULL, "
        "updated TEXT NOT NULL DEFAULT '')"),
};

// Version 2: a revision per site (an edit names the one it started from, so two people's edits of
// one site never overwrite each other), notes on history entries, and the search text of a site
// (lower-cased by the program: the servers' lower() leaves Cyrillic letters alone in SQLite).
const QStringList kVersion2 = {
    QStringLiteral("ALTER TABLE sites ADD COLUMN revision INTEGER NOT NULL DEFAULT 1"),
    QStringLiteral("ALTER TABLE sites ADD COLUMN search TEXT NOT NULL DEFAULT ''"),
    QStringLiteral("ALTER TABLE history ADD COLUMN note TEXT NOT NULL DEFAULT ''"),
};

bool run(QSqlDatabase& db, const QString& sql, QString* error) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = texts::kMigrationFailed.arg(q.lastError().text().trimmed());
    return false;
}

// The search texts of the sites that version 1 kept without one.
bool fillSearch(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT panel, serial, name, address, contact, grp, notes FROM sites"))) {
        if (error)
            *error = texts::kMigrationFailed.arg(q.lastError().text().trimmed());
        return false;
    }
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE sites SET search = ? WHERE panel = ?"));
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < 7; ++i)
            fields << q.value(i).toString();
        update.addBindValue(fields.join(QLatin1Char('\n')).toLower());
        update.addBindValue(q.value(0).toInt());
        if (!update.exec()) {
            if (error)
                *error = texts::kMigrationFailed.arg(update.lastError().text().trimmed());
            return false;
        }
    }
    return true;
}

int readVersion(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

} // namespace

int version(const QSqlDatabase& db) {
    return readVersion(db);
}

bool migrate(QSqlDatabase& db, bool server, int upTo, QString* error) {
    if (!run(db,
             QStringLiteral("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
             error))
        return false;
    // One program migrates at a time: the others wait here and then find the work done.
    const bool begun = server ? db.transaction() : run(db, QStringLiteral("BEGIN IMMEDIATE"), error);
    if (!begun) {
        if (error && error->isEmpty())
            *error = texts::kMigrationFailed.arg(db.lastError().text().trimmed());
        return false;
    }
    auto rollback = [&] {
        if (server)
            db.rollback();
        else
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    if (server && !run(db, QStringLiteral("SELECT pg_advisory_xact_lock(80081)"), error))
        return rollback();
    const int current = readVersion(db);
    if (current > kVersion) {
        if (error)
            *error = texts::kNewerSchema.arg(current).arg(kVersion);
        return rollback();
    }
    const std::vector<QStringList> steps = {kVersion1, kVersion2};
    int reached = current;
    for (int v = current + 1; v <= upTo && v <= int(steps.size()); ++v) {
        for (const QString& sql : steps[size_t(v - 1)])
            if (!run(db, typed(sql, server), error))
                return rollback();
        if (v == 2 && !fillSearch(db, error))
            return rollback();
        reached = v;
    }
    if (reached != current) {
        QSqlQuery q(db);
        q.prepare(current == 0 ? QStringLiteral("INSERT INTO meta (key, value) VALUES ('schema', ?)")
                               : QStringLiteral("UPDATE meta SET value = ? WHERE key = 'schema'"));
        q.addBindValue(QString::number(reached));
        if (!q.exec()) {
            if (error)
                *error = texts::kMigrationFailed.arg(q.lastError().text().trimmed());
            return rollback();
        }
    }
    const bool committed = server ? db.commit() : run(db, QStringLiteral("COMMIT"), error);
    if (!committed) {
        if (error && error->isEmpty())
            *error = texts::kMigrationFailed.arg(db.lastError().text().trimmed());
        return rollback();
    }
    return true;
}

} // namespace zorel8z::book::schema
