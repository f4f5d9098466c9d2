// Users and key codes as CSV files: what is written, what is read back, and every row refused with
// its line, nothing applied unless all pass.
#include "records/RosterCsv.h"

#include "protocol/Packing.h"
#include "protocol/TController.h"
#include "rules/Checks.h"
#include "rules/RulesSupport.h"
#include "support/RandomConfig.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace zorel8z;
using namespace zorel8z::records::csv;
using namespace zorel8z::test::rules;
using model::PanelConfig;
using rules::PasswordSource;

namespace {

// The import's own texts, typed out apart from the code.
namespace says {
// Each text is compared with EXPECT_EQ against what the import reports, so a change of wording on
// either side breaks every case that expects it.
const char* const emptyFile = "Файл порожній: у ньому немає ні заголовка, ні рядків";
const char* const noUsersHeader =
    "Перший рядок файлу не є заголовком: потрібні стовпці number,group,password (або №,Група,Пароль)";
const char* const noKeysHeader =
    "Перший рядок файлу не є заголовком: потрібні стовпці number,code (або №,Код)";
const char* const noGroupColumn = "У заголовку немає стовпця «group» («Група»)";
const char* const noPasswordColumn = "У заголовку немає стовпця «password» («Пароль»)";
const char* const noCodeColumn = "У заголовку немає стовпця «code» («Код»)";
const char* const passwordTwice = "Стовпець «password» («Пароль») названо в заголовку двічі";
const char* const badQuotes = "Лапки в рядку не закриті або після лапок стоїть інший текст";
// Used for key rows as well: the key case with number 25 expects this same text.
const char* const badNumber = "Номер користувача повинен бути від 1 до 24!";
const char* const notDigits = "Пароль користувача повинен складатися лише з цифр!";
const char* const notHex = "Код повинен складатися лише з шістнадцяткових цифр 0-9, A-F!";
const char* const tooLong = "Код довший за 16 символів!";
} // namespace says

// A user the file gives new values to.
struct Change {
    // One-based user number; the tests write the change to users[number - 1].
    int number;
    // Group and password are converted with U() when the expected configuration is built.
    const char* group;
    const char* password;
};

using Refusals = std::vector<std::pair<int, QString>>;

// Flattens the refusals to (line, reason) pairs in the order the import reports them, so a whole
// list compares with one EXPECT_EQ and is printed on failure. Expectations must keep that order,
// e.g. number, group, then password for one row.
Refusals refusalsOf(const ImportResult& r) {
    Refusals out;
    for (const Refusal& x : r.refused)
        out.emplace_back(x.line, x.reason);
    return out;
}

// Joins a rule's text and the sentence naming the other users with one space, the shape the set
// rules give in refusals, e.g. pwdUnique's text followed by "Інший користувач: №6.".
QString with(const char* rule, const char* others) {
    return U(rule) + U(" ") + U(others);
}

// Users 1 and 2 in group 1, user 3 in group 2, the rest inactive; one key for user 1.
PanelConfig base() {
    // Users 4 to 24 keep validConfig's values, which the export test expects as group 1 with 0000.
    PanelConfig c = validConfig();
    c.users[0] = {QStringLiteral("1"), QStringLiteral("1234")};
    c.users[1] = {QStringLiteral("1"), QStringLiteral("2580")};
    c.users[2] = {QStringLiteral("2"), QStringLiteral("3691")};
    // The only non-empty key; every other user exports with sixteen zeros.
    c.UVICode[0] = QStringLiteral("01A2B3C4D5E6F701");
    return c;
}

// A configuration whose users and keys pass every rule: passwords far apart, some inactive.
PanelConfig validRandom(unsigned seed) {
    // Same seed, same configuration, so a failing seed printed with the expectation can be
    // replayed.
    test::RandomConfig random(seed);
    PanelConfig c = random.next();
    for (int k = 0; k < model::kUserCount; ++k) {
        // Every third user gets 0000; the others get 1000 + 350k plus a pick from 0 to 100, so k =
        // 1 lands in 1350..1450 and k = 2 in 1700..1800. Active passwords are thus at least 250
        // apart, never equal or adjacent, four digits without a leading zero and at most 9150 (k =
        // 23), so no password rule refuses them.
        c.users[size_t(k)].password =
            k % 3 == 0 ? QStringLiteral("0000") : QString::number(1000 + 350 * k + random.pick(0, 100));
        // Users 1, 5, 9, 13, 17 and 21 get the empty code, which may repeat; the rest keep the
        // codes RandomConfig gave them.
        if (k % 4 == 0)
            c.UVICode[size_t(k)] = model::kEmptyKeyCode;
    }
    return c;
}

// Chooses importUsers or importKeys inside expectNothingApplied.
enum class Kind { Users, Keys };

// Imports `content` and expects it refused as a whole: the problem or the rows given, and the
// configuration as it was.
void expectNothingApplied(Kind kind, const char* name, const QByteArray& content, const QString& problem,
                          const Refusals& refused) {
    PanelConfig cfg = base();
    const ImportResult r = kind == Kind::Users ? importUsers(content, cfg) : importKeys(content, cfg);
    EXPECT_FALSE(r.applied) << name;
    EXPECT_EQ(r.problem, problem) << name;
    EXPECT_EQ(refusalsOf(r), refused) << name;
    // Compared with a fresh base(), so a single field changed by a refused import fails the case.
    EXPECT_EQ(cfg, base()) << name;
}

// The passwords the Packed source yields, so a hidden configuration compares by what would be sent
// rather than by the "****" it shows.
std::vector<QString> sentPasswords(const PanelConfig& c) {
    std::vector<QString> out;
    for (int k = 0; k < model::kUserCount; ++k)
        out.push_back(rules::passwordOf(c, k, PasswordSource::Packed));
    return out;
}

} // namespace

