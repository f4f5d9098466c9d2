// zorel8z diff, sheet, journal and check, and what read and write leave in the archive and the
// journal; each a process of its own against the simulated panel and station, with a data folder of
// the test's own.
#include "protocol/ConfigJson.h"
#include "records/Journal.h"
#include "support/CliProcess.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

using zorel8z::model::PanelConfig;

namespace {

using Result = zorel8z::test::CliResult;

// Runs the command-line tool as a separate process through the support helper and returns its exit
// code, standard output and standard error, which is why each call in this file starts from a
// fresh process state.
Result cli(const QStringList& args) {
    return zorel8z::test::runCli(args);
}

// The example configuration most tests start from. ZOREL_SOURCE_DIR is joined to the path by
// string-literal concatenation, so it must expand to a string literal.
const QString kDemo = QStringLiteral(ZOREL_SOURCE_DIR "/examples/demo.json");

// A data folder of the test's own, for the tool's processes.
struct DataHome {
    // Members are constructed before the body runs, so dir already exists when XDG_DATA_HOME is
    // pointed at it. Every tool process started afterwards writes its journal and archive under
    // this folder. The variable is never unset, so a test that needs its own folder has to make
    // its own DataHome.
    DataHome() { qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path())); }
    // Builds a path inside the tool's own subfolder of the data home. With an empty rest it gives
    // the subfolder itself.
    QString data(const QString& rest = QString()) const {
        return dir.filePath(QStringLiteral("zorel8z-configurator/") + rest);
    }
    // Reads the journal back through the same Journal class the tool writes it with. The checks
    // therefore compare records and fields, not the file's text layout.
    std::vector<zorel8z::journal::Record> journal() const {
        return zorel8z::journal::Journal(data(QStringLiteral("journal.jsonl"))).records();
    }
    // Lists the .c8z entries archived for one panel folder as full paths, sorted by name. A folder
    // that does not exist gives an empty list, because QDir::entryList returns nothing for it.
    QStringList archived(const QString& panel) const {
        QStringList out;
        for (const QString& f : QDir(data(QStringLiteral("archive/") + panel))
                                    .entryList({QStringLiteral("*.c8z")}, QDir::Files, QDir::Name))
            out << data(QStringLiteral("archive/") + panel + QLatin1Char('/') + f);
        return out;
    }
    // Deleted with everything in it when the DataHome goes out of scope, so no archive or journal
    // outlives the test.
    QTemporaryDir dir;
};

// Keeps a panel simulator running for as long as the object lives. The arguments choose its
// configuration, serial number or behaviour.
struct Panel {
    explicit Panel(const QStringList& args) {
        // The simulator's first output line is its device path, which becomes the --port value
        // handed to the tool.
        sim.start(QStringLiteral(ZOREL_PANEL_SIM_PATH), args);
        // Waits up to ten seconds for that line. On a timeout the test is marked failed but keeps
        // running, and the path may then be empty.
        EXPECT_TRUE(sim.waitForReadyRead(10000));
        path = QString::fromUtf8(sim.readLine()).trimmed();
    }
    // Terminating and waiting in the destructor keeps a simulator from outliving the test that
    // started it.
    ~Panel() {
        sim.terminate();
        sim.waitForFinished(10000);
    }
    QProcess sim;
    QString path;
};

// Station simulator holding panel 57 with password 123456 and the demo configuration, the same
// number and password the remote tests pass to the tool. Extra arguments are appended after these.
struct Station {
    explicit Station(const QStringList& extra = {}) {
        sim.start(QStringLiteral(ZOREL_STATION_SIM_PATH),
                  QStringList{QStringLiteral("--quiet"), QStringLiteral("--panel"),
                              QStringLiteral("57:123456:") + kDemo} +
                      extra);
        EXPECT_TRUE(sim.waitForReadyRead(10000));
        // The first output line is the station's URL. Removing the scheme leaves host:port, the
        // form the tests pass to --server.
        server = QString::fromUtf8(sim.readLine()).trimmed().remove(QStringLiteral("http://"));
    }
    ~Station() {
        sim.terminate();
        sim.waitForFinished(10000);
    }
    QProcess sim;
    QString server;
};

