/*
 * Implements the fleet command, which reads, writes or checks drift over many panels reached
 * through a station. read and write share runFleet: it parses options, opens the book, picks
 * target panels and their passwords with chooseTargets, refuses panels lacking a password and runs
 * the rest in a jobs::Fleet inside a local event loop. Every finished panel goes through one
 * callback, which records it in the book, prints a line, feeds Summary and redraws a terminal
 * progress bar. StopOnSignal turns Ctrl+C or SIGTERM into fleet.cancel(). Afterwards results are
 * put back in the given order, summarized, optionally saved as a JSON report and mapped to an exit
 * code. drift works from the book through jobs::drift.
 */
#include "cli/FleetCommands.h"

#include "book/Book.h"
#include "jobs/Drift.h"
#include "jobs/Fleet.h"
#include "platform/FileAccess.h"
#include "protocol/OutputTarget.h"
#include "records/OperationLog.h"
#include "transport/CurlHttpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zorel8z::cli {

namespace {

// The tool's exit when Ctrl+C stopped a job: the report is complete all the same.
constexpr int kInterrupted = 130;

// These target options are accepted by every subcommand; runFleet adds --resume for read only.
const QStringList kTargetOptions = {QStringLiteral("--panels"), QStringLiteral("--group")};

// Ctrl+C (and SIGTERM) during a job: no new panel starts, running ones end within their time limits.
#ifdef _WIN32
// The console calls its handler on a thread of its own: the stop is handed to the event loop.
class StopOnSignal {
  public:
    // Only one instance can be live at a time, since the handler reaches it through the single
    // static s_self.
    explicit StopOnSignal(std::function<void()> stop) : m_stop(std::move(stop)) {
        s_self = this;
        ::SetConsoleCtrlHandler(&StopOnSignal::onControl, TRUE);
    }
    ~StopOnSignal() {
        ::SetConsoleCtrlHandler(&StopOnSignal::onControl, FALSE);
        s_self = nullptr;
    }

  private:
    // Events other than Ctrl+C, Ctrl+Break and close return FALSE, passing them on to the next
    // handler. The stop is queued on the application object, so m_stop runs on the main thread.
    // s_self is checked when the queued call runs, so a stop arriving after destruction does
    // nothing.
    static BOOL WINAPI onControl(DWORD event) {
        if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
            return FALSE;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                if (s_self)
                    s_self->m_stop();
            },
            Qt::QueuedConnection);
        return TRUE;
    }
    static inline StopOnSignal* s_self = nullptr;
    std::function<void()> m_stop;
};

bool stderrIsTerminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}
#else
class StopOnSignal {
  public:
    explicit StopOnSignal(std::function<void()> stop) : m_stop(std::move(stop)) {
        // The socket pair works as a self-pipe: the signal handler writes a byte into one end, and
        // the notifier watching the other end turns it into a call on the event loop. If the pair
        // cannot be made, the constructor returns before installing handlers, and the signals keep
        // their default action.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_pipe) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(s_pipe[1], QSocketNotifier::Read);
        // Reading the byte drains it, so the notifier does not fire again for the same signal.
        // m_stop then runs on the main thread, outside signal context.
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char c = 0;
            [[maybe_unused]] const ssize_t n = ::read(s_pipe[1], &c, 1);
            m_stop();
        });
        struct sigaction sa {};
        // The handler only writes one byte, since write may be called from a signal handler. The
        // captureless lambda converts to the plain function pointer that sa_handler expects.
        sa.sa_handler = [](int signo) {
            const char c = char(signo);
            [[maybe_unused]] const ssize_t n = ::write(s_pipe[0], &c, 1);
        };
        sigemptyset(&sa.sa_mask);
        // With SA_RESTART, system calls interrupted by these signals resume instead of failing
        // with EINTR.
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &sa, nullptr);
        ::sigaction(SIGTERM, &sa, nullptr);
    }
    // Default actions are restored before the notifier and sockets are closed, so a late signal
    // cannot reach this handler with closed descriptors. Both ends go back to -1 for a later
    // instance.
    ~StopOnSignal() {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        m_notifier.reset();
        for (int& fd : s_pipe) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }

  private:
    static inline int s_pipe[2] = {-1, -1};
    std::function<void()> m_stop;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

bool stderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}
#endif