TEST(RosterCsvExport, HeaderThenTwentyFourRowsInUtf8WithLineFeeds) {
    PanelConfig c = base();
    // The expected users file: the header, then one row per user in number order with group and
    // password.
    QByteArray users = "number,group,password\n1,1,1234\n2,1,2580\n3,2,3691\n";
    QByteArray keys = "number,code\n1,01A2B3C4D5E6F701\n";
    for (int n = 4; n <= 24; ++n)
        users += QByteArray::number(n) + ",1,0000\n";
    // Every user without a key is written with sixteen zeros.
    for (int n = 2; n <= 24; ++n)
        keys += QByteArray::number(n) + ",0000000000000000\n";
    // Compared as QStrings so a mismatch prints readable text rather than bytes.
    EXPECT_EQ(QString::fromUtf8(exportUsers(c)), QString::fromUtf8(users));
    EXPECT_EQ(QString::fromUtf8(exportKeys(c)), QString::fromUtf8(keys));

    // Hidden after a station read: the file holds what the panel gets, never "****".
    c.passwordsHidden = true;
    for (int k = 0; k < model::kUserCount; ++k) {
        // Mirrors a station read: the real password moves to hiddenPasswords and the cell shows
        // kHiddenPassword.
        c.hiddenPasswords[size_t(k)] = c.users[size_t(k)].password;
        c.users[size_t(k)].password = model::kHiddenPassword;
    }
    c.users[1].password = QStringLiteral("0000"); // packs the kept password all the same
    c.users[3].password = QStringLiteral("7777"); // a fresh one replaces it
    QByteArray hidden = users;
    // Only user 4's row differs from the plain export: user 2's typed 0000 still exports the kept
    // 2580, while user 4's typed 7777 replaces the kept 0000.
    hidden.replace("\n4,1,0000\n", "\n4,1,7777\n");
    EXPECT_EQ(QString::fromUtf8(exportUsers(c)), QString::fromUtf8(hidden));
}

