/*
 * Keeps a book of panel sites, a history of reads and writes with their configurations, and named
 * templates in an SQL database: an SQLite file, or a PostgreSQL server when the location is a
 * postgres URL. Book::open picks the driver, prepares the file or the connection options, opens
 * the database and migrates its schema before handing the book out. Every later call runs prepared
 * queries on that one named connection, which the destructor removes. Sites carry a revision that
 * each edit and approval raises, so an edit started from an older revision misses. History entries
 * may hold a packed configuration, and a site's approved field names one of them; importRecords
 * copies the older journal and archive files in once per machine, in one transaction.
 */
#include "book/Book.h"

#include "book/Schema.h"
#include "book/Secrets.h"
#include "common/Ui.h"
#include "platform/DataFolder.h"
#include "protocol/ConfigFile.h"
#include "protocol/TController.h"
#include "records/Archive.h"
#include "records/Journal.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace zorel8z::book {

namespace {

// A Ui that keeps the last message instead of showing it, so a failed load can hand its text back
// as an error string.
class QuietUi : public Ui {
  public:
    void showMessage(MsgIcon, const QString& text) override { told = text; }
    QString told;
};

// Indexed by a page's integer value, so pagesText and parsePages rely on Page(0) being network
// through Page(4) being keys, in this order.
const QStringList kPageWords = {QStringLiteral("network"), QStringLiteral("users"), QStringLiteral("zones"),
                                QStringLiteral("params"), QStringLiteral("keys")};

// Each Book needs its own Qt connection name. The counter is atomic, so books opened on different
// threads still get different names: "zorel8z-book-0", then "zorel8z-book-1".
QString connectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("zorel8z-book-%1").arg(counter.fetchAndAddRelaxed(1));
}