// Parses a JSON configuration with the project's own reader. A failed open or parse is recorded as
// a test failure, but a default PanelConfig is still returned.
PanelConfig fromFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    PanelConfig cfg;
    QString error;
    EXPECT_TRUE(zorel8z::model::configFromJson(f.readAll(), cfg, error)) << error.toStdString();
    return cfg;
}

// ASSERT_TRUE inside a void helper returns only from the helper. A failed open therefore leaves
// the calling test running with no file written.
void writeJson(const QString& path, const PanelConfig& cfg) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(zorel8z::model::configToJson(cfg));
}

// Extracts a PDF's text with the external pdftotext tool, where "-" sends the text to standard
// output. simplified() collapses the layout's runs of spaces and line breaks into single spaces,
// so phrases can be matched regardless of columns.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

// Covers the diff exit codes: 0 for equal configurations, 1 for any difference, 2 for a file that
// cannot be opened or a missing argument.
TEST(CliExtras, DiffTwoFiles) {
    QTemporaryDir dir;
    const PanelConfig demo = fromFile(kDemo);
    // Makes three changes on three different pages, one of them a password. The text report must
    // name the password change without showing the new value.
    PanelConfig other = demo;
    other.serverPort = 6001;
    other.lines[2].modifier = 2;
    other.users[0].password = QStringLiteral("4826");
    const QString otherPath = dir.filePath(QStringLiteral("other.json"));
    writeJson(otherPath, other);
    const QString c8z = dir.filePath(QStringLiteral("demo.c8z"));
    // Converting the demo to .c8z lets the first diff compare an archive-format file with its own
    // JSON source. Empty output with code 0 shows the comparison is by content, not by format.
    ASSERT_EQ(cli({QStringLiteral("convert"), kDemo, c8z}).code, 0);

    Result r = cli({QStringLiteral("diff"), c8z, kDemo});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QString());
    r = cli({QStringLiteral("diff"), kDemo, otherPath});
    EXPECT_EQ(r.code, 1);
    // Pages come out in the tool's order (connection, users, zones), not in the order the fields
    // were changed. Zone index 2 is printed as zone 3, and the password row only says it differs.
    EXPECT_EQ(r.out, QStringLiteral("Налаштування зв'язку\n"
                                    "  Основний порт:  %1 → 6001\n"
                                    "Користувачі\n"
                                    "  № п/п 1: Пароль  відрізняється\n"
                                    "Шлейфи\n"
                                    "  Шлейф 3: Модифікатор  Без змін → Тихий\n")
                         .arg(demo.serverPort));
    EXPECT_FALSE(r.out.contains(QStringLiteral("4826")));
    r = cli({QStringLiteral("diff"), QStringLiteral("--json"), c8z, otherPath});
    EXPECT_EQ(r.code, 1);
    // The JSON form is an array with one object per changed page, each carrying rows. pages[2] is
    // the zones page, and its first row's "there" holds the second file's value.
    const QJsonArray pages = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[2][QStringLiteral("rows")][0][QStringLiteral("there")].toString(),
              QStringLiteral("Тихий"));
    // Two equal files give an empty JSON array followed by a newline, not empty output.
    EXPECT_EQ(cli({QStringLiteral("diff"), QStringLiteral("--json"), kDemo, kDemo}).out,
              QStringLiteral("[]\n"));

    r = cli({QStringLiteral("diff"), kDemo, dir.filePath(QStringLiteral("missing.json"))});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Не вдалося відкрити файл")));
    // A single file argument is a usage error with the same exit code as an unreadable file.
    EXPECT_EQ(cli({QStringLiteral("diff"), kDemo}).code, 2);
}

