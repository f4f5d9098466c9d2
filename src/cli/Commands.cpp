/*
 * Dispatches the tool's command line and builds its usage text. commands() holds one row per usage
 * form: a name, a handler, a synopsis and a description. Several names (users, keys, book, fleet)
 * have more than one row; each extra row adds a usage line and shares the same handler. run()
 * takes the leading --book and --operator options and hands them to chooseBook(). It then calls
 * the handler of the first row whose name matches. A UsageError thrown inside its try block,
 * whether by run() itself or by a handler, ends as the problem, the full usage text and kUsage.
 */
#include "cli/Commands.h"

#include "cli/BookCommands.h"
#include "cli/CsvCommands.h"
#include "cli/FileCommands.h"
#include "cli/FleetCommands.h"
#include "cli/PanelCommands.h"
#include "cli/RecordCommands.h"
#include "cli/StationCommands.h"

namespace zorel8z::cli {

namespace {

// Where a description starts when its synopsis leaves room on the line.
constexpr int kDescriptionColumn = 40;

// Printed once, after all the command lines, because these options and defaults apply to several
// commands rather than to any one row.
const QString kNotes = QStringLiteral(
    "Зчитане (read, remote-read) зберігається в архів; --no-archive вимикає це.\n"
    "export і sheet не замінюють вхідний файл і файл конфігурації (.c8z, .json); --force дозволяє це.\n"
    "  Інтервали в мілісекундах (ціле число від 1): --delay-ms N, --watchdog-ms N для read і write,\n"
    "  --poll-ms N, --watchdog-ms N для remote-read і remote-write\n"
    "  Пароль ПЦС: --password -  читає його з першого рядка стандартного входу; без --password\n"
    "  він береться зі змінної середовища ZOREL8Z_PASSWORD.\n"
    "  Книга об'єктів: --book ФАЙЛ або --book postgresql://користувач[:пароль]@сервер[:порт]/база перед\n"
    "  командою (або змінна ZOREL8Z_BOOK); типово book.sqlite у теці даних. Зчитування і записи\n"
    "  потрапляють до історії книги; --operator ІМ'Я називає, хто їх зробив.\n");

} // namespace

const std::vector<Command>& commands() {
    // A function-local static, built on the first call and kept for the program's life, so run()
    // and usageText() walk the same rows by reference. Row order is the order of the usage. For a
    // repeated name, the first row is the one run() passes to the handler as self.
    static const std::vector<Command> table = {
        {QStringLiteral("show"), showCommand, QStringLiteral("show [--json] FILE"),
         QStringLiteral("показати конфігурацію з FILE (.c8z або .json)")},
        {QStringLiteral("convert"), convertCommand, QStringLiteral("convert [--no-check] IN OUT"),
         QStringLiteral("перетворити між .c8z і .json (за розширенням);\n"
                        ".c8z записується лише після перевірок збереження")},
        {QStringLiteral("summary"), summaryCommand, QStringLiteral("summary FILE"),
         QStringLiteral("зведення шлейфів за групами (JSON)")},
        {QStringLiteral("export"), exportCommand, QStringLiteral("export FILE -o OUT.conf [--force]"),
         QStringLiteral("експорт для програмного забезпечення ПЦС")},
        {QStringLiteral("read"), readCommand, QStringLiteral("read --port DEV [-o FILE] [--no-archive]"),
         QStringLiteral("зчитати конфігурацію з ППК по USB (.c8z, .json; без -o: JSON)")},
        {QStringLiteral("write"), writeCommand, QStringLiteral("write --port DEV [--verify] FILE"),
         QStringLiteral("записати конфігурацію з FILE у ППК по USB; --verify: зчитати\n"
                        "назад і порівняти (код 4, якщо відрізняється)")},
        {QStringLiteral("remote-read"), remoteReadCommand,
         QStringLiteral(
             "remote-read --server IP:PORT --panel N [--password P|-] --block 1..4 [--in FILE] [-o FILE]"),
         QStringLiteral("зчитати блок через сервер ПЦС поверх --in FILE (або типових\n"
                        "значень); без -o: JSON")},
        {QStringLiteral("remote-write"), remoteWriteCommand,
         QStringLiteral("remote-write --server IP:PORT --panel N [--password P|-] --block 1..4 FILE"),
         QStringLiteral("записати блок з FILE у ППК через сервер ПЦС")},
        {QStringLiteral("diff"), diffCommand, QStringLiteral("diff [--json] A B"),
         QStringLiteral("порівняти дві конфігурації (код 0: однакові, 1: різні)")},
        {QStringLiteral("sheet"), sheetCommand,
         QStringLiteral("sheet FILE -o OUT.pdf [--with-secrets] [--changed-only] [--force]"),
         QStringLiteral("паспорт конфігурації (PDF, A4)")},
        {QStringLiteral("journal"), journalCommand, QStringLiteral("journal [--since DATE] [--json]"),
         QStringLiteral("журнал зчитувань, записів, збережень і експорту")},
        {QStringLiteral("users"), usersCommand, kUsersExportSynopsis,
         QStringLiteral("користувачі (№, група, пароль) у CSV; --generate-passwords: паролі\n"
                        "користувачам з 0000, збережені також у FILE")},
        {QStringLiteral("users"), usersCommand, kUsersImportSynopsis,
         QStringLiteral("користувачі з CSV у конфігурацію OUT (.c8z, .json), лише якщо\n"
                        "жоден рядок не відхилено")},
        {QStringLiteral("keys"), keysCommand, kKeysExportSynopsis,
         QStringLiteral("коди ключів iButton/RFID (№, код) у CSV")},
        {QStringLiteral("keys"), keysCommand, kKeysImportSynopsis,
         QStringLiteral("коди ключів з CSV у конфігурацію OUT (.c8z, .json), лише якщо\n"
                        "жоден рядок не відхилено")},
        {QStringLiteral("book"), bookCommand,
         QStringLiteral(
             "book add|edit --panel N [--name T] [--address T] [--contact T] [--group T] [--notes T]\n"
             "     [--serial N] [--password P|-] [--forget-password] [--revision R]"),
         QStringLiteral("додати або змінити об'єкт книги (--password: зберегти пароль\n"
                        "віддаленого конфігурування; --revision: лише якщо ніхто не змінив)")},
        {QStringLiteral("book"), bookCommand,
         QStringLiteral("book list [--group T] [--json] | book find TEXT [--json] | book show N [--json] | "
                        "book remove N"),
         QStringLiteral("об'єкти книги: усі, знайдені за будь-яким полем, один, вилучити")},
        {QStringLiteral("history"), historyCommand,
         QStringLiteral("history N [--json] | history N --get ID -o FILE | history N --note ID TEXT"),
         QStringLiteral("історія ППК (найновіше першим), конфігурація запису, примітка до запису")},
        {QStringLiteral("approve"), approveCommand, QStringLiteral("approve N [ID]"),
         QStringLiteral("затвердити конфігурацію запису ID (типово: останнього зчитування)")},
        {QStringLiteral("template"), templateCommand,
         QStringLiteral(
             "template save NAME FILE [--pages network,users,zones,params,keys] | template list [--json]\n"
             "     | template apply NAME FILE -o OUT | template remove NAME"),
         QStringLiteral("шаблони: зберегти сторінки FILE, список, застосувати (друкує зміни), видалити")},
        {QStringLiteral("fleet"), fleetCommand,
         QStringLiteral(
             "fleet read --server IP:PORT (--panels LIST | --group NAME | --resume REPORT) [--jobs N]\n"
             "     [--report FILE.json] [--password P|-]"),
         QStringLiteral("зчитати блоки 1-4 багатьох ППК через ПЦС (N одночасно, типово 4)\n"
                        "до історії книги; LIST: 1201-1250,1305")},
        {QStringLiteral("fleet"), fleetCommand,
         QStringLiteral("fleet drift (--panels LIST | --group NAME) [--json]"),
         QStringLiteral("ППК, останнє зчитування яких відрізняється від затвердженого (код 1)")},
        {QStringLiteral("fleet"), fleetCommand,
         QStringLiteral("fleet write --server IP:PORT --template NAME (--panels LIST | --group NAME)\n"
                        "     [--jobs N] [--report FILE.json] [--dry-run] [--password P|-]"),
         QStringLiteral("застосувати шаблон: зчитати, записати змінені блоки, зчитати\n"
                        "назад і порівняти; --dry-run лише показує зміни")},
        {QStringLiteral("check"), checkCommand,
         QStringLiteral("check --port DEV | --server IP:PORT [--panel N --password P]"),
         QStringLiteral("перевірити з'єднання крок за кроком (нічого не записує)")},
    };
    return table;
}

QString usageText() {
    QString text = QStringLiteral("Використання:\n");
    // Both the padding of a short synopsis and the indent of every later description line use
    // kDescriptionColumn, so changing that constant keeps them aligned.
    const QString indent(kDescriptionColumn, QLatin1Char(' '));
    for (const Command& c : commands()) {
        // The prefix is 10 characters. "show [--json] FILE" makes a 28-character line, padded to
        // 40, so the description starts in column 40. "export FILE -o OUT.conf [--force]" makes
        // 43, so the synopsis ends its line and the description starts on the next line after 40
        // spaces. A synopsis with its own line break is counted whole, so the long book rows take
        // the second form.
        QString line = QStringLiteral("  zorel8z ") + c.synopsis;
        // A long synopsis has its line alone; the description follows below it.
        line = line.size() < kDescriptionColumn ? line.leftJustified(kDescriptionColumn, QLatin1Char(' '))
                                                : line + QLatin1Char('\n') + indent;
        // Each later line of a multi-line description gets the same 40-space indent, so all of
        // them line up under the first.
        text += line + c.description.split(QLatin1Char('\n')).join(QLatin1Char('\n') + indent) +
                QLatin1Char('\n');
    }
    return text + kNotes;
}

int run(const QStringList& args) {
    try {
        // No return follows the usage() calls in run(): control leaves through the UsageError that
        // the handler at the end catches, and there it becomes kUsage.
        if (args.isEmpty())
            usage();
        // Options of every command stand before it.
        QStringList rest = args;
        // Only leading --book and --operator pairs are taken, in either order, and a repeated one
        // keeps its last value. For example, "--book b.sqlite --operator ops read ..." leaves rest
        // starting at "read".
        QString bookOption;
        QString operatorName;
        while (!rest.isEmpty() &&
               (rest[0] == QLatin1String("--book") || rest[0] == QLatin1String("--operator"))) {
            // A missing or empty value is a usage error, so "--book" as the last argument never
            // reads past the end of the list.
            if (rest.size() < 2 || rest[1].isEmpty())
                usage(QStringLiteral("%1: потрібне значення").arg(rest[0]));
            (rest[0] == QLatin1String("--book") ? bookOption : operatorName) = rest[1];
            rest = rest.mid(2);
        }
        // chooseBook() runs before the command name is looked at, so it also runs for help and for
        // unknown names. An option that was not given is passed as an empty string.
        chooseBook(bookOption, operatorName);
        // Options alone, with no command after them, are a usage error.
        if (rest.isEmpty())
            usage();
        const QString name = rest[0];
        // Help prints to stdout and returns kDone; a usage error prints the same text to stderr
        // and returns kUsage.
        if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
            print(stdout, usageText());
            return kDone;
        }
        // Names are matched exactly. The first matching row wins, and its handler gets that row
        // and only the arguments after the name.
        for (const Command& c : commands())
            if (c.name == name)
                return c.handler(c, rest.mid(1));
        usage(QStringLiteral("Невідома команда: %1").arg(name));
    } catch (const UsageError& e) {
        // An empty problem, as for no arguments at all, prints only the usage text.
        if (!e.problem.isEmpty())
            print(stderr, e.problem + QLatin1Char('\n'));
        print(stderr, usageText());
        return kUsage;
    }
}

} // namespace zorel8z::cli