bool isServer(const QString& location) {
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// Packs with a default-constructed TController, the same kind unpackConfig loads with, so content
// packed here loads back there.
QByteArray packConfig(const model::PanelConfig& cfg) {
    return model::configFileContent(controller::TController(), cfg);
}

// Loads into a scratch config, so `cfg` is left untouched when the content does not load; the
// loader's message becomes `error`.
bool unpackConfig(const QByteArray& content, model::PanelConfig& cfg, QString* error) {
    QuietUi ui;
    model::PanelConfig out;
    if (!model::loadConfigFileContent(controller::TController(), content, out, ui)) {
        if (error)
            *error = ui.told;
        return false;
    }
    cfg = out;
    return true;
}

// The current local time with its UTC offset in ISO form, for example "2025-03-01T14:30:05+02:00",
// so it parses back as the same moment.
QString nowText() {
    return QDateTime::currentDateTime()
        .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
        .toString(Qt::ISODate);
}

// The text searched for a site: every field, lower-cased by Qt (the databases' own lower() leaves
// Cyrillic letters as they are).
QString searchText(const Site& s) {
    // The panel number is part of the text, so searching for "1201" also finds the site by its
    // number.
    return QStringList{QString::number(s.panel), s.serial, s.name, s.address, s.contact, s.group, s.notes}
        .join(QLatin1Char('\n'))
        .toLower();
}

// A text for a NOT NULL column: Qt binds a null QString as NULL.
QString text(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// LIKE with our escape character: a user's "%" or "_" is searched for, not a wildcard.
QString likePattern(const QString& text) {
    QString escaped = text.toLower();
    // "!" is doubled first, so the escapes added after it are not escaped again; "50%_!" becomes
    // "%50!%!_!!%".
    escaped.replace(QLatin1Char('!'), QLatin1String("!!"));
    escaped.replace(QLatin1Char('%'), QLatin1String("!%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("!_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// siteFrom reads these columns by index in this order, so a change to one needs a change to the
// other.
const char* const kSiteColumns =
    "panel, serial, name, address, contact, grp, notes, password, approved, revision, updated";

Site siteFrom(const QSqlQuery& q) {
    Site s;
    s.panel = q.value(0).toInt();
    s.serial = q.value(1).toString();
    s.name = q.value(2).toString();
    s.address = q.value(3).toString();
    s.contact = q.value(4).toString();
    s.group = q.value(5).toString();
    s.notes = q.value(6).toString();
    // The stored password never leaves the table here: a site only tells whether one is stored,
    // and null or empty counts as none.
    s.hasPassword = !q.value(7).isNull() && !q.value(7).toString().isEmpty();
    s.approved = q.value(8).toLongLong();
    s.revision = q.value(9).toInt();
    s.updated = QDateTime::fromString(q.value(10).toString(), Qt::ISODate);
    return s;
}

// entryFrom reads these by index. Column 14, utc, is also the position history() sorts by, and
// "(config IS NOT NULL)" tells whether a configuration is stored without reading it.
const char* const kEntryColumns =
    "id, panel, serial, time, operator, operation, link, block, outcome, message, "
    "changed, note, (config IS NOT NULL), utc";

Entry entryFrom(const QSqlQuery& q, qint64 approved) {
    Entry e;
    e.id = q.value(0).toLongLong();
    e.panel = q.value(1).toInt();
    e.serial = q.value(2).toString();
    e.time = QDateTime::fromString(q.value(3).toString(), Qt::ISODate);
    e.operatorName = q.value(4).toString();
    e.operation = q.value(5).toString();
    e.link = q.value(6).toString();
    e.block = q.value(7).toString();
    e.outcome = q.value(8).toString();
    e.message = q.value(9).toString();
    const QString changed = q.value(10).toString();
    // An empty text gives an empty list rather than a list holding one empty string.
    e.changed = changed.isEmpty() ? QStringList() : changed.split(QLatin1Char('\n'));
    e.note = q.value(11).toString();
    e.hasConfig = q.value(12).toBool();
    // `approved` is the id the site has approved. 0 means none, so no entry is marked approved
    // against 0.
    e.approved = approved != 0 && e.id == approved;
    return e;
}

// The panel number of a journal key "station:127.0.0.1:15001/1201"; 0 for any other.
int stationPanelOf(const QString& key) {
    if (!key.startsWith(QLatin1String("station:")))
        return 0;
    return key.mid(key.lastIndexOf(QLatin1Char('/')) + 1).toInt();
}

} // namespace

// On Windows only, a throwaway SQLite connection is added and removed so the driver plugin is
// loaded now. The inner scope drops the handle before removeDatabase, which expects no handle of
// that connection to be alive.
void loadDriversEarly() {
#ifdef _WIN32
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("zorel8z-preload"));
        (void)db;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("zorel8z-preload"));
#endif
}

// All five pages in the order of their values, which is also the order parsePages sorts into.
std::vector<rules::Page> allPages() {
    return {rules::Page::Network, rules::Page::Users, rules::Page::Zones, rules::Page::Params,
            rules::Page::Keys};
}

// {Network, Zones} gives "network,zones".
QString pagesText(const std::vector<rules::Page>& pages) {
    QStringList words;
    for (rules::Page p : pages)
        words << kPageWords.at(int(p));
    return words.join(QLatin1Char(','));
}

// Accepts words in any case with spaces around them, drops repeats and sorts: "
// Zones,network,zones" gives {Network, Zones}. An unknown word, or no word at all, fails and
// leaves `pages` as it was.
bool parsePages(const QString& text, std::vector<rules::Page>& pages) {
    std::vector<rules::Page> out;
    for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int index = kPageWords.indexOf(raw.trimmed().toLower());
        if (index < 0)
            return false;
        const auto page = rules::Page(index);
        if (std::find(out.begin(), out.end(), page) == out.end())
            out.push_back(page);
    }
    if (out.empty())
        return false;
    std::sort(out.begin(), out.end());
    pages = out;
    return true;
}

// Each listed page is copied from `from`; pages not listed keep what `to` had.
void takePages(model::PanelConfig& to, const model::PanelConfig& from,
               const std::vector<rules::Page>& pages) {
    for (rules::Page page : pages) {
        archive::takePage(to, from, page);
        if (page == rules::Page::Network) {
            // The window shows the redundant server on the network page: it goes with it.
            to.redIP = from.redIP;
            to.redPort = from.redPort;
        }
    }
}

// A template carries pages of settings, not the panel's identity, so the panel number and password
// of `to` survive the copy.
void applyTemplate(model::PanelConfig& to, const model::PanelConfig& from,
                   const std::vector<rules::Page>& pages) {
    const int number = to.numPPK;
    const QString password = to.pwd;
    takePages(to, from, pages);
    to.numPPK = number;
    to.pwd = password;
}

// A numeric block 1 to 4 names one page (block 2 gives Users), and "1-4" names the four station
// pages. Any other block, such as "5", "1-5" or empty, counts as all five pages.
std::vector<rules::Page> Entry::pages() const {
    bool number = false;
    const int b = block.toInt(&number);
    if (number && b >= 1 && b <= 4)
        return {rules::Page(b - 1)};
    // The four blocks a station carries, read as one (a job over many panels).
    if (block == QLatin1String("1-4"))
        return {rules::Page::Network, rules::Page::Users, rules::Page::Zones, rules::Page::Params};
    return allPages();
}

// The operator starts as the account running the program; addEntry uses it for entries that give
// no operator name.
Book::Book(Kind kind, QString location, QString connection)
    : m_kind(kind), m_location(std::move(location)), m_connection(std::move(connection)),
      m_operator(systemUser()) {}

// The connection is closed and its handle released before removeDatabase, which would otherwise
// find the connection still in use.
Book::~Book() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

// Empty when there is no data folder, and open then fails with kNoDataFolder.
QString Book::defaultLocation() {
    const QString folder = dataFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("book.sqlite"));
}

