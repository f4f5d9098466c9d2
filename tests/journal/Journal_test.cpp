// The journal's lines: what each holds, how they read back, and what is never in them.
#include "records/Journal.h"
#include "support/CorePrinters.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zorel8z;
using journal::Journal;
using journal::Record;

namespace {

// Builds a fixed day in March 2025 with an explicit UTC offset, two hours unless given. The
// journal writes that offset back out, so at(1, 14, 30) appears in a line as
// 2025-03-01T14:30:00+02:00.
QDateTime at(int day, int h, int m, int offsetHours = 2) {
    return QDateTime(QDate(2025, 3, day), QTime(h, m, 0), Qt::OffsetFromUTC, offsetHours * 3600);
}

// Makes a successful read of block 1-5 with the given link, serial and archive. Callers pass empty
// strings for fields a test does not look at, and set the panel field on the result where they
// need it.
Record read(const QDateTime& t, const QString& link, const QString& serial, const QString& archive) {
    Record r;
    r.time = t;
    r.operation = journal::op::kRead;
    r.link = link;
    r.serial = serial;
    r.block = QStringLiteral("1-5");
    r.outcome = journal::outcome::kOk;
    r.archive = archive;
    return r;
}

// Returns the file's raw bytes, or an empty array when the file cannot be opened, so a missing
// journal reads as having no lines.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The three records go in as read, write, save. They must come out one JSON object per line, in
// that order, and read back equal to what went in.
TEST(Journal, OneLinePerOperation) {
    QTemporaryDir dir;
    const Journal j(dir.filePath(QStringLiteral("data/journal.jsonl")));
    Record w;
    w.time = at(1, 14, 30);
    w.operation = journal::op::kWrite;
    w.link = journal::stationLink(QStringLiteral("127.000.000.001"), 15001, 1201);
    w.block = QStringLiteral("3");
    w.outcome = journal::outcome::kFailed;
    w.message = QStringLiteral("ППК не відповідає!\r\nПовторіть спробу!");
    w.changed = {QStringLiteral("Шлейфи: Шлейф 2: Тип шлейфу"),
                 QStringLiteral("Користувачі: № п/п 3: Пароль")};
    Record s;
    s.time = at(1, 15, 0);
    s.operation = journal::op::kSave;
    s.file = QStringLiteral("/tmp/об'єкт.c8z");
    s.outcome = journal::outcome::kOk;
    const Record r = read(at(1, 13, 0), journal::usbLink(QStringLiteral("/dev/ttyUSB0")),
                          QStringLiteral("0001234"), QStringLiteral("/a/serial-0001234/x.c8z"));
    for (const Record& rec : {r, w, s})
        ASSERT_TRUE(j.append(rec));

    // Splitting three newline-ended lines on '\n' gives four parts, the last one empty. This also
    // shows that no field put a raw line break into the file.
    const QList<QByteArray> lines = fileBytes(j.path()).split('\n');
    ASSERT_EQ(lines.size(), 4); // three lines and the end
    EXPECT_TRUE(lines[3].isEmpty());
    // The second line is the write. Its link is the station form built from the address, the port
    // and the panel number.
    const QJsonObject o = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(o[QStringLiteral("time")].toString(), QStringLiteral("2025-03-01T14:30:00+02:00"));
    EXPECT_EQ(o[QStringLiteral("operation")].toString(), QStringLiteral("write"));
    EXPECT_EQ(o[QStringLiteral("link")].toString(), QStringLiteral("ПЦС 127.000.000.001:15001, № ППК 1201"));
    EXPECT_EQ(o[QStringLiteral("block")].toString(), QStringLiteral("3"));
    EXPECT_EQ(o[QStringLiteral("outcome")].toString(), QStringLiteral("failed"));
    EXPECT_EQ(o[QStringLiteral("changed")].toArray().size(), 2);
    // A message with line breaks stays on its line.
    EXPECT_EQ(o[QStringLiteral("message")].toString(), w.message);
    // The key order is fixed, with time first and operation second, so a line can be recognised by
    // its start.
    EXPECT_TRUE(lines[0].startsWith("{\"time\":\"2025-03-01T13:00:00+02:00\",\"operation\":\"read\""));

    const std::vector<Record> back = j.records();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], r);
    EXPECT_EQ(back[1], w);
    EXPECT_EQ(back[2], s);
    // Group and others must have no read bit on the journal file.
    EXPECT_EQ(QFileInfo(j.path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(Journal, SinceKeepsLaterLines) {
    QTemporaryDir dir;
    // Records are made at local noon of days 1 to 4, with no explicit offset.
    const Journal j(dir.filePath(QStringLiteral("j.jsonl")));
    // Noon of four days in local time, as the command line's dates are read.
    for (int day = 1; day <= 4; ++day)
        ASSERT_TRUE(j.append(read(QDateTime(QDate(2025, 3, day), QTime(12, 0)), QStringLiteral("USB a"),
                                  QString(), QString())));
    // A bare date means the start of that day, and the bound is inclusive. "2025-03-02 12:00"
    // keeps day 2 noon, giving 3 records, while 12:01 drops it, giving 2. Day 5 keeps none and
    // January keeps all 4. The same cut applies to both records() and newest().
    const struct {
        const char* since;
        size_t count;
    } cases[] = {{"2025-03-03", 2},          {"2025-03-02 12:00", 3}, {"2025-03-02T12:01", 2},
                 {"2025-03-04T12:00:00", 1}, {"2025-03-05", 0},       {"2025-01-01", 4}};
    for (const auto& c : cases) {
        const QDateTime since = journal::parseSince(QString::fromLatin1(c.since));
        ASSERT_TRUE(since.isValid()) << c.since;
        EXPECT_EQ(j.records(since).size(), c.count) << c.since;
        EXPECT_EQ(j.newest(100, since).size(), c.count) << c.since;
    }
    // Refused forms are a word, month 13, an empty string and a dotted day-first date.
    for (const char* bad : {"yesterday", "2025-13-01", "", "01.03.2025"})
        EXPECT_FALSE(journal::parseSince(QString::fromLatin1(bad)).isValid()) << bad;
}

TEST(Journal, SkipsLinesThatAreNotOurs) {
    QTemporaryDir dir;
    const Journal j(dir.filePath(QStringLiteral("j.jsonl")));
    ASSERT_TRUE(j.append(read(at(1, 1, 0), QStringLiteral("USB a"), QString(), QString())));
    {
        QFile f(j.path());
        ASSERT_TRUE(f.open(QIODevice::Append));
        // The valid line before this block and the one after it frame these entries. Each entry
        // here must be passed over: text that is not JSON, a time that does not parse, an array,
        // and an object with no time.
        f.write("not json\n{\"time\":\"never\",\"operation\":\"read\"}\n[1,2]\n{\"operation\":\"read\"}\n");
        // A line of 200000 opening brackets is nested far too deep to be a record, and it must be
        // skipped like the rest.
        f.write(QByteArray(200000, '[') + '\n');
        // An unknown operation is still kept. A "changed" that is a number rather than an array is
        // read as empty.
        f.write(
            QByteArray("{\"time\":\"2025-03-01T02:00:00+02:00\",\"operation\":\"open\",\"changed\":5}\n"));
    }
    ASSERT_TRUE(j.append(read(at(1, 3, 0), QStringLiteral("USB b"), QString(), QString())));
    const std::vector<Record> back = j.records();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].link, QStringLiteral("USB a"));
    EXPECT_EQ(back[1].operation, QStringLiteral("open"));
    EXPECT_TRUE(back[1].changed.isEmpty());
    EXPECT_EQ(back[2].link, QStringLiteral("USB b"));
}