TEST(RosterCsvImport, GoodUserFilesChangeOnlyTheUsersTheyList) {
    // Notable cases: a lone 0 is stored as 0000; user 3 may give up 3691 in the same file that
    // hands it to user 5; deactivating user 1 frees the neighbouring 1235 for user 5; leading
    // zeros still name users 1 and 2, and user 2's row repeats its current values, so only user 1
    // changes.
    const struct {
        const char* name;
        QByteArray content;
        // Users the file changes; every other user and key must stay as in base().
        std::vector<Change> changed;
    } cases[] = {
        {"commas", "number,group,password\n5,3,4000\n", {{5, "3", "4000"}}},
        {"semicolons and CR LF",
         "number;group;password\r\n5;3;4000\r\n6;4;6000\r\n",
         {{5, "3", "4000"}, {6, "4", "6000"}}},
        {"quoted fields", "\"number\",\"group\",\"password\"\n\"5\",\"3\",\"4000\"\n", {{5, "3", "4000"}}},
        {"quotes and separators inside an extra column",
         "number,group,password,note\n5,3,4000,\"the \"\"back\"\" door, left\"\n",
         {{5, "3", "4000"}}},
        {"byte-order mark", "\xEF\xBB\xBFnumber,group,password\n5,3,4000\n", {{5, "3", "4000"}}},
        {"Ukrainian header in any case", "№;ГРУПА;пароль\n5;3;4000\n", {{5, "3", "4000"}}},
        {"columns in another order", "password,number,group\n4000,5,3\n", {{5, "3", "4000"}}},
        {"blanks around fields", "  number , group ,password  \n 5 ,\t3 , \" 4000\" \n", {{5, "3", "4000"}}},
        {"blank lines and empty spreadsheet rows",
         "\n\nnumber,group,password\n\n5,3,4000\n,,\n  \n\"\",,\n",
         {{5, "3", "4000"}}},
        {"no line end at the end", "number,group,password\n5,3,4000", {{5, "3", "4000"}}},
        {"header alone", "number,group,password\n", {}},
        {"same password in another group", "number,group,password\n5,2,1234\n", {{5, "2", "1234"}}},
        {"a spreadsheet's 0 is the inactive password", "number,group,password\n5,2,0\n", {{5, "2", "0000"}}},
        {"a kept password taken over once its user moves on",
         "number,group,password\n3,2,4000\n5,2,3691\n",
         {{3, "2", "4000"}, {5, "2", "3691"}}},
        {"a user deactivated and a neighbour given",
         "number,group,password\n1,1,0000\n5,1,1235\n",
         {{1, "1", "0000"}, {5, "1", "1235"}}},
        {"every user, leading zeros in the number",
         "number,group,password\n01,8,1234\n002,1,2580\n",
         {{1, "8", "1234"}}},
    };
    for (const auto& c : cases) {
        PanelConfig cfg = base();
        PanelConfig expected = base();
        // Applies each listed change to a second base() to build the configuration the import must
        // produce.
        for (const Change& ch : c.changed)
            expected.users[size_t(ch.number - 1)] = {U(ch.group), U(ch.password)};
        const ImportResult r = importUsers(c.content, cfg);
        EXPECT_TRUE(r.applied) << c.name;
        EXPECT_EQ(r.problem, QString()) << c.name;
        EXPECT_EQ(refusalsOf(r), Refusals()) << c.name;
        // Comparing the whole configuration proves the import touched no user or key the file
        // leaves.
        EXPECT_EQ(cfg, expected) << c.name;
    }
}

TEST(RosterCsvImport, GoodKeyFilesAreBroughtIntoTheGridsShape) {
    // Codes are upper-cased, stripped of blanks and padded with zeros on the right to sixteen
    // digits: "ab cd" becomes ABCD and twelve zeros, and the thirteen digits of "0000000000001"
    // gain three zeros. A blank cell or a lone 0 is the empty code, and user 1 may give up its
    // code in the same file that hands it to user 2.
    const struct {
        const char* name;
        QByteArray content;
        std::vector<std::pair<int, const char*>> changed;
    } cases[] = {
        {"lower case, short and blank codes",
         "number;code\n2;ab cd\n3;\n1;\n",
         {{2, "ABCD000000000000"}, {3, "0000000000000000"}, {1, "0000000000000000"}}},
        {"Ukrainian header, quoted",
         "\"Код\",\"№\"\n\"00000000000012AB\",\"4\"\n",
         {{4, "00000000000012AB"}}},
        {"twelve leading zeros stay", "number,code\n4,0000000000001\n", {{4, "0000000000001000"}}},
        {"empty codes may repeat", "number,code\n2,0\n3,0000000000000000\n", {}},
        {"a code moved to another user",
         "number,code\n1,\n2,01a2b3c4d5e6f701\n",
         {{1, "0000000000000000"}, {2, "01A2B3C4D5E6F701"}}},
    };
    for (const auto& c : cases) {
        PanelConfig cfg = base();
        PanelConfig expected = base();
        for (const auto& [number, code] : c.changed)
            expected.UVICode[size_t(number - 1)] = U(code);
        const ImportResult r = importKeys(c.content, cfg);
        EXPECT_TRUE(r.applied) << c.name;
        EXPECT_EQ(refusalsOf(r), Refusals()) << c.name;
        EXPECT_EQ(cfg, expected) << c.name;
    }
}

