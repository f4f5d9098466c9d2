#pragma once

#include "book/BookTexts.h"
#include "book/Schema.h"
#include "model/PanelConfig.h"
#include "rules/EditorState.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The panel book: every site the company looks after, each panel's history of reads, writes and
// verifications, the configuration the company approved, and the company's templates. Kept in an
// SQLite file of the data folder, or shared through a PostgreSQL server.
namespace zorel8z::book {

// How an operation on the book ended. Messages are for people; code reads the status.
enum class Status { Ok, NotFound, Exists, Conflict, Refused, Failed };

struct Result {
    Status status = Status::Ok;
    QString message;
    bool ok() const { return status == Status::Ok; }
    static Result done() { return {}; }
    static Result fail(Status s, const QString& m) { return {s, m}; }
};

// One site: a panel the company looks after, known by its number at the monitoring station.
struct Site {
    int panel = 0;  // "№ ППК в ПЦС"
    QString serial; // the panel's serial number, learned from USB reads
    QString name;
    QString address;
    QString contact;
    QString group; // a folder: a town, a customer
    QString notes;
    bool hasPassword = false; // a remote-configuration password is stored
    qint64 approved = 0;      // the approved history entry, 0 when none
    int revision = 0;         // grows with every change; an edit names the one it started from
    QDateTime updated;
};

// What an edit changes; an unset member stays as it is.
struct SiteChange {
    std::optional<QString> serial, name, address, contact, group, notes;
    // The remote-configuration password to keep; an empty text forgets a stored one.
    std::optional<QString> password;
};

// One entry of a panel's history.
struct Entry {
    qint64 id = 0;
    int panel = 0;  // the site's number, 0 when the entry belongs to no site yet
    QString serial; // the panel's serial number when known
    QDateTime time;
    QString operatorName;
    QString operation; // journal::op (read, write)
    QString link;      // "USB /dev/ttyUSB0", "ПЦС 127.0.0.1:15001, № ППК 1201"
    QString block;     // "1-5" a whole configuration, "1".."4" a station's block, "1-4" all four
    QString outcome;   // journal::outcome
    QString message;
    QStringList changed; // "Page: caption" of the fields changed; never a value
    QString note;
    bool hasConfig = false;
    bool approved = false;
    // The pages the entry's configuration holds values of: a station's block holds one.
    std::vector<rules::Page> pages() const;
};

// A history entry to add.
struct NewEntry {
    int panel = 0;
    QString serial;
    QDateTime time = QDateTime::currentDateTime();
    QString operatorName; // empty: the book's operator
    QString operation;
    QString link;
    QString block;
    QString outcome;
    QString message;
    QStringList changed;
    const model::PanelConfig* config = nullptr;
};

// A named configuration and the pages it carries.
struct Template {
    QString name;
    std::vector<rules::Page> pages;
    model::PanelConfig config;
    QDateTime updated;
};

// All five pages, in the window's order.
std::vector<rules::Page> allPages();
// "network,users,zones,params,keys" and back; false for an unknown word.
QString pagesText(const std::vector<rules::Page>& pages);
bool parsePages(const QString& text, std::vector<rules::Page>& pages);
// Copies the values of `pages` from `from` into `to` and nothing else (the network page with its
// redundant server).
void takePages(model::PanelConfig& to, const model::PanelConfig& from, const std::vector<rules::Page>& pages);
// A template's pages into a panel's configuration: as takePages, except that the panel keeps its
// number at the station and its remote-configuration password, which are its own.
void applyTemplate(model::PanelConfig& to, const model::PanelConfig& from,
                   const std::vector<rules::Page>& pages);

// Loads the SQL driver of the embedded book while the program still has one thread: a driver
// library with thread-local data loaded beside running threads (the serial port's) crashed under
// Wine. Call at the start of main; a no-op where that is not needed.
void loadDriversEarly();

class Book {
  public:
    enum class Kind { SQLite, PostgreSQL };
    static constexpr int kSchemaVersion = schema::kVersion;

    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    // The default book: "book.sqlite" in the data folder.
    static QString defaultLocation();
    // Which book to use: `option` (--book) when given, else ZOREL8Z_BOOK, else `configured` (the
    // window's setting), else the default.
    static QString choose(const QString& option, const QString& configured = QString());
    // The location as it may be shown: a server's password replaced by "****".
    static QString shown(const QString& location);

