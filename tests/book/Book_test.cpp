// The panel book on both of its stores: the embedded SQLite file and a real PostgreSQL server that
// the test starts. Every test runs on each; a server that cannot be started fails them.
#include "book/Book.h"
#include "book/Recorder.h"
#include "book/Schema.h"
#include "book/Secrets.h"
#include "records/Archive.h"
#include "records/Journal.h"
#include "support/PgServer.h"
#include "support/Printers.h"
#include "support/RandomConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

using namespace zorel8z;
using book::Book;
using book::Status;

namespace {

enum class Store { SQLite, PostgreSQL };

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "book_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = new QCoreApplication(argc, argv);
    return *a;
}

class BookTest : public ::testing::TestWithParam<Store> {
  protected:
    void SetUp() override {
        app();
        QCoreApplication::setApplicationName(QStringLiteral("zorel8z-configurator"));
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        qputenv("ZOREL8Z_BOOK_KEY", QFile::encodeName(home.filePath(QStringLiteral("office.key"))));
        if (GetParam() == Store::PostgreSQL) {
            location = test::PgServer::instance().freshDatabase();
            ASSERT_FALSE(location.isEmpty())
                << "PostgreSQL: " << test::PgServer::instance().error().toStdString();
        } else {
            location = home.filePath(QStringLiteral("book.sqlite"));
        }
    }

    std::unique_ptr<Book> openBook(int upTo = Book::kSchemaVersion) {
        QString error;
        std::unique_ptr<Book> b = Book::open(location, &error, upTo);
        EXPECT_TRUE(b) << error.toStdString();
        return b;
    }

    static book::Site site(int panel, const QString& name, const QString& group = QString()) {
        book::Site s;
        s.panel = panel;
        s.name = name;
        s.group = group;
        return s;
    }

    QTemporaryDir home;
    QString location;
};

std::string storeName(const ::testing::TestParamInfo<Store>& info) {
    return info.param == Store::SQLite ? "SQLite" : "PostgreSQL";
}

std::vector<int> panelsOf(const std::vector<book::Site>& sites) {
    std::vector<int> out;
    for (const book::Site& s : sites)
        out.push_back(s.panel);
    return out;
}

} // namespace

TEST_P(BookTest, SitesAreAddedFoundEditedAndRemoved) {
    auto b = openBook();
    ASSERT_TRUE(b);
    { const auto r = b->addSite(site(1201, QStringLiteral("Аптека «Надія»"), QStringLiteral("Київ"))); ASSERT_TRUE(r.ok()) << int(r.status) << r.message.toUtf8().constData(); }
    book::Site shop = site(1305, QStringLiteral("Магазин"), QStringLiteral("Львів"));
    shop.address = QStringLiteral("вул. Зелена, 5");
    shop.contact = QStringLiteral("+380 67 000 0000");
    shop.notes = QStringLiteral("ключ у сторожа; 50%_знижка");
    ASSERT_TRUE(b->addSite(shop).ok());
    ASSERT_TRUE(b->addSite(site(7, QStringLiteral("Склад"), QStringLiteral("Київ"))).ok());

    const book::Result again = b->addSite(site(1201, QStringLiteral("Інша")));
    EXPECT_EQ(again.status, Status::Exists);
    EXPECT_EQ(again.message, QStringLiteral("Об'єкт № 1201 уже є в книзі."));
    for (int bad : {0, -3, 65537})
        EXPECT_EQ(b->addSite(site(bad, QStringLiteral("x"))).status, Status::Refused) << bad;

    // By group and number; a search in any field, whatever the case of a Cyrillic letter.
    EXPECT_EQ(panelsOf(b->sites()), (std::vector<int>{7, 1201, 1305}));
    EXPECT_EQ(panelsOf(b->sites(QStringLiteral("Київ"))), (std::vector<int>{7, 1201}));
    EXPECT_EQ(b->groups(), (QStringList{QStringLiteral("Київ"), QStringLiteral("Львів")}));
    const struct {
        const char* text;
        std::vector<int> found;
    } searches[] = {
        {"НАДІЯ", {1201}},  {"київ", {7, 1201}},   {"зелена", {1305}}, {"067 000", {}},
        {"67 000", {1305}}, {"1305", {1305}},      {"50%_", {1305}},   {"%", {1305}},
        {"_", {1305}},      {"", {7, 1201, 1305}}, {"нема", {}},
    };
    for (const auto& s : searches)
        EXPECT_EQ(panelsOf(b->find(QString::fromUtf8(s.text))), s.found) << s.text;

    book::SiteChange change;
    change.address = QStringLiteral("просп. Перемоги, 1");
    ASSERT_TRUE(b->editSite(1201, change).ok());
    const std::optional<book::Site> edited = b->site(1201);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->address, QStringLiteral("просп. Перемоги, 1"));
    EXPECT_EQ(edited->name, QStringLiteral("Аптека «Надія»")); // untouched fields stay
    EXPECT_EQ(edited->revision, 2);
    EXPECT_EQ(panelsOf(b->find(QStringLiteral("перемоги"))), std::vector<int>{1201});

    EXPECT_EQ(b->editSite(999, change).status, Status::NotFound);
    ASSERT_TRUE(b->removeSite(7).ok());
    EXPECT_EQ(b->removeSite(7).status, Status::NotFound);
    EXPECT_FALSE(b->site(7));
}