TEST(RosterCsvImport, EveryRefusedUserRowIsToldWithItsLineAndNothingChanges) {
    // Row faults: numbers outside 1..24, a letter or a blank get badNumber; groups 0, 9, 12, a
    // letter or a blank get groupMissing, while 8 passes in the good files; passwords of other
    // than four characters get pwdLength, a letter notDigits, a leading zero pwdZero and 9999
    // pwd9999.
    const struct {
        const char* name;
        QByteArray rows; // after the header line
        Refusals refused;
    } cases[] = {
        {"numbers",
         "0,1,4000\n25,1,4100\nx,1,4200\n,1,4300\n",
         {{2, U(says::badNumber)},
          {3, U(says::badNumber)},
          {4, U(says::badNumber)},
          {5, U(says::badNumber)}}},
        {"a user given twice, blank line counted",
         "5,1,4000\n\n5,1,4100\n",
         {{4, U("Користувач №5 уже є в рядку 2!")}}},
        {"groups",
         "5,0,4000\n6,9,4100\n7,,4200\n8,12,4300\n9,a,4400\n",
         {{2, U(text::groupMissing)},
          {3, U(text::groupMissing)},
          {4, U(text::groupMissing)},
          {5, U(text::groupMissing)},
          {6, U(text::groupMissing)}}},
        {"passwords",
         "5,1,400\n6,1,40000\n7,1,\n8,1,4a00\n9,1,0123\n10,1,9999\n",
         {{2, U(text::pwdLength)},
          {3, U(text::pwdLength)},
          {4, U(text::pwdLength)},
          {5, U(says::notDigits)},
          {6, U(text::pwdZero)},
          {7, U(text::pwd9999)}}},
        {"fields",
         "5,1\n6,1,4000,x\n",
         {{2, U("У рядку полів: 2, а в заголовку: 3")}, {3, U("У рядку полів: 4, а в заголовку: 3")}}},
        {"quotes", "5,\"1,4000\n6,\"1\"x,4100\n", {{2, U(says::badQuotes)}, {3, U(says::badQuotes)}}},
        {"every fault of one row",
         "0,9,0123\n",
         {{2, U(says::badNumber)}, {2, U(text::groupMissing)}, {2, U(text::pwdZero)}}},
        {"one group, one password, both in the file",
         "5,3,4000\n6,3,4000\n",
         {{2, with(text::pwdUnique, "Інший користувач: №6.")},
          {3, with(text::pwdUnique, "Інший користувач: №5.")}}},
        {"one group, one password, a user the file leaves",
         "5,2,3691\n",
         {{2, with(text::pwdUnique, "Інший користувач: №3.")}}},
        {"a neighbour the file leaves, in another group",
         "5,4,1235\n",
         {{2, with(text::pwdNeighbours, "Інший користувач: №1.")}}},
        {"neighbours in the file",
         "5,4,5000\n6,5,5001\n7,6,4999\n",
         {{2, with(text::pwdNeighbours, "Інші користувачі: №6, №7.")},
          {3, with(text::pwdNeighbours, "Інший користувач: №5.")},
          {4, with(text::pwdNeighbours, "Інший користувач: №5.")}}},
        {"a refused row takes no part in the set's rules",
         "3,1,36912\n5,2,3691\n",
         {{2, U(text::pwdLength)}}},
        {"a user given twice takes no part in them either",
         "5,1,4000\n5,1,4001\n6,1,4000\n",
         {{3, U("Користувач №5 уже є в рядку 2!")}}},
    };
    // Every row case expects an empty problem: refused rows do not become a whole-file problem.
    for (const auto& c : cases)
        expectNothingApplied(Kind::Users, c.name, "number,group,password\n" + c.rows, QString(), c.refused);
}

