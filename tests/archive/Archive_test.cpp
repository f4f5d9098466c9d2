// The archive of reads: file names, folders, permissions, listing and the bound per panel.
#include "platform/DataFolder.h"
#include "records/Archive.h"
#include "support/FullDisk.h"
#include "support/Printers.h"
#include "support/RandomConfig.h"
#include "support/RecordingUi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zorel8z;
using archive::Archive;
using model::PanelConfig;

namespace {

const QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QDateTime at(int day, int h, int m, int s, int offsetHours = 2) {
    return QDateTime(QDate(2025, 3, day), QTime(h, m, s), Qt::OffsetFromUTC, offsetHours * 3600);
}

// Only the permission bits a user sets (Qt adds the "user" copies of the owner's).
QFileDevice::Permissions bits(const QString& path) {
    return QFileInfo(path).permissions() &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// A configuration of its own for each `k` (an identical one would not be stored again).
PanelConfig numbered(int k) {
    PanelConfig c;
    c.numPPK = k;
    return c;
}

} // namespace

TEST(Archive, NamesAReadAfterItsPanelAndTime) {
    QTemporaryDir dir;
    Archive a(dir.filePath(QStringLiteral("archive")));
    test::RandomConfig random(3);
    const PanelConfig cfg = random.next();
    const PanelConfig other = random.next();
    const struct {
        QString panel;
        const PanelConfig& cfg;
        QDateTime when;
        QString path;
    } cases[] = {
        {Archive::usbPanel(QStringLiteral("0001234")), cfg, at(1, 14, 30, 5),
         QStringLiteral("serial-0001234/2025-03-01_14-30-05+0200.c8z")},
        {Archive::stationPanel(1201), cfg, at(2, 9, 5, 0, -5),
         QStringLiteral("station-1201/2025-03-02_09-05-00-0500.c8z")},
        // Another configuration in the same second keeps both.
        {Archive::usbPanel(QStringLiteral("0001234")), other, at(1, 14, 30, 5),
         QStringLiteral("serial-0001234/2025-03-01_14-30-05+0200_2.c8z")},
    };
    for (const auto& c : cases) {
        QString error;
        const auto entry = a.store(c.panel, c.cfg, c.when, &error);
        ASSERT_TRUE(entry) << error.toStdString();
        EXPECT_EQ(entry->path, dir.filePath(QStringLiteral("archive/") + c.path));
        EXPECT_EQ(entry->panel, c.panel);
        EXPECT_EQ(entry->time, c.when);
        EXPECT_EQ(bits(entry->path), kOwnerOnlyFile);
    }
    EXPECT_EQ(bits(dir.filePath(QStringLiteral("archive"))),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(bits(dir.filePath(QStringLiteral("archive/serial-0001234"))),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(a.panels(), (QStringList{QStringLiteral("serial-0001234"), QStringLiteral("station-1201")}));
    EXPECT_EQ(Archive::panelTitle(QStringLiteral("serial-0001234")),
              QStringLiteral("Серійний номер ППК: 0001234"));
    EXPECT_EQ(Archive::panelTitle(QStringLiteral("station-1201")), QStringLiteral("№ ППК в ПЦС: 1201"));
}

TEST(Archive, ListsNewestFirstAndOpensAnEntryLikeAFile) {
    QTemporaryDir dir;
    Archive a(dir.path());
    test::RandomConfig random(5);
    std::vector<PanelConfig> stored;
    // Out of order, and across a change of UTC offset: 12:00+03:00 is earlier than 10:30+00:00.
    const QDateTime times[] = {at(3, 10, 0, 0), at(1, 8, 0, 0), at(2, 12, 0, 0, 3), at(2, 10, 30, 0, 0)};
    for (const QDateTime& t : times) {
        stored.push_back(random.next());
        ASSERT_TRUE(a.store(QStringLiteral("serial-0000042"), stored.back(), t));
    }
    const auto list = a.entries(QStringLiteral("serial-0000042"));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].time, times[0]);
    EXPECT_EQ(list[1].time, times[3]);
    EXPECT_EQ(list[2].time, times[2]);
    EXPECT_EQ(list[3].time, times[1]);
    EXPECT_EQ(a.latest(QStringLiteral("serial-0000042"))->path, list[0].path);
    EXPECT_FALSE(a.latest(QStringLiteral("serial-0000043")));

    test::RecordingUi ui;
    PanelConfig opened;
    ASSERT_TRUE(Archive::open(list[1], opened, ui));
    EXPECT_TRUE(opened.sameSettings(stored[3]));
    EXPECT_TRUE(ui.texts().isEmpty());

    // A file that is not ours is neither listed nor removed; a broken entry fails like a broken file.
    QFile foreign(dir.filePath(QStringLiteral("serial-0000042/notes.c8z")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("x");
    foreign.close();
    EXPECT_EQ(a.entries(QStringLiteral("serial-0000042")).size(), 4u);
    QFile broken(list[0].path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not base64!");
    broken.close();
    const PanelConfig before = opened;
    EXPECT_FALSE(Archive::open(list[0], opened, ui));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Помилковий файл конфігурації!")});
    EXPECT_EQ(opened, before);
}

TEST(Archive, KeepsTheNewestReadsOfEachPanel) {
    QTemporaryDir dir;
    Archive a(dir.path());
    // A read that differs from the one before each time (an identical one is not stored again).
    const QDateTime start = at(1, 0, 0, 0);
    // One more than the bound: the oldest goes, the other panel keeps its own.
    ASSERT_TRUE(a.store(QStringLiteral("station-7"), numbered(0), start));
    for (int k = 0; k <= Archive::kKeepPerPanel; ++k)
        ASSERT_TRUE(a.store(QStringLiteral("serial-0000001"), numbered(k), start.addSecs(60 * k)));
    const auto list = a.entries(QStringLiteral("serial-0000001"));
    ASSERT_EQ(list.size(), size_t(Archive::kKeepPerPanel));
    EXPECT_EQ(list.back().time, start.addSecs(60));
    EXPECT_EQ(list.front().time, start.addSecs(60 * Archive::kKeepPerPanel));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("serial-0000001"))).entryList(QDir::Files).size(),
              Archive::kKeepPerPanel);
    EXPECT_EQ(a.entries(QStringLiteral("station-7")).size(), 1u);
    EXPECT_EQ(a.entries().size(), size_t(Archive::kKeepPerPanel) + 1);

    Archive small(dir.filePath(QStringLiteral("small")), 3);
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(small.store(QStringLiteral("station-1"), numbered(k), start.addSecs(k)));
    const auto kept = small.entries(QStringLiteral("station-1"));
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept.back().time, start.addSecs(2));
}

