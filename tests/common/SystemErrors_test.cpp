// The system's errors in Ukrainian words of our own, whatever language the system speaks.
#include "common/SystemErrors.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <functional>

using namespace zorel8z;

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Only letters of the Latin alphabet would give English away: our words have none but names.
bool hasLatinWord(const QString& text) {
    int run = 0;
    for (const QChar c : text) {
        run = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                      (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                  ? run + 1
                  : 0;
        if (run >= 3)
            return true;
    }
    return false;
}

} // namespace

TEST(SystemErrors, CommonErrnoValuesHaveUkrainianWords) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {ENOENT, "Файл або теку не знайдено"},
        {EACCES, "Немає дозволу на доступ"},
        {EPERM, "Операцію не дозволено"},
        {ENOSPC, "На диску не залишилося вільного місця"},
        {EROFS, "Файлова система доступна лише для читання"},
        {EISDIR, "Це тека, а не файл"},
        {ENOTDIR, "Частина шляху не є текою"},
        {EEXIST, "Файл уже існує"},
        {EBUSY, "Пристрій або ресурс зайнятий"},
        {EIO, "Помилка введення-виведення на пристрої"},
        {ENAMETOOLONG, "Задовга назва файлу"},
        {EMFILE, "Програма відкрила забагато файлів"},
        {ENOMEM, "Бракує пам'яті"},
        {EXDEV, "Файл не можна перемістити на інший диск"},
        {ECONNREFUSED, "У з'єднанні відмовлено"},
        {ETIMEDOUT, "Час очікування минув"},
        {0, "Невідома системна помилка"},
        {98765, "Системна помилка з кодом 98765"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(systemErrorText(c.code), U(c.text)) << c.code;
}

TEST(SystemErrors, EveryErrnoOfTheSystemReadsInUkrainian) {
    // Whatever the value, the words are ours: never the system's English.
    for (int code = 0; code < 200; ++code) {
        const QString text = systemErrorText(code);
        EXPECT_FALSE(text.isEmpty()) << code;
        EXPECT_FALSE(hasLatinWord(text)) << code << ": " << text.toStdString();
    }
}

TEST(SystemErrors, WindowsCodesHaveUkrainianWords) {
    const struct {
        unsigned long code;
        const char* text;
    } cases[] = {
        {2, "Файл не знайдено"},
        {3, "Шлях не знайдено"},
        {5, "Немає дозволу на доступ"},
        {32, "Файл використовує інша програма"},
        {112, "На диску не залишилося вільного місця"},
        {10061, "У з'єднанні відмовлено"},
        {0, "Невідома системна помилка"},
        {4242, "Системна помилка Windows з кодом 4242"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowsErrorText(c.code), U(c.text)) << c.code;
}

// The failures below are worded by errno; Windows words them by its own codes (tested above).
#ifndef Q_OS_WIN

// Real failures, under the system's own language and under C: the words do not change.
TEST(SystemErrors, AFileFailureIsToldByItsCauseInAnyLanguage) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/file.c8z"));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* name;
        std::function<QString()> fail;
        const char* text;
    } cases[] = {
        {"reading a missing file",
         [&] {
             QFile f(dir.filePath(QStringLiteral("missing")));
             EXPECT_FALSE(f.open(QIODevice::ReadOnly));
             return fileErrorText(f);
         },
         "Файл або теку не знайдено"},
        {"writing a folder",
         [&] {
             QFile f(folder);
             EXPECT_FALSE(f.open(QIODevice::WriteOnly));
             return fileErrorText(f);
         },
         "Це тека, а не файл"},
        {"saving into a missing folder",
         [&] {
             QSaveFile f(missing);
             EXPECT_FALSE(f.open(QIODevice::WriteOnly));
             return fileErrorText(f);
         },
         "Файл або теку не знайдено"},
    };
    for (const char* locale : {"", "C", "C.UTF-8", "en_US.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        for (const auto& c : cases)
            EXPECT_EQ(c.fail(), U(c.text)) << c.name << " under \"" << locale << "\"";
    }
    std::setlocale(LC_ALL, "");
}

// When the errno at hand is not the failure's own, the file and its path still tell the cause.
TEST(SystemErrors, WithoutTheErrnoThePathTellsTheCause) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile onFolder(folder);
    ASSERT_FALSE(onFolder.open(QIODevice::WriteOnly));
    errno = 0;
    EXPECT_EQ(fileErrorText(onFolder), U("Це тека, а не файл"));

    const QString inMissing = dir.filePath(QStringLiteral("gone/file"));
    QFile inGone(inMissing);
    ASSERT_FALSE(inGone.open(QIODevice::WriteOnly));
    errno = EBUSY; // some later call's, not the open's
    EXPECT_EQ(fileErrorText(inGone), U("Теки %1 не існує").arg(dir.filePath(QStringLiteral("gone"))));
}

#endif