TEST(RosterCsvImport, EveryRefusedKeyRowIsToldWithItsLineAndNothingChanges) {
    // Seventeen characters are too long; full-width letters are not hex; codes with thirteen or
    // more zeros before their first other digit get badCode, where twelve pass in the good files;
    // AB and ab clash as one code.
    const struct {
        const char* name;
        QByteArray rows;
        Refusals refused;
    } cases[] = {
        {"too long", "2,01A2B3C4D5E6F7010\n", {{2, U(says::tooLong)}}},
        {"not hexadecimal",
         "2,XYZ\n3,12-34\n4,ＡＢ\n",
         {{2, U(says::notHex)}, {3, U(says::notHex)}, {4, U(says::notHex)}}},
        {"thirteen leading zeros",
         "2,0000000000000001\n3,00000000000001\n",
         {{2, U(text::badCode)}, {3, U(text::badCode)}}},
        {"a code a user the file leaves has",
         "2,01a2b3c4d5e6f701\n",
         {{2, with(text::codesUnique, "Інший користувач: №1.")}}},
        {"a code twice in the file",
         "2,AB\n3,ab\n",
         {{2, with(text::codesUnique, "Інший користувач: №3.")},
          {3, with(text::codesUnique, "Інший користувач: №2.")}}},
        {"numbers and fields",
         "25,AB\n2,AB,CD\n2,CD\n",
         {{2, U(says::badNumber)}, {3, U("У рядку полів: 3, а в заголовку: 2")}}},
        {"a user given twice", "2,AB\n2,CD\n", {{3, U("Користувач №2 уже є в рядку 2!")}}},
    };
    for (const auto& c : cases)
        expectNothingApplied(Kind::Keys, c.name, "number,code\n" + c.rows, QString(), c.refused);
}

TEST(RosterCsvImport, AFileWithoutAUsableHeaderIsAProblemOfTheWholeFile) {
    // Blank lines, lines of separators only and a lone byte-order mark all count as an empty file.
    // A header with an unclosed quote is no header, a file of the other kind lacks a column by
    // name, and an English and a Ukrainian name for one column count as naming it twice.
    const struct {
        const char* name;
        Kind kind;
        QByteArray content;
        const char* problem;
    } cases[] = {
        {"empty", Kind::Users, "", says::emptyFile},
        {"blank lines only", Kind::Keys, "\n\r\n ,, \n;;\n", says::emptyFile},
        {"byte-order mark only", Kind::Users, "\xEF\xBB\xBF", says::emptyFile},
        {"rows without a header", Kind::Users, "1,1,1234\n2,1,2580\n", says::noUsersHeader},
        {"an open quote in the header", Kind::Users, "\"number,group,password\n1,1,1234\n",
         says::noUsersHeader},
        {"no column for the password", Kind::Users, "number,group\n1,1\n", says::noPasswordColumn},
        {"the key file given as users", Kind::Users, "number,code\n1,AB\n", says::noGroupColumn},
        {"the users file given as keys", Kind::Keys, "number,group,password\n1,1,1234\n", says::noCodeColumn},
        {"a column named twice", Kind::Users, "number,group,password,Пароль\n1,1,1234,1234\n",
         says::passwordTwice},
        {"rows without a header, keys", Kind::Keys, "1,01A2B3C4D5E6F701\n", says::noKeysHeader},
    };
    for (const auto& c : cases)
        expectNothingApplied(c.kind, c.name, c.content, U(c.problem), Refusals());
}

TEST(RosterCsvImport, AFileThatIsNoUtf8IsReadAsWindows1251) {
    // "№;Група;Пароль" as a Ukrainian spreadsheet saves it, byte by byte.
    const QByteArray header = "\xB9;\xC3\xF0\xF3\xEF\xE0;\xCF\xE0\xF0\xEE\xEB\xFC\r\n";
    PanelConfig cfg = base();
    PanelConfig expected = base();
    // users[4] is user 5, the one the row names.
    expected.users[4] = {QStringLiteral("3"), QStringLiteral("4000")};
    ImportResult r = importUsers(header + "5;3;4000\r\n", cfg);
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(cfg, expected);

    // A Cyrillic letter in a row is read as one and refused as no digit, on its line.
    cfg = base();
    r = importUsers(header + "\r\n5;3;4\xEE"
                             "00\r\n",
                    cfg);
    EXPECT_EQ(refusalsOf(r), (Refusals{{3, U(says::notDigits)}}));
    // "№;Код" likewise for the keys.
    r = importKeys("\xB9;\xCA\xEE\xE4\n2;ab\n", cfg);
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(cfg.UVICode[1], QStringLiteral("AB00000000000000"));
}

