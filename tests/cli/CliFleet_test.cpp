// Jobs over many panels against the simulated station: every outcome of the summary, a resume, Ctrl+C
// in the middle, drift against the approved configuration, a template written and read back, and a
// dry run that sends no write.
#include "protocol/ConfigJson.h"
#include "support/CliProcess.h"
#include "support/Printers.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace zorel8z;

namespace {

// Short polls and watchdog: the job's logic is the same, the test does not wait 20 s per silent panel.
const QStringList kFast = {QStringLiteral("--poll-ms"), QStringLiteral("100"),
                           QStringLiteral("--watchdog-ms"), QStringLiteral("2000")};

// Each test gets a temporary folder holding both the data folder and the address book database,
// with the tool's environment variables pointing into it.
class CliFleet : public ::testing::Test {
  protected:
    void SetUp() override {
        // A single QCoreApplication is created on the first SetUp and kept for every later test in
        // the binary. argc and argv are static because QCoreApplication requires them to stay
        // valid for its whole lifetime.
        static int argc = 1;
        static char name[] = "cli_fleet_test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication* app = new QCoreApplication(argc, argv);
        (void)app;
        // A data folder and a book of the test's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        // ZOREL8Z_BOOK and ZOREL8Z_PASSWORD are removed in TearDown. XDG_DATA_HOME is not, but
        // each SetUp overwrites it with the new test's folder.
        qputenv("ZOREL8Z_BOOK", QFile::encodeName(dir.filePath(QStringLiteral("book.sqlite"))));
        // Matches the password the stations in these tests give their panels, so the fleet and
        // remote commands below run without --password.
        qputenv("ZOREL8Z_PASSWORD", "123456");
    }
    void TearDown() override {
        qunsetenv("ZOREL8Z_BOOK");
        qunsetenv("ZOREL8Z_PASSWORD");
    }

    // The station with `args`; its port.
    QString startStation(const QStringList& args) {
        // SimProcess starts the station, and its served member holds the URL the station printed.
        station = std::make_unique<test::SimProcess>(QStringLiteral(ZOREL_STATION_SIM_PATH), args);
        const QString url = station->served;
        EXPECT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:"))) << url.toStdString();
        return QStringLiteral("127.0.0.1:") + url.mid(url.lastIndexOf(QLatin1Char(':')) + 1);
    }

    // Adds panels first to last, both ends included, to the book under one group, one book add per
    // panel. A failed add ends the loop through ASSERT_EQ.
    void addSites(int first, int last, const QString& group) {
        for (int n = first; n <= last; ++n) {
            const auto r =
                test::runCli({QStringLiteral("book"), QStringLiteral("add"), QStringLiteral("--panel"),
                              QString::number(n), QStringLiteral("--group"), group});
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
        }
    }

