/*
 * Holds what every command shares. All output passes through print(), which runs text through
 * terminalText and flushes. Option helpers report a problem string and return false, while usage()
 * throws UsageError instead. Loading and storing pick the .json or .c8z path by extension, with a
 * single lazily built controller for the .c8z form. The book recorder and operation log are
 * function-local statics. The recorder reads the globals set by chooseBook, so chooseBook has to
 * run before anything first reaches bookRecorder(), including a record passed on by the operation
 * log.
 */
#include "cli/Shared.h"

#include "common/Errors.h"
#include "common/Printable.h"
#include "platform/FileAccess.h"
#include "platform/Platform.h"
#include "protocol/ConfigFile.h"
#include "protocol/ConfigJson.h"
#include "protocol/ConfigSave.h"
#include "protocol/OutputTarget.h"
#include "protocol/SaveCheck.h"
#include "protocol/TController.h"

#include <QFile>
#include <QFileInfo>

namespace zorel8z::cli {

namespace {

// Appended to every refuseConfigTarget message.
const QString kForceHint = QStringLiteral("Щоб записати туди все одно, додайте --force.");

// Far more than any password; a stream that never ends (a device) is not read beyond it.
constexpr qint64 kMaxPasswordLine = 256;

// The inner block limits hidden's lifetime to the prompt and the read. The read is bounded by
// kMaxPasswordLine, so an endless stream is not drained. A trailing "\n" and then "\r" are
// stripped, so "abc\r\n" gives "abc".
QByteArray readStdinLine() {
    QByteArray line;
    {
        // Typed at a terminal: asked for, and not shown on the screen.
        const platform::HiddenTyping hidden;
        if (hidden.interactive()) {
            std::fputs("Пароль: ", stderr);
            std::fflush(stderr);
        }
        QFile in;
        // By descriptor: a line read through the C library would end at the first NUL byte.
        if (in.open(0, QIODevice::ReadOnly))
            line = in.readLine(kMaxPasswordLine);
        if (hidden.interactive())
            std::fputs("\n", stderr);
    }
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

const controller::TController& ctl() {
    // Built once on first use and shared by loadConfig and storeConfig for the .c8z form.
    static const controller::TController instance;
    return instance;
}

} // namespace

void print(FILE* to, const QString& text) {
    const QByteArray bytes = terminalText(text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    // Flushed after every write, so stdout and stderr lines keep their order when both go to one
    // terminal or file.
    std::fflush(to);
}

void StderrUi::showMessage(MsgIcon, const QString& text) {
    // Kept so that told() can hand every message to the operation record.
    shown << text;
    print(stderr, text + QLatin1Char('\n'));
}

void usage(const QString& problem) {
    throw UsageError{problem};
}

int Command::usageLine() const {
    return cli::usageLine(QStringLiteral("Використання: zorel8z ") + synopsis);
}

int usageLine(const QString& text) {
    print(stderr, text + QLatin1Char('\n'));
    return kUsage;
}

// A repeated option overwrites its earlier value, and flags store "1". A lone "-" counts as
// positional. A valued option's value is taken as-is even when it starts with '-', as in
// "--password -". Example: ["--port","COM3","x.c8z"] gives values {--port: COM3} and positional
// [x.c8z].
bool parseOptions(const QStringList& args, const QStringList& flags, const QStringList& valued,
                  Options& out) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (flags.contains(a)) {
            out.values[a] = QStringLiteral("1");
        } else if (valued.contains(a)) {
            if (i + 1 >= args.size())
                return false;
            out.values[a] = args[++i];
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return false;
        } else {
            out.positional << a;
        }
    }
    return true;
}

bool intervalOption(const Options& opt, const char* name, int& out, QString& problem) {
    const QString key = QLatin1String(name);
    if (!opt.has(key))
        return true;
    bool ok = false;
    const int value = opt.value(key).toInt(&ok);
    // 24 * 3600 * 1000 = 86400000, one day in milliseconds. A non-number fails through ok being
    // false.
    if (!ok || value < 1 || value > 24 * 3600 * 1000) {
        problem = QStringLiteral("%1: потрібно ціле число мілісекунд від 1 до 86400000, а не \"%2\"")
                      .arg(key, opt.value(key));
        return false;
    }
    out = value;
    return true;
}

bool numberOption(const Options& opt, const QString& name, int lo, int hi, int& out, QString& problem) {
    if (!opt.has(name))
        return true;
    bool ok = false;
    const int v = opt.value(name).toInt(&ok);
    if (!ok || v < lo || v > hi) {
        problem = QStringLiteral("%1: потрібно ціле число від %2 до %3").arg(name).arg(lo).arg(hi);
        return false;
    }
    out = v;
    return true;
}

bool serverOption(const Options& opt, model::StationTarget& target, QString& problem) {
    const QString server = opt.value(QStringLiteral("--server"));
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    bool ok = colon > 0;
    if (ok)
        target.serverPort = server.mid(colon + 1).toInt(&ok);
    if (!ok) {
        problem = QStringLiteral("--server: потрібно IP:PORT");
        return false;
    }
    target.serverIP = server.left(colon);
    return true;
}

bool passwordOption(const Options& opt, QString& password, QString& problem) {
    const QString option = QStringLiteral("--password");
    // The option wins over the environment variable, and only "-" reads standard input.
    if (opt.has(option)) {
        const QString value = opt.value(option);
        password = value == QLatin1String("-") ? QString::fromUtf8(readStdinLine()) : value;
        return true;
    }
    if (qEnvironmentVariableIsSet(kPasswordVariable)) {
        password = qEnvironmentVariable(kPasswordVariable);
        return true;
    }
    problem = QStringLiteral("Не вказано --password (або змінну %1)").arg(QLatin1String(kPasswordVariable));
    return false;
}

bool isJson(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
}

bool isC8z(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("c8z"), Qt::CaseInsensitive) == 0;
}

