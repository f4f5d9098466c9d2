/*
 * Implements the read, write and check commands that talk to a panel over its serial port, plus
 * the connection check for either the serial or the station link. read and write parse their
 * options, then build an editor state, serial port, watchdog and USB commands around one
 * configuration. They hand the command to runCommand, which runs a Qt event loop until the end
 * signal arrives. The port is then closed, the operation is recorded through operationLog(), and
 * the outcome becomes an exit code. runCheck does the same waiting for connection checks and
 * prints each step as it arrives.
 */
#include "cli/PanelCommands.h"

#include "commands/CommandWatchdog.h"
#include "commands/ConnectionCheck.h"
#include "commands/UsbCommands.h"
#include "commands/WriteVerifier.h"
#include "common/Errors.h"
#include "records/Journal.h"
#include "rules/EditorState.h"
#include "transport/CurlHttpClient.h"
#include "transport/SystemSerialPort.h"

#include <QEventLoop>

#include <memory>

namespace zorel8z::cli {

namespace {

// Options that take a value, shared by read and write so both accept the same port and timing
// options.
const QStringList kUsbValued = {QStringLiteral("--port"), QStringLiteral("-o"), QStringLiteral("--delay-ms"),
                                QStringLiteral("--watchdog-ms")};

// Starts from the UsbTimings defaults and overrides only the intervals given. A bad value throws
// through usage(), so this returns only with valid timings.
usb::UsbTimings usbTimings(const Options& opt) {
    usb::UsbTimings t;
    QString problem;
    if (!intervalOption(opt, "--delay-ms", t.delayCheckMs, problem) ||
        !intervalOption(opt, "--watchdog-ms", t.watchdogMs, problem))
        usage(problem);
    return t;
}

// Runs a connection check to its end, printing each step as it comes.
int runCheck(check::ConnectionCheck& c) {
    bool ok = false;
    bool ended = false;
    QString stoppedAt;
    QEventLoop loop;
    // "\r\n" inside a step text becomes "\n", so multi-line texts print cleanly. The text of the
    // most recent failed step is kept for the stderr summary.
    QObject::connect(&c, &check::ConnectionCheck::step, [&stoppedAt](bool passed, const QString& text) {
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        print(stdout, (passed ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + line + QLatin1Char('\n'));
        if (!passed)
            stoppedAt = line;
    });
    // ended is set before quitting, so a check that finishes inside start() is noticed and the
    // loop is never entered.
    QObject::connect(&c, &check::ConnectionCheck::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    if (c.start() == Start::Started && !ended)
        loop.exec();
    // A check that did not start or never finished fails just like one whose outcome failed. In
    // that case stoppedAt may be empty.
    ok = ended && c.outcome().succeeded();
    // The steps went to standard output; where the check stopped goes to the error output as well.
    if (!ok)
        print(stderr, QStringLiteral("Перевірку зупинено: ") + stoppedAt + QLatin1Char('\n'));
    return ok ? kDone : kRefused;
}

} // namespace

// Requires --port and no positional arguments. The -o extension is checked before the panel is
// contacted. Without -o the configuration is printed as JSON on stdout.
int readCommand(const Command&, const QStringList& args) {
    Options opt;
    if (!parseOptions(args, {QStringLiteral("--no-archive")}, kUsbValued, opt) || !opt.positional.isEmpty() ||
        !opt.has(QStringLiteral("--port")))
        usage();
    const QString out = opt.value(QStringLiteral("-o"));
    if (!out.isEmpty() && !isJson(out) && !isC8z(out))
        usage(unknownExtension(out));
    const usb::UsbTimings t = usbTimings(opt);
    StderrUi ui;
    // Refusing a FIFO, device or folder here avoids reading the whole panel only to have the save
    // fail afterwards.
    if (!out.isEmpty() && refuseNonFileTarget(out, ui))
        return kRefused;
    const QString portName = opt.value(QStringLiteral("--port"));
    model::PanelConfig cfg;
    rules::EditorState state;
    usb::SystemSerialPort port;
    usb::CommandWatchdog watchdog(state, ui, t.watchdogMs);
    // The watchdog and the commands share state and ui, and cfg is where the read puts what the
    // panel sends.
    usb::UsbCommands commands(cfg, state, port, ui, watchdog, t);
    commands.choosePort(portName);
    const Run run = runCommand(commands, &usb::UsbCommands::readEnded, [&] {
        const Start started = commands.readCommand();
        // A port that does not open has been reported; there is nothing to wait for.
        return port.isOpen() ? started : Start::Refused;
    });
    // A refused start was already reported through ui, and nothing is recorded for it.
    if (run.started != Start::Started)
        return kRefused;
    const Outcome& outcome = run.outcome;
    // The panel is done with: the port goes before the record is kept, which may take a while.
    if (port.isOpen())
        port.close();
    // Archiving is set before read() so that --no-archive applies to this record. The
    // configuration is passed only on success, so a failed read records no configuration.
    operationLog().setArchiving(!opt.has(QStringLiteral("--no-archive")));
    operationLog().read(records::Link::usb(portName), std::nullopt, outcome,
                        outcome.succeeded() ? &cfg : nullptr, ui.told());
    if (!outcome.succeeded())
        return failureExit(outcome);
    // When -o is absent, these two lines come before the JSON on standard output.
    print(stdout, QStringLiteral("Серійний номер ППК: %1\nПрошивка ППК: %2\n")
                      .arg(cfg.serialNumber, cfg.firmwareVersion));
    if (out.isEmpty())
        return printJson(cfg, ui) ? kDone : kRefused;
    return storeConfig(out, cfg, ui) ? kDone : kRefused;
}

// Takes exactly one positional argument, the configuration file. It is loaded before any port is
// opened, so a file that does not load never reaches the panel.
int writeCommand(const Command&, const QStringList& args) {
    Options opt;
    if (!parseOptions(args, {QStringLiteral("--verify")}, kUsbValued, opt) || opt.positional.size() != 1 ||
        !opt.has(QStringLiteral("--port")))
        usage();
    const usb::UsbTimings t = usbTimings(opt);
    StderrUi ui;
    model::PanelConfig cfg;
    if (!loadConfig(opt.positional[0], cfg, ui))
        return kRefused;
    const QString portName = opt.value(QStringLiteral("--port"));
    rules::EditorState state;
    usb::SystemSerialPort port;
    usb::CommandWatchdog watchdog(state, ui, t.watchdogMs);
    usb::UsbCommands commands(cfg, state, port, ui, watchdog, t);
    commands.choosePort(portName);
    // The verifier wraps the commands, and runCommand waits on its ended signal rather than the
    // commands' own. With --verify off it is still the one that gives the write.
    usb::WriteVerifier verifier(commands, state, ui, t.delayCheckMs);
    verifier.setEnabled(opt.has(QStringLiteral("--verify")));
    // What was sent, as the write made it (the addresses in their written form).
    model::PanelConfig sent;
    // A port that does not open has been reported; the watchdog ends the write with its own word.
    const Run run = runCommand(verifier, &usb::WriteVerifier::ended, [&] {
        const Start started = verifier.writeCommand();
        // Copied right after the write is given, so sent holds cfg exactly as writeCommand left
        // it.
        sent = cfg;
        return started;
    });
    if (run.started != Start::Started)
        return kRefused; // the checks stopped it; they said why
    const Outcome& outcome = run.outcome;
    if (port.isOpen())
        port.close();
    operationLog().write(records::Link::usb(portName), std::nullopt, outcome, sent, ui.told());
    // Kind::Written alone means full success. Otherwise, if written() is true the data went out
    // but was not confirmed, which exits with kNotVerified (4). Anything else goes through
    // failureExit.
    if (outcome.kind == Outcome::Kind::Written)
        return kDone;
    if (outcome.written())
        return kNotVerified;
    return failureExit(outcome);
}

// Exactly one of --port and --server must be given. Problems return through usageLine instead of
// throwing usage().
int checkCommand(const Command& self, const QStringList& args) {
    Options opt;
    const QStringList valued = {QStringLiteral("--port"),       QStringLiteral("--server"),
                                QStringLiteral("--panel"),      QStringLiteral("--password"),
                                QStringLiteral("--delay-ms"),   QStringLiteral("--poll-ms"),
                                QStringLiteral("--watchdog-ms")};
    if (!parseOptions(args, {}, valued, opt) || !opt.positional.isEmpty() ||
        opt.has(QStringLiteral("--port")) == opt.has(QStringLiteral("--server")))
        return self.usageLine();
    QString problem;

    if (opt.has(QStringLiteral("--port"))) {
        // With --delay-ms absent the answer wait stays 4000 ms. Given, it must be between 1 and
        // 600000.
        int answerMs = 4000;
        if (!numberOption(opt, QStringLiteral("--delay-ms"), 1, 600000, answerMs, problem))
            return usageLine(problem);
        usb::SystemSerialPort port;
        port.setPortName(opt.value(QStringLiteral("--port")));
        check::UsbCheck c(port, nullptr, answerMs);
        return runCheck(c);
    }

    model::StationTarget t;
    // --panel is optional and keeps the target's own default when absent.
    if (!serverOption(opt, t, problem) ||
        !numberOption(opt, QStringLiteral("--panel"), 0, 999999999, t.panel, problem))
        return usageLine(problem);
    // As the remote commands take it: "-" reads one bounded line, not echoed at a terminal. Without
    // either, only the steps that need no password run.
    QString missing;
    // A missing password is not an error here. The password is cleared so that only the steps
    // needing none run.
    if (!passwordOption(opt, t.password, missing))
        t.password.clear();
    if (t.password.size() > model::widths::pwd)
        return usageLine(QStringLiteral("--password: не більше 6 символів"));
    check::StationTimings timings;
    // Absent options keep the StationTimings defaults. Note that --watchdog-ms sets answerMs.
    if (!numberOption(opt, QStringLiteral("--poll-ms"), 1, 600000, timings.pollMs, problem) ||
        !numberOption(opt, QStringLiteral("--watchdog-ms"), 1, 600000, timings.answerMs, problem))
        return usageLine(problem);
    // An Error from building the HTTP client or the check is printed and ends with kRefused.
    try {
        check::StationCheck c(std::make_unique<remote::CurlHttpClient>(), t, timings);
        return runCheck(c);
    } catch (const Error& e) {
        print(stderr, e.text() + QLatin1Char('\n'));
        return kRefused;
    }
}

} // namespace zorel8z::cli
