// What the zorel8z tool writes and prints on hostile ground: a sheet or an export over a configuration,
// targets that are no regular file, control characters in names and replies, the system's errors in
// another language, the data folder's modes, a panel that floods the port and a proxy in the
// environment. Each run is a process of its own.
#include "support/CliProcess.h"
#include "support/LoopbackServer.h"
#include "support/MeasuredRun.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using zorel8z::test::CliResult;
using zorel8z::test::MeasuredResult;
using zorel8z::test::SimProcess;

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

const QString kDemo = QStringLiteral(ZOREL_SOURCE_DIR "/examples/demo.json");
const QString kNotRegular = U("Це не звичайний файл (канал, пристрій чи тека)");

// The tool with extra variables in its environment (and a data folder of the test's own).
CliResult cli(const QStringList& args, const QStringList& env = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env) {
        const qsizetype eq = kv.indexOf(QLatin1Char('='));
        e.insert(kv.left(eq), kv.mid(eq + 1));
    }
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(ZOREL_CLI_PATH), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    CliResult r{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    if (r.code != 0 && r.err.trimmed().isEmpty())
        ADD_FAILURE() << "exit " << r.code << " without a word on stderr: zorel8z "
                      << args.join(QLatin1Char(' ')).toStdString();
    return r;
}

// The sheet's GUI platform says a word about XDG_RUNTIME_DIR on some machines; it is Qt's, not ours.
QString ours(QString err) {
    static const QRegularExpression qt(QStringLiteral("^QStandardPaths: [^\n]*\n"),
                                       QRegularExpression::MultilineOption);
    return err.remove(qt);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

bool isFifo(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// No raw control character but the line feed: nothing that moves the cursor, rewrites a line or
// drives the terminal.
void expectNoControls(const QString& text, const char* what) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        EXPECT_FALSE((u < 0x20 && u != u'\n') || u == 0x7f || (u >= 0x80 && u < 0xa0))
            << what << ": raw U+" << std::hex << int(u) << " in " << text.toStdString();
    }
}

} // namespace

