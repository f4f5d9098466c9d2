#include "cli/Extras.h"
#include "cli/Password.h"

#include "archive/Archive.h"
#include "check/ConnectionCheck.h"
#include "cli/Commands.h"
#include "common/Errors.h"
#include "compare/ConfigCompare.h"
#include "model/ConfigJson.h"
#include "sheet/ConfigSheet.h"
#include "remote/CurlHttpClient.h"
#include "usb/SystemSerialPort.h"

#include <QEventLoop>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

namespace zorel8z::cli {

namespace {

void print(FILE* to, const QString& text) {
    printOut(to, text);
}

class StderrUi : public Ui {
  public:
    void showMessage(MsgIcon, const QString& text) override { print(stderr, text + QLatin1Char('\n')); }
};

int usage(const QString& text) {
    print(stderr, text + QLatin1Char('\n'));
    return kUsage;
}

// A number option; false (and a usage message) for one that is not a whole number in range.
bool number(const QMap<QString, QString>& opt, const QString& key, int lo, int hi, int& out, int& exitCode) {
    if (!opt.contains(key))
        return true;
    bool ok = false;
    const int v = opt[key].toInt(&ok);
    if (!ok || v < lo || v > hi) {
        exitCode = usage(QStringLiteral("%1: потрібно ціле число від %2 до %3").arg(key).arg(lo).arg(hi));
        return false;
    }
    out = v;
    return true;
}

// Runs a connection check to its end, printing each step as it comes.
int runCheck(check::ConnectionCheck& c) {
    bool ok = false;
    bool ended = false;
    QString stoppedAt;
    QEventLoop loop;
    QObject::connect(&c, &check::ConnectionCheck::step, [&stoppedAt](bool passed, const QString& text) {
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        print(stdout, (passed ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + line + QLatin1Char('\n'));
        if (!passed)
            stoppedAt = line;
    });
    QObject::connect(&c, &check::ConnectionCheck::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    if (c.start() == Start::Started && !ended)
        loop.exec();
    ok = ended && c.outcome().succeeded();
    // The steps went to standard output; where the check stopped goes to the error output as well.
    if (!ok)
        print(stderr, QStringLiteral("Перевірку зупинено: ") + stoppedAt + QLatin1Char('\n'));
    return ok ? kDone : kRefused;
}

} // namespace

int diffCommand(const QStringList& args) {
    QStringList pos;
    QMap<QString, QString> opt;
    if (!splitArgs(args, {QStringLiteral("--json")}, {}, pos, opt) || pos.size() != 2)
        return usage(QStringLiteral("Використання: zorel8z diff [--json] A B"));
    StderrUi ui;
    model::PanelConfig a;
    model::PanelConfig b;
    // Trouble is 2, as for diff(1): 1 means only that the two differ.
    if (!loadConfig(pos[0], a, ui) || !loadConfig(pos[1], b, ui))
        return kUsage;
    const std::vector<compare::PageDiff> diffs = compare::compareConfigs(a, b);
    print(stdout, opt.contains(QStringLiteral("--json")) ? QString::fromUtf8(compare::diffJson(diffs))
                                                         : compare::diffText(diffs));
    if (diffs.empty())
        return kDone;
    size_t rows = 0;
    for (const compare::PageDiff& page : diffs)
        rows += page.rows.size();
    // The list went to standard output; the verdict goes to the error output too.
    print(stderr, QStringLiteral("Конфігурації відрізняються (полів: %1)\n").arg(rows));
    return kRefused;
}

namespace {

// The sheet is drawn by a program of its own (QtGui would slow every other command's start): beside
// the tool in a build tree and on Windows, in the window's folder once installed.
QString sheetProgram() {
    const QString here = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral("zorel8z-sheet");
    QString found = QStandardPaths::findExecutable(name, {here});
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QDir(here).filePath(QStringLiteral(ZOREL_SHEET_RELDIR))});
    return found;
}

bool drawSheet(const model::PanelConfig& cfg, const sheet::SheetOptions& options, const QString& out,
               QString& error) {
    const QString program = sheetProgram();
    if (program.isEmpty()) {
        error = QStringLiteral("не знайдено програму паспорта zorel8z-sheet; перевстановіть програму");
        return false;
    }
    QStringList args = {QStringLiteral("-o"), QFileInfo(out).absoluteFilePath()};
    if (options.withSecrets)
        args << QStringLiteral("--with-secrets");
    if (options.changedOnly)
        args << QStringLiteral("--changed-only");
    QProcess sheet;
    sheet.setProcessChannelMode(QProcess::SeparateChannels);
    sheet.setStandardOutputFile(QProcess::nullDevice());
    sheet.start(program, args);
    if (!sheet.waitForStarted(30000)) {
        error = QStringLiteral("не вдалося запустити %1").arg(QDir::toNativeSeparators(program));
        return false;
    }
    sheet.write(model::configToJson(cfg));
    sheet.closeWriteChannel();
    // A sheet takes well under a second; a minute means it hangs.
    if (!sheet.waitForFinished(60000)) {
        sheet.kill();
        sheet.waitForFinished(5000);
        error = QStringLiteral("програма паспорта не відповідає");
        return false;
    }
    if (sheet.exitStatus() != QProcess::NormalExit || sheet.exitCode() != 0) {
        error = QString::fromUtf8(sheet.readAllStandardError()).trimmed();
        if (error.isEmpty())
            error = QStringLiteral("програма паспорта завершилася з помилкою");
        return false;
    }
    return true;
}

} // namespace

int sheetCommand(const QStringList& args) {
    QStringList pos;
    QMap<QString, QString> opt;
    if (!splitArgs(
            args,
            {QStringLiteral("--with-secrets"), QStringLiteral("--changed-only"), QStringLiteral("--force")},
            {QStringLiteral("-o")}, pos, opt) ||
        pos.size() != 1 || !opt.contains(QStringLiteral("-o")))
        return usage(QStringLiteral(
            "Використання: zorel8z sheet FILE -o OUT.pdf [--with-secrets] [--changed-only] [--force]"));
    StderrUi ui;
    model::PanelConfig cfg;
    if (!loadConfig(pos[0], cfg, ui))
        return kRefused;
    sheet::SheetOptions o;
    o.withSecrets = opt.contains(QStringLiteral("--with-secrets"));
    o.changedOnly = opt.contains(QStringLiteral("--changed-only"));
    const QString out = opt[QStringLiteral("-o")];
    const auto failed = [&out](const QString& text) {
        operationLog().file(journal::op::kExport, out, false, text);
        return kRefused;
    };
    // A sheet over the configuration it is made from, or over any other, would leave a PDF where the
    // configuration was: only when the installer says so.
    if (!opt.contains(QStringLiteral("--force"))) {
        const QString refusal = refuseConfigTarget(out, {pos[0]}, ui);
        if (!refusal.isEmpty())
            return failed(refusal);
    }
    QString error;
    if (!drawSheet(cfg, o, out, error)) {
        const QString text = texts::kCannotSaveFile + QStringLiteral("\r\n") + error;
        ui.showMessage(MsgIcon::Error, text);
        return failed(text);
    }
    operationLog().file(journal::op::kExport, out, true, QString());
    return kDone;
}

int journalCommand(const QStringList& args) {
    QStringList pos;
    QMap<QString, QString> opt;
    if (!splitArgs(args, {QStringLiteral("--json")}, {QStringLiteral("--since")}, pos, opt) || !pos.isEmpty())
        return usage(QStringLiteral("Використання: zorel8z journal [--since DATE] [--json]"));
    QDateTime since;
    if (opt.contains(QStringLiteral("--since"))) {
        since = journal::parseSince(opt[QStringLiteral("--since")]);
        if (!since.isValid())
            return usage(QStringLiteral("--since: потрібна дата РРРР-ММ-ДД або РРРР-ММ-ДД ГГ:ХХ"));
    }
    const bool json = opt.contains(QStringLiteral("--json"));
    // Newest first, as read from the end of the journal: a journal of any size prints at once.
    // Each record on its one line: describe() makes every control visible, the JSON form escapes
    // them, and print() catches what JSON leaves as it is (DEL, C1, bidirectional controls).
    journal::Journal().newestFirst([&](const journal::Record& r) {
        if (!since.isValid() || r.time >= since)
            print(stdout,
                  (json ? QString::fromUtf8(journal::toLine(r)) : journal::describe(r)) + QLatin1Char('\n'));
        return true;
    });
    return kDone;
}

int checkCommand(const QStringList& args) {
    QStringList pos;
    QMap<QString, QString> opt;
    const QStringList valued = {QStringLiteral("--port"),       QStringLiteral("--server"),
                                QStringLiteral("--panel"),      QStringLiteral("--password"),
                                QStringLiteral("--delay-ms"),   QStringLiteral("--poll-ms"),
                                QStringLiteral("--watchdog-ms")};
    const QString use =
        QStringLiteral("Використання: zorel8z check --port DEV | --server IP:PORT [--panel N --password P]");
    if (!splitArgs(args, {}, valued, pos, opt) || !pos.isEmpty() ||
        opt.contains(QStringLiteral("--port")) == opt.contains(QStringLiteral("--server")))
        return usage(use);
    int code = kDone;

    if (opt.contains(QStringLiteral("--port"))) {
        int answerMs = 4000;
        if (!number(opt, QStringLiteral("--delay-ms"), 1, 600000, answerMs, code))
            return code;
        usb::SystemSerialPort port;
        port.setPortName(opt[QStringLiteral("--port")]);
        check::UsbCheck c(port, nullptr, answerMs);
        return runCheck(c);
    }

    const QString server = opt[QStringLiteral("--server")];
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    bool ok = colon > 0;
    check::StationTarget t;
    if (ok)
        t.serverPort = server.mid(colon + 1).toInt(&ok);
    if (!ok)
        return usage(QStringLiteral("--server: потрібно IP:PORT"));
    t.serverIP = server.left(colon);
    if (!number(opt, QStringLiteral("--panel"), 0, 999999999, t.panel, code))
        return code;
    // As the remote commands take it: "-" reads one bounded line, not echoed at a terminal. Without
    // either, only the steps that need no password run.
    QString missing;
    if (!remotePassword(opt, t.password, missing))
        t.password.clear();
    if (t.password.size() > model::widths::pwd)
        return usage(QStringLiteral("--password: не більше 6 символів"));
    check::StationTimings timings;
    if (!number(opt, QStringLiteral("--poll-ms"), 1, 600000, timings.pollMs, code) ||
        !number(opt, QStringLiteral("--watchdog-ms"), 1, 600000, timings.answerMs, code))
        return code;
    try {
        check::StationCheck c(std::make_unique<remote::CurlHttpClient>(), t, timings);
        return runCheck(c);
    } catch (const Error& e) {
        print(stderr, e.text() + QLatin1Char('\n'));
        return kRefused;
    }
}

records::OperationLog& operationLog() {
    static records::OperationLog log([](const QString& text) { print(stderr, text + QLatin1Char('\n')); });
    return log;
}

} // namespace zorel8z::cli