    // Parses a report file as a JSON object. A missing file fails the test, and the helper then
    // returns an empty object.
    QJsonObject report(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    // Indexes the report's panels array by panel number. std::map keeps the numbers ascending,
    // which the resume check relies on, and a repeated number keeps its last entry.
    static std::map<int, QJsonObject> byPanel(const QJsonObject& report) {
        std::map<int, QJsonObject> out;
        for (const QJsonValue& v : report.value(QStringLiteral("panels")).toArray())
            out[v.toObject().value(QStringLiteral("panel")).toInt()] = v.toObject();
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<test::SimProcess> station;
};

} // namespace

TEST_F(CliFleet, EveryOutcomeIsCountedAndAResumeDoesOnlyWhatFailed) {
    // Six panels share one password. Four --fault options each give one panel a different failure,
    // leaving 1201 and 1206 as normal reads.
    const QString server = startStation(
        {QStringLiteral("--panels"), QStringLiteral("1201-1206:123456"), QStringLiteral("--no-data"),
         QStringLiteral("0"), QStringLiteral("--fault"), QStringLiteral("1202:no-data"),
         QStringLiteral("--fault"), QStringLiteral("1203:wrong-password"), QStringLiteral("--fault"),
         QStringLiteral("1204:error:3"), QStringLiteral("--fault"), QStringLiteral("1205:broken"),
         QStringLiteral("--quiet")});
    addSites(1201, 1206, QStringLiteral("Київ"));
    const QString first = dir.filePath(QStringLiteral("first.json"));
    // A fleet read over the book group, with a report file. Any panel that is not read makes the
    // job exit with 1.
    auto r = test::runCli(QStringList{QStringLiteral("fleet"), QStringLiteral("read"),
                                      QStringLiteral("--server"), server, QStringLiteral("--group"),
                                      QStringLiteral("Київ"), QStringLiteral("--jobs"), QStringLiteral("3"),
                                      QStringLiteral("--report"), first} +
                          kFast);
    EXPECT_EQ(r.code, 1) << r.out.toStdString() << r.err.toStdString();
    // The expected outcome for each panel. Only the station error carries a non-zero code: the 3
    // set by 1204's fault option.
    const struct {
        int panel;
        const char* outcome;
        int code;
    } expected[] = {{1201, "read", 0},          {1202, "unreachable", 0}, {1203, "wrong-password", 0},
                    {1204, "station-error", 3}, {1205, "broken", 0},      {1206, "read", 0}};
    std::map<int, QJsonObject> got = byPanel(report(first));
    ASSERT_EQ(got.size(), 6u);
    for (const auto& e : expected) {
        EXPECT_EQ(got[e.panel].value(QStringLiteral("outcome")).toString(), QLatin1String(e.outcome))
            << e.panel;
        EXPECT_EQ(got[e.panel].value(QStringLiteral("code")).toInt(), e.code) << e.panel;
    }
    // A line per panel and the summary, with every kind counted.
    for (const char* word : {"1201 зчитано", "1202 недоступний", "1203 невірний пароль", "1204 помилка ПЦС 3",
                             "1205 пошкоджена відповідь", "Підсумок:", "зчитано: 2", "недоступний: 1"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(word))) << word << "\n" << r.out.toStdString();

    // The reads are in the book's history, under the entry the report names.
    const auto h =
        test::runCli({QStringLiteral("history"), QStringLiteral("1201"), QStringLiteral("--json")});
    const QJsonArray entries = QJsonDocument::fromJson(h.out.toUtf8()).array();
    ASSERT_EQ(entries.size(), 1) << h.out.toStdString();
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("id")).toInteger(),
              got[1201].value(QStringLiteral("history")).toInteger());
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("block")).toString(), QStringLiteral("1-4"));

    // And in the journal, a line per panel as for a single read.
    const auto journal = test::runCli({QStringLiteral("journal"), QStringLiteral("--json")});
    // The journal holds six block 1-4 records, failed panels included. Each names its panel as
    // station:host:port/number.
    EXPECT_EQ(journal.out.count(QStringLiteral("\"block\":\"1-4\"")), 6) << journal.out.toStdString();
    EXPECT_TRUE(journal.out.contains(QStringLiteral("\"panel\":\"station:%1/1204\"").arg(server)))
        << journal.out.toStdString();

    // A resume takes only the four that failed.
    const QString second = dir.filePath(QStringLiteral("second.json"));
    // --resume takes its panel list from the first report. The new report holds only the four that
    // failed, ascending because of byPanel's map, and the job exits 1 again because they fail
    // again.
    r = test::runCli(QStringList{QStringLiteral("fleet"), QStringLiteral("read"), QStringLiteral("--server"),
                                 server, QStringLiteral("--resume"), first, QStringLiteral("--report"),
                                 second} +
                     kFast);
    EXPECT_EQ(r.code, 1);
    got = byPanel(report(second));
    std::vector<int> panels;
    for (const auto& p : got)
        panels.push_back(p.first);
    EXPECT_EQ(panels, (std::vector<int>{1202, 1203, 1204, 1205}));

    // Usage problems are told and exit 2.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("fleet"), QStringLiteral("read"), QStringLiteral("--server"), server},
          QStringList{QStringLiteral("fleet"), QStringLiteral("read"), QStringLiteral("--server"), server,
                      QStringLiteral("--panels"), QStringLiteral("12-3")},
          QStringList{QStringLiteral("fleet"), QStringLiteral("read"), QStringLiteral("--server"), server,
                      QStringLiteral("--panels"), QStringLiteral("1"), QStringLiteral("--jobs"),
                      QStringLiteral("0")}})
        EXPECT_EQ(test::runCli(bad).code, 2) << bad.join(QLatin1Char(' ')).toStdString();
}