TEST(CliExtras, SheetOfAFile) {
    // Gives the sheet exports a journal of this test's own, so exactly the three exports below are
    // counted.
    DataHome home;
    QTemporaryDir dir;
    PanelConfig cfg = fromFile(kDemo);
    // Distinctive values for both passwords, so their presence or absence can be searched for in
    // the PDF text.
    cfg.PwdLev1 = QStringLiteral("97531");
    cfg.pwd = QStringLiteral("735194");
    const QString in = dir.filePath(QStringLiteral("in.json"));
    writeJson(in, cfg);
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    const QString secret = dir.filePath(QStringLiteral("secret.pdf"));
    // The plain sheet must leave out both secrets. The second sheet, with secrets and changed
    // values only, must show the administrator password and say it lists only values changed from
    // the factory ones.
    ASSERT_EQ(cli({QStringLiteral("sheet"), in, QStringLiteral("-o"), plain}).code, 0);
    ASSERT_EQ(cli({QStringLiteral("sheet"), in, QStringLiteral("-o"), secret,
                   QStringLiteral("--with-secrets"), QStringLiteral("--changed-only")})
                  .code,
              0);
    const QString a = pdfText(plain);
    const QString b = pdfText(secret);
    EXPECT_TRUE(a.contains(QStringLiteral("№ ППК в ПЦС %1").arg(cfg.numPPK)));
    EXPECT_FALSE(a.contains(QStringLiteral("97531")));
    EXPECT_FALSE(a.contains(QStringLiteral("735194")));
    EXPECT_TRUE(b.contains(QStringLiteral("Адміністратор 97531")));
    EXPECT_TRUE(b.contains(QStringLiteral("Лише значення, змінені від заводських")));

    // An output folder that does not exist makes saving fail with exit code 1 and a save error on
    // standard error.
    const Result bad =
        cli({QStringLiteral("sheet"), in, QStringLiteral("-o"), QStringLiteral("/nonexistent-dir/x.pdf")});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("Не вдалося зберегти файл")));
    // Three records in run order: the two successful exports and the failed one, which is
    // journaled as well.
    const auto lines = home.journal();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].operation, QStringLiteral("export"));
    EXPECT_EQ(lines[0].file, plain);
    EXPECT_EQ(lines[2].outcome, QStringLiteral("failed"));
}

