// The configuration sheet, rendered as a PDF and read back with pdftotext.
#include "sheet/ConfigSheet.h"
#include "support/Printers.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using namespace zorel8z;
using model::PanelConfig;

namespace {

// Creates one QGuiApplication on the first call and returns it afterwards. argc and argv are
// static because the application keeps references to them for its whole life. Each test calls this
// before rendering.
QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "sheet_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication instance(argc, argv);
    return instance;
}

// A configuration whose secrets are strings that nothing else on the sheet holds.
PanelConfig sample() {
    // Zones 1 and 5, user 2, Set1, timeDelay and the network values differ from a default
    // PanelConfig, which the changed-only test relies on. User 3 is left at its default and
    // inactive.
    PanelConfig c;
    c.numPPK = 1201;
    c.serverIP = QStringLiteral("194.044.012.007");
    c.serverPort = 5001;
    c.redIP = QStringLiteral("194.044.012.008");
    c.redPort = 5002;
    c.apn = QStringLiteral("internet");
    c.apn2 = QStringLiteral("zorel.m2m");
    c.pwd = QStringLiteral("735194");
    c.users[0].password = QStringLiteral("4826");
    c.users[1] = {QStringLiteral("2"), QStringLiteral("6913")};
    c.UVICode[1] = QStringLiteral("A1B2C3D4E5F60718");
    c.PwdLev1 = QStringLiteral("97531");
    c.PwdLev2 = QStringLiteral("86420");
    c.lines[0] = {1, 2, 0};
    c.lines[4] = {2, 1, 6};
    c.Set1 = {2, true};
    c.timeDelay = 20;
    c.serialNumber = QStringLiteral("0004321");
    c.firmwareVersion = QStringLiteral("7");
    return c;
}

// The text of a PDF file, page by page (pdftotext ends each page with a form feed).
QStringList pdfPages(const QString& pdf) {
    QProcess p;
    // -layout keeps a table row on one line, so after simplified() a row reads as its cells joined
    // by single spaces, the form every expected string uses.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A missing pdftotext shows as this expectation failing, with the hint in the message.
    EXPECT_TRUE(p.waitForFinished(60000)) << "pdftotext (poppler-utils) is needed";
    EXPECT_EQ(p.exitCode(), 0);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // Output ends with a form feed, so the last split part is blank; dropping it leaves one entry
    // per page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages)
        page = page.simplified();
    return pages;
}

// The PDF's text, blanks folded (pdftotext lays tables out in columns).
QString pdfText(const PanelConfig& cfg, const sheet::SheetOptions& o) {
    // Makes sure the application exists before rendering. The PDF sits in a temporary folder that
    // is removed when dir leaves scope, after its text has been read.
    app();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    QString error;
    EXPECT_TRUE(sheet::writeSheetPdf(cfg, o, pdf, &error)) << error.toStdString();
    return pdfPages(pdf).join(QLatin1Char(' '));
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    // Keeps only the permission and special bits, dropping the file type, so the result compares
    // with octal modes such as 0644.
    return st.st_mode & 07777;
}

// The remote configuration password, both user passwords, the key code and both admin passwords
// from sample. Each is searched as a substring of the whole text.
const QStringList kSecrets = {QStringLiteral("735194"), QStringLiteral("4826"),
                              QStringLiteral("6913"),   QStringLiteral("A1B2C3D4E5F60718"),
                              QStringLiteral("97531"),  QStringLiteral("86420")};

} // namespace

TEST(ConfigSheet, HoldsThePanelInWordsAndNoSecrets) {
    // Without options, the sheet must show zones, users and settings in words, but none of
    // kSecrets and neither the admin nor the remote-password label.
    const QString text = pdfText(sample(), {});
    for (const QString& expected : {
             QStringLiteral("Паспорт конфігурації ППК"),
             QStringLiteral("№ ППК в ПЦС 1201"),
             QStringLiteral("Серійний номер ППК 0004321"),
             QStringLiteral("Прошивка ППК 7"),
             QStringLiteral("Основний IP 194.044.012.007"),
             QStringLiteral("Основний порт 5001"),
             QStringLiteral("Резервний IP 194.044.012.008"),
             QStringLiteral("Резервний порт 5002"),
             QStringLiteral("APN (SIM1) internet"),
             QStringLiteral("APN (SIM2) zorel.m2m"),
             QStringLiteral("Шлейф Група Тип шлейфу Модифікатор"),
             QStringLiteral("1 1 Точка входу/Шлях виходу Без змін"),
             QStringLiteral("5 2 Цілодобовий Пожежний"),
             QStringLiteral("№ п/п Група(1-8) Активний Ключ"),
             QStringLiteral("1 1 так ні"),
             QStringLiteral("2 2 так так"),
             QStringLiteral("3 1 ні ні"),
             QStringLiteral("Тип застосування ППК Робота на ПЦС"),
             QStringLiteral("Індикатор взяття PV1 Група 2, Індикатор"),
             QStringLiteral("Час затримки на вхід/вихід груп 1-4 20 с"),
             QStringLiteral("Нижній рівень заряду <= 11600 мВ"),
         })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    for (const QString& secret : kSecrets)
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Адміністратор")));
    EXPECT_FALSE(text.contains(QStringLiteral("Пароль віддаленого")));
}

