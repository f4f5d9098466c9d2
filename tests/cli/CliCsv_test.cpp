// zorel8z users and keys: a configuration's users and key codes out to CSV and back, as a user runs
// the tool, with real files; every refused row on stderr, no output file then, and no password or
// key code on any output.
#include "protocol/ConfigFile.h"
#include "protocol/ConfigJson.h"
#include "protocol/TController.h"
#include "support/CliProcess.h"
#include "support/FullDisk.h"
#include "support/Printers.h"
#include "support/RecordingUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zorel8z::model::PanelConfig;
using Result = zorel8z::test::CliResult;

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

const QString kDemo = QStringLiteral(ZOREL_SOURCE_DIR "/examples/demo.json");

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

PanelConfig load(const QString& path) {
    PanelConfig cfg;
    zorel8z::test::RecordingUi ui;
    const bool json = path.endsWith(QLatin1String(".json"));
    EXPECT_TRUE(json ? zorel8z::model::openConfigJsonFile(path, cfg, ui)
                     : zorel8z::model::openConfigFile(zorel8z::controller::TController(), path, cfg, ui))
        << path.toStdString() << ": " << ui.texts().join(QLatin1Char('\n')).toStdString();
    return cfg;
}

// The rows of a CSV the tool wrote: the fields after the number, users 1..24.
std::vector<QStringList> rowsOf(const QByteArray& csv) {
    std::vector<QStringList> rows;
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype k = 1; k < lines.size(); ++k)
        if (!lines[k].isEmpty())
            rows.push_back(QString::fromUtf8(lines[k]).split(QLatin1Char(',')).mid(1));
    return rows;
}

// A folder of the test's own for the files and the data folder (archive, journal).
struct Work {
    Work() {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        QFile::copy(kDemo, conf);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Runs the tool; what it said, with this folder's path taken out (it may hold digits).
    Result run(const QStringList& args) const {
        Result r = zorel8z::test::runCli(args);
        r.out.remove(dir.path());
        r.err.remove(dir.path());
        return r;
    }
    QTemporaryDir dir;
    QString conf = dir.filePath(QStringLiteral("site.json"));
};

// No secret among what the tool said.
void expectSaysNone(const Result& r, const QStringList& secrets, const char* what) {
    for (const QString& s : secrets) {
        EXPECT_FALSE(r.out.contains(s)) << what << ": stdout names " << s.toStdString();
        EXPECT_FALSE(r.err.contains(s)) << what << ": stderr names " << s.toStdString();
    }
}

} // namespace

TEST(CliCsv, ExportEditImportChangesJustTheRowsEdited) {
    const struct {
        const char* command;
        const char* edited;   // a line of the exported file...
        const char* replaced; // ...written over as this (semicolons, quotes, another case)
        int user;
        const char* group; // for users
        const char* value; // password or code
        const char* out;
    } cases[] = {
        {"users", "5,1,0000", "5,\"3\",4000", 5, "3", "4000", "users.json"},
        {"users", "2,1,2580", " 2 , 4 , 7000 ", 2, "4", "7000", "users.c8z"},
        {"keys", "3,0000000000000000", "3,\"a1b2\"", 3, nullptr, "A1B2000000000000", "keys.json"},
        {"keys", "1,01A2B3C4D5E6F701", "1,", 1, nullptr, "0000000000000000", "keys.c8z"},
    };
    for (const auto& c : cases) {
        Work work;
        const QString command = U(c.command);
        const QString csv = work.path("out.csv");
        Result r = work.run({command, QStringLiteral("export"), work.conf, QStringLiteral("-o"), csv});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(r.err, QString());
        QByteArray content = readAll(csv);
        ASSERT_TRUE(content.contains(QByteArray("\n") + c.edited + "\n")) << c.edited;
        content.replace(QByteArray("\n") + c.edited + "\n", QByteArray("\n") + c.replaced + "\n");
        writeFile(csv, content);

        const QString out = work.dir.filePath(U(c.out));
        r = work.run({command, QStringLiteral("import"), work.conf, csv, QStringLiteral("-o"), out});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out + r.err, QString());
        PanelConfig expected = load(work.conf);
        if (c.group)
            expected.users[size_t(c.user - 1)] = {U(c.group), U(c.value)};
        else
            expected.UVICode[size_t(c.user - 1)] = U(c.value);
        EXPECT_EQ(load(out), expected) << c.out;

        // What was exported, imported unchanged, gives the configuration back.
        const QString same = work.path("same.json");
        ASSERT_EQ(work.run({command, QStringLiteral("export"), out, QStringLiteral("-o"), csv}).code, 0);
        ASSERT_EQ(work.run({command, QStringLiteral("import"), out, csv, QStringLiteral("-o"), same}).code,
                  0);
        EXPECT_EQ(load(same), load(out)) << c.out;
    }
}