// First match wins: an explicit option, then the ZOREL8Z_BOOK environment variable, then the
// configured location, then the default file in the data folder.
QString Book::choose(const QString& option, const QString& configured) {
    if (!option.isEmpty())
        return option;
    const QString variable = qEnvironmentVariable("ZOREL8Z_BOOK");
    if (!variable.isEmpty())
        return variable;
    if (!configured.isEmpty())
        return configured;
    return defaultLocation();
}

QString Book::shown(const QString& location) {
    if (!isServer(location))
        return location;
    QUrl url(location);
    if (!url.password().isEmpty())
        url.setPassword(QStringLiteral("****"));
    return url.toString();
}

// Tries USER, then USERNAME, then LOGNAME. On Windows, when none of them is set, the name stays
// empty.
QString Book::systemUser() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
#ifndef _WIN32
    // A service or a cron job may run without these: the account itself names the operator.
    if (name.isEmpty())
        if (const passwd* pw = ::getpwuid(::geteuid()))
            name = QString::fromLocal8Bit(pw->pw_name);
#endif
    return name;
}

// Returns a book only when the database opened and its schema migrated to `upTo`; otherwise it
// returns nullptr with `error` set. On every failure the unique_ptr destroys the half-made book,
// and its destructor removes the connection again.
std::unique_ptr<Book> Book::open(const QString& location, QString* error, int upTo) {
    // Connection failures are reported together with the shown location, with any password hidden.
    auto fail = [&](const QString& why) {
        if (error)
            *error = texts::kUnreachable.arg(shown(location), why);
        return nullptr;
    };
    if (location.isEmpty())
        return fail(zorel8z::texts::kNoDataFolder);
    const bool server = isServer(location);
    std::unique_ptr<Book> book(
        new Book(server ? Kind::PostgreSQL : Kind::SQLite, location, connectionName()));
    if (server) {
        const QUrl url(location);
        // The database name is the path without its leading slash, so the path needs at least two
        // characters, as in "/book".
        if (!url.isValid() || url.host().isEmpty() || url.path().size() < 2)
            return fail(texts::kBadAddress);
        book->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), book->m_connection);
        book->m_db.setHostName(url.host());
        // 5432 when the URL names no port.
        book->m_db.setPort(url.port(5432));
        book->m_db.setDatabaseName(url.path().mid(1));
        book->m_db.setUserName(url.userName());
        book->m_db.setPassword(url.password());
        // A server that does not answer must not hold the program up.
        QStringList options{QStringLiteral("connect_timeout=5")};
        const QUrlQuery query(url);
        // URL query items such as "?sslmode=require" become driver options after the timeout, all
        // joined by ";".
        for (const auto& item : query.queryItems(QUrl::FullyDecoded))
            options << item.first + QLatin1Char('=') + item.second;
        book->m_db.setConnectOptions(options.join(QLatin1Char(';')));
    } else {
        const QFileInfo info(location);
        QString why;
        // The folder that holds the file is created readable by its owner only.
        if (!makePrivateFolder(info.absolutePath(), &why))
            return fail(why);
        if (info.exists() && !info.isFile())
            return fail(texts::kNotAFile);
        // The book holds configurations: readable by its owner only from its first byte.
        if (!info.exists() && !writePrivateFile(location, QByteArray(), &why))
            return fail(why);
        book->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), book->m_connection);
        book->m_db.setDatabaseName(location);
        // The window and the tool may write at once: wait for the other's transaction.
        book->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    // An invalid handle means the driver plugin could not be loaded.
    if (!book->m_db.isValid())
        return fail(texts::kNoDriver.arg(server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE")));
    if (!book->m_db.open())
        return fail(book->m_db.lastError().text().simplified());
    if (server) {
        // The server's notices ("already exists, skipping") are not for the installer's eyes.
        QSqlQuery(book->m_db).exec(QStringLiteral("SET client_min_messages TO warning"));
    } else {
        QSqlQuery q(book->m_db);
        // WAL lets readers go on while another connection writes, and synchronous=NORMAL syncs to
        // disk less often than FULL.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    QString why;
    // Migration errors are returned as they are, not wrapped with the location like the connection
    // failures above.
    if (!book->migrate(upTo, &why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return book;
}

bool Book::migrate(int upTo, QString* error) {
    return schema::migrate(m_db, m_kind == Kind::PostgreSQL, upTo, error);
}

int Book::schemaVersion() const {
    return schema::version(m_db);
}

// Wraps the driver's last error message in the book's database error text.
Result Book::failed(const QSqlQuery& q) {
    return Result::fail(Status::Failed, texts::kDatabaseError.arg(q.lastError().text().trimmed()));
}

// Sites.

Result Book::addSite(const Site& site, const std::optional<QString>& password) {
    // Panel numbers outside 1 to numPPK's maximum are refused before the database is touched. An
    // absent or empty password stores NULL.
    if (site.panel < 1 || site.panel > model::ranges::numPPK.max)
        return Result::fail(Status::Refused, texts::kBadPanel.arg(site.panel));
    QString stored;
    if (password && !password->isEmpty()) {
        QString why;
        stored = encryptSecret(*password, &why);
        if (stored.isEmpty())
            return Result::fail(Status::Failed, why);
    }
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("INSERT INTO sites (panel, serial, name, address, contact, grp, notes, password, "
                       "approved, revision, updated, search) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 1, ?, ?)"));
    q.addBindValue(site.panel);
    q.addBindValue(text(site.serial));
    q.addBindValue(text(site.name));
    q.addBindValue(text(site.address));
    q.addBindValue(text(site.contact));
    q.addBindValue(text(site.group));
    q.addBindValue(text(site.notes));
    // A typed null string binds as NULL, meaning no password.
    q.addBindValue(stored.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(stored));
    q.addBindValue(nowText());
    q.addBindValue(searchText(site));
    if (!q.exec()) {
        // The insert's error text is not examined. If a site with that number exists now, the
        // failure is reported as Exists; otherwise it is a database failure.
        if (this->site(site.panel))
            return Result::fail(Status::Exists, texts::kSiteExists.arg(site.panel));
        return failed(q);
    }
    return Result::done();
}

// A negative revision applies the edit over whatever revision is current. A non-negative one must
// match, checked here and again in the UPDATE's WHERE, which also catches a change landing between
// this read and the write. Only fields present in `change` are replaced; the rest are written back
// as they were read.
Result Book::editSite(int panel, const SiteChange& change, int revision) {
    std::optional<Site> now = site(panel);
    if (!now)
        return Result::fail(Status::NotFound, texts::kNoSite.arg(panel));
    if (revision >= 0 && now->revision != revision)
        return Result::fail(Status::Conflict, texts::kConflict.arg(panel));
    Site s = *now;
    if (change.serial)
        s.serial = *change.serial;
    if (change.name)
        s.name = *change.name;
    if (change.address)
        s.address = *change.address;
    if (change.contact)
        s.contact = *change.contact;
    if (change.group)
        s.group = *change.group;
    if (change.notes)
        s.notes = *change.notes;
    QString passwordSet;
    // The password column is updated only when the change carries one: an empty password clears it
    // to NULL, any other is stored encrypted.
    if (change.password) {
        passwordSet = QStringLiteral(", password = ?");
    }
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("UPDATE sites SET serial = ?, name = ?, address = ?, contact = ?, grp = ?, notes = ?, "
                       "updated = ?, search = ?, revision = revision + 1%1 WHERE panel = ? AND revision = ?")
            .arg(passwordSet));
    q.addBindValue(text(s.serial));
    q.addBindValue(text(s.name));
    q.addBindValue(text(s.address));
    q.addBindValue(text(s.contact));
    q.addBindValue(text(s.group));
    q.addBindValue(text(s.notes));
    q.addBindValue(nowText());
    q.addBindValue(searchText(s));
    // Bound in placeholder order: the password's "?" follows search and comes before the two WHERE
    // values.
    if (change.password) {
        if (change.password->isEmpty()) {
            q.addBindValue(QVariant(QMetaType(QMetaType::QString)));
        } else {
            QString why;
            const QString stored = encryptSecret(*change.password, &why);
            if (stored.isEmpty())
                return Result::fail(Status::Failed, why);
            q.addBindValue(stored);
        }
    }
    q.addBindValue(panel);
    // The revision this edit started from: a change made in between by anyone makes it miss.
    q.addBindValue(revision >= 0 ? revision : now->revision);
    if (!q.exec())
        return failed(q);
    // No row changed: either the site was removed in the meantime (NotFound) or its revision moved
    // on (Conflict).
    if (q.numRowsAffected() != 1) {
        if (!site(panel))
            return Result::fail(Status::NotFound, texts::kNoSite.arg(panel));
        return Result::fail(Status::Conflict, texts::kConflict.arg(panel));
    }
    return Result::done();
}

Result Book::removeSite(int panel) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM sites WHERE panel = ?"));
    q.addBindValue(panel);
    if (!q.exec())
        return failed(q);
    if (q.numRowsAffected() != 1)
        return Result::fail(Status::NotFound, texts::kNoSite.arg(panel));
    return Result::done();
}

// `where` is SQL pasted into the statement, and `values` are bound to its "?" in order. Rows come
// sorted by group, then panel number; a limit of 0 or less means no limit. A failed query gives an
// empty list, the same as no match.
std::vector<Site> Book::selectSites(const QString& where, const QVariantList& values, int limit) {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT %1 FROM sites").arg(QLatin1String(kSiteColumns));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY grp, panel");
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    std::vector<Site> out;
    if (!q.exec())
        return out;
    while (q.next())
        out.push_back(siteFrom(q));
    return out;
}