TEST(Journal, LastReadOfAPanel) {
    QTemporaryDir dir;
    // Every record here shares one USB port, so only the panel field tells the panels apart.
    const Journal j(dir.filePath(QStringLiteral("j.jsonl")));
    const QString usb = journal::usbLink(QStringLiteral("/dev/ttyUSB0"));
    // Wraps read() with a chosen hour, panel and archive; the outcome stays OK unless a case
    // changes it.
    const auto readOf = [&](int hour, const QString& panel, const QString& archive) {
        Record r = read(at(1, hour, 0), usb, QString(), archive);
        r.panel = panel;
        return r;
    };
    const QString a = QStringLiteral("serial:0000001");
    const QString b = QStringLiteral("serial:0000002");
    const QString station = QStringLiteral("station:127.0.0.1:15001/1201");
    ASSERT_TRUE(j.append(readOf(1, a, QStringLiteral("/a/1.c8z"))));
    // The same port, another panel: it does not stand for A.
    ASSERT_TRUE(j.append(readOf(2, b, QStringLiteral("/a/2.c8z"))));
    // A failed read of A at hour 3 is not taken as its last read, even though it has an archive.
    Record failed = readOf(3, a, QStringLiteral("/a/3.c8z"));
    failed.outcome = journal::outcome::kFailed;
    ASSERT_TRUE(j.append(failed));
    // The read of A at hour 4 has no archive. The expected answer for A is still /a/1.c8z, so
    // reads without an archive are passed over too.
    ASSERT_TRUE(j.append(readOf(4, a, QString()))); // read but not archived
    Record block = readOf(5, station, QStringLiteral("/a/s2.c8z"));
    block.block = QStringLiteral("2");
    ASSERT_TRUE(j.append(block));

    // An empty block matches any block, as A shows. For the station, block 2 finds its archive
    // while block 3 finds nothing. An unknown serial and an empty panel both give no record.
    const struct {
        QString panel;
        QString block;
        QString archive; // empty: none
    } cases[] = {{a, QString(), QStringLiteral("/a/1.c8z")},
                 {b, QStringLiteral("1-5"), QStringLiteral("/a/2.c8z")},
                 {station, QStringLiteral("2"), QStringLiteral("/a/s2.c8z")},
                 {station, QStringLiteral("3"), QString()},
                 {QStringLiteral("serial:0000009"), QString(), QString()},
                 {QString(), QString(), QString()}};
    for (const auto& c : cases) {
        const std::optional<Record> last = j.lastReadOfPanel(c.panel, c.block);
        EXPECT_EQ(last ? last->archive : QString(), c.archive)
            << c.panel.toStdString() << " " << c.block.toStdString();
    }
}