TEST(CliExtras, ReadsAreArchivedAndJournaled) {
    DataHome home;
    QTemporaryDir dir;
    // Serial 258 comes back as "000258" in both the archive folder name and the journal.
    Panel panel({QStringLiteral("--config"), kDemo, QStringLiteral("--serial"), QStringLiteral("258")});
    const QString got = dir.filePath(QStringLiteral("got.json"));
    // A read with -o writes the configuration to a file and, unless --no-archive is given, also
    // stores an entry in the archive under the panel's serial.
    Result r = cli({QStringLiteral("read"), QStringLiteral("--port"), panel.path, QStringLiteral("-o"), got});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList entries = home.archived(QStringLiteral("serial-000258"));
    ASSERT_EQ(entries.size(), 1);
    // The archived entry must carry neither group nor other read permission.
    EXPECT_EQ(QFileInfo(entries[0]).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // The entry is the read.
    const Result same = cli({QStringLiteral("diff"), entries[0], got});
    EXPECT_EQ(same.code, 0) << same.out.toStdString();

    // With --no-archive the read still succeeds and is journaled, but the archive keeps one entry
    // and this record's archive field stays empty.
    r = cli({QStringLiteral("read"), QStringLiteral("--port"), panel.path, QStringLiteral("--no-archive")});
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(home.archived(QStringLiteral("serial-000258")).size(), 1);

    // A silent simulator never answers. With --delay-ms 300 the read gives up quickly with exit
    // code 3, and its record has no serial because none was received.
    Panel silent({QStringLiteral("--silent")});
    r = cli({QStringLiteral("read"), QStringLiteral("--port"), silent.path, QStringLiteral("--delay-ms"),
             QStringLiteral("300")});
    EXPECT_EQ(r.code, 3);

    // One record per read, in the order run: archived, not archived, failed.
    const auto lines = home.journal();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].operation, QStringLiteral("read"));
    // The link field is "USB " followed by the device path, and the block field is "1-5" for a
    // read over USB.
    EXPECT_EQ(lines[0].link, QStringLiteral("USB ") + panel.path);
    EXPECT_EQ(lines[0].serial, QStringLiteral("000258"));
    EXPECT_EQ(lines[0].block, QStringLiteral("1-5"));
    EXPECT_EQ(lines[0].outcome, QStringLiteral("ok"));
    // The record holds the full path of the archive entry the read created.
    EXPECT_EQ(lines[0].archive, entries[0]);
    EXPECT_TRUE(lines[1].archive.isEmpty());
    EXPECT_EQ(lines[2].outcome, QStringLiteral("failed"));
    EXPECT_TRUE(lines[2].message.startsWith(QStringLiteral("Не має доступу до ППК через порт: ")));
    EXPECT_TRUE(lines[2].serial.isEmpty());

    // journal prints one line per record: three records give three newlines. Fields are Ukrainian
    // words joined by " | ".
    const Result printed = cli({QStringLiteral("journal")});
    EXPECT_EQ(printed.code, 0);
    EXPECT_EQ(printed.out.count(QLatin1Char('\n')), 3);
    EXPECT_TRUE(printed.out.contains(
        QStringLiteral(" | зчитування | USB %1 | серійний номер 000258 | блок 1-5 | успішно")
            .arg(panel.path)));
    // A start date in the future filters out every record, while a date far in the past keeps all
    // three reads in the JSON output.
    EXPECT_EQ(cli({QStringLiteral("journal"), QStringLiteral("--since"), QStringLiteral("2999-01-01")}).out,
              QString());
    EXPECT_EQ(cli({QStringLiteral("journal"), QStringLiteral("--since"), QStringLiteral("2000-01-01"),
                   QStringLiteral("--json")})
                  .out.count(QStringLiteral("\"operation\":\"read\"")),
              3);
    // A --since value that is not a date is a usage error with exit code 2.
    EXPECT_EQ(cli({QStringLiteral("journal"), QStringLiteral("--since"), QStringLiteral("вчора")}).code, 2);
}

TEST(CliExtras, WriteWithVerification) {
    DataHome home;
    QTemporaryDir dir;
    // This panel reports serial 77, which the write's record below shows as "00077".
    Panel panel({QStringLiteral("--config"), kDemo, QStringLiteral("--serial"), QStringLiteral("77")});
    const QString got = dir.filePath(QStringLiteral("got.json"));
    // This read over the port is what later lets the tool name the fields a write changes.
    ASSERT_EQ(
        cli({QStringLiteral("read"), QStringLiteral("--port"), panel.path, QStringLiteral("-o"), got}).code,
        0);
    // Two zones changed since the read.
    PanelConfig edited = fromFile(got);
    // Zone indexes 5 and 6 are printed as zones 6 and 7 in the changed list below.
    edited.lines[5].type = 1;
    edited.lines[6].modifier = 4;
    const QString toWrite = dir.filePath(QStringLiteral("edited.json"));
    writeJson(toWrite, edited);

    // With --verify the tool reads the configuration back after writing and compares. Success
    // prints both confirmation lines on standard error.
    Result r = cli(
        {QStringLiteral("write"), QStringLiteral("--verify"), QStringLiteral("--port"), panel.path, toWrite});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QStringLiteral("Конфігурація записана успішно\nЗаписане перевірено.\n"));

    // --alter-writes makes this simulator keep something other than what was written. The expected
    // mismatch is the group 1-4 entry/exit delay, read back one second longer than written.
    Panel faulty({QStringLiteral("--config"), kDemo, QStringLiteral("--alter-writes")});
    r = cli({QStringLiteral("write"), QStringLiteral("--verify"), QStringLiteral("--port"), faulty.path,
             toWrite});
    // A read-back that differs gives exit code 4. The message lists the difference as written
    // value, then the panel's value.
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.err, QStringLiteral("Записане відрізняється від зчитаного з ППК (записано → у ППК):\r\n"
                                    "Параметри ППК\r\n"
                                    "  Час затримки на вхід/вихід груп 1-4 :  %1 с → %2 с\n")
                         .arg(edited.timeDelay)
                         .arg(edited.timeDelay + 1));
    // Without --verify the same panel passes for written.
    r = cli({QStringLiteral("write"), QStringLiteral("--port"), faulty.path, toWrite});
    // The plain write's exit code and message match a successful write, even though the panel
    // changed the data.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, QStringLiteral("Конфігурація записана успішно\n"));

    const auto lines = home.journal();
    // Four records: the first read, the verified write, the write whose read-back differed, and
    // the write without --verify.
    ASSERT_EQ(lines.size(), 4u);
    const auto& verified = lines[1];
    EXPECT_EQ(verified.operation, QStringLiteral("write"));
    EXPECT_EQ(verified.outcome, QStringLiteral("ok"));
    EXPECT_EQ(verified.serial, QStringLiteral("00077"));
    // Each changed entry is "page: item: field". The list comes from comparing the written file
    // with the last read over the same port, so the two zone edits are named.
    EXPECT_EQ(verified.changed, (QStringList{QStringLiteral("Шлейфи: Шлейф 6: Тип шлейфу"),
                                             QStringLiteral("Шлейфи: Шлейф 7: Модифікатор")}));
    // The write whose read-back differed is recorded with outcome "not-verified", not as a
    // failure.
    EXPECT_EQ(lines[2].outcome, QStringLiteral("not-verified"));
    // No read over that port before: nothing to tell the changes from.
    EXPECT_TRUE(lines[2].changed.isEmpty());
    EXPECT_EQ(lines[3].outcome, QStringLiteral("ok"));
}