// Two people edit the same site: the first edit stands, the second is refused with the message and
// changes nothing; an edit of another field after reloading goes through.
TEST_P(BookTest, AConcurrentEditOfOneSiteIsRefusedAndLosesNothing) {
    auto first = openBook();
    auto second = openBook();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->addSite(site(1201, QStringLiteral("Аптека"))).ok());
    const int seenByBoth = first->site(1201)->revision;
    ASSERT_EQ(second->site(1201)->revision, seenByBoth);

    book::SiteChange a;
    a.contact = QStringLiteral("Олена, 050 111 22 33");
    ASSERT_TRUE(first->editSite(1201, a, seenByBoth).ok());

    book::SiteChange b;
    b.name = QStringLiteral("Аптека №2");
    const book::Result refused = second->editSite(1201, b, seenByBoth);
    EXPECT_EQ(refused.status, Status::Conflict);
    EXPECT_EQ(refused.message, QStringLiteral("Об'єкт № 1201 щойно змінив інший користувач. Ваші зміни не "
                                              "збережено: відкрийте об'єкт знову і повторіть їх."));
    std::optional<book::Site> now = second->site(1201);
    EXPECT_EQ(now->contact, QStringLiteral("Олена, 050 111 22 33"));
    EXPECT_EQ(now->name, QStringLiteral("Аптека"));

    ASSERT_TRUE(second->editSite(1201, b, now->revision).ok());
    now = first->site(1201);
    EXPECT_EQ(now->contact, QStringLiteral("Олена, 050 111 22 33"));
    EXPECT_EQ(now->name, QStringLiteral("Аптека №2"));
}

