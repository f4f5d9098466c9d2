#include "records/RosterCsv.h"

#include "common/Errors.h"
#include "platform/Platform.h"
#include "rules/Checks.h"
#include "texts/Messages.h"

#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <array>

namespace zorel8z::records::csv {

namespace msg {

const QString kEmptyFile = QStringLiteral("Файл порожній: у ньому немає ні заголовка, ні рядків");
const QString kNoUsersHeader = QStringLiteral(
    "Перший рядок файлу не є заголовком: потрібні стовпці number,group,password (або №,Група,Пароль)");
const QString kNoKeysHeader =
    QStringLiteral("Перший рядок файлу не є заголовком: потрібні стовпці number,code (або №,Код)");
const QString kMissingColumn = QStringLiteral("У заголовку немає стовпця %1");
const QString kRepeatedColumn = QStringLiteral("Стовпець %1 названо в заголовку двічі");
const QString kUnknownEncoding = QStringLiteral("Текст файлу не в кодуванні UTF-8 чи Windows-1251");
const QString kFieldCount = QStringLiteral("У рядку полів: %1, а в заголовку: %2");
const QString kBadQuotes = QStringLiteral("Лапки в рядку не закриті або після лапок стоїть інший текст");
const QString kBadUserNumber = QStringLiteral("Номер користувача повинен бути від 1 до 24!");
const QString kRepeatedUser = QStringLiteral("Користувач №%1 уже є в рядку %2!");
const QString kPwdNotDigits = QStringLiteral("Пароль користувача повинен складатися лише з цифр!");
const QString kKeyNotHex = QStringLiteral("Код повинен складатися лише з шістнадцяткових цифр 0-9, A-F!");
const QString kKeyTooLong = QStringLiteral("Код довший за 16 символів!");
const QString kOtherUser = QStringLiteral("Інший користувач: %1.");
const QString kOtherUsers = QStringLiteral("Інші користувачі: %1.");

} // namespace msg

namespace {

using model::kUserCount;
using model::PanelConfig;

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kSpreadsheetCodePage = QByteArrayLiteral("windows-1251");
const QString kInactive = QStringLiteral("0000");

// A column as the header may name it: in English or in the window's words, in any letter case.
struct Column {
    QString english;
    QString ukrainian;
    bool names(const QString& header) const {
        const QString folded = header.toCaseFolded();
        return folded == english.toCaseFolded() || folded == ukrainian.toCaseFolded();
    }
    QString shown() const { return QStringLiteral("«%1» («%2»)").arg(english, ukrainian); }
};

const Column kNumber{QStringLiteral("number"), QStringLiteral("№")};
const Column kGroup{QStringLiteral("group"), QStringLiteral("Група")};
const Column kPassword{QStringLiteral("password"), QStringLiteral("Пароль")};
const Column kCode{QStringLiteral("code"), QStringLiteral("Код")};

// One line of the file after the header, split into its fields.
struct Row {
    int line = 0;
    QStringList fields;
    bool wellFormed = true;
};

// The file as rows of the wanted columns: `at[c]` is where wanted column c stands in a row.
struct Table {
    QString problem;
    std::vector<int> at;
    int width = 0;
    std::vector<Row> rows;

