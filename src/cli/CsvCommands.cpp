/*
 * Implements the users and keys commands, which move a configuration's user list or key codes to
 * and from CSV. rosterCommand() picks export or import from the first argument. Export loads FILE,
 * may generate passwords into it, writes the CSV, and saves FILE again when any password was
 * generated. Import loads FILE, applies the CSV, and saves to OUT only when no row was refused.
 * Once FILE has loaded, the export's outcome is recorded in the operation log, and so is every
 * configuration save.
 */
#include "cli/CsvCommands.h"

#include "common/Errors.h"
#include "common/Printable.h"
#include "platform/FileAccess.h"
#include "platform/Platform.h"
#include "protocol/OutputTarget.h"
#include "records/Journal.h"
#include "records/RosterCsv.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <set>

namespace zorel8z::cli {

// Used both by the usage table in Commands.cpp and by this file's own usage lines, so the two
// always show the same text.
const QString kUsersExportSynopsis =
    QStringLiteral("users export FILE -o OUT.csv [--generate-passwords] [--force]");
const QString kUsersImportSynopsis = QStringLiteral("users import FILE IN.csv -o OUT");
const QString kKeysExportSynopsis = QStringLiteral("keys export FILE -o OUT.csv [--force]");
const QString kKeysImportSynopsis = QStringLiteral("keys import FILE IN.csv -o OUT");

namespace {

enum class Roster { Users, Keys };

const QString kForce = QStringLiteral("--force");
const QString kGenerate = QStringLiteral("--generate-passwords");
const QString kOut = QStringLiteral("-o");

// Later lines are indented by 14 spaces, the width of "Використання: ", so each "zorel8z" starts
// in the same column as the first.
int usageOf(const QStringList& synopses) {
    return usageLine(QStringLiteral("Використання: zorel8z ") +
                     synopses.join(QStringLiteral("\n              zorel8z ")));
}

// The path as shown in messages: native separators, then passed through printable().
QString shown(const QString& path) {
    return printable(QDir::toNativeSeparators(path));
}

int exportRoster(Roster roster, const QStringList& args) {
    const bool users = roster == Roster::Users;
    // Only users takes --generate-passwords as a flag; keys export does not list it.
    QStringList flags{kForce};
    if (users)
        flags << kGenerate;
    Options opt;
    // Exactly one positional (FILE) and a -o value are required.
    if (!parseOptions(args, flags, {kOut}, opt) || opt.positional.size() != 1 || !opt.has(kOut))
        return usageOf({users ? kUsersExportSynopsis : kKeysExportSynopsis});
    const QString in = opt.positional[0];
    const QString out = opt.value(kOut);
    const bool generate = opt.has(kGenerate);
    StderrUi ui;
    model::PanelConfig cfg;
    if (!loadConfig(in, cfg, ui))
        return kRefused;
    // Every refusal after FILE has loaded goes through this lambda. It records a failed export of
    // out, with what ui has told so far, and returns kRefused.
    const auto failed = [&ui, &out] {
        operationLog().file(journal::op::kExport, out, false, ui.told());
        return kRefused;
    };
    // A CSV written over a configuration would take its place for good: only when the installer says
    // so, and never over the configuration that is to be saved again with the new passwords.
    if (!opt.has(kForce) && !refuseConfigTarget(out, {in}, ui).isEmpty())
        return failed();
    // Refused even with --force. The CSV would be written over FILE, and the save of FILE with the
    // new passwords that follows would then replace the CSV.
    if (generate && platform::sameFile(out, in)) {
        ui.showMessage(MsgIcon::Error, texts::kCannotSaveFile + QStringLiteral("\r\n") +
                                           model::files::kTargetIsInput.arg(shown(out)));
        return failed();
    }

    int generated = 0;
    // Passwords are generated into cfg in memory before the export, so the CSV carries them.
    // generated is the size of what generatePasswords() returns.
    if (generate)
        generated = int(records::csv::generatePasswords(cfg, *QRandomGenerator::system()).size());
    const QByteArray content = users ? records::csv::exportUsers(cfg) : records::csv::exportKeys(cfg);
    QString reason;
    if (!model::writeFileSafely(out, content, reason)) {
        ui.showMessage(MsgIcon::Error, texts::kCannotSaveFile + QStringLiteral("\r\n") + reason);
        return failed();
    }
    // FILE is saved only when at least one password was generated. With zero, only the CSV is
    // written and FILE stays as it was.
    if (generated > 0) {
        const bool saved = storeConfig(in, cfg, ui);
        // The save is logged whether or not it succeeded.
        operationLog().file(journal::op::kSave, in, saved, ui.told());
        if (!saved) {
            // The panel would never get the passwords the CSV names: the CSV must not stay behind.
            QFile::remove(out);
            ui.showMessage(
                MsgIcon::Error,
                QStringLiteral("Паролі не згенеровано: конфігурацію %1 не збережено, тому %2 вилучено")
                    .arg(shown(in), shown(out)));
            return failed();
        }
    }
    // Success is recorded only after the save. A failed save has already recorded a failed export
    // through failed().
    operationLog().file(journal::op::kExport, out, true, ui.told());
    // The count is printed whenever the flag was given, including 0.
    if (generate)
        print(stdout, QStringLiteral("Згенеровано паролів: %1\n").arg(generated));
    return kDone;
}

int importRoster(Roster roster, const QStringList& args) {
    Options opt;
    // Exactly two positionals (FILE and IN.csv) and a -o value are required.
    if (!parseOptions(args, {}, {kOut}, opt) || opt.positional.size() != 2 || !opt.has(kOut))
        return usageOf({roster == Roster::Users ? kUsersImportSynopsis : kKeysImportSynopsis});
    const QString in = opt.positional[0];
    const QString csv = opt.positional[1];
    const QString out = opt.value(kOut);
    // OUT's extension is checked before anything is loaded; any other extension is a usage error.
    if (!isJson(out) && !isC8z(out))
        usage(unknownExtension(out));
    StderrUi ui;
    model::PanelConfig cfg;
    if (!loadConfig(in, cfg, ui))
        return kRefused;
    QByteArray content;
    QString reason;
    if (!model::readSmallFile(csv, content, reason)) {
        ui.showMessage(MsgIcon::Error, texts::kCannotOpenFile + QStringLiteral("\r\n") + reason);
        return kRefused;
    }
    const records::csv::ImportResult result = roster == Roster::Users
                                                  ? records::csv::importUsers(content, cfg)
                                                  : records::csv::importKeys(content, cfg);
    // A non-empty problem means the whole CSV was unusable, reported before any row refusals.
    if (!result.problem.isEmpty()) {
        ui.showMessage(MsgIcon::Error, QStringLiteral("%1: %2").arg(shown(csv), result.problem));
        return kRefused;
    }
    if (!result.applied) {
        std::set<int> lines;
        for (const records::csv::Refusal& r : result.refused) {
            ui.showMessage(MsgIcon::Error, records::csv::refusalLine(r));
            lines.insert(r.line);
        }
        ui.showMessage(MsgIcon::Error,
                       QStringLiteral("%1 не імпортовано (відхилено рядків: %2); %3 не записано")
                           .arg(shown(csv), QString::number(lines.size()), shown(out)));
        return kRefused;
    }
    // OUT is written only after every row was accepted, and the save is logged either way.
    const bool saved = storeConfig(out, cfg, ui);
    operationLog().file(journal::op::kSave, out, saved, ui.told());
    return saved ? kDone : kRefused;
}

// Anything but export or import, including no argument, prints both forms of the command and its
// usage exit code.
int rosterCommand(Roster roster, const QStringList& args) {
    if (!args.isEmpty() && args[0] == QLatin1String("export"))
        return exportRoster(roster, args.mid(1));
    if (!args.isEmpty() && args[0] == QLatin1String("import"))
        return importRoster(roster, args.mid(1));
    if (roster == Roster::Users)
        return usageOf({kUsersExportSynopsis, kUsersImportSynopsis});
    return usageOf({kKeysExportSynopsis, kKeysImportSynopsis});
}

} // namespace

int usersCommand(const Command&, const QStringList& args) {
    return rosterCommand(Roster::Users, args);
}

int keysCommand(const Command&, const QStringList& args) {
    return rosterCommand(Roster::Keys, args);
}

} // namespace zorel8z::cli