TEST(CliCsv, ARefusedFileWritesNothingAndNamesEveryRefusedLine) {
    Work work;
    const QString out = work.path("out.json");
    const struct {
        const char* command;
        QByteArray csv;
        QStringList err; // stderr, line by line
        QStringList secrets;
    } cases[] = {
        {"users",
         "number;group;password\r\n"
         "5;1;4321\r\n"
         "6;1;0123\r\n"
         "\r\n"
         "7;9;4500\r\n"
         "8;1;1235\r\n"
         "6;1;4700\r\n",
         {U("рядок 3: Пароль користувача не повинен починатись з 0!"),
          U("рядок 5: Ввведіть номер групи від 1-8 для кожного користувача!"),
          U("рядок 6: Паролі не повинні відрізнятися на 1! Інший користувач: №1."),
          U("рядок 7: Користувач №6 уже є в рядку 3!"),
          U("in.csv не імпортовано (відхилено рядків: 4); out.json не записано")},
         {U("4321"), U("0123"), U("4500"), U("1235"), U("4700"), U("1234"), U("2580"), U("3691")}},
        {"keys",
         "number,code\n"
         "2,01a2b3c4d5e6f701\n"
         "3,00000000000000FF\n"
         "4,C0FFEE0DDBA11C0DE\n"
         "5,BADC0DE\n",
         {U("рядок 2: Коди iButton/RFID повинні бути унікальні! Інший користувач: №1."),
          U("рядок 3: Невірний формат коду!"), U("рядок 4: Код довший за 16 символів!"),
          U("in.csv не імпортовано (відхилено рядків: 3); out.json не записано")},
         {U("01A2B3C4D5E6F701"), U("01a2b3c4d5e6f701"), U("00000000000000FF"), U("C0FFEE0DDBA11C0DE"),
          U("BADC0DE")}},
        {"users",
         "1,1,1234\n",
         {U("/in.csv: Перший рядок файлу не є заголовком: потрібні стовпці number,group,password (або "
            "№,Група,Пароль)")},
         {U("1234")}},
        {"keys", "", {U("/in.csv: Файл порожній: у ньому немає ні заголовка, ні рядків")}, {}},
    };
    for (const auto& c : cases) {
        const QString csv = work.path("in.csv");
        writeFile(csv, c.csv);
        const Result r =
            work.run({U(c.command), QStringLiteral("import"), work.conf, csv, QStringLiteral("-o"), out});
        EXPECT_EQ(r.code, 1) << c.command;
        QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The paths are the folder's with the folder taken out.
        for (QString& line : lines)
            line.replace(QStringLiteral("/in.csv не"), QStringLiteral("in.csv не"))
                .replace(QStringLiteral("/out.json не"), QStringLiteral("out.json не"));
        EXPECT_EQ(lines, c.err) << c.command;
        EXPECT_EQ(r.out, QString());
        EXPECT_FALSE(QFile::exists(out));
        expectSaysNone(r, c.secrets, c.command);
    }
}