    const QString& field(const Row& row, size_t column) const { return row.fields[at[column]]; }
};

bool decode(const QByteArray& content, QString& text, QString& problem) {
    QByteArray bytes = content;
    if (bytes.startsWith(kUtf8Bom))
        bytes.remove(0, kUtf8Bom.size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    if (!utf8.hasError())
        return true;
    // Not UTF-8: a spreadsheet in a Ukrainian locale saves its CSV in windows-1251, which
    // QStringDecoder("windows-1251") reads (the system's converter where Qt has no ICU).
    if (!platform::hasCodePage(kSpreadsheetCodePage)) {
        problem = msg::kUnknownEncoding;
        return false;
    }
    text = platform::decodeCodePage(kSpreadsheetCodePage, bytes);
    return true;
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The separator a file uses, told by its header: the one of comma and semicolon that it holds more
// of outside quotes (a spreadsheet whose decimal mark is a comma writes semicolons).
QChar separatorOf(const QString& header) {
    int commas = 0;
    int semicolons = 0;
    bool quoted = false;
    for (QChar c : header) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
    }
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

// Splits one line at `separator` outside double quotes; inside quotes "" stands for one quote. Blanks
// around a field are dropped. False when a quote is left open or text follows a closing quote.
bool splitFields(const QString& line, QChar separator, QStringList& out) {
    out.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && isBlank(line[i]))
            ++i;
        QString field;
        if (i < n && line[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n && !closed) {
                if (line[i] != QLatin1Char('"')) {
                    field += line[i++];
                } else if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    i += 2;
                } else {
                    ++i;
                    closed = true;
                }
            }
            while (i < n && isBlank(line[i]))
                ++i;
            if (!closed || (i < n && line[i] != separator))
                return false;
        } else {
            qsizetype end = line.indexOf(separator, i);
            if (end < 0)
                end = n;
            field = line.mid(i, end - i);
            i = end;
        }
        out << field.trimmed();
        if (i >= n)
            return true;
        ++i;
    }
}

// A spreadsheet writes a row it left empty as separators alone: such a row is as blank as an empty one.
bool allEmpty(const QStringList& fields) {
    return std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.isEmpty(); });
}

Table readTable(const QByteArray& content, const std::vector<Column>& wanted, const QString& noHeader) {
    Table table;
    QString text;
    if (!decode(content, text, table.problem))
        return table;
    const QStringList lines = text.split(QLatin1Char('\n'));
    QChar separator;
    bool haveHeader = false;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        QString line = lines[k];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        Row row;
        row.line = int(k + 1);
        if (!haveHeader) {
            separator = separatorOf(line);
            row.wellFormed = splitFields(line, separator, row.fields);
            if (row.wellFormed && allEmpty(row.fields))
                continue;
            if (!row.wellFormed) {
                table.problem = noHeader;
                return table;
            }
            haveHeader = true;
            table.width = int(row.fields.size());
            bool namesAny = false;
            for (const Column& column : wanted) {
                int at = -1;
                for (int f = 0; f < table.width; ++f) {
                    if (!column.names(row.fields[f]))
                        continue;
                    if (at >= 0) {
                        table.problem = msg::kRepeatedColumn.arg(column.shown());
                        return table;
                    }
                    at = f;
                }
                namesAny = namesAny || at >= 0;
                table.at.push_back(at);
            }
            if (!namesAny) {
                table.problem = noHeader;
                return table;
            }
            for (size_t c = 0; c < wanted.size(); ++c) {
                if (table.at[c] < 0) {
                    table.problem = msg::kMissingColumn.arg(wanted[c].shown());
                    return table;
                }
            }
            continue;
        }
        row.wellFormed = splitFields(line, separator, row.fields);
        if (row.wellFormed && allEmpty(row.fields))
            continue;
        table.rows.push_back(row);
    }
    if (!haveHeader)
        table.problem = msg::kEmptyFile;
    return table;
}

// Whether the row can be read at all; if not, why.
bool rowShape(const Table& table, const Row& row, QStringList& reasons) {
    if (!row.wellFormed) {
        reasons << msg::kBadQuotes;
        return false;
    }
    if (row.fields.size() != table.width) {
        reasons << msg::kFieldCount.arg(row.fields.size()).arg(table.width);
        return false;
    }
    return true;
}

bool allDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// The row's user (0-based), or -1 with the reason. `lineOf` keeps the line each user was first
// given on; a user given again is refused.
int userIndex(const QString& number, int line, std::array<int, kUserCount>& lineOf, QStringList& reasons) {
    const int value = allDigits(number) && number.size() <= 3 ? number.toInt() : 0;
    if (value < 1 || value > kUserCount) {
        reasons << msg::kBadUserNumber;
        return -1;
    }
    int& first = lineOf[size_t(value - 1)];
    if (first != 0) {
        reasons << msg::kRepeatedUser.arg(value).arg(first);
        return value - 1;
    }
    first = line;
    return value - 1;
}