// The journal is read from its end: the newest lines come first, the rotated copy after the journal,
// and a line too long to be ours is passed over without ending the reading.
TEST(Journal, NewestFirstFromTheEnd) {
    QTemporaryDir dir;
    // A 1500-byte rotation size is passed, so forty lines roll over into the ".1" companion.
    const Journal j(dir.filePath(QStringLiteral("j.jsonl")), 1500);
    for (int k = 0; k < 40; ++k) {
        ASSERT_TRUE(j.append(read(at(1, 1, k), QStringLiteral("USB a"), QString::number(k), QString())));
        if (k == 35) {
            QFile f(j.path());
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(QByteArray(300000, 'x') + '\n');
        }
    }
    ASSERT_TRUE(QFileInfo::exists(j.path() + QStringLiteral(".1")));
    const std::vector<Record> all = j.records();
    std::vector<Record> newest;
    // The callback returns true to ask for the next, older record. The order it sees must be
    // exactly records() reversed.
    j.newestFirst([&](const Record& r) {
        newest.push_back(r);
        return true;
    });
    ASSERT_EQ(newest.size(), all.size());
    for (size_t k = 0; k < all.size(); ++k)
        EXPECT_EQ(newest[k], all[all.size() - 1 - k]) << k;
    EXPECT_EQ(newest.front().serial, QStringLiteral("39"));

    // The three newest records have serials 39, 38 and 37. Asking for zero returns an empty list.
    const std::vector<Record> three = j.newest(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2].serial, QStringLiteral("37"));
    EXPECT_TRUE(j.newest(0).empty());
}

// A line cut short (a disk that filled, a crash) never swallows the next one.
TEST(Journal, TheLineAfterACutOneStartsWhole) {
    QTemporaryDir dir;
    const Journal j(dir.filePath(QStringLiteral("j.jsonl")));
    ASSERT_TRUE(j.append(read(at(1, 1, 0), QStringLiteral("USB a"), QStringLiteral("1"), QString())));
    {
        QFile f(j.path());
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Only the first 40 characters of a line are written, with no newline. The next append
        // must still begin a line of its own.
        f.write(journal::toLine(read(at(1, 2, 0), QStringLiteral("USB a"), QStringLiteral("2"), QString()))
                    .left(40));
    }
    ASSERT_TRUE(j.append(read(at(1, 3, 0), QStringLiteral("USB a"), QStringLiteral("3"), QString())));
    const std::vector<Record> back = j.records();
    // The cut record is dropped, and records 1 and 3 both come back whole.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].serial, QStringLiteral("1"));
    EXPECT_EQ(back[1].serial, QStringLiteral("3"));
}