std::optional<Site> Book::site(int panel) {
    std::vector<Site> s = selectSites(QStringLiteral("panel = ?"), {panel}, 1);
    return s.empty() ? std::nullopt : std::optional<Site>(s.front());
}

// An empty serial matches nothing, rather than every site stored without a serial.
std::optional<Site> Book::siteBySerial(const QString& serial) {
    std::vector<Site> s =
        serial.isEmpty() ? std::vector<Site>() : selectSites(QStringLiteral("serial = ?"), {serial}, 1);
    return s.empty() ? std::nullopt : std::optional<Site>(s.front());
}

std::vector<Site> Book::sites(const QString& group) {
    if (group.isEmpty())
        return selectSites(QString(), {}, 0);
    return selectSites(QStringLiteral("grp = ?"), {group}, 0);
}

// Blank text lists all sites up to the limit. Otherwise the match is case-insensitive on any part
// of the search column, which holds searchText's lower-cased fields.
std::vector<Site> Book::find(const QString& text, int limit) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return selectSites(QString(), {}, limit);
    return selectSites(QStringLiteral("search LIKE ? ESCAPE '!'"), {likePattern(t)}, limit);
}

// One entry per distinct group. Sites with no group give "".
QStringList Book::groups() {
    QSqlQuery q(m_db);
    QStringList out;
    if (q.exec(QStringLiteral("SELECT DISTINCT grp FROM sites ORDER BY grp")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// Gives nullopt when there is no site, no stored password, or the query fails. Decryption problems
// are reported through `error`.
std::optional<QString> Book::password(int panel, QString* error) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT password FROM sites WHERE panel = ?"));
    q.addBindValue(panel);
    if (!q.exec() || !q.next() || q.value(0).isNull() || q.value(0).toString().isEmpty())
        return std::nullopt;
    return decryptSecret(q.value(0).toString(), error);
}

QString Book::encryptSecret(const QString& plain, QString* error) {
    // The embedded book is the owner's file; the shared one is read by everyone the server lets in.
    if (m_kind == Kind::SQLite)
        return QStringLiteral("plain:") + plain;
    // addSite and editSite treat an empty result as a failure, with the reason in `error`.
    return secrets::encrypt(plain, error);
}

// The prefix is checked whatever kind the book is, so a "plain:" value reads back in either kind.
// mid(6) drops the six characters of "plain:".
std::optional<QString> Book::decryptSecret(const QString& stored, QString* error) {
    if (stored.startsWith(QLatin1String("plain:")))
        return stored.mid(6);
    return secrets::decrypt(stored, error);
}

// History.

Result Book::addEntry(const NewEntry& e, qint64* id) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "INSERT INTO history (panel, serial, time, utc, operator, operation, link, block, "
        "outcome, message, changed, note, config) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)"));
    q.addBindValue(e.panel);
    q.addBindValue(text(e.serial));
    // With its offset, so the entry reads back as the same moment wherever the book is opened.
    q.addBindValue(e.time.toOffsetFromUtc(e.time.offsetFromUtc()).toString(Qt::ISODate));
    // The utc column holds milliseconds since the epoch. history() sorts by it, because texts with
    // different offsets do not sort as moments.
    q.addBindValue(e.time.toMSecsSinceEpoch());
    // An entry that gives no operator name gets the account the book was opened under.
    q.addBindValue(text(e.operatorName.isEmpty() ? m_operator : e.operatorName));
    q.addBindValue(text(e.operation));
    q.addBindValue(text(e.link));
    q.addBindValue(text(e.block));
    q.addBindValue(text(e.outcome));
    q.addBindValue(text(e.message));
    // Changed lines are joined with newlines; entryFrom splits them back.
    q.addBindValue(text(e.changed.join(QLatin1Char(0x0a))));
    // A typed null byte array binds as NULL when the entry has no configuration.
    q.addBindValue(e.config ? QVariant(packConfig(*e.config)) : QVariant(QMetaType(QMetaType::QByteArray)));
    if (!q.exec())
        return failed(q);
    if (id) {
        *id = q.lastInsertId().toLongLong();
        if (*id == 0) {
            // Some drivers hand no id back: the newest row is this one within the statement's connection.
            QSqlQuery last(m_db);
            if (last.exec(QStringLiteral("SELECT MAX(id) FROM history")) && last.next())
                *id = last.value(0).toLongLong();
        }
    }
    return Result::done();
}

