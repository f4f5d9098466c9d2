/*
 * Drives one panel through a station. It reads the panel's four station blocks one at a time. For
 * a change, it applies a template, writes the blocks that would differ, then reads them back to
 * verify. start() fills the to-do list and calls next(), which gives one command per page. Each
 * command's ended signal reaches onEnded(), which either queues next() again or ends the job
 * through finish(). The phase (Reading, Writing, Verifying) decides what next() does when the list
 * runs empty.
 */
#include "jobs/PanelJob.h"

#include "book/Book.h"
#include "rules/ConfigCompare.h"
#include "rules/RemoteMode.h"
#include "transport/HttpClient.h"

#include <QTimer>

namespace zorel8z::jobs {

namespace {

// One row per Result, giving the stable key used in JSON reports; resultKey and resultFromKey
// search it in opposite directions.
const std::vector<std::pair<Result, const char*>> kKeys = {
    {Result::Read, "read"},
    {Result::Written, "written"},
    {Result::Unchanged, "unchanged"},
    {Result::WouldChange, "would-change"},
    {Result::Differs, "differs"},
    {Result::Unreachable, "unreachable"},
    {Result::WrongPassword, "wrong-password"},
    {Result::StationError, "station-error"},
    {Result::Broken, "broken"},
    {Result::Refused, "refused"},
    {Result::NoPassword, "no-password"},
    {Result::NotReached, "not-reached"},
};

// A panel's differing fields, within the pages given.
QStringList changedFields(const model::PanelConfig& before, const model::PanelConfig& after,
                          const std::vector<rules::Page>& pages) {
    return compare::changedFieldNames(
        compare::onlyPages(compare::compareConfigs(before, after, rules::Mode::Remote), pages));
}

} // namespace

// What the panel's commands say goes into the result, never into a box.
class PanelJob::QuietUi : public Ui {
  public:
    // Messages are kept in order; they are joined with line breaks when a command fails and
    // cleared after each block that succeeds.
    void showMessage(MsgIcon, const QString& text) override { told << text; }
    QStringList told;
};

QString resultKey(Result r) {
    for (const auto& k : kKeys)
        if (k.first == r)
            return QLatin1String(k.second);
    // A value missing from kKeys gives an empty key.
    return QString();
}

std::optional<Result> resultFromKey(const QString& key) {
    for (const auto& k : kKeys)
        if (key == QLatin1String(k.second))
            return k.first;
    // An unknown key gives no result, which readReport treats as a bad record.
    return std::nullopt;
}

QString resultText(Result r, int code) {
    switch (r) {
    case Result::Read:
        return QStringLiteral("зчитано");
    case Result::Written:
        return QStringLiteral("записано і перевірено");
    case Result::Unchanged:
        return QStringLiteral("без змін");
    case Result::WouldChange:
        return QStringLiteral("буде змінено");
    case Result::Differs:
        return QStringLiteral("записано, але зчитане відрізняється");
    case Result::Unreachable:
        return QStringLiteral("недоступний");
    case Result::WrongPassword:
        return QStringLiteral("невірний пароль");
    case Result::StationError:
        return QStringLiteral("помилка ПЦС %1").arg(code);
    case Result::Broken:
        return QStringLiteral("пошкоджена відповідь");
    case Result::Refused:
        return QStringLiteral("відхилено перевірками");
    case Result::NoPassword:
        return QStringLiteral("немає пароля");
    case Result::NotReached:
        return QStringLiteral("не розпочато");
    }
    return QString();
}

bool succeeded(Result r) {
    // Unchanged and WouldChange count as success: nothing failed, even though nothing was written.
    return r == Result::Read || r == Result::Written || r == Result::Unchanged || r == Result::WouldChange;
}

std::vector<rules::Page> stationPages() {
    // This order is the order in which blocks are read, and the order in which changed pages are
    // written and verified.
    return {rules::Page::Network, rules::Page::Users, rules::Page::Zones, rules::Page::Params};
}

PanelJob::PanelJob(Settings settings, std::unique_ptr<remote::HttpClient> http, std::optional<Change> change,
                   QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_http(std::move(http)), m_change(std::move(change)),
      m_ui(std::make_unique<QuietUi>()) {
    m_result.panel = m_settings.target.panel;
    remote::switchToRemote(m_cfg, m_state);
    m_state.station = m_settings.target;
    // The configuration names the panel as the station knows it: a write of block 1 never renumbers it.
    m_cfg.numPPK = m_settings.target.panel;
    // Created before the commands, which hold references to the watchdog, the client, the UI, the
    // configuration and the state.
    m_watchdog = std::make_unique<usb::CommandWatchdog>(m_state, *m_ui, m_settings.watchdogMs);
    m_commands = std::make_unique<remote::RemoteCommands>(m_cfg, m_state, *m_http, *m_ui, *m_watchdog,
                                                          m_settings.timings);
    connect(m_commands.get(), &remote::RemoteCommands::ended, this, &PanelJob::onEnded);
}

PanelJob::~PanelJob() {
    // The commands refer to the watchdog, the client and the record: they go first.
    m_commands.reset();
    // The watchdog goes only after the commands that refer to it.
    m_watchdog.reset();
}

void PanelJob::start() {
    m_clock.start();
    m_todo = stationPages();
    m_phase = Phase::Reading;
    next();
}

// Start::Ignored is retried every 5 ms until the command starts or is refused. Any other answer
// that is not Started ends the job as Refused, with the collected messages.
void PanelJob::give(bool write) {
    const Start started = write ? m_commands->writeCommand() : m_commands->readCommand();
    if (started == Start::Started)
        return;
    if (started == Start::Ignored) {
        // The client still holds the last request's end for a moment: ask again shortly.
        QTimer::singleShot(5, this, [this, write] { give(write); });
        return;
    }
    m_result.message = m_ui->told.join(QLatin1Char('\n'));
    finish(Result::Refused);
}

void PanelJob::next() {
    if (m_done)
        return;
    if (m_todo.empty()) {
        if (m_phase == Phase::Reading) {
            // m_cfg now holds what the reads filled in; it is kept as the panel's state before any
            // change.
            m_read = m_cfg;
            if (!m_change) {
                m_result.config = m_read;
                m_result.hasConfig = true;
                finish(Result::Read);
                return;
            }
            m_wanted = m_read;
            // The template goes onto a copy, so m_read stays the base for the comparisons below.
            book::applyTemplate(m_wanted, m_change->templateConfig, m_change->pages);
            // Only the pages the template carries and the station can take, and of those the ones
            // that would change.
            for (rules::Page p : stationPages()) {
                const bool carried =
                    std::find(m_change->pages.begin(), m_change->pages.end(), p) != m_change->pages.end();
                // Example: template pages {Users, Zones} with only Zones differing give m_todo
                // {Zones}; the order always follows stationPages().
                if (carried && !changedFields(m_read, m_wanted, {p}).isEmpty())
                    m_todo.push_back(p);
            }
            m_result.changed = changedFields(m_read, m_wanted, m_todo);
            // The result's configuration is the one read, that is, the panel before any write.
            m_result.config = m_read;
            m_result.hasConfig = true;
            if (m_todo.empty()) {
                finish(Result::Unchanged);
                return;
            }
            if (m_change->dryRun) {
                finish(Result::WouldChange);
                return;
            }
            m_phase = Phase::Writing;
            m_written = m_todo;
            // m_written keeps the pages for the read-back, and m_cfg becomes the wanted
            // configuration so that the write commands send it.
            m_cfg = m_wanted;
        } else if (m_phase == Phase::Writing) {
            m_phase = Phase::Verifying;
            // Verifying re-reads the same pages, and those reads overwrite m_cfg with what the
            // panel now holds.
            m_todo = m_written;
        } else {
            // Compares the wanted configuration with the one read back, on the written pages only.
            // No difference means Written; any difference means Differs, and those field names
            // replace the planned list.
            const QStringList differ = changedFields(m_wanted, m_cfg, m_written);
            m_result.config = m_wanted;
            m_result.hasConfig = true;
            if (differ.isEmpty()) {
                finish(Result::Written);
            } else {
                m_result.changed = differ;
                finish(Result::Differs);
            }
            return;
        }
    }
    // The page at the front becomes the state's open page before its command is given; only the
    // Writing phase gives write commands.
    m_state.openPage = m_todo.front();
    m_todo.erase(m_todo.begin());
    give(m_phase == Phase::Writing);
}

Result PanelJob::failure(const Outcome& outcome) const {
    switch (outcome.kind) {
    case Outcome::Kind::NoAccess:
        return Result::WrongPassword;
    case Outcome::Kind::StationError:
        return Result::StationError;
    case Outcome::Kind::BrokenFrame:
    case Outcome::Kind::BadReply:
        return Result::Broken;
    // Every outcome kind not listed above counts as Unreachable.
    default:
        return Result::Unreachable;
    }
}

void PanelJob::onEnded(const Outcome& outcome) {
    if (m_done)
        return;
    // Writing expects Written; Reading and Verifying both expect Read.
    const bool ok = m_phase == Phase::Writing ? outcome.kind == Outcome::Kind::Written
                                              : outcome.kind == Outcome::Kind::Read;
    if (!ok) {
        m_result.message = m_ui->told.join(QLatin1Char('\n'));
        finish(failure(outcome), outcome.code);
        return;
    }
    // Cleared so that a later failure reports only the messages of its own block.
    m_ui->told.clear();
    // The next block once this one's command has let go of the client.
    QMetaObject::invokeMethod(this, &PanelJob::next, Qt::QueuedConnection);
}

void PanelJob::finish(Result result, int code) {
    // The job finishes once only; later calls, and any onEnded() or next() after that, do nothing.
    if (m_done)
        return;
    m_done = true;
    m_result.result = result;
    m_result.code = code;
    // Seconds since start(): 2450 ms elapsed gives 2.45.
    m_result.seconds = double(m_clock.elapsed()) / 1000.0;
    emit finished(m_result);
}

} // namespace zorel8z::jobs