void checkGroup(const QString& group, QStringList& reasons) {
    if (group.size() != 1 || group[0] < QLatin1Char('1') || group[0] > QLatin1Char('8'))
        reasons << rules::msg::kUserGroupMissing;
}

void checkPassword(const QString& password, QStringList& reasons) {
    if (password.size() != model::widths::userPassword)
        reasons << rules::msg::kUserPwdLength;
    else if (!allDigits(password))
        reasons << msg::kPwdNotDigits;
    else if (password.startsWith(QLatin1Char('0')) && password != kInactive)
        reasons << rules::msg::kPwdLeadingZero;
    else if (password == QLatin1String("9999"))
        reasons << rules::msg::kPwd9999;
}

// The code as the grid keeps it: blanks dropped, upper case, completed with "0" to sixteen digits.
QString keyCode(const QString& text, QStringList& reasons) {
    QString code;
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex) {
            reasons << msg::kKeyNotHex;
            return QString();
        }
        code += c.toUpper();
    }
    if (code.size() > model::kKeyCodeLength) {
        reasons << msg::kKeyTooLong;
        return QString();
    }
    code = code.leftJustified(model::kKeyCodeLength, QLatin1Char('0'));
    // The reader never gives such a code: it is a code typed short, which the grid refuses too.
    if (code.startsWith(QString(13, QLatin1Char('0'))) && code != model::kEmptyKeyCode) {
        reasons << rules::msg::kBadKeyCode;
        return QString();
    }
    return code;
}

// An active password as a number (1..9999); 0 for "0000" and for anything that is no password.
int activeValue(const QString& password) {
    return password.size() == model::widths::userPassword && allDigits(password) ? password.toInt() : 0;
}

bool sameGroup(const QString& a, const QString& b) {
    int ga = 0;
    int gb = 0;
    return tryStrToInt(a, ga) && tryStrToInt(b, gb) && ga == gb;
}

QString withOthers(const QString& reason, const std::vector<int>& others) {
    QStringList numbers;
    for (int k : others)
        numbers << QStringLiteral("№%1").arg(k + 1);
    const QString& tail = others.size() == 1 ? msg::kOtherUser : msg::kOtherUsers;
    return reason + QLatin1Char(' ') + tail.arg(numbers.join(QStringLiteral(", ")));
}

// A row that passed, for the user it names.
struct Given {
    int user = 0;
    int line = 0;
    QStringList values;
};

// What the users would be after the import, for the rules on the whole set; users whose row was
// refused take no part.
struct Reading {
    std::vector<Given> given;
    std::array<bool, kUserCount> unsettled{};
    std::vector<Refusal> refused;

    void refuse(int line, const QStringList& reasons) {
        for (const QString& reason : reasons)
            refused.push_back({line, reason});
    }
    ImportResult end() {
        ImportResult result;
        std::stable_sort(refused.begin(), refused.end(),
                         [](const Refusal& a, const Refusal& b) { return a.line < b.line; });
        result.refused = refused;
        result.applied = refused.empty();
        return result;
    }
};

// Reads every row: the number first, then `check` on the other wanted columns, which gives the
// values to apply or the reasons to refuse them.
template <typename Check> Reading readRows(const Table& table, Check check) {
    Reading out;
    std::array<int, kUserCount> lineOf{};
    for (const Row& row : table.rows) {
        QStringList reasons;
        if (!rowShape(table, row, reasons)) {
            out.refuse(row.line, reasons);
            continue;
        }
        const int user = userIndex(table.field(row, 0), row.line, lineOf, reasons);
        const QStringList values = check(row, reasons);
        if (user >= 0 && reasons.isEmpty()) {
            out.given.push_back({user, row.line, values});
            continue;
        }
        out.refuse(row.line, reasons);
        if (user >= 0)
            out.unsettled[size_t(user)] = true;
    }
    // A user given on two lines is unsettled: neither line's values count for the whole set.
    out.given.erase(std::remove_if(out.given.begin(), out.given.end(),
                                   [&out](const Given& g) { return out.unsettled[size_t(g.user)]; }),
                    out.given.end());
    return out;
}