// A sheet or an export written over the configuration it is made from, or over any configuration,
// would lose it without a word: refused unless the installer says --force.
TEST(CliOutputs, SheetAndExportNeverReplaceAConfigurationUnlessForced) {
    QTemporaryDir dir;
    const QStringList env = {QStringLiteral("XDG_DATA_HOME=") + dir.filePath(QStringLiteral("data"))};
    const QString c8z = dir.filePath(QStringLiteral("site.c8z"));
    ASSERT_EQ(cli({QStringLiteral("convert"), kDemo, c8z}, env).code, 0);
    const QString json = dir.filePath(QStringLiteral("site.json"));
    ASSERT_TRUE(QFile::copy(kDemo, json));
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(c8z, link));
    const QString hardLink = dir.filePath(QStringLiteral("hard.pdf"));
    ASSERT_EQ(::link(QFile::encodeName(c8z).constData(), QFile::encodeName(hardLink).constData()), 0);
    // A configuration under another name: known by its content.
    const QString disguised = dir.filePath(QStringLiteral("old.pdf"));
    ASSERT_TRUE(QFile::copy(c8z, disguised));
    const QString disguisedJson = dir.filePath(QStringLiteral("notes.conf"));
    ASSERT_TRUE(QFile::copy(kDemo, disguisedJson));
    const QString fresh = dir.filePath(QStringLiteral("new.json"));
    const QString relative = QDir(QDir::currentPath()).relativeFilePath(c8z);

    const QString isInput = U("%1 — це файл конфігурації, з якого складається документ: його не замінено");
    const QString holdsOne = U("%1 — це файл конфігурації ППК (.c8z або .json): його не замінено");
    const struct {
        const char* name;
        QStringList args;
        QString target;
        QString reason;
    } cases[] = {
        {"sheet over its own input",
         {QStringLiteral("sheet"), c8z, QStringLiteral("-o"), c8z},
         c8z,
         isInput.arg(c8z)},
        {"by another spelling of the path",
         {QStringLiteral("sheet"), c8z, QStringLiteral("-o"), relative},
         c8z,
         isInput.arg(relative)},
        {"through a symbolic link",
         {QStringLiteral("sheet"), c8z, QStringLiteral("-o"), link},
         c8z,
         isInput.arg(link)},
        {"through a hard link",
         {QStringLiteral("sheet"), c8z, QStringLiteral("-o"), hardLink},
         c8z,
         isInput.arg(hardLink)},
        {"over another configuration",
         {QStringLiteral("sheet"), json, QStringLiteral("-o"), c8z},
         c8z,
         holdsOne.arg(c8z)},
        {"a configuration named .pdf",
         {QStringLiteral("sheet"), json, QStringLiteral("-o"), disguised},
         disguised,
         holdsOne.arg(disguised)},
        {"a name of a configuration",
         {QStringLiteral("sheet"), c8z, QStringLiteral("-o"), fresh},
         fresh,
         holdsOne.arg(fresh)},
        {"export over its input",
         {QStringLiteral("export"), json, QStringLiteral("-o"), json},
         json,
         isInput.arg(json)},
        {"export over a JSON configuration named .conf",
         {QStringLiteral("export"), c8z, QStringLiteral("-o"), disguisedJson},
         disguisedJson,
         holdsOne.arg(disguisedJson)},
    };
    for (const auto& c : cases) {
        const QByteArray before = readFile(c.target);
        const CliResult r = cli(c.args, env);
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_EQ(ours(r.err), U("Не вдалося зберегти файл\r\n") + c.reason +
                                   U("\r\nЩоб записати туди все одно, додайте --force.\n"))
            << c.name;
        EXPECT_EQ(readFile(c.target), before) << c.name;
        EXPECT_EQ(QFileInfo::exists(fresh), false) << c.name;
    }
    // Said with --force, it is done.
    CliResult r =
        cli({QStringLiteral("sheet"), c8z, QStringLiteral("-o"), disguised, QStringLiteral("--force")}, env);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(readFile(disguised).startsWith("%PDF"));
    r = cli({QStringLiteral("export"), json, QStringLiteral("-o"), disguisedJson, QStringLiteral("--force")},
            env);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(readFile(disguisedJson).contains("[PPK]"));
    // An ordinary target needs nothing.
    r = cli({QStringLiteral("sheet"), c8z, QStringLiteral("-o"), dir.filePath(QStringLiteral("site.pdf"))},
            env);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The usage text names the option.
    const CliResult help = cli({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(
        QStringLiteral("zorel8z sheet FILE -o OUT.pdf [--with-secrets] [--changed-only] [--force]")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("zorel8z export FILE -o OUT.conf [--force]")));
}

