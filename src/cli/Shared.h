#pragma once

#include "book/Recorder.h"
#include "common/Outcome.h"
#include "common/Ui.h"
#include "model/PanelConfig.h"
#include "model/StationTarget.h"
#include "records/OperationLog.h"

#include <QEventLoop>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// What every command of the tool shares: exit codes, printing, options, addresses and passwords,
// loading and storing configurations, the record of operations.
namespace zorel8z::cli {

// Exit codes of the tool.
enum Exit {
    kDone = 0,
    kRefused = 1,
    kUsage = 2,
    kNoAnswer = 3,
    // A write whose read-back differs from what was written (or could not be read back).
    kNotVerified = 4,
};

// One command of the tool: its name, what runs it and its lines in the usage. The handler returns
// the exit code; it may end with usage() instead.
struct Command {
    QString name;
    int (*handler)(const Command& self, const QStringList& args);
    QString synopsis;    // after "zorel8z ": "show [--json] FILE"
    QString description; // one or more lines
    // "Використання: zorel8z " and the synopsis, on stderr; kUsage.
    int usageLine() const;
};

// Everything the tool prints passes here: line breaks of ours stay, every other control character
// (from a file or port name, a value read, a station's reply) is printed as a visible escape.
void print(FILE* to, const QString& text);

// Messages of the core go to stderr, one per line, exactly as the window would show them.
class StderrUi : public Ui {
  public:
    void showMessage(MsgIcon, const QString& text) override;
    QString told() const { return shown.join(QLatin1Char('\n')); }
    QStringList shown;
};

// Arguments the command cannot take: thrown by usage(), caught where the command was chosen, which
// prints `problem` (when given) and the whole usage on stderr and exits with kUsage.
struct UsageError {
    QString problem;
};
[[noreturn]] void usage(const QString& problem = QString());
// One command's own usage line (or a problem with one option) on stderr; kUsage.
int usageLine(const QString& text);

// Splits options from positional arguments; an unknown option or a valued one without its value is
// false.
struct Options {
    QStringList positional;
    QMap<QString, QString> values;
    bool has(const QString& name) const { return values.contains(name); }
    QString value(const QString& name) const { return values.value(name); }
};
bool parseOptions(const QStringList& args, const QStringList& flags, const QStringList& valued, Options& out);

// A timer interval: a whole number of milliseconds from 1 up to a day. Anything else is a usage
// problem (read as 0 it would end every command at once). An absent option leaves `out` as it is.
bool intervalOption(const Options& opt, const char* name, int& out, QString& problem);
// A whole number in lo..hi; an absent option leaves `out` as it is.
bool numberOption(const Options& opt, const QString& name, int lo, int hi, int& out, QString& problem);

// "--server IP:PORT" into the target's address and port.
bool serverOption(const Options& opt, model::StationTarget& target, QString& problem);

// The environment variable that may carry the station password instead of the command line, where
// every user of the machine could read it in the process list.
inline const char* const kPasswordVariable = "ZOREL8Z_PASSWORD";
// The station password: `--password P`, or `--password -` for the first line of standard input (not
// echoed at a terminal), or else the environment variable. False with `problem` when none gives one.
bool passwordOption(const Options& opt, QString& password, QString& problem);

bool isJson(const QString& path);
bool isC8z(const QString& path);
// The problem of an output name that is neither .c8z nor .json.
QString unknownExtension(const QString& path);

// A configuration from a .c8z or .json file, by its extension; problems told through `ui`.
bool loadConfig(const QString& path, model::PanelConfig& cfg, Ui& ui);
bool storeConfig(const QString& path, const model::PanelConfig& cfg, Ui& ui);
// The JSON form on standard output, which is as good as a file: what would not read back the same
// is refused with the same message as a file.
bool printJson(const model::PanelConfig& cfg, Ui& ui);

// Refuses (told through `ui`, with the --force hint) to write something that is no configuration
// into one of `inputs` or into a configuration file; the message, or empty when `target` may be written.
QString refuseConfigTarget(const QString& target, const QStringList& inputs, Ui& ui);
// A target that is there but is no regular file (a FIFO, a device, a folder) is refused before the
// panel is asked, as the save would refuse it afterwards.
bool refuseNonFileTarget(const QString& target, Ui& ui);

// The tool's record of operations (the archive and the journal). A data folder that cannot be written
// is said once on stderr; it never stops a command.
records::OperationLog& operationLog();

// The book the tool records into and works on: --book (or ZOREL8Z_BOOK, or the default file), and
// who the history names (--operator, or the system user). Set once, before the command runs.
void chooseBook(const QString& location, const QString& operatorName);
book::Recorder& bookRecorder();
// The book for a command that works on it; nullptr after the problem was printed (exit kNoAnswer).
book::Book* openBook();

// The exit code of a transfer that did not do what it was given for: 3 when the panel or the station
// did not answer (or was busy), 1 when it answered with something refused or unusable.
int failureExit(const Outcome& outcome);

// A command given by the tool: whether it started, and how it ended when it did.
struct Run {
    Start started = Start::Ignored;
    Outcome outcome;
};

// Gives the command through `give` and, when it started, runs the event loop until `sender` tells how
// it ended. Listening begins before the command is given, so an end told at once is not waited for.
template <typename Sender, typename Signal, typename Give>
Run runCommand(Sender& sender, Signal signal, Give give) {
    std::optional<Outcome> outcome;
    QEventLoop loop;
    QObject::connect(&sender, signal, &loop, [&](const Outcome& o) {
        outcome = o;
        loop.quit();
    });
    Run run;
    run.started = give();
    if (run.started == Start::Started && !outcome)
        loop.exec();
    if (outcome)
        run.outcome = *outcome;
    return run;
}

} // namespace zorel8z::cli
