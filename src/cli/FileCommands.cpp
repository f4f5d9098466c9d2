/*
 * Handles the commands that work on configuration files alone. Each one parses its arguments with
 * parseOptions and loads its input through loadConfig, with a StderrUi that reports problems on
 * the error output. It returns kDone, kRefused or a usage exit. show and summary print to standard
 * output, convert and export write a file and journal the outcome through operationLog, and diff
 * compares two loaded configurations. sheet hands the configuration as JSON to a separate sheet
 * program over its standard input and waits for it.
 */
#include "cli/FileCommands.h"

#include "cli/Listing.h"
#include "common/Errors.h"
#include "protocol/ConfigJson.h"
#include "records/ConfExport.h"
#include "records/Journal.h"
#include "records/ZoneSummary.h"
#include "rules/ConfigCompare.h"
#include "rules/EditorState.h"
#include "rules/Sequences.h"
#include "sheet/ConfigSheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace zorel8z::cli {

namespace {

// The sheet is drawn by a program of its own (QtGui would slow every other command's start): beside
// the tool in a build tree and on Windows, in the window's folder once installed.
QString sheetProgram() {
    // The tool's own folder is searched first; ZOREL_SHEET_RELDIR, resolved against that folder,
    // is tried only when nothing is found there. An empty result means neither place holds the
    // program, and drawSheet turns that into an error.
    const QString here = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral("zorel8z-sheet");
    QString found = QStandardPaths::findExecutable(name, {here});
    if (found.isEmpty())
        found =
            QStandardPaths::findExecutable(name, {QDir(here).filePath(QStringLiteral(ZOREL_SHEET_RELDIR))});
    return found;
}

bool drawSheet(const model::PanelConfig& cfg, const sheet::SheetOptions& options, const QString& out,
               QString& error) {
    const QString program = sheetProgram();
    if (program.isEmpty()) {
        error = QStringLiteral("не знайдено програму паспорта zorel8z-sheet; перевстановіть програму");
        return false;
    }
    // The output path is passed absolute, so the child writes to the same place whatever directory
    // it takes as current.
    QStringList args = {QStringLiteral("-o"), QFileInfo(out).absoluteFilePath()};
    if (options.withSecrets)
        args << QStringLiteral("--with-secrets");
    if (options.changedOnly)
        args << QStringLiteral("--changed-only");
    QProcess sheet;
    // Standard output is discarded and standard error kept apart, because only the error text is
    // read back, as the failure message.
    sheet.setProcessChannelMode(QProcess::SeparateChannels);
    sheet.setStandardOutputFile(QProcess::nullDevice());
    sheet.start(program, args);
    if (!sheet.waitForStarted(30000)) {
        error = QStringLiteral("не вдалося запустити %1").arg(QDir::toNativeSeparators(program));
        return false;
    }
    // The configuration reaches the child as JSON on its standard input. Closing the write channel
    // marks the end of that input, so the child can finish reading before it draws.
    sheet.write(model::configToJson(cfg));
    sheet.closeWriteChannel();
    // A sheet takes well under a second; a minute means it hangs.
    if (!sheet.waitForFinished(60000)) {
        // After a kill, the short wait lets the child end before the QProcess object goes out of
        // scope.
        sheet.kill();
        sheet.waitForFinished(5000);
        error = QStringLiteral("програма паспорта не відповідає");
        return false;
    }
    // A crash and a nonzero exit both count as failure. The child's error output becomes the
    // message, or a fixed text when it printed nothing.
    if (sheet.exitStatus() != QProcess::NormalExit || sheet.exitCode() != 0) {
        error = QString::fromUtf8(sheet.readAllStandardError()).trimmed();
        if (error.isEmpty())
            error = QStringLiteral("програма паспорта завершилася з помилкою");
        return false;
    }
    return true;
}

} // namespace

int showCommand(const Command&, const QStringList& args) {
    Options opt;
    if (!parseOptions(args, {QStringLiteral("--json")}, {}, opt) || opt.positional.size() != 1)
        usage();
    StderrUi ui;
    model::PanelConfig cfg;
    // A failed load has already been reported through ui, so the command only returns kRefused.
    if (!loadConfig(opt.positional[0], cfg, ui))
        return kRefused;
    // With --json the result depends on printJson succeeding; the text listing has no failing
    // path.
    if (opt.has(QStringLiteral("--json")))
        return printJson(cfg, ui) ? kDone : kRefused;
    print(stdout, listing(cfg));
    return kDone;
}

int convertCommand(const Command&, const QStringList& args) {
    Options opt;
    if (!parseOptions(args, {QStringLiteral("--no-check")}, {}, opt) || opt.positional.size() != 2)
        usage();
    // Each path must have a JSON or .c8z extension; otherwise usage ends the command with the
    // unknownExtension text for that path.
    for (const QString& p : opt.positional)
        if (!isJson(p) && !isC8z(p))
            usage(unknownExtension(p));
    const QString in = opt.positional[0];
    const QString out = opt.positional[1];
    StderrUi ui;
    model::PanelConfig cfg;
    if (!loadConfig(in, cfg, ui))
        return kRefused;
    // A .c8z is what the window's save writes: it runs the same checks first, unless tooling opts out.
    if (isC8z(out) && !opt.has(QStringLiteral("--no-check"))) {
        // A fresh default EditorState is passed, as there is no editing session here. A Stop
        // verdict refuses the write before anything is stored, and that refusal is not journaled.
        const rules::EditorState state;
        if (rules::saveSequence(cfg, state, ui) == rules::Verdict::Stop)
            return kRefused;
    }
    // Every attempt that reaches storeConfig is journaled as a save, successful or not, together
    // with what ui was told.
    const bool saved = storeConfig(out, cfg, ui);
    operationLog().file(journal::op::kSave, out, saved, ui.told());
    return saved ? kDone : kRefused;
}