// A FIFO, a device or a folder as any output is refused, and stays what it was.
TEST(CliOutputs, EveryOutputRefusesWhatIsNotARegularFile) {
    QTemporaryDir dir;
    const QStringList env = {QStringLiteral("XDG_DATA_HOME=") + dir.filePath(QStringLiteral("data"))};
    const QString c8z = dir.filePath(QStringLiteral("site.c8z"));
    ASSERT_EQ(cli({QStringLiteral("convert"), kDemo, c8z}, env).code, 0);
    const QString fifoPdf = dir.filePath(QStringLiteral("pipe.pdf"));
    const QString fifoJson = dir.filePath(QStringLiteral("pipe.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoPdf).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoJson).constData(), 0600), 0);
    const QString nullPdf = dir.filePath(QStringLiteral("null.pdf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), nullPdf));
    const QString folderPdf = dir.filePath(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkdir(folderPdf));
    const QString cannotSave = U("Не вдалося зберегти файл\r\n") + kNotRegular + QLatin1Char('\n');
    const struct {
        const char* name;
        QStringList args;
        QString error;
    } cases[] = {
        {"sheet into a FIFO", {QStringLiteral("sheet"), c8z, QStringLiteral("-o"), fifoPdf}, cannotSave},
        {"sheet over a device", {QStringLiteral("sheet"), c8z, QStringLiteral("-o"), nullPdf}, cannotSave},
        {"sheet over /dev/null",
         {QStringLiteral("sheet"), c8z, QStringLiteral("-o"), QStringLiteral("/dev/null")},
         cannotSave},
        {"sheet over a folder", {QStringLiteral("sheet"), c8z, QStringLiteral("-o"), folderPdf}, cannotSave},
        {"convert into a FIFO", {QStringLiteral("convert"), c8z, fifoJson}, cannotSave},
        // Refused before the panel is asked: the port does not even exist.
        {"read into a FIFO",
         {QStringLiteral("read"), QStringLiteral("--port"), dir.filePath(QStringLiteral("no-port")),
          QStringLiteral("-o"), fifoJson},
         cannotSave},
        {"remote read into a FIFO",
         {QStringLiteral("remote-read"), QStringLiteral("--server"), QStringLiteral("127.0.0.1:1"),
          QStringLiteral("--panel"), QStringLiteral("1"), QStringLiteral("--password"), QStringLiteral("1"),
          QStringLiteral("--block"), QStringLiteral("1"), QStringLiteral("-o"), fifoJson},
         cannotSave},
        {"export into a FIFO",
         {QStringLiteral("export"), c8z, QStringLiteral("-o"), fifoPdf},
         U("Не вдалося відкрити файл\r\n") + kNotRegular + QLatin1Char('\n')},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args, env);
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_EQ(ours(r.err), c.error) << c.name;
    }
    EXPECT_TRUE(isFifo(fifoPdf));
    EXPECT_TRUE(isFifo(fifoJson));
    EXPECT_EQ(QFile::symLinkTarget(nullPdf), QStringLiteral("/dev/null"));
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(QFileInfo(folderPdf).isDir());
}

// Names and replies from outside never reach the terminal as line breaks or escape sequences.
TEST(CliOutputs, ControlCharactersFromOutsideAreShownEscaped) {
    QTemporaryDir dir;
    const QStringList env = {QStringLiteral("XDG_DATA_HOME=") + dir.filePath(QStringLiteral("data"))};
    // A file name with a forged journal line and a title change in it.
    const QString evil = dir.filePath(
        QStringLiteral("a\n2025-01-01 00:00:00 | збереження | успішно | forged\x1b]0;owned\x07.c8z"));
    CliResult r = cli({QStringLiteral("convert"), kDemo, evil}, env);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = cli({QStringLiteral("journal")}, env);
    ASSERT_EQ(r.code, 0);
    expectNoControls(r.out, "journal");
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("/a\\n2025-01-01 00:00:00 | збереження | успішно | "
                                              "forged\\x1b]0;owned\\x07.c8z")))
        << r.out.toStdString();
    r = cli({QStringLiteral("journal"), QStringLiteral("--json")}, env);
    expectNoControls(r.out, "journal --json");
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1);

    // A port name with a line break and an escape sequence.
    const QString port = dir.filePath(QStringLiteral("tty\r\n\x1b[2Jx"));
    r = cli({QStringLiteral("check"), QStringLiteral("--port"), port}, env);
    EXPECT_EQ(r.code, 1);
    expectNoControls(r.out + r.err, "check --port");
    EXPECT_TRUE(r.out.contains(QStringLiteral("tty\\r\\n\\x1b[2Jx"))) << r.out.toStdString();
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1);

    // A station whose reply holds line breaks and a title change.
    zorel8z::test::LoopbackServer station([](const httplib::Request&, httplib::Response& res) {
        res.set_content("no_data\r\nforged line\x1b]0;owned\x07\xc2\x9b", "text/plain; charset=utf-8");
    });
    r = cli({QStringLiteral("check"), QStringLiteral("--server"),
             QStringLiteral("127.0.0.1:%1").arg(station.port())},
            env);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    expectNoControls(r.out, "check --server");
    EXPECT_TRUE(r.out.contains(QStringLiteral("\"no_data  forged line\\x1b]0;owned\\x07")))
        << r.out.toStdString();
}