// The password the panel gets for user `k` is `password` from now on. While passwords are hidden
// the cell and the kept password both take it: a cell of "0000" would otherwise still send the kept
// one.
void setPassword(PanelConfig& cfg, int k, const QString& password) {
    cfg.users[size_t(k)].password = password;
    if (cfg.passwordsHidden)
        cfg.hiddenPasswords[size_t(k)] = password;
}

QString quoted(const QString& value) {
    const bool plain = !value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char(';')) &&
                       !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')) &&
                       !value.contains(QLatin1Char('\r')) && value.trimmed() == value;
    if (plain)
        return value;
    QString inner = value;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QByteArray fileOf(const QString& header, const std::array<QStringList, kUserCount>& rows) {
    QString out = header + QLatin1Char('\n');
    for (int k = 0; k < kUserCount; ++k) {
        QStringList fields{QString::number(k + 1)};
        for (const QString& value : rows[size_t(k)])
            fields << quoted(value);
        out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

} // namespace

QByteArray exportUsers(const PanelConfig& cfg) {
    std::array<QStringList, kUserCount> rows;
    for (int k = 0; k < kUserCount; ++k)
        rows[size_t(k)] = {cfg.users[size_t(k)].group,
                           rules::passwordOf(cfg, k, rules::PasswordSource::Packed)};
    return fileOf(QStringLiteral("number,group,password"), rows);
}

QByteArray exportKeys(const PanelConfig& cfg) {
    std::array<QStringList, kUserCount> rows;
    for (int k = 0; k < kUserCount; ++k)
        rows[size_t(k)] = {cfg.UVICode[size_t(k)]};
    return fileOf(QStringLiteral("number,code"), rows);
}

ImportResult importUsers(const QByteArray& content, PanelConfig& cfg) {
    const Table table = readTable(content, {kNumber, kGroup, kPassword}, msg::kNoUsersHeader);
    if (!table.problem.isEmpty()) {
        ImportResult result;
        result.problem = table.problem;
        return result;
    }
    Reading out = readRows(table, [&table](const Row& row, QStringList& reasons) {
        const QString& group = table.field(row, 1);
        // A spreadsheet shows "0000" as the number 0 and writes it back so: it is the inactive password.
        const QString password = table.field(row, 2) == QLatin1String("0") ? kInactive : table.field(row, 2);
        checkGroup(group, reasons);
        checkPassword(password, reasons);
        return QStringList{group, password};
    });

    // The rules on all 24 users as the panel would get them.
    std::array<QString, kUserCount> groups;
    std::array<QString, kUserCount> passwords;
    std::array<int, kUserCount> lines{};
    for (int k = 0; k < kUserCount; ++k) {
        groups[size_t(k)] = cfg.users[size_t(k)].group;
        passwords[size_t(k)] = rules::passwordOf(cfg, k, rules::PasswordSource::Packed);
    }
    for (const Given& g : out.given) {
        groups[size_t(g.user)] = g.values[0];
        passwords[size_t(g.user)] = g.values[1];
        lines[size_t(g.user)] = g.line;
    }
    for (int k = 0; k < kUserCount; ++k) {
        const int value = activeValue(passwords[size_t(k)]);
        if (lines[size_t(k)] == 0 || value == 0)
            continue;
        std::vector<int> same;
        std::vector<int> next;
        for (int j = 0; j < kUserCount; ++j) {
            const int other = activeValue(passwords[size_t(j)]);
            if (j == k || out.unsettled[size_t(j)] || other == 0)
                continue;
            if (other == value && sameGroup(groups[size_t(j)], groups[size_t(k)]))
                same.push_back(j);
            if (other == value + 1 || other == value - 1)
                next.push_back(j);
        }
        if (!same.empty())
            out.refused.push_back({lines[size_t(k)], withOthers(rules::msg::kPwdNotUnique, same)});
        if (!next.empty())
            out.refused.push_back({lines[size_t(k)], withOthers(rules::msg::kPwdNeighbours, next)});
    }

    ImportResult result = out.end();
    if (!result.applied)
        return result;
    for (const Given& g : out.given) {
        cfg.users[size_t(g.user)].group = g.values[0];
        // A password the panel already gets stays as it is kept (hidden or not).
        if (g.values[1] != rules::passwordOf(cfg, g.user, rules::PasswordSource::Packed))
            setPassword(cfg, g.user, g.values[1]);
    }
    return result;
}

ImportResult importKeys(const QByteArray& content, PanelConfig& cfg) {
    const Table table = readTable(content, {kNumber, kCode}, msg::kNoKeysHeader);
    if (!table.problem.isEmpty()) {
        ImportResult result;
        result.problem = table.problem;
        return result;
    }
    Reading out = readRows(table, [&table](const Row& row, QStringList& reasons) {
        return QStringList{keyCode(table.field(row, 1), reasons)};
    });

    std::array<QString, kUserCount> codes = cfg.UVICode;
    std::array<int, kUserCount> lines{};
    for (const Given& g : out.given) {
        codes[size_t(g.user)] = g.values[0];
        lines[size_t(g.user)] = g.line;
    }
    for (int k = 0; k < kUserCount; ++k) {
        if (lines[size_t(k)] == 0 || codes[size_t(k)] == model::kEmptyKeyCode)
            continue;
        std::vector<int> same;
        for (int j = 0; j < kUserCount; ++j)
            if (j != k && !out.unsettled[size_t(j)] && codes[size_t(j)] == codes[size_t(k)])
                same.push_back(j);
        if (!same.empty())
            out.refused.push_back({lines[size_t(k)], withOthers(rules::msg::kCodesNotUnique, same)});
    }

    ImportResult result = out.end();
    if (result.applied)
        for (const Given& g : out.given)
            cfg.UVICode[size_t(g.user)] = g.values[0];
    return result;
}

QString refusalLine(const Refusal& refusal) {
    return QStringLiteral("рядок %1: %2").arg(QString::number(refusal.line), refusal.reason);
}

std::vector<int> generatePasswords(PanelConfig& cfg, QRandomGenerator& random) {
    constexpr int kLowest = 1000;
    constexpr int kHighest = 9998;
    // A value is ruled out when a user has it or a neighbour of it: equal passwords are kept apart
    // across groups too, so every user stays told apart by the password alone.
    std::vector<bool> ruledOut(kHighest + 2, false);
    const auto take = [&ruledOut](int value) {
        for (int v = value - 1; v <= value + 1; ++v)
            if (v >= 0 && v < int(ruledOut.size()))
                ruledOut[size_t(v)] = true;
    };
    for (int k = 0; k < kUserCount; ++k)
        if (const int value = activeValue(rules::passwordOf(cfg, k, rules::PasswordSource::Packed)))
            take(value);

    std::vector<int> given;
    for (int k = 0; k < kUserCount; ++k) {
        if (rules::passwordOf(cfg, k, rules::PasswordSource::Packed) != kInactive)
            continue;
        std::vector<int> free;
        for (int v = kLowest; v <= kHighest; ++v)
            if (!ruledOut[size_t(v)])
                free.push_back(v);
        // Each user rules out three values at most, so 24 users leave thousands; stop rather than
        // give a password that breaks a rule.
        if (free.empty())
            break;
        const int value = free[size_t(random.bounded(int(free.size())))];
        setPassword(cfg, k, QString::number(value));
        take(value);
        given.push_back(k + 1);
    }
    return given;
}

} // namespace zorel8z::records::csv