TEST(CliExtras, RemoteReadsAreArchivedAndWritesNameTheirChanges) {
    DataHome home;
    QTemporaryDir dir;
    Station station;
    // Options shared by the remote read and write: station address, panel 57, its password, the
    // block, and a 50 ms poll.
    const auto access = [&](const char* block) {
        return QStringList{QStringLiteral("--server"),   station.server,
                           QStringLiteral("--panel"),    QStringLiteral("57"),
                           QStringLiteral("--password"), QStringLiteral("123456"),
                           QStringLiteral("--block"),    QString::fromLatin1(block),
                           QStringLiteral("--poll-ms"),  QStringLiteral("50")};
    };
    const QString got = dir.filePath(QStringLiteral("got.json"));
    // Remote read of block 3, with --in naming the demo file. The read is archived in a folder
    // named after the station panel, "station-57".
    Result r = cli(QStringList{QStringLiteral("remote-read")} + access("3") +
                   QStringList{QStringLiteral("--in"), kDemo, QStringLiteral("-o"), got});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(home.archived(QStringLiteral("station-57")).size(), 1);

    PanelConfig edited = fromFile(got);
    // Zone index 0 is printed as zone 1 in the expected changed list.
    edited.lines[0].group = 2;
    edited.serverPort += 1; // another page: not part of a zones write
    const QString toWrite = dir.filePath(QStringLiteral("edited.json"));
    writeJson(toWrite, edited);
    // Writes block 3 only. The changed list is taken against the remote read of the same panel and
    // block.
    r = cli(QStringList{QStringLiteral("remote-write")} + access("3") + QStringList{toWrite});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    const auto lines = home.journal();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].operation, QStringLiteral("read"));
    // The link names the station's host and port, split at the colon, followed by the panel
    // number.
    EXPECT_EQ(lines[0].link, QStringLiteral("ПЦС %1:%2, № ППК 57")
                                 .arg(station.server.section(QLatin1Char(':'), 0, 0),
                                      station.server.section(QLatin1Char(':'), 1, 1)));
    EXPECT_EQ(lines[0].block, QStringLiteral("3"));
    EXPECT_EQ(lines[1].operation, QStringLiteral("write"));
    EXPECT_EQ(lines[1].outcome, QStringLiteral("ok"));
    // Only the zone's group is listed. The port change is absent even though the file carries it.
    EXPECT_EQ(lines[1].changed, QStringList{QStringLiteral("Шлейфи: Шлейф 1: Група")});
}