// Lists the entries of the panel number, plus, when the site has a serial, entries stored with
// that serial and panel 0, such as reads made before the panel had a number in the book. When the
// site is not found, approved is 0 and only panel-number entries are listed.
std::vector<Entry> Book::history(int panel, int limit) {
    std::vector<Entry> out;
    const std::optional<Site> s = site(panel);
    const qint64 approved = s ? s->approved : 0;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT %1 FROM history WHERE panel = ?").arg(QLatin1String(kEntryColumns));
    const bool bySerial = s && !s->serial.isEmpty();
    if (bySerial)
        sql += QStringLiteral(" UNION SELECT %1 FROM history WHERE serial = ? AND panel = 0")
                   .arg(QLatin1String(kEntryColumns));
    // Newest first by the moment itself; entries of one millisecond in the order they were added.
    sql = QStringLiteral("SELECT * FROM (%1) AS h ORDER BY 14 DESC, 1 DESC").arg(sql);
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    q.prepare(sql);
    q.addBindValue(panel);
    if (bySerial)
        q.addBindValue(s->serial);
    if (!q.exec())
        return out;
    while (q.next())
        out.push_back(entryFrom(q, approved));
    return out;
}

// Looked up alone, an entry learns whether it is approved from the site of its own panel number.
// An entry with panel 0 stays unapproved here.
std::optional<Entry> Book::entry(qint64 id) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT %1 FROM history WHERE id = ?").arg(QLatin1String(kEntryColumns)));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    Entry e = entryFrom(q, 0);
    if (e.panel != 0)
        if (const std::optional<Site> s = site(e.panel))
            e.approved = s->approved == e.id;
    return e;
}

