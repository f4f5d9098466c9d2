// The data folder that holds the archive and the journal: owner-only from the start, and a word in
// the log when a folder others may write into is used.
#include "platform/DataFolder.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zorel8z;

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

QStringList g_warnings;

void collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        g_warnings << text;
}

// Records the warnings given while alive.
struct Warnings {
    Warnings() {
        g_warnings.clear();
        m_previous = qInstallMessageHandler(collect);
    }
    ~Warnings() { qInstallMessageHandler(m_previous); }
    QtMessageHandler m_previous;
};

} // namespace

TEST(DataFolder, EveryFolderMadeIsTheOwnersOnlyWhateverTheUmask) {
    QTemporaryDir dir;
    const mode_t mask = ::umask(0);
    const QString deep = dir.filePath(QStringLiteral("a/b/c"));
    QString error;
    const bool made = makePrivateFolder(deep, &error);
    ::umask(mask);
    ASSERT_TRUE(made) << error.toStdString();
    for (const char* part : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(modeOf(dir.filePath(QString::fromLatin1(part))), mode_t(0700)) << part;
}

TEST(DataFolder, AFolderOthersMayWriteIsUsedWithOneWarning) {
    QTemporaryDir dir;
    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString closed = dir.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(makePrivateFolder(closed));
    Warnings warnings;
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(makePrivateFolder(open));
        EXPECT_TRUE(makePrivateFolder(closed));
    }
    // Used as it is, not changed behind the user's back; said once.
    EXPECT_EQ(modeOf(open), mode_t(0777));
    EXPECT_EQ(
        g_warnings,
        QStringList{QStringLiteral("Увага: до теки %1 можуть записувати інші користувачі комп'ютера, тож "
                                   "вони можуть підмінити чи видалити архів зчитувань і журнал. Залиште "
                                   "право запису лише собі (chmod go-w).")
                        .arg(open)});
}

TEST(DataFolder, WhatCannotBeAFolderIsSaidInUkrainian) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {QString(), QStringLiteral("Система не вказала теку для даних програми")},
        {file, QStringLiteral("%1 — це не тека").arg(file)},
        {file + QStringLiteral("/sub"),
         QStringLiteral("Не вдалося створити теку %1/sub: Частина шляху не є текою").arg(file)},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(makePrivateFolder(c.path, &error)) << c.path.toStdString();
        EXPECT_EQ(error, c.error);
    }
}

TEST(DataFolder, APrivateFileIsNewAndTheOwnersOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entry.c8z"));
    const mode_t mask = ::umask(0);
    QString error;
    const bool written = writePrivateFile(path, "content", &error);
    ::umask(mask);
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_EQ(modeOf(path), mode_t(0600));
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("content"));
    back.close();
    // An existing file is never replaced.
    EXPECT_FALSE(writePrivateFile(path, "other", &error));
    EXPECT_EQ(error, QStringLiteral("%1: Файл уже існує").arg(path));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("content"));
    // Nothing else left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("entry.c8z")});
}
