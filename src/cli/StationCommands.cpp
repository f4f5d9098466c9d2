#include "cli/StationCommands.h"

#include "commands/CommandWatchdog.h"
#include "commands/RemoteCommands.h"
#include "common/Errors.h"
#include "records/Journal.h"
#include "rules/EditorState.h"
#include "rules/RemoteMode.h"
#include "transport/CurlHttpClient.h"

namespace zorel8z::cli {

namespace {

// The station, the panel and the block of a remote command. A value that is not even a number is a
// usage error; the ranges are the remote commands' own checks, with their messages.
struct RemoteArgs {
    model::StationTarget target;
    int block = 0;
    remote::RemoteTimings timings;
    int watchdogMs = 20000;
    rules::Page page() const { return rules::Page(block - 1); }
    records::Link link() const {
        return records::Link::station(target.serverIP, target.serverPort, target.panel);
    }
};

const QStringList kRemoteValued = {QStringLiteral("--server"),   QStringLiteral("--panel"),
                                   QStringLiteral("--password"), QStringLiteral("--block"),
                                   QStringLiteral("--in"),       QStringLiteral("-o"),
                                   QStringLiteral("--poll-ms"),  QStringLiteral("--watchdog-ms")};

RemoteArgs remoteArgs(const Options& opt) {
    for (const char* required : {"--server", "--panel", "--block"})
        if (!opt.has(QLatin1String(required)))
            usage(QStringLiteral("Не вказано %1").arg(QLatin1String(required)));
    RemoteArgs out;
    QString problem;
    if (!serverOption(opt, out.target, problem))
        usage(problem);
    bool ok = false;
    out.target.panel = opt.value(QStringLiteral("--panel")).toInt(&ok);
    if (!ok)
        usage(QStringLiteral("--panel: потрібно число"));
    if (!passwordOption(opt, out.target.password, problem))
        usage(problem);
    // The window's password field holds at most six characters.
    if (out.target.password.size() > model::widths::pwd)
        usage(QStringLiteral("--password: не більше 6 символів"));
    out.block = opt.value(QStringLiteral("--block")).toInt(&ok);
    if (!ok || out.block < 1 || out.block > 4)
        usage(QStringLiteral("--block: потрібно 1, 2, 3 або 4"));
    if (!intervalOption(opt, "--poll-ms", out.timings.pollMs, problem) ||
        !intervalOption(opt, "--watchdog-ms", out.watchdogMs, problem))
        usage(problem);
    return out;
}

// Remote mode on the page of the block, aimed at the target. Only the number the station knows the
// panel by changes; the configuration keeps its own number, which is how a write from a file
// renumbers the panel.
void aim(const RemoteArgs& a, model::PanelConfig& cfg, rules::EditorState& state) {
    remote::switchToRemote(cfg, state);
    state.openPage = a.page();
    state.station = a.target;
}

// Gives a remote command and waits for its end; kDone when it ran (`outcome` says how it ended), the
// exit code otherwise (refused by a check, or no HTTP client).
int runRemote(const RemoteArgs& a, model::PanelConfig& cfg, StderrUi& ui, const QString& operation,
              Start (remote::RemoteCommands::*give)(), Outcome& outcome) {
    rules::EditorState state;
    aim(a, cfg, state);
    try {
        remote::CurlHttpClient http;
        usb::CommandWatchdog watchdog(state, ui, a.watchdogMs);
        remote::RemoteCommands commands(cfg, state, http, ui, watchdog, a.timings);
        const Run run =
            runCommand(commands, &remote::RemoteCommands::ended, [&] { return (commands.*give)(); });
        if (run.started != Start::Started) {
            operationLog().refused(operation, a.link(), a.page(), ui.told());
            return kRefused;
        }
        outcome = run.outcome;
    } catch (const Error& e) {
        ui.showMessage(MsgIcon::Error, e.text());
        return kRefused;
    }
    return kDone;
}

} // namespace

int remoteReadCommand(const Command&, const QStringList& args) {
    Options opt;
    if (!parseOptions(args, {QStringLiteral("--no-archive")}, kRemoteValued, opt) ||
        !opt.positional.isEmpty())
        usage();
    const RemoteArgs a = remoteArgs(opt);
    const QString out = opt.value(QStringLiteral("-o"));
    if (!out.isEmpty() && !isJson(out) && !isC8z(out))
        usage(unknownExtension(out));
    StderrUi ui;
    if (!out.isEmpty() && refuseNonFileTarget(out, ui))
        return kRefused;
    model::PanelConfig cfg;
    if (opt.has(QStringLiteral("--in")) && !loadConfig(opt.value(QStringLiteral("--in")), cfg, ui))
        return kRefused;
    Outcome outcome;
    const int ran = runRemote(a, cfg, ui, journal::op::kRead, &remote::RemoteCommands::readCommand, outcome);
    if (ran != kDone)
        return ran;
    operationLog().setArchiving(!opt.has(QStringLiteral("--no-archive")));
    operationLog().read(a.link(), a.page(), outcome, outcome.succeeded() ? &cfg : nullptr, ui.told());
    if (!outcome.succeeded())
        return failureExit(outcome);
    if (out.isEmpty())
        return printJson(cfg, ui) ? kDone : kRefused;
    return storeConfig(out, cfg, ui) ? kDone : kRefused;
}

int remoteWriteCommand(const Command&, const QStringList& args) {
    Options opt;
    if (!parseOptions(args, {}, kRemoteValued, opt) || opt.positional.size() != 1 ||
        opt.has(QStringLiteral("--in")) || opt.has(QStringLiteral("-o")))
        usage();
    const RemoteArgs a = remoteArgs(opt);
    StderrUi ui;
    model::PanelConfig cfg;
    if (!loadConfig(opt.positional[0], cfg, ui))
        return kRefused;
    Outcome outcome;
    const int ran =
        runRemote(a, cfg, ui, journal::op::kWrite, &remote::RemoteCommands::writeCommand, outcome);
    if (ran != kDone)
        return ran;
    operationLog().write(a.link(), a.page(), outcome, cfg, ui.told());
    return outcome.succeeded() ? kDone : failureExit(outcome);
}

} // namespace zorel8z::cli