TEST(ConfigSheet, SecretsOnlyWhenAsked) {
    sheet::SheetOptions o;
    // withSecrets puts each secret in its labelled place. User 2's row ends with password and key
    // code after the columns the plain sheet shows.
    o.withSecrets = true;
    const QString text = pdfText(sample(), o);
    for (const QString& secret : kSecrets)
        EXPECT_TRUE(text.contains(secret)) << secret.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Адміністратор 97531")));
    EXPECT_TRUE(text.contains(QStringLiteral("Пароль віддаленого конфігурування 735194")));
    EXPECT_TRUE(text.contains(QStringLiteral("2 2 так так 6913 A1B2C3D4E5F60718")));
}

TEST(ConfigSheet, ChangedOnlyListsWhatDiffersFromTheFactory) {
    sheet::SheetOptions o;
    o.changedOnly = true;
    const QString text = pdfText(sample(), o);
    // Changed-only keeps a changed row whole, including zone 1's unchanged modifier, and keeps the
    // serial number.
    for (const QString& expected :
         {QStringLiteral("Лише значення, змінені від заводських"), QStringLiteral("Основний порт 5001"),
          QStringLiteral("1 1 Точка входу/Шлях виходу"), QStringLiteral("5 2 Цілодобовий Пожежний"),
          QStringLiteral("2 2 так так"), QStringLiteral("Час затримки на вхід/вихід груп 1-4 20 с"),
          QStringLiteral("Серійний номер ППК 0004321")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    // Factory values stay off the sheet: zone 2 untouched, user 3 inactive, the battery thresholds.
    for (const QString& absent :
         {QStringLiteral("2 1 Нормальний Без змін"), QStringLiteral("3 1 ні ні"),
          QStringLiteral("Нижній рівень заряду"), QStringLiteral("Тип застосування ППК"),
          QStringLiteral("Час затримки на вхід/вихід груп 5-8")})
        EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
    // A factory configuration says so on each page.
    const QString factory = pdfText(PanelConfig(), o);
    // The text of all pages is joined, so exactly four copies of the note must appear across the
    // whole PDF.
    EXPECT_EQ(factory.count(QStringLiteral("Без змін від заводських.")), 4);
}

TEST(ConfigSheet, AnUnwritablePathFailsWithTheSystemsText) {
    app();
    QString error;
    // The folder does not exist, so the write fails and fills error with a nonempty text from the
    // system.
    EXPECT_FALSE(sheet::writeSheetPdf(sample(), {}, QStringLiteral("/nonexistent-dir/sheet.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ConfigSheet, WithSecretsTheFileIsTheOwnersOnly) {
    app();
    QTemporaryDir dir;
    sheet::SheetOptions o;
    o.withSecrets = true;
    const QString pdf = dir.filePath(QStringLiteral("s.pdf"));
    ASSERT_TRUE(sheet::writeSheetPdf(sample(), o, pdf));
    // With secrets, the group and other read bits must both be clear.
    EXPECT_EQ(QFileInfo(pdf).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// A sheet with passwords over one that others could read is closed to them too; one without is an
// ordinary document.
TEST(ConfigSheet, ModesFollowWhatTheSheetHolds) {
    app();
    QTemporaryDir dir;
    // umask 022 makes the plain sheet's expected 0644 independent of the runner's mask; the old
    // mask is put back at the end.
    const mode_t mask = ::umask(022);
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    ASSERT_TRUE(sheet::writeSheetPdf(sample(), {}, plain));
    EXPECT_EQ(modeOf(plain), mode_t(0644));
    sheet::SheetOptions secrets;
    secrets.withSecrets = true;
    // Writing a sheet with secrets over the existing 0644 file narrows it to 0600.
    ASSERT_TRUE(sheet::writeSheetPdf(sample(), secrets, plain));
    EXPECT_EQ(modeOf(plain), mode_t(0600));
    ::umask(mask);
}

// A FIFO, a device or a folder as the target is refused and stays what it was.
TEST(ConfigSheet, OnlyARegularFileIsEverReplaced) {
    app();
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("null.pdf"));
    // device is a symbolic link to /dev/null, so the link is refused like /dev/null itself and is
    // still a link afterwards.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    const QString folder = dir.filePath(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Every target gets the same fixed error text, whatever kind of non-regular file it is.
    for (const QString& target : {fifo, device, folder, QStringLiteral("/dev/null")}) {
        QString error;
        EXPECT_FALSE(sheet::writeSheetPdf(sample(), {}, target, &error)) << target.toStdString();
        EXPECT_EQ(error, QStringLiteral("Це не звичайний файл (канал, пристрій чи тека)"))
            << target.toStdString();
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QFile::symLinkTarget(device), QStringLiteral("/dev/null"));
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Nothing left behind beside them.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              3);
}

// The time on the sheet is when it was written, unless the caller says otherwise.
TEST(ConfigSheet, MadeIsTheTimeOfWriting) {
    const QDateTime before = QDateTime::currentDateTime();
    const QString text = pdfText(sample(), {});
    const QDateTime after = QDateTime::currentDateTime();
    QStringList stamps;
    // Makes one stamp per minute, from the start of before's minute up to after, so a write that
    // crosses a minute still matches. For example, 10:15:42 and 10:16:03 give the stamps 10:15 and
    // 10:16.
    for (QDateTime t = before.addSecs(-before.time().second()); t <= after; t = t.addSecs(60))
        stamps << QStringLiteral("Складено: ") + t.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    EXPECT_TRUE(std::any_of(stamps.cbegin(), stamps.cend(), [&](const QString& s) {
        return text.contains(s);
    })) << text.left(200).toStdString();

    sheet::SheetOptions given;
    // A given made replaces the current time and is printed in the dd.MM.yyyy HH:mm form.
    given.made = QDateTime(QDate(2024, 5, 6), QTime(7, 8));
    EXPECT_TRUE(pdfText(sample(), given).contains(QStringLiteral("Складено: 06.05.2024 07:08")));
}

// Every table's head is a header row, repeated where the table goes on to another page.
TEST(ConfigSheet, TableHeadsRepeatOnEveryPage) {
    app();
    sheet::SheetOptions o;
    o.withSecrets = true;
    QTextDocument doc;
    doc.setHtml(sheet::sheetHtml(sample(), o));
    int tables = 0;
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            // Only bordered tables are counted, so tables without a border are skipped; each
            // bordered table must mark exactly one header row.
            if (table->format().border() > 0) {
                ++tables;
                EXPECT_EQ(table->format().headerRowCount(), 1);
            }
        }
    }
    EXPECT_EQ(tables, 2); // zones and users

    // In the PDF: every page that holds users' rows starts their part with the head.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("s.pdf"));
    ASSERT_TRUE(sheet::writeSheetPdf(sample(), o, pdf));
    const QStringList pages = pdfPages(pdf);
    const QString head = QStringLiteral("№ п/п Група(1-8) Активний Ключ Пароль");
    int withUsers = 0;
    for (const QString& page : pages) {
        // A page counts as holding user rows if it shows user 24's row or user 1's active row.
        if (!page.contains(QStringLiteral(" 24 1 ")) && !page.contains(QStringLiteral(" 1 1 так ")))
            continue;
        ++withUsers;
        EXPECT_TRUE(page.contains(head)) << page.toStdString();
    }
    EXPECT_GE(withUsers, 1);
}

// After a read through the station the window shows "****"; the sheet prints what a write would
// send, and says which passwords the configuration does not hold.
TEST(ConfigSheet, HiddenPasswordsAsWrittenAndUnknownOnesSaid) {
    // Moves every password into hiddenPasswords and leaves "****" in each cell. User 3's entry is
    // then emptied and user 5's cut to two characters, and the sheet reports both as unknown.
    PanelConfig c = sample();
    c.passwordsHidden = true;
    for (int k = 0; k < model::kUserCount; ++k) {
        c.hiddenPasswords[size_t(k)] = c.users[size_t(k)].password;
        c.users[size_t(k)].password = model::kHiddenPassword;
    }
    c.hiddenPasswords[2].clear();
    c.hiddenPasswords[4] = QStringLiteral("12");
    // A password typed since the read is what goes out.
    c.users[5].password = QStringLiteral("5555");
    sheet::SheetOptions o;
    o.withSecrets = true;
    const QString text = pdfText(c, o);
    // Users 3 and 5 show unknown for both activity and password, user 6 shows the typed 5555, and
    // user 4, whose entry is 0000, shows as inactive.
    for (const QString& expected :
         {QStringLiteral("1 1 так ні 4826"), QStringLiteral("2 2 так так 6913"),
          QStringLiteral("3 1 невідомо ні невідомий"), QStringLiteral("5 1 невідомо ні невідомий"),
          QStringLiteral("6 1 так ні 5555"), QStringLiteral("4 1 ні ні 0000"),
          QStringLiteral(
              "Паролі, які програма показує як \"****\", надруковано такими, якими їх буде записано в "
              "ППК."),
          QStringLiteral("Паролі користувачів № 3, 5 невідомі: конфігурація їх не містить. Зчитайте "
                         "конфігурацію з ППК по USB.")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // No user's cell shows it: only the note names it.
    EXPECT_EQ(text.count(QStringLiteral("****")), 1);
    // Without the passwords the sheet still says which users it cannot tell active or not.
    const QString plain = pdfText(c, {});
    // Without secrets, the unknown states and the note naming users 3 and 5 remain, but the
    // printed-as-written note and the passwords are left out.
    EXPECT_TRUE(plain.contains(QStringLiteral("3 1 невідомо ні")));
    EXPECT_TRUE(plain.contains(QStringLiteral("Паролі користувачів № 3, 5 невідомі")));
    EXPECT_FALSE(plain.contains(QStringLiteral("надруковано такими")));
    EXPECT_FALSE(plain.contains(QStringLiteral("4826")));
}