TEST_P(BookTest, HistoryIsPerSiteNewestFirstWithItsConfigurationAndNotes) {
    auto b = openBook();
    ASSERT_TRUE(b);
    b->setOperator(QStringLiteral("Петро"));
    book::Site s = site(1201, QStringLiteral("Аптека"));
    s.serial = QStringLiteral("0004321");
    ASSERT_TRUE(b->addSite(s).ok());
    ASSERT_TRUE(b->addSite(site(1202, QStringLiteral("Сусід"))).ok());

    const QDateTime t0 = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00+02:00"), Qt::ISODate);
    model::PanelConfig first = test::RandomConfig(1).next();
    model::PanelConfig second = test::RandomConfig(2).next();
    auto add = [&](int panel, const QString& serial, int minutes, const QString& op, const QString& outcome,
                   const model::PanelConfig* cfg) {
        book::NewEntry e;
        e.panel = panel;
        e.serial = serial;
        e.time = t0.addSecs(minutes * 60);
        e.operation = op;
        e.outcome = outcome;
        e.link = QStringLiteral("USB /dev/ttyUSB0");
        e.block = QStringLiteral("1-5");
        e.changed = {QStringLiteral("Шлейфи: 3 Тип"), QStringLiteral("Користувачі: 2 Пароль")};
        e.config = cfg;
        qint64 id = 0;
        EXPECT_TRUE(b->addEntry(e, &id).ok());
        return id;
    };
    const qint64 firstRead = add(1201, QString(), 0, journal::op::kRead, journal::outcome::kOk, &first);
    // A USB read of the site's panel made before the site was in the book belongs to it by serial.
    const qint64 bySerial =
        add(0, QStringLiteral("0004321"), 5, journal::op::kRead, journal::outcome::kOk, &second);
    const qint64 write =
        add(1201, QString(), 10, journal::op::kWrite, journal::outcome::kNotVerified, &second);
    const qint64 failed = add(1201, QString(), 20, journal::op::kRead, journal::outcome::kFailed, nullptr);
    add(1202, QString(), 30, journal::op::kRead, journal::outcome::kOk, &first);

    const std::vector<book::Entry> h = b->history(1201);
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].id, failed);
    EXPECT_EQ(h[1].id, write);
    EXPECT_EQ(h[2].id, bySerial);
    EXPECT_EQ(h[3].id, firstRead);
    EXPECT_EQ(h[3].operatorName, QStringLiteral("Петро"));
    EXPECT_EQ(h[3].changed,
              (QStringList{QStringLiteral("Шлейфи: 3 Тип"), QStringLiteral("Користувачі: 2 Пароль")}));
    EXPECT_FALSE(h[0].hasConfig);
    EXPECT_TRUE(h[1].hasConfig);
    EXPECT_EQ(h[3].time, t0);
    EXPECT_EQ(b->history(1201, 2).size(), 2u);

    model::PanelConfig back;
    ASSERT_TRUE(b->config(firstRead, back));
    EXPECT_TRUE(back.sameSettings(first));
    QString error;
    EXPECT_FALSE(b->config(failed, back, &error));
    EXPECT_EQ(error, QStringLiteral("Запис історії %1 не містить конфігурації.").arg(failed));

    ASSERT_TRUE(b->setNote(write, QStringLiteral("клієнт просив не чіпати зону 8")).ok());
    EXPECT_EQ(b->entry(write)->note, QStringLiteral("клієнт просив не чіпати зону 8"));
    EXPECT_EQ(b->setNote(999999, QStringLiteral("x")).status, Status::NotFound);

    // Approving: by default the newest successful read; an entry of another site is refused.
    qint64 approved = 0;
    ASSERT_TRUE(b->approve(1201, 0, &approved).ok());
    EXPECT_EQ(approved, bySerial);
    EXPECT_TRUE(b->history(1201)[2].approved);
    ASSERT_TRUE(b->approve(1201, firstRead).ok());
    EXPECT_EQ(b->approvedEntry(1201)->id, firstRead);
    EXPECT_EQ(b->approve(1202, firstRead).status, Status::NotFound);
    EXPECT_EQ(b->approve(1201, failed).status, Status::Refused);
    EXPECT_EQ(b->approve(1203).status, Status::NotFound);
}

TEST_P(BookTest, TemplatesCarryOnlyTheirPages) {
    auto b = openBook();
    ASSERT_TRUE(b);
    model::PanelConfig office = test::RandomConfig(7).next();
    std::vector<rules::Page> pages;
    ASSERT_TRUE(book::parsePages(QStringLiteral("zones, network"), pages));
    ASSERT_TRUE(b->saveTemplate(QStringLiteral("Офіс"), pages, office).ok());
    ASSERT_TRUE(b->saveTemplate(QStringLiteral("Склад"), book::allPages(), office).ok());
    // Saving under a name that is there replaces it.
    ASSERT_TRUE(b->saveTemplate(QStringLiteral("Склад"), {rules::Page::Keys}, office).ok());
    EXPECT_EQ(b->saveTemplate(QStringLiteral("  "), pages, office).status, Status::Refused);

    const std::vector<book::Template> all = b->templates();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, QStringLiteral("Офіс"));
    EXPECT_EQ(book::pagesText(all[0].pages), QStringLiteral("network,zones"));
    EXPECT_EQ(book::pagesText(all[1].pages), QStringLiteral("keys"));

    model::PanelConfig panel = test::RandomConfig(8).next();
    const model::PanelConfig before = panel;
    book::takePages(panel, all[0].config, all[0].pages);
    EXPECT_EQ(panel.lines, office.lines);
    EXPECT_EQ(panel.serverIP, office.serverIP);
    EXPECT_EQ(panel.redIP, office.redIP);
    EXPECT_EQ(panel.redPort, office.redPort);
    EXPECT_EQ(panel.users, before.users);
    EXPECT_EQ(panel.UVICode, before.UVICode);
    EXPECT_EQ(panel.PwdLev1, before.PwdLev1);

    ASSERT_TRUE(b->removeTemplate(QStringLiteral("Офіс")).ok());
    EXPECT_EQ(b->removeTemplate(QStringLiteral("Офіс")).status, Status::NotFound);
    EXPECT_FALSE(b->templateNamed(QStringLiteral("Офіс")));
}