QString unknownExtension(const QString& path) {
    return QStringLiteral("Невідоме розширення файлу: %1 (потрібно .c8z або .json)").arg(printable(path));
}

bool loadConfig(const QString& path, model::PanelConfig& cfg, Ui& ui) {
    // Any extension other than .json goes to the .c8z reader, which reports its own problems.
    if (!isJson(path))
        return model::openConfigFile(ctl(), path, cfg, ui);
    return model::openConfigJsonFile(path, cfg, ui);
}

bool storeConfig(const QString& path, const model::PanelConfig& cfg, Ui& ui) {
    if (!isJson(path))
        return model::saveConfigFile(ctl(), path, cfg, ui);
    return model::saveConfigJsonFile(path, cfg, ui);
}

bool printJson(const model::PanelConfig& cfg, Ui& ui) {
    const QString refusal = model::jsonRefusal(cfg);
    if (!refusal.isEmpty()) {
        ui.showMessage(MsgIcon::Error, refusal);
        return false;
    }
    print(stdout, QString::fromUtf8(model::configToJson(cfg)));
    return true;
}

QString refuseConfigTarget(const QString& target, const QStringList& inputs, Ui& ui) {
    // An empty return means the target may be written.
    const QString refusal = model::configurationTargetRefusal(target, inputs);
    if (refusal.isEmpty())
        return QString();
    const QString text =
        texts::kCannotSaveFile + QStringLiteral("\r\n") + refusal + QStringLiteral("\r\n") + kForceHint;
    ui.showMessage(MsgIcon::Error, text);
    return text;
}

bool refuseNonFileTarget(const QString& target, Ui& ui) {
    if (!model::isSpecialFile(target))
        return false;
    ui.showMessage(MsgIcon::Error,
                   texts::kCannotSaveFile + QStringLiteral("\r\n") + model::files::kNotRegularFile);
    return true;
}

namespace {
// Read only once, when bookRecorder() first builds its static recorder. Later chooseBook calls do
// not move it.
QString g_bookOption;
QString g_operator;
} // namespace

void chooseBook(const QString& location, const QString& operatorName) {
    g_bookOption = location;
    g_operator = operatorName;
}

book::Recorder& bookRecorder() {
    static book::Recorder recorder(book::Book::choose(g_bookOption), g_operator);
    return recorder;
}

book::Book* openBook() {
    QString error;
    book::Book* b = bookRecorder().book(&error);
    if (!b)
        print(stderr, error + QLatin1Char('\n'));
    return b;
}

records::OperationLog& operationLog() {
    // Built once. Its messages go to stderr, and each record is also handed to the book recorder.
    static records::OperationLog log = [] {
        records::OperationLog l([](const QString& text) { print(stderr, text + QLatin1Char('\n')); });
        // Every read and write lands in the book's history too; a book that cannot be reached is
        // said once and never stops the command.
        l.setSink(
            [](const journal::Record& r, const model::PanelConfig* cfg) { return bookRecorder()(r, cfg); });
        return l;
    }();
    return log;
}

int failureExit(const Outcome& outcome) {
    // unanswered() picks kNoAnswer (3). Every other failure is kRefused (1).
    return outcome.unanswered() ? kNoAnswer : kRefused;
}

} // namespace zorel8z::cli