// The window and the tool append at once: two processes, released together, write across the rotation
// size; every line of both is kept, whole, in the journal or its companion.
TEST(Journal, TwoProcessesAcrossTheRotation) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.jsonl"));
    constexpr int kLines = 150;
    // One rotation on the way (the lines are about 150 bytes): nothing is rotated away twice.
    const qint64 rotate = kLines * 150;
    // The pipe works as a start barrier. Each child blocks in read() until the parent closes both
    // ends, and read() then returns end-of-file in both children at once.
    int barrier[2];
    ASSERT_EQ(::pipe(barrier), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(barrier[1]);
            char go;
            // Both start when the pipe closes.
            (void)!::read(barrier[0], &go, 1);
            // Each child opens its own Journal on the same path, so the two processes share
            // nothing but the file.
            const Journal j(path, rotate);
            bool ok = true;
            // Writing "ok = append(...) && ok" keeps appending after a failure, so one bad append
            // does not hide how the others went.
            for (int k = 0; k < kLines; ++k)
                ok = j.append(read(at(1, 1, 0), QStringLiteral("USB w%1").arg(w), QString::number(k),
                                   QString())) &&
                     ok;
            ::_exit(ok ? 0 : 1);
        }
        writers.push_back(pid);
    }
    ::close(barrier[0]);
    ::close(barrier[1]);
    // Every child must exit with status 0, meaning all 150 of its appends reported success.
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".1")));
    std::set<QString> seen;
    int lines = 0;
    // The companion is read before the journal, which is oldest first. Every non-empty line must
    // parse, so no two appends were interleaved inside a line.
    for (const QString& file : {path + QStringLiteral(".1"), path}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            ++lines;
            Record r;
            ASSERT_TRUE(journal::fromLine(line, r)) << line.constData();
            // The link and serial pair is unique per writer and index. 300 lines and 300 distinct
            // keys therefore mean nothing was lost or written twice across the rotation.
            seen.insert(r.link + QLatin1Char('/') + r.serial);
        }
    }
    EXPECT_EQ(lines, 2 * kLines);
    EXPECT_EQ(seen.size(), size_t(2 * kLines));
}

TEST(Journal, RollsOverToOneCompanion) {
    QTemporaryDir dir;
    // A 600-byte limit makes twelve lines roll over into the companion.
    const Journal j(dir.filePath(QStringLiteral("j.jsonl")), 600);
    for (int k = 0; k < 12; ++k)
        ASSERT_TRUE(j.append(read(at(1, 1, k), QStringLiteral("USB a"), QString::number(k), QString())));
    EXPECT_TRUE(QFileInfo::exists(j.path() + QStringLiteral(".1")));
    // After a roll-over the journal holds at most about one line more than the limit.
    EXPECT_LE(QFileInfo(j.path()).size(), 600 + 200);
    const std::vector<Record> back = j.records();
    // The newest lines are all there, in order, and nothing is read twice.
    ASSERT_FALSE(back.empty());
    // The newest serial is 11, and serials rise by exactly one. This shows no gap and no line read
    // from both files.
    EXPECT_EQ(back.back().serial, QStringLiteral("11"));
    for (size_t k = 1; k < back.size(); ++k)
        EXPECT_EQ(back[k].serial.toInt(), back[k - 1].serial.toInt() + 1);
}

// Returns the permission bits together with the setuid, setgid and sticky bits. A failed stat is
// reported, and the zeroed struct then yields 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// The journal names files and panels: readable by its owner only from the moment it exists, and so is
// every folder made for it, whatever the umask; its companion after a roll-over too.
TEST(Journal, TheOwnersOnlyFromTheStart) {
    QTemporaryDir dir;
    // Under umask 022 plain creation would give folders 0755 and files 0644. The expected 0700 and
    // 0600 therefore come from the journal itself.
    const mode_t mask = ::umask(022);
    // The two folders above the journal do not exist yet. With a 300-byte limit, six lines force a
    // companion.
    const Journal j(dir.filePath(QStringLiteral("xdg/data/journal.jsonl")), 300);
    for (int k = 0; k < 6; ++k)
        ASSERT_TRUE(j.append(read(at(1, 1, k), QStringLiteral("USB a"), QString::number(k), QString())));
    ::umask(mask);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("xdg"))), mode_t(0700));
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("xdg/data"))), mode_t(0700));
    EXPECT_EQ(modeOf(j.path()), mode_t(0600));
    ASSERT_TRUE(QFileInfo::exists(j.path() + QStringLiteral(".1")));
    EXPECT_EQ(modeOf(j.path() + QStringLiteral(".1")), mode_t(0600));

    // A journal an earlier version left open to others is closed to them at the next line.
    ASSERT_EQ(::chmod(QFile::encodeName(j.path()).constData(), 0644), 0);
    // After the file is reopened to 0644, one more append must set it back to 0600.
    ASSERT_TRUE(j.append(read(at(1, 2, 0), QStringLiteral("USB a"), QString(), QString())));
    EXPECT_EQ(modeOf(j.path()), mode_t(0600));
}

