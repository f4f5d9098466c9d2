// The one record of operations, without a window: what a read, a write and a refusal leave in the
// journal and the archive, keyed by the panel and not by the port.
#include "records/Archive.h"
#include "records/Journal.h"
#include "records/OperationLog.h"
#include "support/CorePrinters.h"
#include "support/Printers.h"
#include "support/RandomConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zorel8z;
using records::Link;
using records::OperationLog;

namespace {

// A data folder of the test's own.
struct DataHome {
    DataHome() {
        static int argc = 1;
        static char name[] = "operation_log_test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication* app = new QCoreApplication(argc, argv);
        (void)app;
        QCoreApplication::setApplicationName(QStringLiteral("zorel8z-configurator"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    }
    QTemporaryDir dir;
};

model::PanelConfig panel(unsigned seed, const QString& serial) {
    model::PanelConfig c = test::RandomConfig(seed).next();
    c.serialNumber = serial;
    c.firmwareVersion = QStringLiteral("3");
    return c;
}

} // namespace

// The adapter read panel A, then was moved to panel B, which was read too: a write that the panel
// read back as B names the fields changed since B's read; one not read back names no panel at all.
TEST(OperationLog, AWriteIsComparedWithTheLastReadOfThePanelItReached) {
    DataHome home;
    OperationLog log;
    const Link port = Link::usb(QStringLiteral("/dev/ttyUSB0"));
    const model::PanelConfig a = panel(1, QStringLiteral("0001111"));
    const model::PanelConfig b = panel(2, QStringLiteral("0002222"));
    log.read(port, std::nullopt, Outcome::withSerial(Outcome::Kind::Read, a.serialNumber), &a, QString());
    // B is read after A on the same port.
    log.read(port, std::nullopt, Outcome::withSerial(Outcome::Kind::Read, b.serialNumber), &b, QString());
    // ...and A again on another port: the port never decides which read a write is compared with.
    log.read(Link::usb(QStringLiteral("/dev/ttyUSB1")), std::nullopt,
             Outcome::withSerial(Outcome::Kind::Read, a.serialNumber), &a, QString());

    model::PanelConfig sent = b;
    sent.lines[3].group = sent.lines[3].group == 1 ? 2 : 1;
    const journal::Record verified = log.write(
        port, std::nullopt, Outcome::withSerial(Outcome::Kind::Written, b.serialNumber), sent, QString());
    EXPECT_EQ(verified.serial, b.serialNumber);
    EXPECT_EQ(verified.panel, QStringLiteral("serial:0002222"));
    EXPECT_EQ(verified.changed, QStringList{QStringLiteral("Шлейфи: Шлейф 4: Група")});
    EXPECT_EQ(verified.outcome, journal::outcome::kOk);

    // Not read back: whichever panel took it is not known, and nothing is guessed.
    const journal::Record unknown =
        log.write(port, std::nullopt, Outcome(Outcome::Kind::Written), sent, QString());
    EXPECT_EQ(unknown.serial, QString());
    EXPECT_EQ(unknown.panel, QString());
    EXPECT_TRUE(unknown.changed.isEmpty());

    // Taken, but what the panel holds is something else: said as such, with what the user was told.
    const journal::Record differs =
        log.write(port, std::nullopt, Outcome::withSerial(Outcome::Kind::VerificationDiffers, b.serialNumber),
                  sent, QStringLiteral("Записане відрізняється"));
    EXPECT_EQ(differs.outcome, journal::outcome::kNotVerified);
    EXPECT_EQ(differs.message, QStringLiteral("Записане відрізняється"));

    const std::vector<journal::Record> lines = journal::Journal().records();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], differs);
}

// The window's field ("127.000.000.001") and the tool's argument ("127.0.0.1") name one station;
// a device by any of its paths is one port.
TEST(OperationLog, LinksAreNamedAlikeWhoeverGivesThem) {
    const Link window = Link::station(QStringLiteral("127.000.000.001"), 15001, 1201);
    const Link tool = Link::station(QStringLiteral("127.0.0.1"), 15001, 1201);
    EXPECT_EQ(window.text(), tool.text());
    EXPECT_EQ(window.text(), QStringLiteral("ПЦС 127.0.0.1:15001, № ППК 1201"));
    EXPECT_EQ(records::panelKey(window, QString()), records::panelKey(tool, QStringLiteral("0001234")));
    EXPECT_NE(records::panelKey(window, QString()),
              records::panelKey(Link::station(QStringLiteral("127.0.0.1"), 15001, 1202), QString()));

    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyUSB7"));
    QFile file(device);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString alias = dir.filePath(QStringLiteral("panel"));
    ASSERT_TRUE(QFile::link(device, alias));
    EXPECT_EQ(Link::usb(alias).text(), Link::usb(device).text());
    EXPECT_EQ(Link::usb(QStringLiteral("COM5")).text(), QStringLiteral("USB COM5"));
}

// A station's block is archived as that block: comparing or restoring it can offer nothing else.
TEST(OperationLog, AStationsBlockIsArchivedAsItsPage) {
    DataHome home;
    OperationLog log;
    const Link station = Link::station(QStringLiteral("127.0.0.1"), 15001, 1201);
    const model::PanelConfig cfg = panel(5, QString());
    const journal::Record line =
        log.read(station, rules::Page::Zones, Outcome(Outcome::Kind::Read), &cfg, QString());
    EXPECT_EQ(line.block, QStringLiteral("3"));
    ASSERT_FALSE(line.archive.isEmpty());
    const std::vector<archive::Entry> entries = archive::Archive().entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(archive::Archive::pagesOf(entries[0]), std::vector<rules::Page>{rules::Page::Zones});

    // A write of that block names the fields changed since, on that page only.
    model::PanelConfig sent = cfg;
    sent.lines[0].type = (sent.lines[0].type + 1) % 4;
    sent.users[0].group =
        sent.users[0].group == QStringLiteral("1") ? QStringLiteral("2") : QStringLiteral("1");
    const journal::Record write =
        log.write(station, rules::Page::Zones, Outcome(Outcome::Kind::Written), sent, QString());
    EXPECT_EQ(write.changed, QStringList{QStringLiteral("Шлейфи: Шлейф 1: Тип шлейфу")});
}

// A data folder that cannot be written: every operation still gets its answer, the read stands
// without its archive entry, and the trouble is said once.
TEST(OperationLog, AnUnwritableDataFolderIsSaidOnceAndStopsNothing) {
    DataHome home;
    // The data folder's place is taken by a file.
    QFile blocker(home.dir.filePath(QStringLiteral("zorel8z-configurator")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList warnings;
    OperationLog log([&warnings](const QString& text) { warnings << text; });
    const model::PanelConfig cfg = panel(9, QStringLiteral("0000777"));
    const Link port = Link::usb(QStringLiteral("/dev/ttyUSB0"));
    const journal::Record first = log.read(
        port, std::nullopt, Outcome::withSerial(Outcome::Kind::Read, cfg.serialNumber), &cfg, QString());
    EXPECT_EQ(first.outcome, journal::outcome::kOk);
    EXPECT_TRUE(first.archive.isEmpty());
    EXPECT_TRUE(first.message.startsWith(records::texts::kArchiveFailed.arg(QString())))
        << first.message.toStdString();
    log.read(port, std::nullopt, Outcome(Outcome::Kind::NoAnswer), nullptr,
             QStringLiteral("ППК не відповідає!"));
    log.file(journal::op::kSave, home.dir.filePath(QStringLiteral("a.c8z")), true, QString());
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('|')).toStdString();
}