// A book made by the previous version keeps its sites and history; the newer columns are filled.
TEST_P(BookTest, APreviousVersionBookIsBroughtForward) {
    {
        auto old = openBook(1);
        ASSERT_TRUE(old);
        EXPECT_EQ(old->schemaVersion(), 1);
        QSqlQuery q(old->database());
        ASSERT_TRUE(
            q.exec(QStringLiteral("INSERT INTO sites (panel, name, grp) VALUES (1201, 'Аптека', 'Київ')")));
        ASSERT_TRUE(q.exec(
            QStringLiteral("INSERT INTO history (panel, time, utc, operation, outcome) "
                           "VALUES (1201, '2026-01-01T10:00:00+02:00', 1767254400000, 'read', 'ok')")));
    }
    auto b = openBook();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->schemaVersion(), Book::kSchemaVersion);
    EXPECT_EQ(panelsOf(b->find(QStringLiteral("аптека"))), std::vector<int>{1201});
    EXPECT_EQ(b->site(1201)->revision, 1);
    ASSERT_EQ(b->history(1201).size(), 1u);
    EXPECT_EQ(b->history(1201)[0].note, QString());

    // A book of a version this program does not know is left alone.
    QSqlQuery q(b->database());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE meta SET value = '99' WHERE key = 'schema'")));
    QString error;
    EXPECT_FALSE(Book::open(location, &error));
    EXPECT_EQ(error,
              QStringLiteral("Книгу об'єктів створила новіша версія програми (схема 99, ця версія знає до "
                             "2). Оновіть програму."));
}