TEST(RosterCsvImport, ExportThenImportIsTheIdentity) {
    // Twenty seeds, each checked three ways; seed + 100 gives a second random configuration to
    // import into.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const PanelConfig a = validRandom(seed);
        const PanelConfig b = validRandom(seed + 100);

        // Into itself: nothing changes.
        PanelConfig same = a;
        ASSERT_TRUE(importUsers(exportUsers(a), same).applied) << seed;
        ASSERT_TRUE(importKeys(exportKeys(a), same).applied) << seed;
        EXPECT_EQ(same, a) << seed;

        // Into another: its users and keys become the first one's, nothing else of it changes.
        PanelConfig other = b;
        ASSERT_TRUE(importUsers(exportUsers(a), other).applied) << seed;
        ASSERT_TRUE(importKeys(exportKeys(a), other).applied) << seed;
        PanelConfig expected = b;
        // Only users and key codes come across; every other field of b must survive both imports.
        expected.users = a.users;
        expected.UVICode = a.UVICode;
        EXPECT_EQ(other, expected) << seed;

        // Hidden after a station read: the file holds the kept passwords, and reading it back
        // leaves the record as it was.
        PanelConfig hidden = a;
        hidden.passwordsHidden = true;
        for (int k = 0; k < model::kUserCount; ++k) {
            hidden.hiddenPasswords[size_t(k)] = a.users[size_t(k)].password;
            hidden.users[size_t(k)].password = model::kHiddenPassword;
        }
        // The hidden record exports the same bytes as the plain one, since the kept passwords are
        // written.
        EXPECT_EQ(exportUsers(hidden), exportUsers(a)) << seed;
        PanelConfig back = hidden;
        ASSERT_TRUE(importUsers(exportUsers(hidden), back).applied) << seed;
        // Reading the file back leaves the cells showing kHiddenPassword and passwordsHidden set,
        // because each row matches its kept password.
        EXPECT_EQ(back, hidden) << seed;
    }
}

TEST(RosterCsvImport, WhileHiddenThePanelGetsWhatTheFileSays) {
    // Needed by packUsers to compare the bytes the panel would get.
    const controller::TController ctl;
    PanelConfig cfg = base();
    cfg.passwordsHidden = true;
    for (int k = 0; k < model::kUserCount; ++k) {
        cfg.hiddenPasswords[size_t(k)] = cfg.users[size_t(k)].password;
        cfg.users[size_t(k)].password = model::kHiddenPassword;
    }
    cfg.users[2].password = QStringLiteral("0000"); // typed over the hidden one, which still goes out
    const ImportResult r = importUsers("number,group,password\n"
                                       "1,1,1234\n" // as kept
                                       "2,1,0000\n" // deactivated over a kept password
                                       "3,2,0000\n" // a cell of 0000 already, kept password 3691
                                       "4,2,5000\n" // a new one where 0000 was kept
                                       "5,3,0000\n",
                                       cfg);
    ASSERT_TRUE(r.applied);
    EXPECT_TRUE(cfg.passwordsHidden);
    EXPECT_EQ(cfg.users[0].password, model::kHiddenPassword); // what the panel has stays hidden

    // The same roster with its passwords visible; packing both must give the same bytes and the
    // same sent passwords.
    PanelConfig shown = base();
    shown.users[1] = {QStringLiteral("1"), QStringLiteral("0000")};
    shown.users[2] = {QStringLiteral("2"), QStringLiteral("0000")};
    shown.users[3] = {QStringLiteral("2"), QStringLiteral("5000")};
    shown.users[4] = {QStringLiteral("3"), QStringLiteral("0000")};
    EXPECT_EQ(model::packUsers(ctl, cfg), model::packUsers(ctl, shown));
    EXPECT_EQ(sentPasswords(cfg), sentPasswords(shown));
}