TEST(CliCsv, UsageAndTargetsRefused) {
    Work work;
    const QString csv = work.path("u.csv");
    writeFile(csv, "number,group,password\n");
    const QString other = work.path("other.json");
    QFile::copy(kDemo, other);
    const QString o = QStringLiteral("-o");
    const QString ex = QStringLiteral("export");
    const QString im = QStringLiteral("import");
    const QString users = QStringLiteral("users");
    const QString keys = QStringLiteral("keys");
    const QString force = QStringLiteral("--force");
    const QString generate = QStringLiteral("--generate-passwords");
    const struct {
        QStringList args;
        int code;
        QString errStart;
    } cases[] = {
        {{users},
         2,
         U("Використання: zorel8z users export FILE -o OUT.csv [--generate-passwords] [--force]\n"
           "              zorel8z users import FILE IN.csv -o OUT")},
        {{keys, QStringLiteral("list")},
         2,
         U("Використання: zorel8z keys export FILE -o OUT.csv [--force]\n")},
        {{users, ex, work.conf}, 2, U("Використання: zorel8z users export FILE")},
        {{keys, ex, work.conf, o, csv, generate}, 2, U("Використання: zorel8z keys export FILE")},
        {{users, im, work.conf, csv}, 2, U("Використання: zorel8z users import FILE IN.csv -o OUT")},
        {{users, im, work.conf, csv, o, work.path("out.txt")}, 2, U("Невідоме розширення файлу")},
        {{users, ex, work.conf, o, other},
         1,
         U("Не вдалося зберегти файл\r\n/other.json — це файл конфігурації ППК")},
        {{keys, ex, work.conf, o, work.conf},
         1,
         U("Не вдалося зберегти файл\r\n/site.json — це файл конфігурації")},
        {{users, ex, work.conf, o, work.conf, force, generate},
         1,
         U("Не вдалося зберегти файл\r\n/site.json — це файл конфігурації, з якого")},
        {{users, im, work.conf, work.path("none.csv"), o, work.path("out.json")},
         1,
         U("Не вдалося відкрити файл")},
    };
    const QByteArray before = readAll(work.conf);
    for (const auto& c : cases) {
        const Result r = work.run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.startsWith(c.errStart)) << r.err.toStdString();
    }
    EXPECT_EQ(readAll(work.conf), before);
    EXPECT_EQ(readAll(other), readAll(kDemo));
    EXPECT_FALSE(QFile::exists(work.path("out.txt")));
    EXPECT_FALSE(QFile::exists(work.path("out.json")));
}

TEST(CliCsv, GeneratedPasswordsGoIntoTheCsvAndTheConfigurationButNeverOnTheScreen) {
    Work work;
    const PanelConfig before = load(work.conf);
    const QString csv = work.path("users.csv");
    Result r = work.run({QStringLiteral("users"), QStringLiteral("export"), work.conf, QStringLiteral("-o"),
                         csv, QStringLiteral("--generate-passwords")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, U("Згенеровано паролів: 21\n"));
    EXPECT_EQ(r.err, QString());

    const PanelConfig after = load(work.conf);
    const std::vector<QStringList> rows = rowsOf(readAll(csv));
    ASSERT_EQ(rows.size(), 24u);
    QStringList secrets;
    for (int k = 0; k < 24; ++k) {
        const QString& password = after.users[size_t(k)].password;
        EXPECT_EQ(rows[size_t(k)], (QStringList{after.users[size_t(k)].group, password})) << k + 1;
        if (before.users[size_t(k)].password != QLatin1String("0000"))
            EXPECT_EQ(password, before.users[size_t(k)].password) << k + 1;
        else
            EXPECT_NE(password, QStringLiteral("0000")) << k + 1;
        secrets << password;
    }
    expectSaysNone(r, secrets, "generate");
    PanelConfig rest = after;
    rest.users = before.users;
    EXPECT_EQ(rest, before);

    // No user is left without one: the configuration stays as it is.
    const QByteArray saved = readAll(work.conf);
    r = work.run({QStringLiteral("users"), QStringLiteral("export"), work.conf, QStringLiteral("-o"), csv,
                  QStringLiteral("--generate-passwords")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, U("Згенеровано паролів: 0\n"));
    EXPECT_EQ(readAll(work.conf), saved);
    expectSaysNone(r, secrets, "generate again");
}

TEST(CliCsv, GeneratedPasswordsTheConfigurationCannotKeepLeaveNoCsv) {
    zorel8z::test::FullDisk disk;
    QString why;
    if (!disk.mount(why))
        GTEST_SKIP() << "no small file system to fill on this machine: " << why.toStdString();
    Work work;
    const QString conf = disk.filePath(QStringLiteral("site.json"));
    ASSERT_TRUE(QFile::copy(kDemo, conf));
    ASSERT_TRUE(disk.fill());
    const QString csv = work.path("users.csv");
    const Result r = work.run({QStringLiteral("users"), QStringLiteral("export"), conf, QStringLiteral("-o"),
                               csv, QStringLiteral("--generate-passwords")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(U("Не вдалося зберегти файл"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(U("Паролі не згенеровано: конфігурацію"))) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());
    EXPECT_FALSE(QFile::exists(csv));
    EXPECT_EQ(readAll(conf), readAll(kDemo));
}
