// The panel book from the command line, on an SQLite file and on a real PostgreSQL server: sites,
// the history a read and a write leave, approval, templates; each command a process of its own.
#include "protocol/ConfigJson.h"
#include "support/CliProcess.h"
#include "support/PgServer.h"
#include "support/Printers.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zorel8z;

namespace {

enum class Store { SQLite, PostgreSQL };

const QString kDemo = QStringLiteral(ZOREL_SOURCE_DIR "/examples/demo.json");

class CliBook : public ::testing::TestWithParam<Store> {
  protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "cli_book_test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication* app = new QCoreApplication(argc, argv);
        (void)app;
        // A data folder of the test's own: the book imports the journal it finds there.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        if (GetParam() == Store::PostgreSQL) {
            book = test::PgServer::instance().freshDatabase();
            ASSERT_FALSE(book.isEmpty())
                << "PostgreSQL: " << test::PgServer::instance().error().toStdString();
        } else {
            book = dir.filePath(QStringLiteral("book.sqlite"));
        }
    }

    test::CliResult cli(const QStringList& args) {
        return test::runCli(QStringList{QStringLiteral("--book"), book} + args);
    }

    QJsonArray history(int panel) {
        const test::CliResult r =
            cli({QStringLiteral("history"), QString::number(panel), QStringLiteral("--json")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).array();
    }

    QTemporaryDir dir;
    QString book;
};

std::string storeName(const ::testing::TestParamInfo<Store>& info) {
    return info.param == Store::SQLite ? "SQLite" : "PostgreSQL";
}

model::PanelConfig loadJson(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    model::PanelConfig cfg;
    QString error;
    EXPECT_TRUE(model::configFromJson(f.readAll(), cfg, error)) << error.toStdString();
    return cfg;
}

} // namespace