// The archive folder and the journal of today's layout come in once, exactly, and stay on disk.
TEST_P(BookTest, TheArchiveAndJournalAreImportedOnce) {
    auto b = openBook();
    ASSERT_TRUE(b);
    book::Site s = site(1201, QStringLiteral("Аптека"));
    s.serial = QStringLiteral("0004321");
    ASSERT_TRUE(b->addSite(s).ok());

    const QString archiveFolder = home.filePath(QStringLiteral("old/archive"));
    const QString journalPath = home.filePath(QStringLiteral("old/journal.jsonl"));
    archive::Archive store(archiveFolder);
    journal::Journal log(journalPath);
    const QDateTime t0 = QDateTime::fromString(QStringLiteral("2026-02-01T09:00:00+02:00"), Qt::ISODate);
    const model::PanelConfig usbRead = test::RandomConfig(3).next();
    const model::PanelConfig stationRead = test::RandomConfig(4).next();
    const model::PanelConfig rotatedAway = test::RandomConfig(5).next();

    // A USB read journaled with its archive entry, a station block read, a write, a save (not a
    // panel's operation), and one archived read whose journal line is gone.
    const auto usbEntry = store.store(archive::Archive::usbPanel(QStringLiteral("0004321")), usbRead, t0);
    const auto stationEntry = store.store(archive::Archive::stationPanel(1305), stationRead, t0.addSecs(60),
                                          nullptr, rules::Page::Zones);
    store.store(archive::Archive::usbPanel(QStringLiteral("0009999")), rotatedAway, t0.addSecs(-3600));
    ASSERT_TRUE(usbEntry && stationEntry);
    journal::Record r;
    r.time = t0;
    r.operation = journal::op::kRead;
    r.link = QStringLiteral("USB /dev/ttyUSB0");
    r.serial = QStringLiteral("0004321");
    r.panel = QStringLiteral("serial:0004321");
    r.block = QStringLiteral("1-5");
    r.outcome = journal::outcome::kOk;
    r.archive = usbEntry->path;
    ASSERT_TRUE(log.append(r));
    r.time = t0.addSecs(60);
    r.link = QStringLiteral("ПЦС 127.0.0.1:15001, № ППК 1305");
    r.serial.clear();
    r.panel = QStringLiteral("station:127.0.0.1:15001/1305");
    r.block = QStringLiteral("3");
    r.archive = stationEntry->path;
    ASSERT_TRUE(log.append(r));
    r.time = t0.addSecs(120);
    r.operation = journal::op::kWrite;
    r.archive.clear();
    r.changed = {QStringLiteral("Шлейфи: 1 Група")};
    ASSERT_TRUE(log.append(r));
    journal::Record save;
    save.time = t0.addSecs(180);
    save.operation = journal::op::kSave;
    save.outcome = journal::outcome::kOk;
    save.file = home.filePath(QStringLiteral("x.c8z"));
    ASSERT_TRUE(log.append(save));

    QString error;
    EXPECT_EQ(b->importRecords(archiveFolder, journalPath, QDateTime(), &error), 4) << error.toStdString();
    EXPECT_EQ(b->importRecords(archiveFolder, journalPath), 0);
    auto other = openBook();
    EXPECT_EQ(other->importRecords(archiveFolder, journalPath), 0);

    const std::vector<book::Entry> site1201 = b->history(1201);
    ASSERT_EQ(site1201.size(), 1u);
    model::PanelConfig cfg;
    ASSERT_TRUE(b->config(site1201[0].id, cfg));
    EXPECT_TRUE(cfg.sameSettings(usbRead));
    const std::vector<book::Entry> site1305 = b->history(1305);
    ASSERT_EQ(site1305.size(), 2u);
    EXPECT_EQ(site1305[0].operation, journal::op::kWrite);
    EXPECT_EQ(site1305[0].changed, QStringList{QStringLiteral("Шлейфи: 1 Група")});
    EXPECT_EQ(site1305[1].pages(), std::vector<rules::Page>{rules::Page::Zones});
    // The files stay where they were.
    EXPECT_TRUE(QFile::exists(usbEntry->path));
    EXPECT_TRUE(QFile::exists(journalPath));
}

// What the window and the tool journal reaches the book: a station's panel by number, a USB panel by
// the serial number a site learns from the read.
TEST_P(BookTest, OperationsLandInTheirSitesHistory) {
    auto b = openBook();
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->addSite(site(1201, QStringLiteral("Аптека"))).ok());
    model::PanelConfig read = test::RandomConfig(11).next();
    read.numPPK = 1201;

    journal::Record r;
    r.time = QDateTime::currentDateTime();
    r.operation = journal::op::kRead;
    r.link = QStringLiteral("USB /dev/ttyUSB0");
    r.serial = QStringLiteral("0004321");
    r.panel = QStringLiteral("serial:0004321");
    r.block = QStringLiteral("1-5");
    r.outcome = journal::outcome::kOk;
    EXPECT_EQ(book::recordOperation(*b, r, &read), QString());
    EXPECT_EQ(b->site(1201)->serial, QStringLiteral("0004321"));

    journal::Record w = r;
    w.operation = journal::op::kWrite;
    w.changed = {QStringLiteral("Користувачі: 3 Пароль")};
    EXPECT_EQ(book::recordOperation(*b, w, &read), QString());

    journal::Record unknown = w;
    unknown.serial.clear();
    unknown.panel.clear();
    EXPECT_EQ(book::recordOperation(*b, unknown, &read), QString());

    journal::Record remote = r;
    remote.serial.clear();
    remote.panel = QStringLiteral("station:127.0.0.1:15001/1201");
    remote.link = QStringLiteral("ПЦС 127.0.0.1:15001, № ППК 1201");
    remote.block = QStringLiteral("2");
    remote.outcome = journal::outcome::kFailed;
    EXPECT_EQ(book::recordOperation(*b, remote, nullptr), QString());

    journal::Record saved;
    saved.operation = journal::op::kSave;
    EXPECT_EQ(book::recordOperation(*b, saved, &read), QString());

    const std::vector<book::Entry> h = b->history(1201);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].link, QStringLiteral("ПЦС 127.0.0.1:15001, № ППК 1201"));
    EXPECT_FALSE(h[0].hasConfig);
    EXPECT_EQ(h[1].changed, QStringList{QStringLiteral("Користувачі: 3 Пароль")});
    EXPECT_TRUE(h[2].hasConfig);
}

