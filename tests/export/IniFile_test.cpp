/*
 * Tests IniFile, which rewrites an INI-style file on disk at every writeString call. Sections and
 * keys are matched without regard to letter case. A new key goes after the last key line of its
 * section, and a new section goes at the end of the file. Lines the writes do not touch keep their
 * bytes and line ends. The helpers move raw bytes through QFile, so each expectation compares
 * exact bytes, CR and LF included, and Windows-1251 text stays undecoded. Each case works in a
 * QTemporaryDir of its own. Failures are checked through Error::text(): a path that cannot be
 * written, and a code page name given to the constructor that cannot be found.
 */
#include "common/Errors.h"
#include "records/IniFile.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

using namespace zorel8z;
using namespace zorel8z::exporting;

namespace {

// Returns a marker instead of empty bytes when the file cannot be opened, so a file that is absent
// or unreadable shows up plainly in a failed comparison.
std::string readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll().toStdString();
}

// Truncate makes a rewrite replace the whole file. A failed ASSERT here returns from this helper
// only, and the calling test goes on.
void writeBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// The sources hold Cyrillic as UTF-8, so every name and value is turned into a QString from UTF-8
// before it reaches IniFile.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

// Traced through the steps: A is created, then B is appended after it. k2 lands inside A, after k1
// and before [B], not at the end of the file. Rewriting k1 changes its value in place. An empty
// value gives "y=". The last step writes section "c" and key "Y", which match [C] and y, so the
// file keeps the spelling it already holds.
TEST(IniFile, NewFileGrowsKeyByKeyInOrderOfFirstWrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("new.conf"));
    // The path does not exist yet, and the first writeString creates the file.
    IniFile ini(path);

    // Each step's file content is read right after the write: every write reaches the file at once.
    const struct {
        const char* section;
        const char* key;
        const char* value;
        std::string file;
    } steps[] = {
        {"A", "k1", "1", "[A]\r\nk1=1\r\n"},
        {"B", "x", "2", "[A]\r\nk1=1\r\n[B]\r\nx=2\r\n"},
        {"A", "k2", "3", "[A]\r\nk1=1\r\nk2=3\r\n[B]\r\nx=2\r\n"},
        {"A", "k1", "9", "[A]\r\nk1=9\r\nk2=3\r\n[B]\r\nx=2\r\n"},
        {"C", "y", "", "[A]\r\nk1=9\r\nk2=3\r\n[B]\r\nx=2\r\n[C]\r\ny=\r\n"},
        {"B", "z", "4", "[A]\r\nk1=9\r\nk2=3\r\n[B]\r\nx=2\r\nz=4\r\n[C]\r\ny=\r\n"},
        {"c", "Y", "5", "[A]\r\nk1=9\r\nk2=3\r\n[B]\r\nx=2\r\nz=4\r\n[C]\r\ny=5\r\n"},
    };
    // The same IniFile object serves every step, and the file is read back after each call.
    for (const auto& s : steps) {
        ini.writeString(u(s.section), u(s.key), u(s.value));
        EXPECT_EQ(readBytes(path), s.file) << s.section << "/" << s.key;
    }
}

// Traced: lines the writes leave alone keep their LF ends, and every rewritten or added line ends
// in CRLF. "  Indented = x" matches "indented" and becomes "Indented=y", with the file's spelling
// kept and the blanks dropped. New keys in A go right after its last key line, so the blank line
// and the comment stay below them. In B, "k=v" goes after "foreign=" and before "no equals here",
// because a line without '=' is not a key line. The second header "[a]" is never written to.
// "keep=me" gets CRLF added before "new=1" follows it.
TEST(IniFile, UpdatesAnExistingFileInPlaceKeepingForeignLines) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("station.conf"));
    // The foreign line holds raw bytes that must come back unchanged. The last line has no line
    // end.
    writeBytes(path, "; written by hand\n"
                     "top=1\n"
                     "\n"
                     "[A]\n"
                     "k1=old\n"
                     "  Indented = x\n"
                     "\n"
                     "; last words of A\r\n"
                     "[B]\r\n"
                     "foreign=\xC0\x98\xFF\n"
                     "no equals here\n"
                     "[a]\n"
                     "k1=second\n"
                     "[Other]\n"
                     "keep=me");

    IniFile ini(path);
    ini.writeString(u("A"), u("k1"), u("new"));
    ini.writeString(u("A"), u("indented"), u("y"));
    ini.writeString(u("A"), u("k3"), u("3"));
    ini.writeString(u("A"), u("top"), u("2")); // a key above every section belongs to none
    ini.writeString(u("B"), u("k"), u("v"));
    ini.writeString(u("Other"), u("new"), u("1"));
    ini.writeString(u("D"), u("d"), u("4"));

    // [D] does not exist in the file, so it is appended at the very end with its key.
    EXPECT_EQ(readBytes(path), "; written by hand\n"
                               "top=1\n"
                               "\n"
                               "[A]\n"
                               "k1=new\r\n"
                               "Indented=y\r\n"
                               "k3=3\r\n"
                               "top=2\r\n"
                               "\n"
                               "; last words of A\r\n"
                               "[B]\r\n"
                               "foreign=\xC0\x98\xFF\n"
                               "k=v\r\n"
                               "no equals here\n"
                               "[a]\n"
                               "k1=second\n"
                               "[Other]\n"
                               "keep=me\r\n"
                               "new=1\r\n"
                               "[D]\r\n"
                               "d=4\r\n");
}