// Ctrl+C in the middle: no new panel starts, the running ones end, the report is whole and valid.
TEST_F(CliFleet, CtrlCStopsStartingAndTheReportIsComplete) {
    // Ten panels, with a slower poll and a longer watchdog than kFast, so some panels are still
    // waiting when the interrupt arrives.
    const QString server =
        startStation({QStringLiteral("--panels"), QStringLiteral("1301-1310:123456"),
                      QStringLiteral("--no-data"), QStringLiteral("3"), QStringLiteral("--quiet")});
    const QString path = dir.filePath(QStringLiteral("stopped.json"));
    // Started through QProcess instead of runCli so the test can send it a signal while it runs.
    QProcess job;
    job.start(QStringLiteral(ZOREL_CLI_PATH),
              QStringList{QStringLiteral("fleet"), QStringLiteral("read"), QStringLiteral("--server"), server,
                          QStringLiteral("--panels"), QStringLiteral("1301-1310"), QStringLiteral("--jobs"),
                          QStringLiteral("2"), QStringLiteral("--report"), path, QStringLiteral("--poll-ms"),
                          QStringLiteral("150"), QStringLiteral("--watchdog-ms"), QStringLiteral("5000")});
    ASSERT_TRUE(job.waitForStarted());
    // The first panel's line: the job is under way, with panels still waiting.
    ASSERT_TRUE(job.waitForReadyRead(60000));
    ::kill(pid_t(job.processId()), SIGINT);
    ASSERT_TRUE(job.waitForFinished(60000));
    // Exit code 130 is 128 plus SIGINT's number 2.
    EXPECT_EQ(job.exitCode(), 130) << job.readAllStandardError().toStdString();
    // The report is still written after the interrupt, marked interrupted, and lists all ten
    // panels.
    const QJsonObject r = report(path);
    EXPECT_TRUE(r.value(QStringLiteral("interrupted")).toBool());
    const std::map<int, QJsonObject> got = byPanel(r);
    ASSERT_EQ(got.size(), 10u);
    int read = 0;
    int notReached = 0;
    for (const auto& p : got) {
        const QString outcome = p.second.value(QStringLiteral("outcome")).toString();
        read += outcome == QLatin1String("read");
        notReached += outcome == QLatin1String("not-reached");
        EXPECT_TRUE(outcome == QLatin1String("read") || outcome == QLatin1String("not-reached")) << p.first;
    }
    // At least one panel read and at least one never reached show that the interrupt landed in the
    // middle of the job.
    EXPECT_GE(read, 1);
    EXPECT_GE(notReached, 1);
}