TEST(CliExtras, CheckAPortAndAStation) {
    // A panel with serial 5 and the simulator's default configuration.
    Panel panel({QStringLiteral("--serial"), QStringLiteral("5")});
    Result r = cli({QStringLiteral("check"), QStringLiteral("--port"), panel.path});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    // Four passing lines in order: the port exists, it opens, the panel answered a read with a
    // configuration frame showing serial 0005 and firmware 1, and the USB link works.
    EXPECT_EQ(r.out,
              QStringLiteral("✓ Порт %1 є в системі.\n"
                             "✓ Порт %1 відкрито.\n"
                             "✓ ППК відповів на запит зчитування: отримано 999 байт, це кадр конфігурації "
                             "(серійний номер ППК 0005, прошивка 1).\n"
                             "✓ З'єднання з ППК по USB працює.\n")
                  .arg(panel.path));

    Panel silent({QStringLiteral("--silent")});
    r = cli({QStringLiteral("check"), QStringLiteral("--port"), silent.path, QStringLiteral("--delay-ms"),
             QStringLiteral("300")});
    // A silent panel fails the check with exit code 1. The last line gives the 300 ms delay as 0.3
    // s and reports 0 bytes received.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.endsWith(
        QStringLiteral("✗ ППК не відповів на запит зчитування протягом 0.3 с (отримано 0 байт). "
                       "Перевірте, будь-ласка, з\"єднання з компьютером і переконайтесь що всі "
                       "групи ППК зняті з охорони !\n")))
        << r.out.toStdString();

    Station station;
    // The station holds panel 57 with password 123456, so password 111111 must end the check with
    // the access-denied line and exit code 1.
    r = cli({QStringLiteral("check"), QStringLiteral("--server"), station.server, QStringLiteral("--panel"),
             QStringLiteral("57"), QStringLiteral("--password"), QStringLiteral("111111"),
             QStringLiteral("--poll-ms"), QStringLiteral("50")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.endsWith(
        QStringLiteral("✗ ППК № 57 через ПЦС: Не має доступу до ППК! Перевірте активацію режима "
                       "\"Програмування\", пароль і зняття всіх груп з охорони!\n")))
        << r.out.toStdString();

    // A check with no target, or with both a port and a station, is a usage error with exit code
    // 2.
    EXPECT_EQ(cli({QStringLiteral("check")}).code, 2);
    EXPECT_EQ(cli({QStringLiteral("check"), QStringLiteral("--port"), panel.path, QStringLiteral("--server"),
                   station.server})
                  .code,
              2);
}

// A user outside the device's group is told which group to join and how.
TEST(CliExtras, CheckSaysHowToGetThePermission) {
    // A panel with the simulator's defaults; only access to its device matters here.
    Panel panel({});
    QProcess p;
    // As root, file permissions do not stop the open. The device goes to the dialout group, and
    // setpriv runs the check as nobody with supplementary groups cleared, so that user is outside
    // the device's group.
    if (::geteuid() == 0) {
        // Root may open anything: give the device to the serial-port group, as the system does with
        // adapters, and run the check as a user outside it.
        const group* dialout = ::getgrnam("dialout");
        ASSERT_NE(dialout, nullptr);
        // uid_t(-1) leaves the owner unchanged, so chown changes only the group.
        ASSERT_EQ(::chown(QFile::encodeName(panel.path).constData(), uid_t(-1), dialout->gr_gid), 0);
        p.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups"), QStringLiteral(ZOREL_CLI_PATH), QStringLiteral("check"),
                 QStringLiteral("--port"), panel.path});
    } else {
        // The device is the tester's own: take the access away.
        ASSERT_TRUE(QFile::setPermissions(panel.path, QFileDevice::Permissions()));
        p.start(QStringLiteral(ZOREL_CLI_PATH),
                {QStringLiteral("check"), QStringLiteral("--port"), panel.path});
    }
    // Both branches started p themselves, so the output is collected here instead of through
    // cli().
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The group is read after the run. A root-owned device gets the advice to ask the
    // administrator; any other group is named in a usermod command.
    const QString group = QFileInfo(panel.path).group();
    EXPECT_EQ(p.exitCode(), 1) << out.toStdString()
                               << QString::fromUtf8(p.readAllStandardError()).toStdString();
    const QString advice =
        group == QLatin1String("root")
            ? QStringLiteral("Попросіть адміністратора комп'ютера дати вам доступ до нього.\n")
            : QStringLiteral("Пристрій належить групі \"%1\": додайте себе до неї командою\n"
                             "    sudo usermod -aG %1 $USER\n"
                             "а потім вийдіть із системи і увійдіть знову.\n")
                  .arg(group);
    // The output must be exactly the passing "port exists" line, then the permission failure and
    // its advice. No later step of the check runs.
    EXPECT_EQ(out, QStringLiteral("✓ Порт %1 є в системі.\n"
                                  "✗ Немає дозволу на доступ до порту %1. ")
                           .arg(panel.path) +
                       advice);
    // Only in the root branch did the test set the group itself, so only there is it known to be
    // dialout.
    if (::geteuid() == 0) {
        EXPECT_EQ(group, QStringLiteral("dialout"));
    }
}