TEST_P(CliBook, SitesAreKeptAndTwoEditsOfOneRevisionDoNotBothWin) {
    auto r =
        cli({QStringLiteral("book"), QStringLiteral("add"), QStringLiteral("--panel"), QStringLiteral("1201"),
             QStringLiteral("--name"), QStringLiteral("Аптека"), QStringLiteral("--group"),
             QStringLiteral("Київ"), QStringLiteral("--address"), QStringLiteral("вул. Зелена, 5")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Об'єкт № 1201 додано до книги.\n"));
    r = cli({QStringLiteral("book"), QStringLiteral("add"), QStringLiteral("--panel"), QStringLiteral("1305"),
             QStringLiteral("--name"), QStringLiteral("Склад"), QStringLiteral("--group"),
             QStringLiteral("Львів")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    const struct {
        QStringList args;
        int code;
        QString out;
        QString err;
    } cases[] = {
        {{QStringLiteral("book"), QStringLiteral("add"), QStringLiteral("--panel"), QStringLiteral("1201")},
         1,
         QString(),
         QStringLiteral("Об'єкт № 1201 уже є в книзі.\n")},
        {{QStringLiteral("book"), QStringLiteral("list")},
         0,
         QStringLiteral("1201 | Київ | Аптека | вул. Зелена, 5 |  | \n1305 | Львів | Склад |  |  | \n"),
         QString()},
        {{QStringLiteral("book"), QStringLiteral("list"), QStringLiteral("--group"), QStringLiteral("Львів")},
         0,
         QStringLiteral("1305 | Львів | Склад |  |  | \n"),
         QString()},
        {{QStringLiteral("book"), QStringLiteral("find"), QStringLiteral("ЗЕЛЕНА")},
         0,
         QStringLiteral("1201 | Київ | Аптека | вул. Зелена, 5 |  | \n"),
         QString()},
        {{QStringLiteral("book"), QStringLiteral("show"), QStringLiteral("999")},
         1,
         QString(),
         QStringLiteral("Об'єкта № 999 немає в книзі.\n")},
        {{QStringLiteral("book"), QStringLiteral("remove"), QStringLiteral("1305")},
         0,
         QStringLiteral("Об'єкт № 1305 вилучено з книги; його історія залишилась.\n"),
         QString()},
        {{QStringLiteral("book"), QStringLiteral("remove"), QStringLiteral("1305")},
         1,
         QString(),
         QStringLiteral("Об'єкта № 1305 немає в книзі.\n")},
    };
    for (const auto& c : cases) {
        const auto got = cli(c.args);
        EXPECT_EQ(got.code, c.code) << c.args.join(QLatin1Char(' ')).toStdString() << got.err.toStdString();
        EXPECT_EQ(c.code == 0 ? got.out : got.err, c.code == 0 ? c.out : c.err)
            << c.args.join(QLatin1Char(' ')).toStdString();
    }
    for (const QStringList& bad : {QStringList{QStringLiteral("book"), QStringLiteral("add"),
                                               QStringLiteral("--panel"), QStringLiteral("0")},
                                   QStringList{QStringLiteral("book"), QStringLiteral("add"),
                                               QStringLiteral("--name"), QStringLiteral("x")},
                                   QStringList{QStringLiteral("book"), QStringLiteral("frobnicate")},
                                   QStringList{QStringLiteral("history"), QStringLiteral("1201"),
                                               QStringLiteral("--get"), QStringLiteral("1")}})
        EXPECT_EQ(cli(bad).code, 2) << bad.join(QLatin1Char(' ')).toStdString();

    // Two people started from revision 1: the first edit stands, the second is refused and changes nothing.
    r = cli({QStringLiteral("book"), QStringLiteral("edit"), QStringLiteral("--panel"),
             QStringLiteral("1201"), QStringLiteral("--revision"), QStringLiteral("1"),
             QStringLiteral("--contact"), QStringLiteral("Олена")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    r = cli({QStringLiteral("book"), QStringLiteral("edit"), QStringLiteral("--panel"),
             QStringLiteral("1201"), QStringLiteral("--revision"), QStringLiteral("1"),
             QStringLiteral("--name"), QStringLiteral("Інше")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("Об'єкт № 1201 щойно змінив інший користувач. Ваші зміни не збережено: "
                                    "відкрийте об'єкт знову і повторіть їх.\n"));
    r = cli(
        {QStringLiteral("book"), QStringLiteral("show"), QStringLiteral("1201"), QStringLiteral("--json")});
    const QJsonObject site = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(site.value(QStringLiteral("contact")).toString(), QStringLiteral("Олена"));
    EXPECT_EQ(site.value(QStringLiteral("name")).toString(), QStringLiteral("Аптека"));
    EXPECT_EQ(site.value(QStringLiteral("revision")).toInt(), 2);

    // A kept remote password is never printed; the record says only that one is kept.
    r = cli({QStringLiteral("book"), QStringLiteral("edit"), QStringLiteral("--panel"),
             QStringLiteral("1201"), QStringLiteral("--password"), QStringLiteral("246810")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    r = cli({QStringLiteral("book"), QStringLiteral("show"), QStringLiteral("1201")});
    EXPECT_TRUE(r.out.contains(QStringLiteral("Пароль віддаленого конфігурування: збережено")))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("246810")));
}

// A read over USB and a write of two changed zones land in the site's history; the site learns its
// panel's serial number; the read is approved and comes back as a file.
TEST_P(CliBook, ReadsAndWritesLandInTheHistory) {
    const QString saved = dir.filePath(QStringLiteral("panel.json"));
    test::SimProcess panel(QStringLiteral(ZOREL_PANEL_SIM_PATH),
                           {QStringLiteral("--config"), kDemo, QStringLiteral("--serial"),
                            QStringLiteral("258"), QStringLiteral("--save"), saved});
    ASSERT_FALSE(panel.served.isEmpty());
    ASSERT_EQ(cli({QStringLiteral("book"), QStringLiteral("add"), QStringLiteral("--panel"),
                   QStringLiteral("1201"), QStringLiteral("--name"), QStringLiteral("Аптека")})
                  .code,
              0);
    const QString got = dir.filePath(QStringLiteral("got.json"));
    auto r = cli({QStringLiteral("--operator"), QStringLiteral("Петро"), QStringLiteral("read"),
                  QStringLiteral("--port"), panel.served, QStringLiteral("-o"), got});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    model::PanelConfig changed = loadJson(got);
    changed.lines[1].type = (changed.lines[1].type + 1) % 2;
    changed.lines[2].group = changed.lines[2].group == 1 ? 2 : 1;
    const QString edited = dir.filePath(QStringLiteral("edited.json"));
    {
        QFile f(edited);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(model::configToJson(changed));
    }
    // Read back, the write knows which panel it reached.
    r = cli({QStringLiteral("write"), QStringLiteral("--port"), panel.served, QStringLiteral("--verify"), edited});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    const QJsonArray h = history(1201);
    ASSERT_EQ(h.size(), 2) << QJsonDocument(h).toJson().toStdString();
    const QJsonObject write = h[0].toObject();
    const QJsonObject read = h[1].toObject();
    EXPECT_EQ(write.value(QStringLiteral("operation")).toString(), QStringLiteral("write"));
    EXPECT_EQ(read.value(QStringLiteral("operation")).toString(), QStringLiteral("read"));
    EXPECT_EQ(read.value(QStringLiteral("operator")).toString(), QStringLiteral("Петро"));
    EXPECT_EQ(read.value(QStringLiteral("serial")).toString(), QStringLiteral("000258"));
    const QJsonArray fields = write.value(QStringLiteral("changed")).toArray();
    ASSERT_EQ(fields.size(), 2) << QJsonDocument(write).toJson().toStdString();
    EXPECT_TRUE(fields[0].toString().startsWith(QStringLiteral("Шлейфи: ")))
        << fields[0].toString().toStdString();

    r = cli(
        {QStringLiteral("book"), QStringLiteral("show"), QStringLiteral("1201"), QStringLiteral("--json")});
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("serial")).toString(),
              QStringLiteral("000258"));

    // Approving takes the newest read by default; that read comes back as the configuration read.
    const QString readId = QString::number(read.value(QStringLiteral("id")).toInteger());
    r = cli({QStringLiteral("approve"), QStringLiteral("1201")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Об'єкт № 1201: затверджено запис %1.\n").arg(readId));
    EXPECT_TRUE(history(1201)[1].toObject().value(QStringLiteral("approved")).toBool());
    const QString back = dir.filePath(QStringLiteral("back.json"));
    r = cli({QStringLiteral("history"), QStringLiteral("1201"), QStringLiteral("--get"), readId,
             QStringLiteral("-o"), back});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(loadJson(back).sameSettings(loadJson(got)));
    r = cli({QStringLiteral("history"), QStringLiteral("1201"), QStringLiteral("--get"),
             QStringLiteral("999999"), QStringLiteral("-o"), back});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("Запис історії 999999 не належить об'єкту № 1201.\n"));

    // No password or key code of the panel appears in the history's words.
    r = cli({QStringLiteral("history"), QStringLiteral("1201")});
    const model::PanelConfig held = loadJson(got);
    for (const model::UserEntry& u : held.users) {
        if (u.password != QStringLiteral("0000")) {
            EXPECT_FALSE(r.out.contains(u.password)) << u.password.toStdString();
        }
    }
    EXPECT_FALSE(r.out.contains(held.PwdLev1));
}

TEST_P(CliBook, TemplatesApplyOnlyTheirPages) {
    model::PanelConfig office = loadJson(kDemo);
    for (model::ZoneEntry& z : office.lines)
        z.group = 3;
    office.serverPort = 5999;
    const QString source = dir.filePath(QStringLiteral("office.json"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(model::configToJson(office));
    }
    auto r = cli({QStringLiteral("template"), QStringLiteral("save"), QStringLiteral("Офіс"), source,
                  QStringLiteral("--pages"), QStringLiteral("zones")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(cli({QStringLiteral("template"), QStringLiteral("list")}).out,
              QStringLiteral("Офіс | zones\n"));
    EXPECT_EQ(cli({QStringLiteral("template"), QStringLiteral("save"), QStringLiteral("x"), source,
                   QStringLiteral("--pages"), QStringLiteral("zones,walls")})
                  .code,
              2);

    const QString out = dir.filePath(QStringLiteral("out.json"));
    r = cli({QStringLiteral("template"), QStringLiteral("apply"), QStringLiteral("Офіс"), kDemo,
             QStringLiteral("-o"), out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Шлейфи\n"))) << r.out.toStdString();
    const model::PanelConfig applied = loadJson(out);
    const model::PanelConfig demo = loadJson(kDemo);
    EXPECT_EQ(applied.lines, office.lines);
    EXPECT_EQ(applied.serverPort, demo.serverPort); // the network page is not the template's
    EXPECT_EQ(applied.users, demo.users);

    r = cli({QStringLiteral("template"), QStringLiteral("apply"), QStringLiteral("Нема"), kDemo,
             QStringLiteral("-o"), out});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("Шаблону \"Нема\" немає в книзі.\n"));
    EXPECT_EQ(cli({QStringLiteral("template"), QStringLiteral("remove"), QStringLiteral("Офіс")}).code, 0);
    EXPECT_EQ(cli({QStringLiteral("template"), QStringLiteral("list")}).out, QString());
}

INSTANTIATE_TEST_SUITE_P(Stores, CliBook, ::testing::Values(Store::SQLite, Store::PostgreSQL), storeName);

// A book that cannot be reached is exit 3 for its own commands, names the server without its password,
// and never stops a read: the read is done and the book's trouble said once.
TEST(CliBookUnreachable, BookCommandsFailAndReadsGoOn) {
    const QString away = QStringLiteral("postgresql://office:s3cret@127.0.0.1:1/book");
    auto r = test::runCli({QStringLiteral("--book"), away, QStringLiteral("book"), QStringLiteral("list")});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.startsWith(
        QStringLiteral("Книга об'єктів недоступна (postgresql://office:****@127.0.0.1:1/book): ")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("s3cret")));

    QTemporaryDir dir;
    test::SimProcess panel(QStringLiteral(ZOREL_PANEL_SIM_PATH), {QStringLiteral("--config"), kDemo});
    r = test::runCli({QStringLiteral("--book"), away, QStringLiteral("read"), QStringLiteral("--port"),
                      panel.served, QStringLiteral("-o"), dir.filePath(QStringLiteral("got.json"))});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count(QStringLiteral("Книга об'єктів недоступна")), 1) << r.err.toStdString();
}