TEST(RosterCsvGenerate, InactiveUsersGetPasswordsThatKeepEveryRule) {
    // validConfig with user 1 set to 0000; the expected list has all 24 users, so every one of
    // them counts as inactive here.
    const auto allInactive = [] {
        PanelConfig c = validConfig();
        c.users[0].password = QStringLiteral("0000");
        return c;
    };
    // Users 1 to 20 get 1000, 1002, ..., 1038 in groups 1 to 8 in turn: two apart, which the
    // neighbour rule allows, leaving only users 21 to 24 to generate.
    const auto crowded = [] {
        PanelConfig c = validConfig();
        for (int k = 0; k < 20; ++k)
            c.users[size_t(k)] = {QString::number(k % 8 + 1), QString::number(1000 + 2 * k)};
        return c;
    };
    // User 1 shows 0000 but sends 1234, and user 6 hides 5000, so only users 4, 5 and 7 to 24 are
    // generated.
    const auto hidden = [] {
        PanelConfig c = base();
        c.passwordsHidden = true;
        for (int k = 0; k < model::kUserCount; ++k) {
            c.hiddenPasswords[size_t(k)] = c.users[size_t(k)].password;
            c.users[size_t(k)].password = model::kHiddenPassword;
        }
        c.users[0].password = QStringLiteral("0000");  // still sends 1234: not inactive
        c.hiddenPasswords[5] = QStringLiteral("5000"); // behind "****": not inactive either
        return c;
    };
    const struct {
        const char* name;
        PanelConfig start;
        // One-based numbers of the users generatePasswords gave a password, in order.
        std::vector<int> expected;
    } cases[] = {
        {"three active", base(), {4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                  15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {"none active", allInactive(), {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                        13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {"twenty active, close together", crowded(), {21, 22, 23, 24}},
        {"hidden", hidden(), {4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
    };
    // Collects generated passwords over all cases and seeds: 30 seeds times 69 generated users
    // gives 2070 values, of which more than 1000 must differ.
    std::set<QString> seen;
    for (const auto& c : cases) {
        for (quint32 seed = 1; seed <= 30; ++seed) {
            PanelConfig cfg = c.start;
            // Seeded, so each case and seed repeats exactly.
            QRandomGenerator random(seed);
            EXPECT_EQ(generatePasswords(cfg, random), c.expected) << c.name << " " << seed;
            const std::vector<QString> before = sentPasswords(c.start);
            const std::vector<QString> after = sentPasswords(cfg);
            for (int k = 0; k < model::kUserCount; ++k) {
                // A user that already sends a password keeps it unchanged.
                if (before[size_t(k)] != QLatin1String("0000")) {
                    EXPECT_EQ(after[size_t(k)], before[size_t(k)]) << c.name << " user " << k + 1;
                    continue;
                }
                const int value = after[size_t(k)].toInt();
                // Generated values run from 1000 to 9998: four digits without a leading zero and
                // never 9999.
                EXPECT_GE(value, 1000) << c.name;
                EXPECT_LE(value, 9998) << c.name;
                seen.insert(after[size_t(k)]);
            }
            test::RecordingUi ui;
            // Each rule holds on what would be sent, and none of them wrote a message to the
            // recording UI.
            EXPECT_TRUE(rules::CheckPwdLeadingZero(cfg, PasswordSource::Packed, ui)) << c.name;
            EXPECT_TRUE(rules::CheckPwdUnique(cfg, PasswordSource::Packed)) << c.name;
            EXPECT_TRUE(rules::CheckPwdNeighbours(cfg, PasswordSource::Packed, ui)) << c.name;
            EXPECT_TRUE(rules::CheckPwd9999(cfg, PasswordSource::Packed, ui)) << c.name;
            EXPECT_EQ(ui.texts(), QStringList()) << c.name;
            // What was given is what a file round trip keeps.
            PanelConfig back = cfg;
            EXPECT_TRUE(importUsers(exportUsers(cfg), back).applied) << c.name;
            EXPECT_EQ(back, cfg) << c.name;
        }
    }
    // The passwords come from the generator, not from a list: over 30 seeds they spread widely.
    EXPECT_GT(seen.size(), 1000u);
}