// A FIFO or a folder where the journal should be is refused at once, never waited on.
TEST(Journal, WhatIsNoFileIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.jsonl"));
    // A FIFO is made, which an ordinary open for writing could block on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.jsonl"));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString& path : {fifo, folder}) {
        const Journal j(path);
        QString error;
        // Append returns false and fills the error with the path and the reason, and records()
        // finds nothing.
        EXPECT_FALSE(j.append(read(at(1, 1, 0), QStringLiteral("USB a"), QString(), QString()), &error));
        EXPECT_EQ(error, path + QStringLiteral(": Це не звичайний файл (канал, пристрій чи тека)"));
        EXPECT_TRUE(j.records().empty());
    }
    // The FIFO is still a FIFO afterwards, not replaced by a regular file.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(Journal, CannotWriteIsReported) {
    QTemporaryDir dir;
    // A regular file named "file" stands where the journal's folder would have to be created.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Journal j(dir.filePath(QStringLiteral("file/journal.jsonl")));
    QString error;
    EXPECT_FALSE(j.append(read(at(1, 1, 0), QStringLiteral("USB a"), QString(), QString()), &error));
    // The error names the blocking file, not the journal path.
    EXPECT_EQ(error, QStringLiteral("%1 — це не тека").arg(blocker.fileName()));
    EXPECT_TRUE(j.records().empty());
}

// The fields are joined with " | " in this order: time, operation, link, serial, block, outcome
// and changes. The time is shown without its offset, and empty fields are left out.
TEST(Journal, DescribesALineInWords) {
    Record w;
    w.time = QDateTime(QDate(2025, 3, 1), QTime(14, 30, 5));
    w.operation = journal::op::kWrite;
    w.link = journal::usbLink(QStringLiteral("/dev/ttyUSB0"));
    w.serial = QStringLiteral("0001234");
    w.block = QStringLiteral("1-5");
    w.outcome = journal::outcome::kNotVerified;
    w.changed = {QStringLiteral("Шлейфи: Шлейф 2: Тип шлейфу")};
    EXPECT_EQ(journal::describe(w),
              QStringLiteral("2025-03-01 14:30:05 | запис | USB /dev/ttyUSB0 | серійний номер "
                             "0001234 | блок 1-5 | не перевірено | змінено: Шлейфи: Шлейф 2: "
                             "Тип шлейфу"));
}

// A journal line may hold anything someone wrote into the file: every field is shown on its one line,
// line breaks and terminal controls made visible.
TEST(Journal, DescribesForgedLinesOnOneLine) {
    // The cases use captureless lambdas, which convert to the plain function pointer in "forge".
    const struct {
        const char* name;
        void (*forge)(Record&);
        const char* shown;
    } cases[] = {
        {"file name with a line break and a title change",
         [](Record& r) {
             // A newline, ESC and BEL in a file name are shown as \n, \x1b and \x07. The injected
             // fake entry therefore stays part of one visible line.
             r.file = QStringLiteral("/tmp/a\n2025-01-01 00:00:00 | запис | ok\x1b]0;pwned\x07.c8z");
         },
         "2025-03-01 14:30:05 | збереження | успішно | /tmp/a\\n2025-01-01 00:00:00 | запис | "
         "ok\\x1b]0;pwned\\x07.c8z"},
        {"port name with a carriage return", [](Record& r) { r.link = QStringLiteral("USB /dev/tty\rUSB0"); },
         "2025-03-01 14:30:05 | збереження | USB /dev/tty\\rUSB0 | успішно | /tmp/x.c8z"},
        {"message with our line breaks and an escape",
         [](Record& r) { r.message = QStringLiteral("Не вдалося\r\nпричина\x1b[2J"); },
         "2025-03-01 14:30:05 | збереження | успішно | /tmp/x.c8z | Не вдалося причина\\x1b[2J"},
        {"serial, block and changes",
         [](Record& r) {
             r.serial = QStringLiteral("1\t2");
             r.block = QStringLiteral("\x9b");
             r.changed = {QStringLiteral("a\nb")};
         },
         "2025-03-01 14:30:05 | збереження | серійний номер 1\\t2 | блок \\u009b | успішно | /tmp/x.c8z | "
         "змінено: a\\nb"},
    };
    // The base record is a successful save of /tmp/x.c8z. In the message case, CRLF becomes a
    // single space, while the ESC is escaped.
    for (const auto& c : cases) {
        Record r;
        r.time = QDateTime(QDate(2025, 3, 1), QTime(14, 30, 5));
        r.operation = journal::op::kSave;
        r.outcome = journal::outcome::kOk;
        r.file = QStringLiteral("/tmp/x.c8z");
        c.forge(r);
        const QString line = journal::describe(r);
        EXPECT_EQ(line, QString::fromUtf8(c.shown)) << c.name;
        // No character of the result is below 0x20 or equal to DEL.
        for (const QChar ch : line)
            EXPECT_TRUE(ch.unicode() >= 0x20 && ch.unicode() != 0x7f) << c.name;
    }
}