    // Opens (and creates, migrates) the book at `location`: a file path, or
    // postgresql://user[:password]@host[:port]/database[?sslmode=…]. Nothing with `error` set when
    // the file or the server cannot be used. `upTo` migrates no further than that version (tests).
    static std::unique_ptr<Book> open(const QString& location, QString* error, int upTo = kSchemaVersion);

    Kind kind() const { return m_kind; }
    const QString& location() const { return m_location; }
    int schemaVersion() const;
    // Who the history names: set by the window's setting or --operator; by default the system user.
    void setOperator(const QString& name) { m_operator = name; }
    const QString& operatorName() const { return m_operator; }
    static QString systemUser();

    // Sites.
    Result addSite(const Site& site, const std::optional<QString>& password = std::nullopt);
    // Applies `change` when the site still has `revision` (-1: whatever it has now). A site changed
    // since by someone else is refused with kConflict and left as that change made it.
    Result editSite(int panel, const SiteChange& change, int revision = -1);
    Result removeSite(int panel);
    std::optional<Site> site(int panel);
    std::optional<Site> siteBySerial(const QString& serial);
    // Every site (of `group` when given), by group and number.
    std::vector<Site> sites(const QString& group = QString());
    // Sites with `text` in any field (number, serial, name, address, contact, group, notes),
    // case-insensitive, by group and number; at most `limit`.
    std::vector<Site> find(const QString& text, int limit = 500);
    QStringList groups();
    // The stored remote password of a site: nothing when none is kept; `error` when it cannot be
    // read back (the shared book's key is missing or wrong).
    std::optional<QString> password(int panel, QString* error = nullptr);

    // History.
    Result addEntry(const NewEntry& entry, qint64* id = nullptr);
    // The history of a site (and of its serial number's USB reads), newest first; at most `limit`.
    std::vector<Entry> history(int panel, int limit = 0);
    std::optional<Entry> entry(qint64 id);
    // The configuration an entry keeps; false with `error` when it has none or it does not read.
    bool config(qint64 id, model::PanelConfig& cfg, QString* error = nullptr);
    Result setNote(qint64 id, const QString& note);
    // Marks `id` (0: the newest successful read of the panel) approved for `panel`.
    Result approve(int panel, qint64 id = 0, qint64* approvedId = nullptr);
    // The approved configuration of a site, with its entry.
    std::optional<Entry> approvedEntry(int panel);

    // Templates.
    Result saveTemplate(const QString& name, const std::vector<rules::Page>& pages,
                        const model::PanelConfig& cfg);
    std::vector<Template> templates();
    std::optional<Template> templateNamed(const QString& name);
    Result removeTemplate(const QString& name);

    // Brings the archive of reads and the journal into the history, once per book and machine; the
    // files stay. Only what happened before `before` (when valid): what this program does from then
    // on is recorded as it happens. Returns how many entries were added (0 when done before).
    int importRecords(const QString& archiveFolder, const QString& journalPath,
                      const QDateTime& before = QDateTime(), QString* error = nullptr);

    // The underlying connection, for the benchmark and the tests.
    QSqlDatabase& database() { return m_db; }

  private:
    Book(Kind kind, QString location, QString connection);
    bool migrate(int upTo, QString* error);
    QString encryptSecret(const QString& plain, QString* error);
    std::optional<QString> decryptSecret(const QString& stored, QString* error);
    std::vector<Site> selectSites(const QString& where, const QVariantList& values, int limit);
    Result failed(const class QSqlQuery& q);

    Kind m_kind;
    QString m_location;
    QString m_connection;
    QSqlDatabase m_db;
    QString m_operator;
};

} // namespace zorel8z::book