// Formats milliseconds as two-digit minutes:seconds; for example, 125000 ms gives 02:05. Minutes
// are not capped, so 6000 s gives 100:00.
QString clock(qint64 ms) {
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// The panels a job works on: --panels, --group (the book's sites of it) or an earlier report's
// unfinished ones. Each with its password: the one the book keeps, else the shared one.
struct Targets {
    // Every chosen panel, in the order chosen, with its password where one was found.
    std::vector<jobs::Target> list;
    // Panels for which neither the book nor a shared password supplied one; they are still present
    // in list.
    std::vector<int> noPassword;
};

// Returns kDone after filling out, or the exit code the command should return: a usage exit for
// bad options, or kRefused for an empty group or an unreadable report. Exactly one of --panels,
// --group and --resume must be given, each counting as 0 or 1. b is dereferenced for --group.
int chooseTargets(const Options& opt, book::Book* b, bool needPasswords, Targets& out) {
    std::vector<int> panels;
    QString problem;
    const bool resume = opt.has(QStringLiteral("--resume"));
    const int given =
        int(opt.has(QStringLiteral("--panels"))) + int(opt.has(QStringLiteral("--group"))) + int(resume);
    if (given != 1)
        return usageLine(QStringLiteral("Вкажіть одне з --panels СПИСОК, --group НАЗВА або --resume ЗВІТ"));
    if (opt.has(QStringLiteral("--panels"))) {
        if (!jobs::parsePanelList(opt.value(QStringLiteral("--panels")), panels, problem))
            return usageLine(problem);
    } else if (opt.has(QStringLiteral("--group"))) {
        for (const book::Site& s : b->sites(opt.value(QStringLiteral("--group"))))
            panels.push_back(s.panel);
        if (panels.empty()) {
            print(stderr, QStringLiteral("У книзі немає об'єктів групи \"%1\".\n")
                              .arg(opt.value(QStringLiteral("--group"))));
            return kRefused;
        }
    } else {
        const QString path = opt.value(QStringLiteral("--resume"));
        QByteArray content;
        QString reason;
        if (!model::readSmallFile(path, content, reason)) {
            print(stderr, QStringLiteral("Не вдалося відкрити звіт %1: %2\n").arg(path, reason));
            return kRefused;
        }
        jobs::Report earlier;
        if (!jobs::readReport(content, earlier, problem)) {
            print(stderr, problem + QLatin1Char('\n'));
            return kRefused;
        }
        // Resuming takes every panel of the earlier report whose result was not a success, in the
        // report's order.
        for (const jobs::PanelResult& p : earlier.panels)
            if (!jobs::succeeded(p.result))
                panels.push_back(p.panel);
    }
    QString shared;
    // The shared password is looked up only when passwords are needed. For each panel, a password
    // kept in the book takes precedence over the shared one.
    const bool haveShared = needPasswords && passwordOption(opt, shared, problem);
    for (int panel : panels) {
        jobs::Target t;
        t.panel = panel;
        if (needPasswords) {
            QString why;
            const std::optional<QString> kept = b ? b->password(panel, &why) : std::nullopt;
            if (kept)
                t.password = *kept;
            else if (haveShared)
                t.password = shared;
            else
                out.noPassword.push_back(panel);
        }
        out.list.push_back(t);
    }
    return kDone;
}

struct Summary {
    QMap<QString, int> counts; // by the people's word, in the order first met
    QStringList order;
    // The first time a text appears it is appended to order, and each call adds one to its count.
    // For example, results ok, fail, ok give order [ok, fail] with counts 2 and 1.
    void add(const jobs::PanelResult& r) {
        const QString word = jobs::resultText(r.result, r.code);
        if (!counts.contains(word))
            order << word;
        counts[word] += 1;
    }
    // Rows follow order, one per distinct text, because QMap alone would list them sorted by text.
    QString table() const {
        QString text = QStringLiteral("Підсумок:\n");
        for (const QString& w : order)
            text += QStringLiteral("  %1: %2\n").arg(w).arg(counts.value(w));
        return text;
    }
};

// The shared run of fleet read and fleet write.
int runFleet(const Command& self, const QStringList& args, bool write) {
    // write requires --template and allows --dry-run, while read accepts --resume instead.
    // --server is always required, and positional arguments are rejected.
    Options opt;
    QStringList flags;
    QStringList valued =
        kTargetOptions + QStringList{QStringLiteral("--server"),  QStringLiteral("--jobs"),
                                     QStringLiteral("--report"),  QStringLiteral("--password"),
                                     QStringLiteral("--poll-ms"), QStringLiteral("--watchdog-ms")};
    if (write) {
        flags << QStringLiteral("--dry-run");
        valued << QStringLiteral("--template");
    } else {
        valued << QStringLiteral("--resume");
    }
    if (!parseOptions(args, flags, valued, opt) || !opt.positional.isEmpty() ||
        !opt.has(QStringLiteral("--server")) || (write && !opt.has(QStringLiteral("--template"))))
        return self.usageLine();
    jobs::Fleet::Settings settings;
    model::StationTarget station;
    QString problem;
    if (!serverOption(opt, station, problem))
        return usageLine(problem);
    settings.serverIP = station.serverIP;
    settings.serverPort = station.serverPort;
    // --jobs must lie in 1..200; the two intervals go into the poll timing and the watchdog.
    if (!numberOption(opt, QStringLiteral("--jobs"), 1, 200, settings.jobs, problem) ||
        !intervalOption(opt, "--poll-ms", settings.timings.pollMs, problem) ||
        !intervalOption(opt, "--watchdog-ms", settings.watchdogMs, problem))
        return usageLine(problem);
    const QString reportPath = opt.value(QStringLiteral("--report"));
    StderrUi ui;
    // The report path is checked before any panel is contacted, so a bad path ends the run with
    // nothing sent.
    if (!reportPath.isEmpty() && refuseNonFileTarget(reportPath, ui))
        return kRefused;
    // A report is JSON, as a configuration may be: a configuration named by mistake is never replaced.
    if (!reportPath.isEmpty() && model::holdsConfiguration(reportPath)) {
        print(stderr, model::files::kTargetHoldsConfiguration.arg(reportPath) + QLatin1Char('\n'));
        return kRefused;
    }

    // Without a book the command ends with kNoAnswer.
    book::Book* b = openBook();
    if (!b)
        return kNoAnswer;
    const bool dryRun = opt.has(QStringLiteral("--dry-run"));
    QString templateName;
    if (write) {
        templateName = opt.value(QStringLiteral("--template"));
        const std::optional<book::Template> t = b->templateNamed(templateName);
        if (!t) {
            print(stderr, book::texts::kNoTemplate.arg(templateName) + QLatin1Char('\n'));
            return kRefused;
        }
        // The template's config and pages become the change each panel job applies, with the
        // dry-run flag carried inside it.
        settings.change = jobs::PanelJob::Change{t->config, t->pages, dryRun};
    }
    Targets targets;
    // Both read and write need passwords.
    const int chosen = chooseTargets(opt, b, true, targets);
    if (chosen != kDone)
        return chosen;

    // Panels without a password are refused before anything is sent; the others run.
    std::vector<jobs::Target> runnable;
    std::vector<jobs::PanelResult> refused;
    // Each target without a password becomes a NoPassword result right away; only targets with a
    // password are handed to the fleet.
    for (const jobs::Target& t : targets.list) {
        if (std::find(targets.noPassword.begin(), targets.noPassword.end(), t.panel) !=
            targets.noPassword.end()) {
            jobs::PanelResult r;
            r.panel = t.panel;
            r.result = jobs::Result::NoPassword;
            r.message =
                QStringLiteral("Немає пароля ППК: збережіть його в книзі (book edit --password) або вкажіть "
                               "--password чи ZOREL8Z_PASSWORD.");
            refused.push_back(r);
        } else {
            runnable.push_back(t);
        }
    }

    // Progress is drawn only when stderr is a terminal; logs and pipes receive the result lines
    // alone.
    const bool terminal = stderrIsTerminal();
    const size_t total = targets.list.size();
    const QDateTime started = QDateTime::currentDateTime();
    QElapsedTimer elapsed;
    elapsed.start();
    Summary summary;
    // Each finished panel as reported, with its history entry.
    std::map<int, jobs::PanelResult> byPanel;
    size_t done = 0;
    size_t failed = 0;
    // Draws a 30-character bar and an estimate of total time scaled from the elapsed time. For
    // example, 5 of 20 done after 40 s fills 150/20 = 7 characters and estimates 40*20/5 = 160 s,
    // shown as 02:40. With no targets the bar is full, and before the first result the estimate is
    // --:--.
    auto progress = [&] {
        if (!terminal)
            return;
        const int width = 30;
        const int filled = total ? int(done * width / total) : width;
        const qint64 ms = elapsed.elapsed();
        const QString estimate = done ? clock(ms * qint64(total) / qint64(done)) : QStringLiteral("--:--");
        std::fprintf(stderr, "\r[%s%s] %zu/%zu  з помилками %zu  %s / ~%s ",
                     QString(filled, QLatin1Char('#')).toUtf8().constData(),
                     QString(width - filled, QLatin1Char('.')).toUtf8().constData(), done, total, failed,
                     clock(ms).toUtf8().constData(), estimate.toUtf8().constData());
        std::fflush(stderr);
    };
    // Runs once per result, first for each refused panel and then for each fleet result. Outside a
    // dry run, the result is recorded in the book under the station link; a recording problem is
    // printed but leaves the result as it was. Carriage return plus erase-line clears the bar, so
    // the stdout line starts clean, and the bar is redrawn afterwards.
    auto finished = [&](jobs::PanelResult& r) {
        const records::Link panelLink =
            records::Link::station(settings.serverIP, settings.serverPort, r.panel);
        if (!dryRun) {
            const QString trouble = jobs::recordInBook(*b, panelLink, r, write);
            if (!trouble.isEmpty())
                print(stderr, trouble + QLatin1Char('\n'));
        }
        ++done;
        if (!jobs::succeeded(r.result))
            ++failed;
        summary.add(r);
        if (terminal)
            std::fputs("\r\033[K", stderr);
        QString line = QStringLiteral("%1 %2 %3 с")
                           .arg(r.panel)
                           .arg(jobs::resultText(r.result, r.code))
                           .arg(r.seconds, 0, 'f', 1);
        if (!r.changed.isEmpty())
            line += QStringLiteral(": ") + r.changed.join(QStringLiteral(", "));
        // A panel's message is appended only for failures.
        if (!r.message.isEmpty() && !jobs::succeeded(r.result))
            line += QStringLiteral(" (") + r.message.simplified() + QLatin1Char(')');
        print(stdout, line + QLatin1Char('\n'));
        std::fflush(stdout);
        // byPanel holds each result by panel number, so the report can be rebuilt in the given
        // order after the run.
        byPanel[r.panel] = r;
        progress();
    };
    for (jobs::PanelResult& r : refused)
        finished(r);

    // The fleet receives a factory that makes a new CurlHttpClient on each call.
    jobs::Fleet fleet(settings, runnable, [] { return std::make_unique<remote::CurlHttpClient>(); });
    QEventLoop loop;
    QObject::connect(&fleet, &jobs::Fleet::panelFinished, [&](const jobs::PanelResult& r) {
        // finished takes a mutable result, so the signal's const result is copied first.
        jobs::PanelResult copy = r;
        finished(copy);
    });
    QObject::connect(&fleet, &jobs::Fleet::done, &loop, &QEventLoop::quit);
    bool interrupted = false;
    // The interrupted flag keeps a second signal from repeating the message and the cancel.
    StopOnSignal stop([&] {
        if (interrupted)
            return;
        interrupted = true;
        if (terminal)
            std::fputs("\r\033[K", stderr);
        print(stderr, QStringLiteral("Зупинка: нові ППК не починаються, розпочаті завершуються.\n"));
        fleet.cancel();
    });
    progress();
    fleet.start();
    // QEventLoop::exec starts with its exit flag clear, so a done emitted during start would be
    // lost and exec would wait; the loop is entered only while the fleet still runs.
    if (fleet.running())
        loop.exec();
    if (terminal)
        std::fputs("\r\033[K", stderr);

    // The report keeps the order given; the results carry the history entries recorded above.
    std::vector<jobs::PanelResult> all;
    size_t notReached = 0;
    for (const jobs::Target& t : targets.list) {
        // operator[] default-constructs an entry for any panel that never finished, and r.panel
        // restores its number. Each entry whose result is NotReached then adds one more NotReached
        // result to the summary.
        jobs::PanelResult r = byPanel[t.panel];
        r.panel = t.panel;
        if (r.result == jobs::Result::NotReached)
            ++notReached;
        all.push_back(r);
    }
    for (size_t k = 0; k < notReached; ++k) {
        jobs::PanelResult r;
        r.result = jobs::Result::NotReached;
        summary.add(r);
    }
    print(stdout, summary.table());
    // The report records the operation (read, write or dry-run), the station as ip:port, the
    // template, start and end times, the stop flag and every panel in the given order. A report
    // that cannot be written turns the run into kRefused even if every panel succeeded.
    if (!reportPath.isEmpty()) {
        jobs::Report report;
        report.operation =
            write ? (dryRun ? QStringLiteral("dry-run") : QStringLiteral("write")) : QStringLiteral("read");
        report.server = QStringLiteral("%1:%2").arg(settings.serverIP).arg(settings.serverPort);
        report.templateName = templateName;
        report.started = started;
        report.finished = QDateTime::currentDateTime();
        report.interrupted = interrupted;
        report.panels = all;
        QString error;
        if (!model::writeFileSafely(reportPath, jobs::reportJson(report), error)) {
            print(stderr, QStringLiteral("Не вдалося записати звіт %1: %2\n").arg(reportPath, error));
            return kRefused;
        }
    }
    // The unfinished count includes refused and unreached panels. For the exit code, an
    // interruption takes precedence over failures.
    size_t unfinished = 0;
    for (const jobs::PanelResult& r : all)
        unfinished += jobs::succeeded(r.result) ? 0 : 1;
    if (interrupted) {
        print(stderr, QStringLiteral("Завдання зупинено: не виконано для %1 ППК із %2.\n")
                          .arg(unfinished)
                          .arg(all.size()));
        return kInterrupted;
    }
    if (unfinished) {
        print(stderr, QStringLiteral("Не виконано для %1 ППК із %2 (причини — у рядках вище%3).\n")
                          .arg(unfinished)
                          .arg(all.size())
                          .arg(reportPath.isEmpty() ? QString() : QStringLiteral(" і у звіті")));
        return kRefused;
    }
    return kDone;
}

} // namespace

