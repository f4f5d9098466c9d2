/*
 * Runs one read or write job per target panel through a single station, with at most
 * Settings::jobs PanelJobs alive at once. The file also parses panel lists and records and reports
 * the outcomes. start() and every finished panel call fill(), which starts jobs in target order up
 * to the limit. Each result is stored at its target's index, so results() keeps target order
 * whatever order panels end in. done() is emitted once, when nothing is running and nothing more
 * will start.
 */
#include "jobs/Fleet.h"

#include "book/Book.h"
#include "records/Journal.h"
#include "records/OperationLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace zorel8z::jobs {

namespace texts {
const QString kBadPanelList =
    QStringLiteral("Список ППК: номери від 1 до 65535 і проміжки через кому, наприклад 1201-1250,1305");
const QString kBadReport = QStringLiteral("Це не звіт завдання: %1");
} // namespace texts

namespace {
// A list longer than any station serves is a typing mistake, not a job.
constexpr int kMostPanels = 65535;
} // namespace

// Each comma-separated item is one number or a lo-hi range, with spaces allowed around the parts.
// A number that repeats across items keeps its first place: "3-5,4,1" gives 3, 4, 5, 1. An empty
// text, an empty item as in "1,,2", "5-3", "0" or "70000" all fail.
bool parsePanelList(const QString& text, std::vector<int>& panels, QString& problem) {
    std::vector<int> out;
    QSet<int> seen;
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        const int dash = item.indexOf(QLatin1Char('-'));
        bool okLo = false;
        bool okHi = false;
        const int lo = (dash < 0 ? item : item.left(dash)).trimmed().toInt(&okLo);
        const int hi = dash < 0 ? lo : item.mid(dash + 1).trimmed().toInt(&okHi);
        // Without a dash the single number is both ends, so its parse result counts for both.
        if (dash < 0)
            okHi = okLo;
        if (!okLo || !okHi || lo < 1 || hi > kMostPanels || lo > hi) {
            problem = texts::kBadPanelList;
            return false;
        }
        for (int n = lo; n <= hi; ++n)
            if (!seen.contains(n)) {
                seen.insert(n);
                out.push_back(n);
            }
    }
    // `panels` is assigned only after every item has parsed, so a failure leaves it as it was.
    panels = out;
    return true;
}