// A clock set back names the new read older than the kept ones: it is the one stored, so it stays, and
// the oldest of the others goes.
TEST(Archive, TheReadJustStoredIsNeverPruned) {
    QTemporaryDir dir;
    Archive a(dir.path(), 3);
    const QDateTime start = at(10, 12, 0, 0);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(a.store(QStringLiteral("station-1"), numbered(k), start.addSecs(60 * k)));
    const auto behind = a.store(QStringLiteral("station-1"), numbered(9), start.addDays(-30));
    ASSERT_TRUE(behind);
    EXPECT_TRUE(QFileInfo::exists(behind->path));
    const auto kept = a.entries(QStringLiteral("station-1"));
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].time, start.addSecs(120));
    EXPECT_EQ(kept[1].time, start.addSecs(60));
    EXPECT_EQ(kept[2].path, behind->path);
}

// A station's block read alone is kept as that page: opening or comparing it changes that page and
// nothing else, whatever the rest of the file holds.
TEST(Archive, ABlockReadAloneOpensAsItsPage) {
    QTemporaryDir dir;
    Archive a(dir.path());
    test::RandomConfig random(11);
    const PanelConfig read = random.next();
    const PanelConfig window = random.next();
    const auto entry =
        a.store(QStringLiteral("station-1201"), read, at(3, 8, 0, 0), nullptr, rules::Page::Zones);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->path.endsWith(QStringLiteral("2025-03-03_08-00-00+0200.block3.c8z")))
        << entry->path.toStdString();
    ASSERT_EQ(a.entries().size(), 1u);
    EXPECT_EQ(a.entries()[0].page, std::optional<rules::Page>(rules::Page::Zones));
    EXPECT_EQ(Archive::pagesOf(a.entries()[0]), std::vector<rules::Page>{rules::Page::Zones});

    PanelConfig opened = window;
    test::RecordingUi ui;
    ASSERT_TRUE(Archive::open(a.entries()[0], opened, ui)) << ui.texts().join(QLatin1Char('|')).toStdString();
    PanelConfig expected = window;
    expected.lines = read.lines;
    EXPECT_EQ(opened, expected);

    // The whole configuration of the same panel is an entry of its own, not the block's.
    const auto whole = a.store(QStringLiteral("station-1201"), read, at(3, 8, 0, 0));
    ASSERT_TRUE(whole);
    EXPECT_NE(whole->path, entry->path);
    EXPECT_EQ(Archive::pagesOf(*whole).size(), 5u);
}