// The system's errors are the program's own Ukrainian words, whatever language the system speaks.
TEST(CliOutputs, SystemErrorsAreUkrainianInAnyLanguage) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no-such-folder/site.c8z"));
    const QString folder = dir.filePath(QStringLiteral("folder.json"));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const char* lang : {"en_US.UTF-8", "C.UTF-8", "C"}) {
        const QStringList env = {QStringLiteral("LANG=") + QLatin1String(lang),
                                 QStringLiteral("LC_ALL=") + QLatin1String(lang),
                                 QStringLiteral("LANGUAGE=en"),
                                 QStringLiteral("XDG_DATA_HOME=") + dir.filePath(QStringLiteral("data"))};
        CliResult r = cli({QStringLiteral("convert"), kDemo, missing}, env);
        EXPECT_EQ(r.code, 1) << lang;
        EXPECT_EQ(r.err, U("Не вдалося зберегти файл\r\nФайл або теку не знайдено\n")) << lang;
        r = cli({QStringLiteral("show"), dir.filePath(QStringLiteral("absent.json"))}, env);
        EXPECT_EQ(r.err, U("Не вдалося відкрити файл\r\nФайл або теку не знайдено\n")) << lang;
        // The journal's folder where a file is: its own words too.
        const QString blocked = dir.filePath(QStringLiteral("blocked"));
        writeFile(blocked, "x");
        r = cli({QStringLiteral("convert"), kDemo, dir.filePath(QStringLiteral("ok.json"))},
                {QStringLiteral("LANG=") + QLatin1String(lang), QStringLiteral("XDG_DATA_HOME=") + blocked});
        EXPECT_EQ(r.code, 0) << lang;
        EXPECT_EQ(r.err, U("Не вдалося записати журнал: Не вдалося створити теку %1/zorel8z-configurator: "
                           "Частина шляху не є текою\n")
                             .arg(blocked))
            << lang;
    }
}

// The data folder, the archive and the journal are the owner's only from the moment they exist; a
// folder others may write into is used with one warning.
TEST(CliOutputs, TheDataFolderIsTheOwnersOnly) {
    QTemporaryDir dir;
    SimProcess panel(QStringLiteral(ZOREL_PANEL_SIM_PATH),
                     {QStringLiteral("--serial"), QStringLiteral("77")});
    const QString home = dir.filePath(QStringLiteral("fresh"));
    const mode_t mask = ::umask(022);
    const CliResult r = cli({QStringLiteral("read"), QStringLiteral("--port"), panel.served},
                            {QStringLiteral("XDG_DATA_HOME=") + home});
    ::umask(mask);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    const QString data = home + QStringLiteral("/zorel8z-configurator");
    for (const QString& folder :
         {home, data, data + QStringLiteral("/archive"), data + QStringLiteral("/archive/serial-00077")})
        EXPECT_EQ(modeOf(folder), mode_t(0700)) << folder.toStdString();
    EXPECT_EQ(modeOf(data + QStringLiteral("/journal.jsonl")), mode_t(0600));
    // The read and the panel's identity beside it.
    const QStringList entries = QDir(data + QStringLiteral("/archive/serial-00077")).entryList(QDir::Files);
    ASSERT_EQ(entries.size(), 2);
    for (const QString& entry : entries)
        EXPECT_EQ(modeOf(data + QStringLiteral("/archive/serial-00077/") + entry), mode_t(0600));

    // A data folder open to everybody: used, and said once though both the archive and the journal
    // are in it.
    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open + QStringLiteral("/zorel8z-configurator")));
    ASSERT_EQ(::chmod(QFile::encodeName(open + QStringLiteral("/zorel8z-configurator")).constData(), 0777),
              0);
    const CliResult again = cli({QStringLiteral("read"), QStringLiteral("--port"), panel.served},
                                {QStringLiteral("XDG_DATA_HOME=") + open});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.err,
              U("Увага: до теки %1/zorel8z-configurator можуть записувати інші користувачі комп'ютера, тож "
                "вони можуть підмінити чи видалити архів зчитувань і журнал. Залиште право запису лише "
                "собі (chmod go-w).\n")
                  .arg(open));
    EXPECT_EQ(modeOf(open + QStringLiteral("/zorel8z-configurator")), mode_t(0777));
    EXPECT_EQ(modeOf(open + QStringLiteral("/zorel8z-configurator/archive")), mode_t(0700));
}