// Keeps three failures apart: no such entry, an entry without a configuration, and content that
// does not load.
bool Book::config(qint64 id, model::PanelConfig& cfg, QString* error) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT config FROM history WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) {
        if (error)
            *error = texts::kNoEntry.arg(id);
        return false;
    }
    if (q.value(0).isNull()) {
        if (error)
            *error = texts::kNoConfig.arg(id);
        return false;
    }
    return unpackConfig(q.value(0).toByteArray(), cfg, error);
}

Result Book::setNote(qint64 id, const QString& note) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE history SET note = ? WHERE id = ?"));
    q.addBindValue(text(note));
    q.addBindValue(id);
    if (!q.exec())
        return failed(q);
    if (q.numRowsAffected() != 1)
        return Result::fail(Status::NotFound, texts::kNoEntry.arg(id));
    return Result::done();
}

// An id of 0 picks the newest successful read that holds a configuration; history is newest first,
// so the first match is taken. A given id must belong to the site, by panel number or, for a
// panel-0 entry, by the site's serial, and must hold a configuration. Approving raises the
// revision, so an edit started before it conflicts.
Result Book::approve(int panel, qint64 id, qint64* approvedId) {
    const std::optional<Site> s = site(panel);
    if (!s)
        return Result::fail(Status::NotFound, texts::kNoSite.arg(panel));
    if (id == 0) {
        for (const Entry& e : history(panel))
            if (e.operation == journal::op::kRead && e.outcome == journal::outcome::kOk && e.hasConfig) {
                id = e.id;
                break;
            }
        if (id == 0)
            return Result::fail(Status::NotFound, texts::kNoRead.arg(panel));
    } else {
        const std::optional<Entry> e = entry(id);
        const bool ofSite =
            e && (e->panel == panel || (e->panel == 0 && !s->serial.isEmpty() && e->serial == s->serial));
        if (!ofSite)
            return Result::fail(Status::NotFound, texts::kNoEntryOfSite.arg(id).arg(panel));
        if (!e->hasConfig)
            return Result::fail(Status::Refused, texts::kNoConfig.arg(id));
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "UPDATE sites SET approved = ?, revision = revision + 1, updated = ? WHERE panel = ?"));
    q.addBindValue(id);
    q.addBindValue(nowText());
    q.addBindValue(panel);
    if (!q.exec())
        return failed(q);
    if (approvedId)
        *approvedId = id;
    return Result::done();
}