int summaryCommand(const Command&, const QStringList& args) {
    Options opt;
    if (!parseOptions(args, {}, {}, opt) || opt.positional.size() != 1)
        usage();
    StderrUi ui;
    model::PanelConfig cfg;
    if (!loadConfig(opt.positional[0], cfg, ui))
        return kRefused;
    // The summary is built from the zone lines only; nothing else in the configuration is used.
    print(stdout, exporting::GetConfig(cfg.lines) + QLatin1Char('\n'));
    return kDone;
}

int exportCommand(const Command&, const QStringList& args) {
    Options opt;
    // Exactly one input file is allowed, and -o with its value is mandatory.
    if (!parseOptions(args, {QStringLiteral("--force")}, {QStringLiteral("-o")}, opt) ||
        opt.positional.size() != 1 || !opt.has(QStringLiteral("-o")))
        usage();
    StderrUi ui;
    model::PanelConfig cfg;
    const QString in = opt.positional[0];
    const QString out = opt.value(QStringLiteral("-o"));
    if (!loadConfig(in, cfg, ui))
        return kRefused;
    // An export written into a configuration file would spoil it for good (the profile's sections are
    // added to its line).
    if (!opt.has(QStringLiteral("--force")) && !refuseConfigTarget(out, {in}, ui).isEmpty()) {
        // A refused target is journaled as a failed export before returning.
        operationLog().file(journal::op::kExport, out, false, ui.told());
        return kRefused;
    }
    try {
        // GetConfFile reports failure by throwing Error. Its text is shown, and the export is
        // journaled as failed.
        exporting::GetConfFile(out, exporting::GetConfig(cfg.lines));
    } catch (const Error& e) {
        ui.showMessage(MsgIcon::Error, e.text());
        operationLog().file(journal::op::kExport, out, false, ui.told());
        return kRefused;
    }
    operationLog().file(journal::op::kExport, out, true, ui.told());
    return kDone;
}

int diffCommand(const Command& self, const QStringList& args) {
    Options opt;
    if (!parseOptions(args, {QStringLiteral("--json")}, {}, opt) || opt.positional.size() != 2)
        return self.usageLine();
    StderrUi ui;
    model::PanelConfig a;
    model::PanelConfig b;
    // Trouble is 2, as for diff(1): 1 means only that the two differ.
    if (!loadConfig(opt.positional[0], a, ui) || !loadConfig(opt.positional[1], b, ui))
        return kUsage;
    // An empty result counts as equal: the command returns kDone and prints nothing on the error
    // output.
    const std::vector<compare::PageDiff> diffs = compare::compareConfigs(a, b);
    print(stdout, opt.has(QStringLiteral("--json")) ? QString::fromUtf8(compare::diffJson(diffs))
                                                    : compare::diffText(diffs));
    if (diffs.empty())
        return kDone;
    // rows totals the differing fields over all pages; for example, two pages with 3 and 1 rows
    // give 4.
    size_t rows = 0;
    for (const compare::PageDiff& page : diffs)
        rows += page.rows.size();
    // The list went to standard output; the verdict goes to the error output too.
    print(stderr, QStringLiteral("Конфігурації відрізняються (полів: %1)\n").arg(rows));
    return kRefused;
}

int sheetCommand(const Command& self, const QStringList& args) {
    Options opt;
    if (!parseOptions(
            args,
            {QStringLiteral("--with-secrets"), QStringLiteral("--changed-only"), QStringLiteral("--force")},
            {QStringLiteral("-o")}, opt) ||
        opt.positional.size() != 1 || !opt.has(QStringLiteral("-o")))
        return self.usageLine();
    const QString in = opt.positional[0];
    StderrUi ui;
    model::PanelConfig cfg;
    if (!loadConfig(in, cfg, ui))
        return kRefused;
    sheet::SheetOptions o;
    o.withSecrets = opt.has(QStringLiteral("--with-secrets"));
    o.changedOnly = opt.has(QStringLiteral("--changed-only"));
    const QString out = opt.value(QStringLiteral("-o"));
    // Both refusal paths go through failed, which journals a failed export with the given text and
    // yields kRefused.
    const auto failed = [&out](const QString& text) {
        operationLog().file(journal::op::kExport, out, false, text);
        return kRefused;
    };
    // A sheet over the configuration it is made from, or over any other, would leave a PDF where the
    // configuration was: only when the installer says so.
    if (!opt.has(QStringLiteral("--force"))) {
        const QString refusal = refuseConfigTarget(out, {in}, ui);
        if (!refusal.isEmpty())
            return failed(refusal);
    }
    QString error;
    // The file-save error text comes first and the sheet program's own message follows after CRLF;
    // the same text is shown and journaled.
    if (!drawSheet(cfg, o, out, error)) {
        const QString text = texts::kCannotSaveFile + QStringLiteral("\r\n") + error;
        ui.showMessage(MsgIcon::Error, text);
        return failed(text);
    }
    // Success is journaled with an empty message.
    operationLog().file(journal::op::kExport, out, true, QString());
    return kDone;
}

} // namespace zorel8z::cli