// The sheet with passwords is its owner's only. Where the file system takes a permission change and
// keeps nothing of it (a memory card's), the sheet is not written at all, and the installer is told
// why; a sheet without passwords is written there as anywhere.
TEST(CliExtras, ASheetWithPasswordsIsNeverLeftReadableByOthers) {
    // The DataHome keeps the sheet journal records of this test out of the real data folder.
    DataHome home;
    QTemporaryDir dir;
    // umask 022 would leave a newly created file readable by group and others. The permission
    // check below therefore shows that the tool restricted the sheet itself. The previous mask is
    // restored at the end.
    const mode_t mask = ::umask(022);
    // Runs sheet in its own process. With ignoringChmod, the library at ZOREL_CHMOD_IGNORED_PATH
    // is preloaded into that process only, not into the test.
    const auto sheet = [&](const QString& out, bool secrets, bool ignoringChmod) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (ignoringChmod) {
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZOREL_CHMOD_IGNORED_PATH));
            // Under AddressSanitizer its runtime would refuse a library loaded ahead of it.
            const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
            // Appends the option after any ASAN_OPTIONS already set, joined with a colon, so
            // existing sanitizer settings are kept.
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                           QStringLiteral("verify_asan_link_order=0"));
        }
        p.setProcessEnvironment(env);
        QStringList args = {QStringLiteral("sheet"), kDemo, QStringLiteral("-o"), out};
        if (secrets)
            args << QStringLiteral("--with-secrets");
        p.start(QStringLiteral(ZOREL_CLI_PATH), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        // Returns the exit code together with standard error, which holds the refusal message.
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    const QString own = dir.filePath(QStringLiteral("own.pdf"));
    EXPECT_EQ(sheet(own, true, false).first, 0);
    // A secrets sheet on the normal file system ends up with no group or other read bit.
    EXPECT_EQ(QFileInfo(own).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    const QString card = dir.filePath(QStringLiteral("card.pdf"));
    // With the permission change ignored, the secrets sheet is refused with exit code 1 and an
    // explanation.
    const auto refused = sheet(card, true, true);
    EXPECT_EQ(refused.first, 1);
    EXPECT_TRUE(refused.second.contains(QStringLiteral("не дозволяє закрити файл від інших користувачів")))
        << refused.second.toStdString();
    // Nothing named after the card sheet may remain, neither the file itself nor any hidden file
    // in the folder whose name contains "card".
    EXPECT_FALSE(QFileInfo::exists(card));
    EXPECT_TRUE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("card")).isEmpty());

    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    // A sheet without secrets is written under the same preload, and the non-zero size shows real
    // content was saved.
    EXPECT_EQ(sheet(plain, false, true).first, 0);
    EXPECT_TRUE(QFileInfo(plain).size() > 0);
    ::umask(mask);
}