// Read, approve, change a zone through the station, read again: drift names the panel and the field.
// Then a template written to three panels: one unchanged, one verified, one whose read-back differs; a
// dry run before it sends no write.
TEST_F(CliFleet, DriftAndATemplateWrittenAndReadBack) {
    // The station runs through /bin/sh so its standard error goes to the log file. exec replaces
    // the shell with the station, and $0 and "$@" take the station's path and the arguments after
    // the script.
    const QString log = dir.filePath(QStringLiteral("station.log"));
    station = std::make_unique<test::SimProcess>(
        QStringLiteral("/bin/sh"),
        QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" 2>\"%1\"").arg(log),
                    QStringLiteral(ZOREL_STATION_SIM_PATH), QStringLiteral("--panels"),
                    QStringLiteral("1401-1403:123456"), QStringLiteral("--no-data"), QStringLiteral("0"),
                    QStringLiteral("--fault"), QStringLiteral("1403:differ")});
    // Rebuilds host:port from the served URL, the same way startStation does.
    const QString server =
        QStringLiteral("127.0.0.1:") + station->served.mid(station->served.lastIndexOf(QLatin1Char(':')) + 1);
    addSites(1401, 1403, QStringLiteral("Львів"));
    // The first read of the three panels must fully succeed. 1403's differ fault does not prevent
    // reading it.
    auto r =
        test::runCli(QStringList{QStringLiteral("fleet"), QStringLiteral("read"), QStringLiteral("--server"),
                                 server, QStringLiteral("--group"), QStringLiteral("Львів")} +
                     kFast);
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    // Each panel's read is approved, so the drift run right after finds nothing and exits 0.
    for (const char* panel : {"1401", "1402", "1403"})
        ASSERT_EQ(test::runCli({QStringLiteral("approve"), QLatin1String(panel)}).code, 0);
    r = test::runCli({QStringLiteral("fleet"), QStringLiteral("drift"), QStringLiteral("--group"),
                      QStringLiteral("Львів")});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();

    // Zone 2 of 1402 changed at the site (through the station), then the nightly read.
    const QString got = dir.filePath(QStringLiteral("1402.json"));
    // Fetches 1402's first listed history entry, the only one at this point, into a file by
    // passing its id to --get.
    ASSERT_EQ(test::runCli({QStringLiteral("history"), QStringLiteral("1402"), QStringLiteral("--get"),
                            QString::number(QJsonDocument::fromJson(test::runCli({QStringLiteral("history"),
                                                                                  QStringLiteral("1402"),
                                                                                  QStringLiteral("--json")})
                                                                        .out.toUtf8())
                                                .array()[0]
                                                .toObject()
                                                .value(QStringLiteral("id"))
                                                .toInteger()),
                            QStringLiteral("-o"), got})
                  .code,
              0);
    QFile f(got);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    model::PanelConfig cfg;
    QString error;
    ASSERT_TRUE(model::configFromJson(f.readAll(), cfg, error)) << error.toStdString();
    f.close();
    // Switches zone 2's group between 8 and 7, so it differs from whatever value it had.
    cfg.lines[1].group = cfg.lines[1].group == 8 ? 7 : 8;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(model::configToJson(cfg));
    f.close();
    // Writes the change straight through the station with remote-write, outside any fleet job,
    // standing in for a change made at the site.
    r = test::runCli({QStringLiteral("remote-write"), QStringLiteral("--server"), server,
                      QStringLiteral("--panel"), QStringLiteral("1402"), QStringLiteral("--block"),
                      QStringLiteral("3"), got});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // After a new read, drift exits 1 with exactly one line, naming 1402 and the changed zone
    // field.
    r = test::runCli(QStringList{QStringLiteral("fleet"), QStringLiteral("read"), QStringLiteral("--server"),
                                 server, QStringLiteral("--group"), QStringLiteral("Львів")} +
                     kFast);
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    r = test::runCli({QStringLiteral("fleet"), QStringLiteral("drift"), QStringLiteral("--group"),
                      QStringLiteral("Львів")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("1402 відрізняється: Шлейфи: Шлейф 2: Група")))
        << r.out.toStdString();
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1) << r.out.toStdString();

    // The template: 1401's zones (so 1401 is unchanged by it) with every zone's group made 1401's.
    const QString source = dir.filePath(QStringLiteral("1401.json"));
    // 1401 now has two history entries. The first one listed becomes the template's source.
    const QJsonArray h1401 =
        QJsonDocument::fromJson(
            test::runCli({QStringLiteral("history"), QStringLiteral("1401"), QStringLiteral("--json")})
                .out.toUtf8())
            .array();
    ASSERT_EQ(test::runCli({QStringLiteral("history"), QStringLiteral("1401"), QStringLiteral("--get"),
                            QString::number(h1401[0].toObject().value(QStringLiteral("id")).toInteger()),
                            QStringLiteral("-o"), source})
                  .code,
              0);
    // Saves a template named "Зони" from that file, with --pages zones.
    ASSERT_EQ(test::runCli({QStringLiteral("template"), QStringLiteral("save"), QStringLiteral("Зони"),
                            source, QStringLiteral("--pages"), QStringLiteral("zones")})
                  .code,
              0);
    const QString dry = dir.filePath(QStringLiteral("dry.json"));
    // Empties the station log so only the dry run's requests are checked.
    QFile::resize(log, 0);
    r = test::runCli(QStringList{QStringLiteral("fleet"), QStringLiteral("write"), QStringLiteral("--server"),
                                 server, QStringLiteral("--template"), QStringLiteral("Зони"),
                                 QStringLiteral("--group"), QStringLiteral("Львів"),
                                 QStringLiteral("--dry-run"), QStringLiteral("--report"), dry} +
                     kFast);
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    QFile sent(log);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    const QByteArray requests = sent.readAll();
    // The log must show read requests and no /set_config request, which shows the dry run sent no
    // write.
    EXPECT_TRUE(requests.contains("/read_config")) << "the station's log holds the requests";
    EXPECT_FALSE(requests.contains("/set_config"));
    // In the dry run, 1401 already matches the template and 1402 would change.
    std::map<int, QJsonObject> outcome = byPanel(report(dry));
    EXPECT_EQ(outcome[1401].value(QStringLiteral("outcome")).toString(), QStringLiteral("unchanged"));
    EXPECT_EQ(outcome[1402].value(QStringLiteral("outcome")).toString(), QStringLiteral("would-change"));

    const QString real = dir.filePath(QStringLiteral("real.json"));
    // The real write against the same group, reported to a second file.
    r = test::runCli(QStringList{QStringLiteral("fleet"), QStringLiteral("write"), QStringLiteral("--server"),
                                 server, QStringLiteral("--template"), QStringLiteral("Зони"),
                                 QStringLiteral("--group"), QStringLiteral("Львів"),
                                 QStringLiteral("--report"), real} +
                     kFast);
    outcome = byPanel(report(real));
    EXPECT_EQ(outcome[1401].value(QStringLiteral("outcome")).toString(), QStringLiteral("unchanged"));
    EXPECT_EQ(outcome[1402].value(QStringLiteral("outcome")).toString(), QStringLiteral("written"));
    // 1403 acknowledges the write but keeps zone 8 in another group: the read-back says so.
    EXPECT_EQ(outcome[1403].value(QStringLiteral("outcome")).toString(), QStringLiteral("differs"));
    EXPECT_TRUE(outcome[1403]
                    .value(QStringLiteral("changed"))
                    .toArray()
                    .contains(QStringLiteral("Шлейфи: Шлейф 8: Група")))
        << QJsonDocument(outcome[1403]).toJson().toStdString();
    // The differing read-back on 1403 makes the whole job exit with 1.
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
}