// Remote passwords: kept only when given; in the shared book sealed with the office key, which the
// database never sees.
TEST_P(BookTest, RemotePasswordsAreKeptOnlyAsAskedAndSealedWhenShared) {
    auto b = openBook();
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->addSite(site(1201, QStringLiteral("Аптека"))).ok());
    EXPECT_FALSE(b->site(1201)->hasPassword);
    EXPECT_FALSE(b->password(1201));

    book::SiteChange keep;
    keep.password = QStringLiteral("123456");
    ASSERT_TRUE(b->editSite(1201, keep).ok());
    EXPECT_TRUE(b->site(1201)->hasPassword);
    EXPECT_EQ(b->password(1201).value_or(QString()), QStringLiteral("123456"));

    QSqlQuery q(b->database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT password FROM sites WHERE panel = 1201")) && q.next());
    const QString stored = q.value(0).toString();
    if (GetParam() == Store::PostgreSQL) {
        EXPECT_TRUE(stored.startsWith(QStringLiteral("gcm1:"))) << stored.toStdString();
        EXPECT_FALSE(stored.contains(QStringLiteral("123456")));
        // Without the key the password cannot be had, and the book says where the key should be.
        const QString key = book::secrets::keyPath();
        ASSERT_TRUE(QFile::rename(key, key + QStringLiteral(".away")));
        QString error;
        EXPECT_FALSE(b->password(1201, &error));
        EXPECT_TRUE(error.contains(key)) << error.toStdString();
        ASSERT_TRUE(QFile::rename(key + QStringLiteral(".away"), key));
        // A key file of the office that is not the one it was sealed with.
        QFile other(key);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write(QByteArray(64, 'a'));
        other.close();
        EXPECT_FALSE(b->password(1201, &error));
        EXPECT_EQ(error, book::texts::kBadKey.arg(key));
    } else {
        // The embedded book is its owner's alone.
        EXPECT_EQ(QFile::permissions(location) &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFileDevice::Permissions());
    }

    book::SiteChange forget;
    forget.password = QString();
    ASSERT_TRUE(b->editSite(1201, forget).ok());
    EXPECT_FALSE(b->site(1201)->hasPassword);
}

TEST(BookLocation, ServersPasswordIsNeverShownAndAnUnreachableServerIsSaid) {
    app();
    EXPECT_EQ(Book::shown(QStringLiteral("postgresql://office:s3cret@10.0.0.5:5432/book")),
              QStringLiteral("postgresql://office:****@10.0.0.5:5432/book"));
    EXPECT_EQ(Book::shown(QStringLiteral("/home/u/book.sqlite")), QStringLiteral("/home/u/book.sqlite"));

    QString error;
    // A port where nothing listens: refused at once, and the error names the server without its password.
    EXPECT_FALSE(Book::open(QStringLiteral("postgresql://office:s3cret@127.0.0.1:1/book"), &error));
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("Книга об'єктів недоступна (postgresql://office:****@127.0.0.1:1/book): ")))
        << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(Book::open(QStringLiteral("postgresql:///nohost"), &error));
    EXPECT_TRUE(error.contains(book::texts::kBadAddress)) << error.toStdString();
    QTemporaryDir dir;
    EXPECT_FALSE(Book::open(dir.path(), &error));
    EXPECT_TRUE(error.contains(book::texts::kNotAFile)) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stores, BookTest, ::testing::Values(Store::SQLite, Store::PostgreSQL), storeName);