// On a full disk a read is not archived at all: no empty entry, no leftover, the error said.
TEST(Archive, AFullDiskLeavesNoEntry) {
    test::FullDisk disk;
    QString why;
    if (!disk.mount(why))
        GTEST_SKIP() << "no small file system to fill on this machine: " << why.toStdString();
    Archive a(disk.filePath(QStringLiteral("archive")));
    ASSERT_TRUE(a.store(QStringLiteral("serial-0000001"), numbered(1), at(1, 1, 0, 0)));
    ASSERT_TRUE(disk.fill());
    QString error;
    EXPECT_FALSE(a.store(QStringLiteral("serial-0000001"), numbered(2), at(1, 2, 0, 0), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(disk.filePath(QStringLiteral("archive/serial-0000001")))
                  .entryList(QDir::Files | QDir::Hidden)
                  .size(),
              qsizetype(1));
    EXPECT_EQ(a.entries().size(), 1u);
}

// Five reads of the same configuration in a second are one entry: each read names it.
TEST(Archive, TheSameReadAgainIsTheNewestEntry) {
    QTemporaryDir dir;
    Archive a(dir.path());
    test::RandomConfig random(11);
    const PanelConfig first = random.next();
    const PanelConfig second = random.next();
    const QString panel = QStringLiteral("serial-0000042");
    const auto stored = a.store(panel, first, at(1, 10, 0, 0));
    ASSERT_TRUE(stored);
    for (int k = 0; k < 5; ++k) {
        const auto again = a.store(panel, first, at(1, 10, 0, 0));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->path, stored->path);
        EXPECT_EQ(again->time, stored->time);
    }
    ASSERT_EQ(a.entries(panel).size(), 1u);
    // Something else in between makes the first configuration new again.
    const auto changed = a.store(panel, second, at(1, 10, 0, 1));
    ASSERT_TRUE(changed);
    EXPECT_NE(changed->path, stored->path);
    const auto back = a.store(panel, first, at(1, 10, 0, 2));
    ASSERT_TRUE(back);
    EXPECT_NE(back->path, stored->path);
    EXPECT_EQ(a.entries(panel).size(), 3u);
    // Identical only counts within one panel.
    const auto elsewhere = a.store(QStringLiteral("station-1"), first, at(1, 10, 0, 2));
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->panel, QStringLiteral("station-1"));
    EXPECT_EQ(a.entries(QStringLiteral("station-1")).size(), 1u);
    // Three entries, and no temporary file left behind.
    EXPECT_EQ(QDir(dir.filePath(panel)).entryList({QStringLiteral("*.c8z")}, QDir::Files).size(), 3);
    EXPECT_TRUE(
        QDir(dir.filePath(panel)).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Archive, RefusesWhatItCannotStore) {
    QTemporaryDir dir;
    Archive a(dir.path());
    QString error;
    // A group cell that does not read as a number cannot be packed.
    PanelConfig bad;
    bad.users[2].group = QStringLiteral("x");
    EXPECT_FALSE(a.store(QStringLiteral("serial-0000001"), bad, at(1, 1, 1, 1), &error));
    EXPECT_FALSE(error.isEmpty());
    // A panel name must not lead out of the archive.
    for (const QString& panel :
         {QStringLiteral(".."), QStringLiteral("../x"), QStringLiteral("a/b"), QString()}) {
        error.clear();
        EXPECT_FALSE(a.store(panel, PanelConfig(), at(1, 1, 1, 1), &error)) << panel.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(a.entries().empty());
    // A root that is a file.
    QFile file(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Archive onFile(file.fileName());
    EXPECT_FALSE(onFile.store(QStringLiteral("station-1"), PanelConfig(), at(1, 1, 1, 1), &error));
}

TEST(Archive, LivesInTheDataFolder) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    QCoreApplication::setApplicationName(kDataAppName);
    EXPECT_EQ(Archive::defaultFolder(), dir.filePath(QStringLiteral("zorel8z-configurator/archive")));
}

// A .c8z holds no serial number or firmware: the entry keeps them beside it, so that opening it shows
// the panel it was read from. Entries that lack them know what their folder's name tells.
TEST(Archive, KnowsThePanelAnEntryWasReadFrom) {
    QTemporaryDir dir;
    Archive a(dir.path());
    PanelConfig cfg = test::RandomConfig(11).next();
    cfg.serialNumber = QStringLiteral("0004242");
    cfg.firmwareVersion = QStringLiteral("5");
    const QString usb = Archive::usbPanel(cfg.serialNumber);
    const auto first = a.store(usb, cfg, at(3, 10, 0, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(Archive::identity(*first).serialNumber, QStringLiteral("0004242"));
    EXPECT_EQ(Archive::identity(*first).firmwareVersion, QStringLiteral("5"));
    EXPECT_EQ(bits(first->path.chopped(4) + QStringLiteral(".id")), kOwnerOnlyFile);

    // The same settings after a firmware update are a read of their own.
    PanelConfig updated = cfg;
    updated.firmwareVersion = QStringLiteral("6");
    const auto second = a.store(usb, updated, at(3, 11, 0, 0));
    ASSERT_TRUE(second);
    EXPECT_NE(second->path, first->path);
    EXPECT_EQ(Archive::identity(*second).firmwareVersion, QStringLiteral("6"));
    EXPECT_EQ(Archive::identity(*first).firmwareVersion, QStringLiteral("5"));

    // Without the file beside it: the serial number of a USB read from its folder, nothing else;
    // a station's read knows neither. A file that holds anything but digits is not believed.
    ASSERT_TRUE(QFile::remove(first->path.chopped(4) + QStringLiteral(".id")));
    EXPECT_EQ(Archive::identity(*first).serialNumber, QStringLiteral("0004242"));
    EXPECT_EQ(Archive::identity(*first).firmwareVersion, QString());
    PanelConfig remote = cfg;
    remote.serialNumber.clear();
    remote.firmwareVersion.clear();
    const auto station = a.store(Archive::stationPanel(1201), remote, at(3, 12, 0, 0));
    ASSERT_TRUE(station);
    EXPECT_FALSE(QFileInfo::exists(station->path.chopped(4) + QStringLiteral(".id")));
    EXPECT_EQ(Archive::identity(*station).serialNumber, QString());
    QFile forged(second->path.chopped(4) + QStringLiteral(".id"));
    ASSERT_TRUE(forged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    forged.write("serial=12\x1b]0;x\nfirmware=7\n");
    forged.close();
    EXPECT_EQ(Archive::identity(*second).serialNumber, QStringLiteral("0004242"));
    EXPECT_EQ(Archive::identity(*second).firmwareVersion, QStringLiteral("7"));

    // Pruned with its entry.
    Archive small(dir.path(), 1);
    PanelConfig third = cfg;
    third.numPPK = cfg.numPPK == 1 ? 2 : 1;
    ASSERT_TRUE(small.store(usb, third, at(4, 9, 0, 0)));
    EXPECT_FALSE(QFileInfo::exists(second->path.chopped(4) + QStringLiteral(".id")));
    EXPECT_EQ(QDir(dir.filePath(usb)).entryList(QDir::Files).size(), 2);
}
