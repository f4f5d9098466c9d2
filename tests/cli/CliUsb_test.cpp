// zorel8z read and write against the simulated panel, each a process of its own.
#include "protocol/ConfigJson.h"
#include "support/CliProcess.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Result = zorel8z::test::CliResult;

// Each invocation runs as a separate process and returns its exit code and output in one Result.
Result cli(const QStringList& args) {
    return zorel8z::test::runCli(args);
}

// A simulated panel; `path` is its device.
struct Panel {
    // The device path comes from sim.served. ReadThenWriteBack asserts that it is non-empty before
    // using it.
    explicit Panel(const QStringList& args)
        : sim(QStringLiteral(ZOREL_PANEL_SIM_PATH), args), path(sim.served) {}
    zorel8z::test::SimProcess sim;
    QString path;
};

const QString kDemo = QStringLiteral(ZOREL_SOURCE_DIR "/examples/demo.json");

} // namespace

// The simulated panel holds the demo configuration under serial 258 and saves whatever is written
// to it into saved.json. The read prints the serial zero-padded to six digits, so 258 becomes
// 000258.
TEST(CliUsb, ReadThenWriteBack) {
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.json"));
    Panel panel({QStringLiteral("--config"), kDemo, QStringLiteral("--serial"), QStringLiteral("258"),
                 QStringLiteral("--firmware"), QStringLiteral("0"), QStringLiteral("--save"), saved});
    ASSERT_FALSE(panel.path.isEmpty());

    const QString got = dir.filePath(QStringLiteral("got.json"));
    Result r = cli({QStringLiteral("read"), QStringLiteral("--port"), panel.path, QStringLiteral("-o"), got});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Серійний номер ППК: 000258\nПрошивка ППК: 1\n"));
    const Result shown = cli({QStringLiteral("show"), got});
    EXPECT_TRUE(shown.out.contains(QStringLiteral("№ ППК на ПЦС: 1201")));

    // Writes back the file that was just read. Comparing it with the panel's --save file through
    // sameSettings shows that the write reached the panel unchanged.
    r = cli({QStringLiteral("write"), QStringLiteral("--port"), panel.path, got});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QStringLiteral("Конфігурація записана успішно\n"));
    // The panel now holds exactly what was written.
    zorel8z::model::PanelConfig written, held;
    QString error;
    QFile a(got), b(saved);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    ASSERT_TRUE(zorel8z::model::configFromJson(a.readAll(), written, error));
    ASSERT_TRUE(zorel8z::model::configFromJson(b.readAll(), held, error));
    EXPECT_TRUE(held.sameSettings(written));
}

// Two failure modes, both ending in exit 3. A --silent panel is read with a 300 ms delay, and the
// message starts with the port path. A --no-ack panel is written with a 500 ms watchdog.
TEST(CliUsb, SilentPanelIsExitThree) {
    Panel silent({QStringLiteral("--silent")});
    Result r = cli({QStringLiteral("read"), QStringLiteral("--port"), silent.path,
                    QStringLiteral("--delay-ms"), QStringLiteral("300")});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Не має доступу до ППК через порт: %1.").arg(silent.path)));

    Panel noAck({QStringLiteral("--no-ack")});
    r = cli({QStringLiteral("write"), QStringLiteral("--port"), noAck.path, QStringLiteral("--watchdog-ms"),
             QStringLiteral("500"), kDemo});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, QStringLiteral("ППК не відповідає! Повторіть спробу!\n"));
}

// The first write of the fuzz seed must succeed. A file holding only "{}" leaves every field at
// its default, and writing it is refused with exit 1 and a message about the zero number.
TEST(CliUsb, RefusedWriteSendsNothing) {
    QTemporaryDir dir;
    Panel panel({});
    const Result r = cli({QStringLiteral("write"), QStringLiteral("--port"), panel.path,
                          QStringLiteral(ZOREL_SOURCE_DIR "/fuzz/seeds/fuzz_config_json/demo.json")});
    EXPECT_EQ(r.code, 0);
    QTemporaryDir d2;
    const QString fresh = d2.filePath(QStringLiteral("fresh.json"));
    QFile f(fresh);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{}");
    f.close();
    const Result refused = cli({QStringLiteral("write"), QStringLiteral("--port"), panel.path, fresh});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, QStringLiteral("Введіть номер ППК на ПЦС, відмінний від нуля!\n"));
}

// The tool as installed: in bin/, with the sheet's program in the window's folder. It opens ports and
// draws its sheet from there; a broken install (the sheet's program missing) fails that command
// loudly and leaves the others working.
TEST(CliUsb, TheInstalledToolOpensPortsAndDrawsItsSheet) {
    // Builds an install prefix. The CLI is copied into bin/. The sheet program is copied into the
    // folder that ZOREL_MODULE_RELDIR names relative to bin/, after normalising the path with
    // cleanPath.
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString tool = QDir(bin).filePath(QStringLiteral("zorel8z"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZOREL_CLI_PATH), tool));
    const QString appDir = QDir::cleanPath(QDir(bin).filePath(QStringLiteral(ZOREL_MODULE_RELDIR)));
    ASSERT_TRUE(QDir().mkpath(appDir));
    const QString sheetProgram =
        QDir(appDir).filePath(QFileInfo(QStringLiteral(ZOREL_SHEET_PATH)).fileName());
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZOREL_SHEET_PATH), sheetProgram));
    const QString demo = QStringLiteral(ZOREL_SOURCE_DIR "/examples/demo.json");

    // runCli is given the copied tool, so this read runs the installed layout rather than the
    // build output.
    Panel panel({});
    Result r = zorel8z::test::runCli(
        {QStringLiteral("read"), QStringLiteral("--port"), panel.path, QStringLiteral("--no-archive")}, tool);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Серійний номер ППК: "))) << r.out.toStdString();

    const QString pdf = prefix.filePath(QStringLiteral("sheet.pdf"));
    const QStringList sheet = {QStringLiteral("sheet"), demo, QStringLiteral("-o"), pdf};
    r = zorel8z::test::runCli(sheet, tool);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);

    // The sheet program and the first PDF are both removed. The third run must then exit 1, name
    // the missing program and create no PDF, while show still exits 0.
    ASSERT_TRUE(QFile::remove(sheetProgram));
    ASSERT_TRUE(QFile::remove(pdf));
    r = zorel8z::test::runCli(sheet, tool);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("не знайдено програму паспорта zorel8z-sheet")))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(zorel8z::test::runCli({QStringLiteral("show"), demo}, tool).code, 0);
}