// The first argument picks the subcommand and the rest goes to it; any other word, or none, gives
// the usage line.
int fleetCommand(const Command& self, const QStringList& args) {
    if (args.isEmpty())
        return self.usageLine();
    const QString sub = args[0];
    if (sub == QLatin1String("read"))
        return runFleet(self, args.mid(1), false);
    if (sub == QLatin1String("write"))
        return runFleet(self, args.mid(1), true);
    if (sub != QLatin1String("drift"))
        return self.usageLine();
    Options opt;
    if (!parseOptions(args.mid(1), {QStringLiteral("--json")}, kTargetOptions, opt) ||
        !opt.positional.isEmpty())
        return self.usageLine();
    book::Book* b = openBook();
    if (!b)
        return kNoAnswer;
    Targets targets;
    // drift needs no passwords, so no target is set aside for lacking one.
    const int chosen = chooseTargets(opt, b, false, targets);
    if (chosen != kDone)
        return chosen;
    std::vector<int> panels;
    for (const jobs::Target& t : targets.list)
        panels.push_back(t.panel);
    const std::vector<jobs::Drift> drifts = jobs::drift(*b, panels);
    bool some = false;
    QJsonArray a;
    // In text mode only panels not in the Same state are printed; in JSON mode every panel goes
    // into one array, printed after the loop.
    for (const jobs::Drift& d : drifts) {
        some = some || d.state == jobs::Drift::State::Differs;
        if (opt.has(QStringLiteral("--json"))) {
            // These names are indexed by the state's integer value, so they must keep the order of
            // jobs::Drift::State.
            static const char* const states[] = {"same", "differs", "not-approved", "not-read"};
            a.append(QJsonObject{{QStringLiteral("panel"), d.panel},
                                 {QStringLiteral("state"), QLatin1String(states[int(d.state)])},
                                 {QStringLiteral("approved"), d.approved},
                                 {QStringLiteral("latest"), d.latest},
                                 {QStringLiteral("changed"), QJsonArray::fromStringList(d.changed)}});
        } else if (d.state != jobs::Drift::State::Same) {
            QString line = QStringLiteral("%1 %2").arg(d.panel).arg(jobs::driftText(d.state));
            if (!d.changed.isEmpty())
                line += QStringLiteral(": ") + d.changed.join(QStringLiteral(", "));
            print(stdout, line + QLatin1Char('\n'));
        }
    }
    if (opt.has(QStringLiteral("--json")))
        print(stdout, QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Indented)));
    // Only Differs makes the command return kRefused; other states are listed but end with kDone.
    // For example, states Differs, NotRead and Same give a count of 1 and kRefused.
    if (!some)
        return kDone;
    const auto drifted = std::count_if(drifts.begin(), drifts.end(), [](const jobs::Drift& d) {
        return d.state == jobs::Drift::State::Differs;
    });
    print(stderr, QStringLiteral("Відрізняються від затвердженої конфігурації: %1 ППК.\n").arg(drifted));
    return kRefused;
}

} // namespace zorel8z::cli