// One write per case, each into a fresh file, checking a single rule of matching or of line ends.
TEST(IniFile, SingleWritesIntoExistingFiles) {
    const struct {
        const char* what;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"key matched without case", "[Pipeline]\r\nPipe_1_Name=x\r\n", "Pipeline", "PIPE_1_NAME", "y",
         "[Pipeline]\r\nPipe_1_Name=y\r\n"},
        {"section matched without case", "[Pipeline]\r\nPipe_1_Name=x\r\n", "PIPELINE", "Pipe_1_Name", "y",
         "[Pipeline]\r\nPipe_1_Name=y\r\n"},
        {"Cyrillic names matched without case", "[\xC3\xD0\xD3\xCF\xC0]\r\n\xB2\xCC'\xDF=x\r\n", "група",
         "ім'я", "нове", "[\xC3\xD0\xD3\xCF\xC0]\r\n\xB2\xCC'\xDF=\xED\xEE\xE2\xE5\r\n"},
        {"blanks around the key", "[A]\r\n  k = 1 \r\n", "A", "k", "2", "[A]\r\nk=2\r\n"},
        {"blanks around the section name", "[ A ]\r\nk=1\r\n", "A", "k", "2", "[ A ]\r\nk=2\r\n"},
        {"section without keys", "[A]\r\n\r\n[B]\r\n", "A", "k", "1", "[A]\r\nk=1\r\n\r\n[B]\r\n"},
        {"empty file", "", "A", "k", "1", "[A]\r\nk=1\r\n"},
        {"header without ']' is no header", "[A\nk=1\n", "A", "k", "2", "[A\nk=1\n[A]\r\nk=2\r\n"},
        {"CR-only line ends", "[A]\rk=1\rj=0\r", "A", "k", "2", "[A]\rk=2\r\nj=0\r"},
        {"byte order mark before the first header", "\xEF\xBB\xBF[A]\r\nk=1\r\n", "A", "k", "2",
         "\xEF\xBB\xBF[A]\r\nk=2\r\n"},
        {"value with '='", "[A]\r\nk=a=b\r\n", "A", "k", "c=d", "[A]\r\nk=c=d\r\n"},
    };
    // Each case gets its own QTemporaryDir, so a file left by one case never reaches the next.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("f.conf"));
        writeBytes(path, c.before);
        // The IniFile is a temporary. Everything it writes must already be on disk when the
        // statement ends, because the file is read right afterwards.
        IniFile(path).writeString(u(c.section), u(c.key), u(c.value));
        EXPECT_EQ(readBytes(path), c.after) << c.what;
    }
}

// Names and values go to the file in Windows-1251. The expected bytes below are compared as they
// are and are not decoded here.
TEST(IniFile, WritesWindows1251) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cyr.conf"));
    IniFile ini(path);
    ini.writeString(u("Група"), u("Ім'я"), u("Шлейф_1"));
    // A character Windows-1251 lacks becomes 0x1A, and the key still matches the next time.
    ini.writeString(u("Група"), u("ключ中"), u("a中"));
    // This key differs from the previous one in letter case only, so it replaces that line's
    // value. The file ends up with two key lines, and the 0x1A from the earlier value is gone with
    // it.
    ini.writeString(u("Група"), u("КЛЮЧ中"), u("b"));
    EXPECT_EQ(readBytes(path), "[\xC3\xF0\xF3\xEF\xE0]\r\n"
                               "\xB2\xEC'\xFF=\xD8\xEB\xE5\xE9\xF4_1\r\n"
                               "\xEA\xEB\xFE\xF7\x1A=b\r\n");
}

// Two separate IniFile objects write one after the other. The second one works from what is on
// disk, so the first key survives.
TEST(IniFile, LaterWriterKeepsWhatAnEarlierOneWrote) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("twice.conf"));
    IniFile(path).writeString(u("A"), u("first"), u("1"));
    IniFile(path).writeString(u("A"), u("second"), u("2"));
    EXPECT_EQ(readBytes(path), "[A]\r\nfirst=1\r\nsecond=2\r\n");
}

// The cases are a file in a folder that does not exist, a path that is a folder, and an empty
// path. For the empty path, the expected text is the bare prefix.
TEST(IniFile, RefusesPathsItCannotWrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.conf")));
    const QString cases[] = {
        dir.filePath(QStringLiteral("missing/export.conf")),
        dir.filePath(QStringLiteral("folder.conf")),
        QString(),
    };
    for (const QString& path : cases) {
        try {
            IniFile(path).writeString(u("A"), u("k"), u("1"));
            // Reached only when writeString returned without throwing.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.text(), QStringLiteral("Unable to write to ") + path);
        }
    }
}

// The first write throws because the folder "later" is missing. Once the folder exists, the same
// object writes only "kept". The failed key was not held back to be written later.
TEST(IniFile, WriteAfterAFailureHoldsOnlyWhatReachedTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("later/export.conf"));
    IniFile ini(path);
    EXPECT_THROW(ini.writeString(u("A"), u("lost"), u("1")), Error);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("later")));
    ini.writeString(u("A"), u("kept"), u("2"));
    EXPECT_EQ(readBytes(path), "[A]\r\nkept=2\r\n");
}

// An unknown code page name is refused with the same text whether or not the file exists. The file
// is not created, and the old file keeps its bytes.
TEST(IniFile, MissingCodePageFailsBeforeTouchingTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("fresh.conf"));
    const QString old = dir.filePath(QStringLiteral("old.conf"));
    writeBytes(old, "[A]\r\nkept=1\r\n");
    for (const QString& path : {fresh, old}) {
        try {
            IniFile(path, "no-such-code-page").writeString(u("Група"), u("Ім'я"), u("Шлейф"));
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.text(), u("Кодування no-such-code-page недоступне: файл не записано"));
        }
    }
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(readBytes(old), "[A]\r\nkept=1\r\n");
}