std::optional<Entry> Book::approvedEntry(int panel) {
    const std::optional<Site> s = site(panel);
    if (!s || s->approved == 0)
        return std::nullopt;
    return entry(s->approved);
}

// Templates.

Result Book::saveTemplate(const QString& name, const std::vector<rules::Page>& pages,
                          const model::PanelConfig& cfg) {
    // Names are trimmed before storing, so " Base " and "Base" are one template. Saving an
    // existing name replaces its pages, configuration and time.
    if (name.trimmed().isEmpty())
        return Result::fail(Status::Refused, texts::kNoTemplateName);
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("INSERT INTO templates (name, pages, config, updated) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (name) DO UPDATE SET pages = excluded.pages, config = excluded.config, "
                       "updated = excluded.updated"));
    q.addBindValue(name.trimmed());
    q.addBindValue(pagesText(pages));
    q.addBindValue(packConfig(cfg));
    q.addBindValue(nowText());
    if (!q.exec())
        return failed(q);
    return Result::done();
}

std::vector<Template> Book::templates() {
    std::vector<Template> out;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT name, pages, config, updated FROM templates ORDER BY name")))
        return out;
    while (q.next()) {
        Template t;
        t.name = q.value(0).toString();
        // Rows whose configuration does not load are left out of the list. A pages text that does
        // not parse leaves t.pages as the Template started it.
        parsePages(q.value(1).toString(), t.pages);
        if (!unpackConfig(q.value(2).toByteArray(), t.config, nullptr))
            continue;
        t.updated = QDateTime::fromString(q.value(3).toString(), Qt::ISODate);
        out.push_back(t);
    }
    return out;
}

// Reads and unpacks every template to find one; the asked name is compared after trimming.
std::optional<Template> Book::templateNamed(const QString& name) {
    for (Template& t : templates())
        if (t.name == name.trimmed())
            return t;
    return std::nullopt;
}

Result Book::removeTemplate(const QString& name) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM templates WHERE name = ?"));
    q.addBindValue(name.trimmed());
    if (!q.exec())
        return failed(q);
    if (q.numRowsAffected() != 1)
        return Result::fail(Status::NotFound, texts::kNoTemplate.arg(name));
    return Result::done();
}

// The import of the files kept before the book.