Fleet::Fleet(Settings settings, std::vector<Target> targets, MakeClient makeClient, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_targets(std::move(targets)),
      m_makeClient(std::move(makeClient)) {
    // Registered so that PanelResult can be carried by queued signal connections.
    qRegisterMetaType<PanelResult>();
    // Each target gets its row from the start, holding its panel number, so a panel that never
    // starts still appears in results().
    m_results.resize(m_targets.size());
    for (size_t k = 0; k < m_targets.size(); ++k)
        m_results[k].panel = m_targets[k].panel;
    // A jobs value of 0 or below would let fill() start nothing, so it is raised to 1.
    m_settings.jobs = std::max(1, m_settings.jobs);
}

Fleet::~Fleet() = default;

void Fleet::start() {
    fill();
    // If nothing started (no targets, or cancel() came first), no panel will finish to emit
    // done(), so it is emitted here.
    if (m_running == 0 && !m_done) {
        m_done = true;
        emit done();
    }
}

void Fleet::cancel() {
    m_cancelled = true;
    // While panels are still running, done() comes from onPanelFinished() when the last of them
    // ends.
    if (m_running == 0 && !m_done) {
        m_done = true;
        emit done();
    }
}

void Fleet::fill() {
    while (!m_cancelled && m_running < size_t(m_settings.jobs) && m_next < m_targets.size()) {
        // The index is taken and m_next advanced before the job starts. A job can finish inside
        // start() and re-enter fill() through onPanelFinished(), and the early advance stops it
        // reusing this index.
        const size_t index = m_next++;
        PanelJob::Settings s;
        s.target.serverIP = m_settings.serverIP;
        s.target.serverPort = m_settings.serverPort;
        s.target.panel = m_targets[index].panel;
        s.target.password = m_targets[index].password;
        s.timings = m_settings.timings;
        s.watchdogMs = m_settings.watchdogMs;
        // The job is a child of the Fleet and gets its own client from m_makeClient, so panels
        // running at the same time share no client.
        auto* job = new PanelJob(s, m_makeClient(), m_settings.change, this);
        connect(job, &PanelJob::finished, this, [this, job, index](const PanelResult& r) {
            // Storing by index keeps results in target order.
            m_results[index] = r;
            onPanelFinished(job, r);
        });
        // Counted before start() for the same reason as m_next: a finish inside start() decrements
        // m_running at once.
        ++m_running;
        emit panelStarted(s.target.panel);
        job->start();
    }
}

void Fleet::onPanelFinished(PanelJob* job, const PanelResult& result) {
    --m_running;
    ++m_finished;
    // The job may still be inside its commands' signal: it goes once they are done with it.
    job->deleteLater();
    emit panelFinished(result);
    fill();
    // Example with 3 targets and jobs 2: the third panel starts when the first ends; when the
    // other two have ended, m_next is 3 and m_running 0, so done() is emitted.
    if (m_running == 0 && (m_cancelled || m_next >= m_targets.size()) && !m_done) {
        m_done = true;
        emit done();
    }
}

QString recordInBook(book::Book& book, const records::Link& link, PanelResult& result, bool write) {
    // These outcomes changed nothing on the station or never reached it, so nothing is recorded
    // and no problem is returned.
    if (result.result == Result::NotReached || result.result == Result::Unchanged ||
        result.result == Result::WouldChange)
        return {};
    book::NewEntry e;
    e.panel = result.panel;
    e.link = link.text();
    e.block = QStringLiteral("1-4");
    e.operation = write ? journal::op::kWrite : journal::op::kRead;
    // Success maps to ok, a write whose read-back differs to not-verified, and every other outcome
    // to failed.
    e.outcome = succeeded(result.result)           ? journal::outcome::kOk
                : result.result == Result::Differs ? journal::outcome::kNotVerified
                                                   : journal::outcome::kFailed;
    e.message = result.message;
    e.changed = result.changed;
    // A configuration is stored only when the job holds one and either succeeded or wrote with
    // differences. The pointer refers into `result`, which outlives the addEntry() call.
    e.config = result.hasConfig && (succeeded(result.result) || result.result == Result::Differs)
                   ? &result.config
                   : nullptr;
    // The laptop's journal names the operation too, as it does every single read and write.
    journal::Record line;
    // The journal line's time is the entry's time with its milliseconds removed.
    line.time = e.time.addMSecs(-e.time.time().msec());
    line.operation = e.operation;
    line.link = e.link;
    line.panel = records::panelKey(link, QString());
    line.block = e.block;
    line.outcome = e.outcome;
    line.message = e.message;
    line.changed = e.changed;
    QString journalProblem;
    // The journal line is appended before the book entry. Its problem is returned only when the
    // book succeeds; a book failure takes precedence.
    journal::Journal().append(line, &journalProblem);
    const book::Result r = book.addEntry(e, &result.history);
    if (!r.ok())
        return r.message;
    return journalProblem;
}

QByteArray reportJson(const Report& report) {
    QJsonArray panels;
    for (const PanelResult& p : report.panels) {
        QJsonObject o{{QStringLiteral("panel"), p.panel}, {QStringLiteral("outcome"), resultKey(p.result)}};
        if (p.result == Result::StationError)
            o.insert(QStringLiteral("code"), p.code);
        // Duration is rounded to tenths: 12.34 s gives qRound(123.4) = 123, so 12.3. A panel that
        // never started gets no duration.
        if (p.result != Result::NotReached)
            o.insert(QStringLiteral("seconds"), qRound(p.seconds * 10) / 10.0);
        if (!p.message.isEmpty())
            o.insert(QStringLiteral("message"), p.message);
        if (!p.changed.isEmpty())
            o.insert(QStringLiteral("changed"), QJsonArray::fromStringList(p.changed));
        if (p.history)
            o.insert(QStringLiteral("history"), p.history);
        panels.append(o);
    }
    QJsonObject summary;
    // The summary counts each outcome key: two reads and one unreachable panel give {"read": 2,
    // "unreachable": 1}.
    for (const PanelResult& p : report.panels) {
        const QString key = resultKey(p.result);
        summary.insert(key, summary.value(key).toInt() + 1);
    }
    QJsonObject root{{QStringLiteral("operation"), report.operation},
                     {QStringLiteral("server"), report.server},
                     {QStringLiteral("started"), report.started.toString(Qt::ISODate)},
                     {QStringLiteral("finished"), report.finished.toString(Qt::ISODate)},
                     {QStringLiteral("interrupted"), report.interrupted},
                     {QStringLiteral("summary"), summary},
                     {QStringLiteral("panels"), panels}};
    if (!report.templateName.isEmpty())
        root.insert(QStringLiteral("template"), report.templateName);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Fails as a whole, leaving `report` unchanged, when there is no panels array or when any record
// lacks a number in 1..65535 or a known outcome key. Of each record only panel, outcome, code and
// history are taken.
bool readReport(const QByteArray& json, Report& report, QString& problem) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull() || !doc.isObject()) {
        problem = texts::kBadReport.arg(error.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    const QJsonValue panels = root.value(QStringLiteral("panels"));
    if (!panels.isArray()) {
        problem = texts::kBadReport.arg(QStringLiteral("немає \"panels\""));
        return false;
    }
    Report out;
    out.operation = root.value(QStringLiteral("operation")).toString();
    out.server = root.value(QStringLiteral("server")).toString();
    out.templateName = root.value(QStringLiteral("template")).toString();
    out.interrupted = root.value(QStringLiteral("interrupted")).toBool();
    for (const QJsonValue& v : panels.toArray()) {
        const QJsonObject o = v.toObject();
        const int panel = o.value(QStringLiteral("panel")).toInt();
        const std::optional<Result> r = resultFromKey(o.value(QStringLiteral("outcome")).toString());
        if (panel < 1 || panel > kMostPanels || !r) {
            problem = texts::kBadReport.arg(QStringLiteral("запис ППК без номера або результату"));
            return false;
        }
        PanelResult p;
        p.panel = panel;
        p.result = *r;
        p.code = o.value(QStringLiteral("code")).toInt();
        p.history = o.value(QStringLiteral("history")).toInteger();
        out.panels.push_back(p);
    }
    report = out;
    return true;
}

} // namespace zorel8z::jobs
