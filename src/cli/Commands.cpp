#include "cli/Commands.h"

#include "cli/FileCommands.h"
#include "cli/PanelCommands.h"
#include "cli/RecordCommands.h"
#include "cli/StationCommands.h"

namespace zorel8z::cli {

namespace {

// Where a description starts when its synopsis leaves room on the line.
constexpr int kDescriptionColumn = 40;

const QString kNotes = QStringLiteral(
    "Зчитане (read, remote-read) зберігається в архів; --no-archive вимикає це.\n"
    "export і sheet не замінюють вхідний файл і файл конфігурації (.c8z, .json); --force дозволяє це.\n"
    "  Інтервали в мілісекундах (ціле число від 1): --delay-ms N, --watchdog-ms N для read і write,\n"
    "  --poll-ms N, --watchdog-ms N для remote-read і remote-write\n"
    "  Пароль ПЦС: --password -  читає його з першого рядка стандартного входу; без --password\n"
    "  він береться зі змінної середовища ZOREL8Z_PASSWORD.\n");

} // namespace

const std::vector<Command>& commands() {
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
        {QStringLiteral("check"), checkCommand,
         QStringLiteral("check --port DEV | --server IP:PORT [--panel N --password P]"),
         QStringLiteral("перевірити з'єднання крок за кроком (нічого не записує)")},
    };
    return table;
}

QString usageText() {
    QString text = QStringLiteral("Використання:\n");
    const QString indent(kDescriptionColumn, QLatin1Char(' '));
    for (const Command& c : commands()) {
        QString line = QStringLiteral("  zorel8z ") + c.synopsis;
        // A long synopsis has its line alone; the description follows below it.
        line = line.size() < kDescriptionColumn ? line.leftJustified(kDescriptionColumn, QLatin1Char(' '))
                                                : line + QLatin1Char('\n') + indent;
        text += line + c.description.split(QLatin1Char('\n')).join(QLatin1Char('\n') + indent) +
                QLatin1Char('\n');
    }
    return text + kNotes;
}

int run(const QStringList& args) {
    try {
        if (args.isEmpty())
            usage();
        const QString name = args[0];
        if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
            print(stdout, usageText());
            return kDone;
        }
        for (const Command& c : commands())
            if (c.name == name)
                return c.handler(c, args.mid(1));
        usage(QStringLiteral("Невідома команда: %1").arg(name));
    } catch (const UsageError& e) {
        if (!e.problem.isEmpty())
            print(stderr, e.problem + QLatin1Char('\n'));
        print(stderr, usageText());
        return kUsage;
    }
}

} // namespace zorel8z::cli