int Book::importRecords(const QString& archiveFolder, const QString& journalPath, const QDateTime& before,
                        QString* error) {
    // Once per book and per machine's files: a shared book receives every laptop's records once.
    const QString key = QStringLiteral("imported:%1:%2")
                            .arg(QString::fromLatin1(QSysInfo::machineUniqueId().toHex()),
                                 QFileInfo(journalPath).absoluteFilePath());
    // The mark and every imported entry go in one transaction, so either all of them land or none
    // do.
    if (!m_db.transaction()) {
        if (error)
            *error = texts::kDatabaseError.arg(m_db.lastError().text());
        return 0;
    }
    QSqlQuery mark(m_db);
    // The key is "imported:", then the machine id in hex and the journal's absolute path. An
    // insert that fails is read as the mark already being there.
    mark.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"));
    mark.addBindValue(key);
    mark.addBindValue(nowText());
    if (!mark.exec()) {
        // Done before (by this process or another): nothing to add.
        m_db.rollback();
        return 0;
    }
    // Remembers serial-to-panel lookups, misses included as 0, so a serial repeated over many
    // journal lines costs one query.
    QHash<QString, int> siteBySerialCache;
    auto panelOfSerial = [&](const QString& serial) {
        if (serial.isEmpty())
            return 0;
        auto it = siteBySerialCache.find(serial);
        if (it == siteBySerialCache.end()) {
            const std::optional<Site> s = siteBySerial(serial);
            it = siteBySerialCache.insert(serial, s ? s->panel : 0);
        }
        return *it;
    };
    // Loads a file without showing anything; a missing path or a file that does not load gives
    // nullopt.
    auto fileContent = [](const QString& path) -> std::optional<model::PanelConfig> {
        QuietUi ui;
        model::PanelConfig cfg;
        if (path.isEmpty() || !model::openConfigFile(controller::TController(), path, cfg, ui))
            return std::nullopt;
        return cfg;
    };
    int added = 0;
    bool ok = true;
    QSet<QString> taken;
    // Imported entries are given the account running the import as their operator.
    const QString importer = m_operator;
    for (const journal::Record& r : journal::Journal(journalPath).records()) {
        // Only reads and writes enter the history. When `before` is valid, records at or after
        // that moment are skipped.
        if (r.operation != journal::op::kRead && r.operation != journal::op::kWrite)
            continue;
        if (before.isValid() && r.time >= before)
            continue;
        NewEntry e;
        // A station key gives the panel number directly; otherwise the serial is looked up among
        // the sites. A record left with neither is skipped.
        e.panel = stationPanelOf(r.panel);
        e.serial = r.serial;
        if (e.panel == 0)
            e.panel = panelOfSerial(r.serial);
        if (e.panel == 0 && e.serial.isEmpty())
            continue; // a panel nobody can name
        e.time = r.time;
        e.operatorName = importer;
        e.operation = r.operation;
        e.link = r.link;
        e.block = r.block;
        e.outcome = r.outcome;
        e.message = r.message;
        e.changed = r.changed;
        std::optional<model::PanelConfig> cfg;
        if (!r.archive.isEmpty()) {
            // Every archive file a journal line names is noted, even one that does not load, so
            // the archive pass below does not add it again.
            taken.insert(QFileInfo(r.archive).absoluteFilePath());
            cfg = fileContent(r.archive);
        }
        // Points into `cfg`, which lives to the end of this loop body, past the addEntry call.
        e.config = cfg ? &*cfg : nullptr;
        // The first entry that fails stops the loop; the whole import is then rolled back below.
        if (!addEntry(e).ok()) {
            ok = false;
            break;
        }
        ++added;
    }
    // Reads kept in the archive that no journal line names (the journal was rotated past them).
    if (ok && QFileInfo(archiveFolder).isDir()) {
        const archive::Archive store(archiveFolder);
        for (const archive::Entry& a : store.entries()) {
            if (taken.contains(QFileInfo(a.path).absoluteFilePath()) ||
                (before.isValid() && a.time >= before))
                continue;
            std::optional<model::PanelConfig> cfg = fileContent(a.path);
            if (!cfg)
                continue;
            NewEntry e;
            // The folder name gives the panel: "station-1201" gives panel 1201, and
            // "serial-0001234" gives serial "0001234" with its panel looked up, or 0. A folder of
            // another form gives neither, so the entry gets panel 0 and no serial.
            if (a.panel.startsWith(QLatin1String("station-"))) {
                e.panel = a.panel.mid(8).toInt();
            } else if (a.panel.startsWith(QLatin1String("serial-"))) {
                e.serial = a.panel.mid(7);
                e.panel = panelOfSerial(e.serial);
            }
            e.time = a.time;
            e.operatorName = importer;
            e.operation = journal::op::kRead;
            // A page value p becomes block p + 1, "1" to "5"; no page gives "1-5", which
            // Entry::pages reads as all five pages.
            e.block = a.page ? QString::number(int(*a.page) + 1) : QStringLiteral("1-5");
            e.outcome = journal::outcome::kOk;
            e.config = &*cfg;
            if (!addEntry(e).ok()) {
                ok = false;
                break;
            }
            ++added;
        }
    }
    // A failed entry or commit discards everything, the meta mark included, so a later run tries
    // again; the count returned is then 0.
    if (!ok || !m_db.commit()) {
        if (error)
            *error = texts::kDatabaseError.arg(m_db.lastError().text());
        m_db.rollback();
        return 0;
    }
    return added;
}

} // namespace zorel8z::book