// A panel that never stops sending: the read counts what came and stays within its memory; the check
// says the same thing every time. (The read's device sends part of a frame before it floods: a whole
// frame followed by the flood may or may not be taken before the flood's first bytes, as the line's
// timing has it, which the read's dispatch by byte count leaves to chance.)
TEST(CliOutputs, APanelThatFloodsThePort) {
    QTemporaryDir dir;
    const QStringList env = {QStringLiteral("XDG_DATA_HOME=") + dir.filePath(QStringLiteral("data"))};
    {
        SimProcess panel(QStringLiteral(ZOREL_PANEL_SIM_PATH),
                         {QStringLiteral("--short"), QStringLiteral("500"), QStringLiteral("--flood")});
        const QStringList args = {QStringLiteral("read"), QStringLiteral("--port"), panel.served,
                                  QStringLiteral("--delay-ms"), QStringLiteral("3000")};
        const MeasuredResult r = zorel8z::test::runMeasured(QStringLiteral(ZOREL_CLI_PATH), args,
                                                            QStringLiteral("/dev/null"), env);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.code, 3) << r.err.toStdString();
        static const QRegularExpression report(
            QStringLiteral("^Повторіть спробу зчитування! Код помилки : (\\d+)\n$"));
        const QRegularExpressionMatch m = report.match(r.err);
        ASSERT_TRUE(m.hasMatch()) << r.err.toStdString();
        // Every byte that came is counted, far more than the port keeps.
        EXPECT_GT(m.captured(1).toLongLong(), 64 * 1024) << r.err.toStdString();
        if (zorel8z::test::kMemoryMeasurable) {
            EXPECT_GT(r.peakKiB, 0);
            EXPECT_LT(r.peakKiB, zorel8z::test::kPeakMemoryBudgetKiB) << r.err.toStdString();
        }
    }
    for (const char* gap : {"0", "150"}) {
        for (int round = 0; round < 2; ++round) {
            SimProcess panel(QStringLiteral(ZOREL_PANEL_SIM_PATH),
                             {QStringLiteral("--flood"), QStringLiteral("--flood-gap"), QLatin1String(gap)});
            const CliResult r = cli({QStringLiteral("check"), QStringLiteral("--port"), panel.served,
                                     QStringLiteral("--delay-ms"), QStringLiteral("1500")},
                                    env);
            EXPECT_EQ(r.code, 1) << gap;
            EXPECT_TRUE(r.err.startsWith(U("Перевірку зупинено: ППК відповів на запит зчитування, але не "
                                           "припиняє надсилати дані (отримано вже ")))
                << gap << ": " << r.err.toStdString();
        }
    }
}

// A proxy in the environment never stands in for a station that is down.
TEST(CliOutputs, TheCheckGoesToTheStationNotToAProxy) {
    QTemporaryDir dir;
    // The proxy would accept anything, and answer every request as a station would.
    zorel8z::test::LoopbackServer proxy(
        [](const httplib::Request&, httplib::Response& res) { res.set_content("no_data", "text/plain"); });
    int downPort = 0;
    {
        zorel8z::test::LoopbackServer gone([](const httplib::Request&, httplib::Response&) {});
        downPort = gone.port();
    }
    const QString proxyUrl = QStringLiteral("http://user:secret@127.0.0.1:%1").arg(proxy.port());
    for (const char* variable : {"http_proxy", "ALL_PROXY"}) {
        const QStringList env = {QLatin1String(variable) + QLatin1Char('=') + proxyUrl,
                                 QStringLiteral("no_proxy="), QStringLiteral("NO_PROXY="),
                                 QStringLiteral("XDG_DATA_HOME=") + dir.filePath(QStringLiteral("data"))};
        const CliResult r = cli({QStringLiteral("check"), QStringLiteral("--server"),
                                 QStringLiteral("127.0.0.1:%1").arg(downPort)},
                                env);
        EXPECT_EQ(r.code, 1) << variable;
        EXPECT_EQ(r.out,
                  U("✓ Адреса серверу ПЦС: 127.0.0.1, порт %1.\n"
                    "✓ У середовищі задано проксі-сервер http://127.0.0.1:%2 (змінна %3). Ні перевірка, "
                    "ні обмін з ПЦС його не використовують: програма з'єднується з сервером ПЦС напряму.\n"
                    "✗ Не вдалося з'єднатися з 127.0.0.1:%1 по TCP: Сервер 127.0.0.1:%1 відмовив у "
                    "з'єднанні. Перевірте адресу і порт серверу ПЦС та підключення до мережі.\n")
                      .arg(downPort)
                      .arg(proxy.port())
                      .arg(QLatin1String(variable)))
            << variable;
        EXPECT_FALSE(r.out.contains(QStringLiteral("secret")));
    }
    EXPECT_EQ(proxy.requests(), 0);
}
