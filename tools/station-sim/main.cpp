// zorel8z-station-sim: a simulated monitoring-station server on 127.0.0.1, for demos and tests.

#include "sim/QuitOnSignal.h"
#include "sim/StationSim.h"
#include "sim/ToolOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringConverter>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

using zorel8z::sim::PanelFault;
using zorel8z::sim::StationFaults;
using zorel8z::sim::StationSim;

using zorel8z::sim::die;
using zorel8z::sim::intValue;
using zorel8z::sim::print;

namespace {

// N:PASSWORD[:FILE], the file part may hold colons of its own.
void addPanel(StationSim& sim, const QString& arg) {
    // The number ends at the first colon and the password at the second, if there is one;
    // everything after the second colon is the file path, so "3:abc:C:/x.c8z" gives panel 3,
    // password "abc" and path "C:/x.c8z".
    const qsizetype first = arg.indexOf(QLatin1Char(':'));
    if (first < 0)
        die(QStringLiteral("--panel wants N:PASSWORD[:FILE], not ") + arg);
    const qsizetype second = arg.indexOf(QLatin1Char(':'), first + 1);
    bool ok = false;
    // An empty or non-numeric number part, as in ":123456", leaves ok false and ends the tool.
    const int number = arg.left(first).toInt(&ok);
    if (!ok || number < 1 || number > 65535)
        die(QStringLiteral("--panel: the panel number must be 1..65535 in ") + arg);
    // Without a second colon the password runs to the end of the argument ("2:654321" gives
    // "654321"); with one, it is only the text between the two colons.
    const QString password = second < 0 ? arg.mid(first + 1) : arg.mid(first + 1, second - first - 1);
    if (password.isEmpty() || password.size() > 6)
        die(QStringLiteral("--panel: the password must have 1 to 6 characters in ") + arg);
    // Without a file the panel gets factory values through addPanel's default argument; a file
    // that loadPanel cannot read ends the tool with the simulator's own message.
    if (second < 0) {
        sim.addPanel(quint16(number), password);
    } else if (!sim.loadPanel(quint16(number), password, arg.mid(second + 1))) {
        die(sim.errorString());
    }
}

// FIRST-LAST[:PASSWORD]: a fleet of generated panels.
void addPanels(StationSim& sim, const QString& arg, quint32 seed) {
    // Only the first colon splits the range from the password, so the password may hold colons:
    // "10-20:111" gives range "10-20" and password "111".
    const qsizetype colon = arg.indexOf(QLatin1Char(':'));
    const QString range = colon < 0 ? arg : arg.left(colon);
    const qsizetype dash = range.indexOf(QLatin1Char('-'));
    bool firstOk = false;
    bool lastOk = false;
    // With no dash, left(-1) and mid(0) both return the whole range, so "10" parses on both sides;
    // the dash check below still rejects it.
    const int first = range.left(dash).toInt(&firstOk);
    const int last = range.mid(dash + 1).toInt(&lastOk);
    if (dash < 0 || !firstOk || !lastOk)
        die(QStringLiteral("--panels wants FIRST-LAST[:PASSWORD], not ") + arg);
    // Equal numbers are allowed and give one panel; the range is checked before the casts to
    // quint16, so nothing wraps.
    if (first < 1 || last > 65535 || first > last)
        die(QStringLiteral("--panels: the numbers must be 1..65535, the first not above the last, in ") +
            arg);
    // An empty password makes addPanels generate one per panel; those passwords are printed after
    // the URL.
    const QString password = colon < 0 ? QString() : arg.mid(colon + 1);
    // A colon with nothing after it ("10-20:") is refused rather than falling back to generated
    // passwords.
    if (colon >= 0 && (password.isEmpty() || password.size() > 6))
        die(QStringLiteral("--panels: the password must have 1 to 6 characters in ") + arg);
    sim.addPanels(quint16(first), quint16(last), seed, password);
}

// N:KIND for a panel the station holds; one fault per panel.
void addFault(StationFaults& faults, const StationSim& sim, const QString& arg) {
    const qsizetype colon = arg.indexOf(QLatin1Char(':'));
    bool ok = false;
    // For "5" without a colon, left(-1) gives "5" and ok is true, so the colon test below is what
    // rejects it.
    const int number = arg.left(colon).toInt(&ok);
    if (colon < 0 || !ok)
        die(QStringLiteral("--fault wants N:KIND, not ") + arg);
    // The panel must already be held, so main adds every panel before it reads any --fault.
    if (number < 1 || number > 65535 || !sim.panel(quint16(number)))
        die(QStringLiteral("--fault: no panel %1 in ").arg(number) + arg);
    // A second fault for the same panel ends the tool instead of replacing the first.
    if (faults.panelFaults.count(quint16(number)))
        die(QStringLiteral("--fault: panel %1 has a fault already").arg(number));
    const QString kind = arg.mid(colon + 1);
    using Kind = PanelFault::Kind;
    // The fault names that carry no code; error:N is matched on its prefix because it carries one.
    static const std::pair<const char*, Kind> kKinds[] = {
        {"no-data", Kind::NoData},  {"wrong-password", Kind::WrongPassword},
        {"broken", Kind::Broken},   {"hang", Kind::Hang},
        {"unknown", Kind::Unknown}, {"differ", Kind::Differ},
    };
    PanelFault fault;
    if (kind.startsWith(QLatin1String("error:"))) {
        fault.kind = Kind::Error;
        // mid(6) skips "error:", so "error:7" gives code 7.
        fault.code = kind.mid(6).toInt(&ok);
        // 1 is the panel's refusal (wrong-password), 0 no failure at all.
        if (!ok || fault.code < 2)
            die(QStringLiteral("--fault: error:N wants a code from 2 up, not ") + arg);
    } else {
        // Names are compared exactly, case included, so "Hang" is refused.
        const auto* it = std::find_if(std::begin(kKinds), std::end(kKinds),
                                      [&](const auto& k) { return kind == QLatin1String(k.first); });
        if (it == std::end(kKinds))
            die(QStringLiteral("--fault: KIND is one of no-data, wrong-password, error:N, broken, hang, "
                               "unknown, differ, not ") +
                kind);
        fault.kind = it->second;
    }
    faults.panelFaults[quint16(number)] = fault;
}

// The whole content of a file an option names, as bytes.
std::string fileBytes(const QString& option, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        die(option + QStringLiteral(": cannot read ") + path + QStringLiteral(": ") + file.errorString());
    // The bytes are kept as read, with no decoding, so a raw reply or block goes out exactly as it
    // is in the file.
    return file.readAll().toStdString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorel8z-station-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated monitoring-station server on 127.0.0.1. Prints its URL, then answers the\n"
        "configurator's /get_config, /read_config and /set_config1..4 for its panels until stopped.\n"
        "Every request is logged on stderr."));
    parser.addHelpOption();
    const auto opt = [&parser](const char* name, const char* help, const char* valueName = nullptr) {
        zorel8z::sim::addOption(parser, name, help, valueName);
    };
    opt("port", "TCP port to listen on, 0 for any free one (default 0).", "N");
    opt("panel",
        "A panel: number, remote password and optionally a .c8z or .json configuration (else factory "
        "values). Repeatable; default 1:123456.",
        "N:PASSWORD[:FILE]");
    opt("panels",
        "Panels FIRST..LAST with configurations generated from the seed and each number; with PASSWORD "
        "all have it, else each a generated one, printed as \"N PASSWORD\" after the URL. Repeatable; "
        "a --panel of the same number replaces one.",
        "FIRST-LAST[:PASSWORD]");
    opt("seed", "Seed of the generated configurations and passwords (default 1).", "S");
    opt("fault",
        "A fault of panel N: no-data, wrong-password, error:CODE, broken, hang, unknown or differ. "
        "Repeatable, one per panel.",
        "N:KIND");
    opt("save", "After every applied write save the panel to DIR/panel-N.json.", "DIR");
    opt("no-data", "Answer \"no_data\" to N polls after a query before the block (default 1).", "N");
    opt("no-data-forever", "Answer \"no_data\" to every poll.");
    opt("refuse-query", "Never accept a query (\"err\" instead of \"ok\").");
    opt("close-connection", "Drop every connection without a reply.");
    opt("slow", "Hold every answer back MS milliseconds.", "MS");
    opt("redirect", "Send the first request to each path back to it with status CODE (default 307).", "CODE");
    opt("status-500", "Answer every request with status 500.");
    opt("html-error", "Answer every request with an HTML error page and status 200.");
    opt("html-charset", "Charset of that page (default windows-1251; \"none\": UTF-8 without a charset).",
        "NAME");
    opt("set-cookie", "Set a session cookie and log whether later requests send it back.");
    opt("reply-bytes", "Pad every reply body with blanks to N bytes.", "N");
    opt("block-text", "Hand over TEXT (UTF-8, sent as it is) as the block a poll collects.", "TEXT");
    opt("block-file", "Hand over the bytes of FILE as the block a poll collects.", "FILE");
    opt("raw-reply", "Answer every request to PATH with exactly the bytes of FILE (repeatable).",
        "PATH=FILE");
    opt("quiet", "Do not log the requests.");

    // --redirect may come without a status.
    QStringList args = QCoreApplication::arguments();
    // The parser wants a value after --redirect, so a bare one (last, or followed by another
    // option) gets "307" inserted: "--redirect --slow 10" becomes "--redirect 307 --slow 10". The
    // inserted "307" is then skipped as not being "--redirect".
    for (int k = 1; k < args.size(); ++k) {
        if (args[k] == QLatin1String("--redirect") &&
            (k + 1 == args.size() || args[k + 1].startsWith(QLatin1Char('-'))))
            args.insert(k + 1, QStringLiteral("307"));
    }
    parser.process(args);
    if (!parser.positionalArguments().isEmpty())
        die(QStringLiteral("unexpected argument ") + parser.positionalArguments().first());

    StationSim sim;
    // The seed is read before the fleets are added, because addPanels uses it.
    quint32 seed = 1;
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok)
            die(QStringLiteral("--seed wants a number from 0 to 4294967295"));
    }
    // Fleets go in before single panels, so a --panel with a number inside a fleet replaces that
    // generated panel.
    const QStringList fleets = parser.values(QStringLiteral("panels"));
    for (const QString& arg : fleets)
        addPanels(sim, arg, seed);
    const QStringList panels = parser.values(QStringLiteral("panel"));
    for (const QString& arg : panels)
        addPanel(sim, arg);
    // The default panel 1 with password 123456 is added only when neither --panel nor --panels was
    // given.
    if (panels.isEmpty() && fleets.isEmpty())
        sim.addPanel(1, QStringLiteral("123456"));
    if (parser.isSet(QStringLiteral("save"))) {
        const QString dir = parser.value(QStringLiteral("save"));
        // The directory must already exist; it is not created.
        if (!QDir(dir).exists())
            die(QStringLiteral("--save: no directory ") + dir);
        sim.setSaveDir(dir);
    }

    StationFaults f;
    if (parser.isSet(QStringLiteral("no-data")))
        f.noDataReplies = intValue(parser, QStringLiteral("no-data"), 0, 1000000);
    f.noDataForever = parser.isSet(QStringLiteral("no-data-forever"));
    f.refuseQuery = parser.isSet(QStringLiteral("refuse-query"));
    f.closeConnection = parser.isSet(QStringLiteral("close-connection"));
    if (parser.isSet(QStringLiteral("slow")))
        f.slowMs = intValue(parser, QStringLiteral("slow"), 0, 3600000);
    if (parser.isSet(QStringLiteral("redirect"))) {
        // The range 301..308 minus 304..306 leaves exactly 301, 302, 303, 307 and 308.
        f.redirectStatus = intValue(parser, QStringLiteral("redirect"), 301, 308);
        if (f.redirectStatus > 303 && f.redirectStatus < 307)
            die(QStringLiteral("--redirect wants 301, 302, 303, 307 or 308"));
    }
    f.status500 = parser.isSet(QStringLiteral("status-500"));
    f.htmlError = parser.isSet(QStringLiteral("html-error"));
    if (parser.isSet(QStringLiteral("html-charset"))) {
        const QString name = parser.value(QStringLiteral("html-charset"));
        // "none" clears the charset, which makes the page UTF-8 with no charset in Content-Type;
        // any other name must be one QStringEncoder knows.
        if (name == QLatin1String("none")) {
            f.htmlCharset.clear();
        } else if (!QStringEncoder(name.toLatin1().constData()).isValid()) {
            die(QStringLiteral("--html-charset: unknown charset ") + name);
        } else {
            f.htmlCharset = name;
        }
    }
    f.setCookie = parser.isSet(QStringLiteral("set-cookie"));
    // The padding is kept between 1 byte and 1 << 30 = 1073741824 bytes.
    if (parser.isSet(QStringLiteral("reply-bytes")))
        f.replyBytes = intValue(parser, QStringLiteral("reply-bytes"), 1, 1 << 30);
    // Both options fill the same blockText, so only one of them may be given.
    if (parser.isSet(QStringLiteral("block-text")) && parser.isSet(QStringLiteral("block-file")))
        die(QStringLiteral("--block-text and --block-file: one or the other"));
    if (parser.isSet(QStringLiteral("block-text")))
        f.blockText = parser.value(QStringLiteral("block-text")).toStdString();
    if (parser.isSet(QStringLiteral("block-file")))
        f.blockText = fileBytes(QStringLiteral("--block-file"), parser.value(QStringLiteral("block-file")));
    for (const QString& arg : parser.values(QStringLiteral("raw-reply"))) {
        // eq < 1 rejects both a missing '=' (-1) and an empty path (0), as in
        // "/read_config=r.txt". A path given twice keeps the later file.
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        if (eq < 1 || !arg.startsWith(QLatin1Char('/')))
            die(QStringLiteral("--raw-reply wants PATH=FILE with PATH starting with /, not ") + arg);
        f.rawReplies[arg.left(eq).toStdString()] = fileBytes(QStringLiteral("--raw-reply"), arg.mid(eq + 1));
    }
    // Faults are checked against the panels already added, and then all the settings reach the
    // simulator in one setFaults call.
    for (const QString& arg : parser.values(QStringLiteral("fault")))
        addFault(f, sim, arg);
    sim.setFaults(f);
    // The log goes to stderr, so stdout holds only the URL and the password lines.
    if (!parser.isSet(QStringLiteral("quiet")))
        sim.setEcho(stderr);

    int port = 0;
    if (parser.isSet(QStringLiteral("port")))
        port = intValue(parser, QStringLiteral("port"), 0, 65535);

    zorel8z::sim::QuitOnSignal quitOnSignal;
    if (!sim.start(port))
        die(sim.errorString());

    // The URL first: whoever starts the tool reads it before anything else.
    print(stdout, sim.url());
    // The "N PASSWORD" lines are built into one string, written in a single fwrite and flushed, so
    // a reader on a pipe sees them right after the URL instead of waiting on buffered output.
    std::string passwords;
    for (const auto& [number, password] : sim.generatedPasswords())
        passwords += std::to_string(number) + ' ' + password.toStdString() + '\n';
    std::fwrite(passwords.data(), 1, passwords.size(), stdout);
    std::fflush(stdout);
    // The event loop runs until the application quits; the server is then stopped before the
    // simulator is destroyed.
    const int rc = app.exec();
    sim.stop();
    return rc;
}
