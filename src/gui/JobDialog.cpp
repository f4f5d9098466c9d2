/*
 * Runs one job over a list of panels and shows one table row per panel as the job goes. A
 * jobs::Fleet does the work: its panelStarted, panelFinished and done signals move rows from
 * queued to running to ended, while a one-second timer advances the seconds of running rows.
 * m_rows maps a panel number to its row, and m_results, m_running, m_clocks and m_bookProblems are
 * parallel vectors indexed by that row. The caller must call start() after construction. Closing
 * while the job runs asks first, then cancels and closes only when done arrives; once the job is
 * over its report can be saved as JSON.
 */
#include "JobDialog.h"

#include "DialogSupport.h"
#include "Shell.h"

#include "common/Printable.h"
#include "platform/FileAccess.h"
#include "protocol/ConfigFile.h"
#include "protocol/ConfigJson.h"
#include "protocol/OutputTarget.h"
#include "protocol/TController.h"
#include "records/OperationLog.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zorel8z::gui {

namespace {

// Column indices in the order of the header labels set in the constructor.
enum Column { kPanelColumn, kStateColumn, kSecondsColumn, kDetailsColumn };

// One decimal place. Example: 12 gives "12.0" and 2.34 gives "2.3".
QString seconds(double s) {
    return QString::number(s, 'f', 1);
}

// "read" gets a fixed title. "dry-run" gets its own title, and any other operation gets the write
// title; both put the template name in %1.
QString title(const QString& operation, const QString& templateName) {
    if (operation == QLatin1String("read"))
        return texts::kJobReadTitle;
    return (operation == QLatin1String("dry-run") ? texts::kJobDryRunTitle : texts::kJobWriteTitle)
        .arg(templateName);
}

} // namespace

JobDialog::JobDialog(Job job, jobs::Fleet::MakeClient makeClient, Record record, Shell& shell,
                     QWidget* parent)
    : QDialog(parent), m_job(std::move(job)), m_record(std::move(record)), m_shell(shell), m_ticker(this) {
    dialogs::setUp(this, QStringLiteral("dlgJob"), title(m_job.operation, m_job.templateName));
    auto* layout = new QVBoxLayout(this);
    // %2 is settings.jobs, the count the label shows as the most panels run at once.
    auto* server = new QLabel(
        QStringLiteral("ПЦС %1, одночасно до %2 ППК")
            .arg(records::Link::station(m_job.settings.serverIP, m_job.settings.serverPort, 0).server +
                 QLatin1Char(':') + QString::number(m_job.settings.serverPort))
            .arg(m_job.settings.jobs));
    server->setObjectName(QStringLiteral("lblJobServer"));
    layout->addWidget(server);
    m_table = new QTreeWidget;
    m_table->setObjectName(QStringLiteral("tvJob"));
    m_table->setRootIsDecorated(false);
    m_table->setHeaderLabels({QStringLiteral("№ ППК"), QStringLiteral("Стан"), QStringLiteral("Час, с"),
                              QStringLiteral("Подробиці")});
    layout->addWidget(m_table, 1);
    m_progress = new QLabel;
    m_progress->setObjectName(QStringLiteral("lblJobProgress"));
    layout->addWidget(m_progress);

    auto* row = new QHBoxLayout;
    m_cancelButton = dialogs::button(QStringLiteral("btnJobCancel"), texts::kCancel);
    m_reportButton = dialogs::button(QStringLiteral("btnJobReport"), QStringLiteral("Зберегти звіт…"));
    m_closeButton = dialogs::button(QStringLiteral("btnJobClose"), texts::kClose);
    row->addWidget(m_cancelButton);
    row->addWidget(m_reportButton);
    row->addStretch(1);
    row->addWidget(m_closeButton);
    layout->addLayout(row);

    // Every per-row vector gets one slot per entry of m_job.panels, in that order, which is also
    // the table's row order. A panel listed twice maps to its last row in m_rows.
    const size_t count = m_job.panels.size();
    m_results.resize(count);
    m_running.assign(count, false);
    m_clocks.resize(count);
    m_bookProblems.resize(count);
    for (size_t k = 0; k < count; ++k) {
        m_results[k].panel = m_job.panels[k];
        m_rows[m_job.panels[k]] = k;
        // Each row starts as queued, with empty seconds and details.
        auto* item = new QTreeWidgetItem(m_table, {QString::number(m_job.panels[k]), texts::kJobQueued});
        item->setTextAlignment(kPanelColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(kSecondsColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_table->header()->setStretchLastSection(true);
    m_table->resizeColumnToContents(kPanelColumn);
    m_table->setColumnWidth(kStateColumn, 230);

    // The fleet works from settings and targets; the rows come from panels, so a result for a
    // panel with no row is dropped.
    m_fleet = std::make_unique<jobs::Fleet>(m_job.settings, m_job.targets, std::move(makeClient));
    connect(m_fleet.get(), &jobs::Fleet::panelStarted, this, &JobDialog::onStarted);
    connect(m_fleet.get(), &jobs::Fleet::panelFinished, this, &JobDialog::onFinished);
    connect(m_fleet.get(), &jobs::Fleet::done, this, &JobDialog::onDone);
    connect(m_cancelButton, &QPushButton::clicked, this, &JobDialog::onCancel);
    connect(m_reportButton, &QPushButton::clicked, this, &JobDialog::onSaveReport);
    connect(m_closeButton, &QPushButton::clicked, this, &JobDialog::reject);
    // The seconds of the panels under way move on while they wait for the station.
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &JobDialog::tick);
    m_reportButton->setEnabled(false);
    refreshProgress();
    resize(760, 460);
}

JobDialog::~JobDialog() {
    // A job still under way (its window going away) ends here: its requests are dropped, and nothing
    // it does any more reaches this dialog.
    if (m_fleet)
        m_fleet->disconnect(this);
    // Reset inside the body, so the fleet is destroyed while the dialog's other members still
    // exist.
    m_fleet.reset();
}

void JobDialog::start() {
    m_started = QDateTime::currentDateTime();
    // Refused panels are finished before the fleet starts, so they are recorded and shown first.
    // Each is taken by value so it can be moved into its row.
    for (jobs::PanelResult r : m_job.refused)
        finishRow(std::move(r));
    m_ticker.start();
    m_fleet->start();
}

void JobDialog::onStarted(int panel) {
    const auto at = m_rows.find(panel);
    // A panel with no row is ignored.
    if (at == m_rows.end())
        return;
    m_running[at->second] = true;
    // This clock feeds the running seconds shown by showRow and tick.
    m_clocks[at->second].start();
    showRow(at->second);
}

void JobDialog::onFinished(const jobs::PanelResult& result) {
    finishRow(result);
    refreshProgress();
}

void JobDialog::finishRow(jobs::PanelResult result) {
    const auto at = m_rows.find(result.panel);
    if (at == m_rows.end())
        return;
    const size_t row = at->second;
    // When m_record is set, it returns a problem text for the result (empty when there is none),
    // and recorded is emitted for every result that reaches this point, refused ones included. The
    // result is recorded before it is moved into m_results.
    if (m_record) {
        m_bookProblems[row] = m_record(result);
        emit recorded();
    }
    m_running[row] = false;
    m_results[row] = std::move(result);
    showRow(row);
}

// A running row shows whole seconds from its clock. An ended row shows the result text, seconds to
// a tenth and the details. A row still NotReached keeps "queued" until the job is over; then it is
// shown as not reached, with no seconds.
void JobDialog::showRow(size_t row) {
    QTreeWidgetItem* item = m_table->topLevelItem(int(row));
    const jobs::PanelResult& r = m_results[row];
    if (m_running[row]) {
        item->setText(kStateColumn, texts::kJobRunning);
        item->setText(kSecondsColumn, QString::number(m_clocks[row].elapsed() / 1000));
        return;
    }
    const bool ended = r.result != jobs::Result::NotReached || m_over;
    if (!ended)
        return;
    item->setText(kStateColumn, jobs::resultText(r.result, r.code));
    item->setText(kSecondsColumn, r.result == jobs::Result::NotReached ? QString() : seconds(r.seconds));
    QString details;
    // The changed list wins over the message; the message is shown only for a result that did not
    // succeed, with runs of whitespace collapsed. Example: changed [a, b] and book problem x give
    // "a; b — " followed by kJobNotInBook filled with x.
    if (!r.changed.isEmpty())
        details = r.changed.join(QStringLiteral("; "));
    else if (!jobs::succeeded(r.result))
        details = r.message.simplified();
    if (!m_bookProblems[row].isEmpty())
        details += (details.isEmpty() ? QString() : QStringLiteral(" — ")) +
                   texts::kJobNotInBook.arg(m_bookProblems[row].simplified());
    item->setText(kDetailsColumn, details);
    item->setToolTip(kDetailsColumn, details);
}

void JobDialog::tick() {
    // Only running rows are redrawn; the others keep their last text.
    for (size_t row = 0; row < m_running.size(); ++row)
        if (m_running[row])
            showRow(row);
}

void JobDialog::onDone() {
    // m_over is set first so that the showRow and refreshProgress calls below show the final
    // state.
    m_over = true;
    m_finished = QDateTime::currentDateTime();
    m_ticker.stop();
    // The panels the job never began come out of it as such.
    for (const jobs::PanelResult& r : m_fleet->results()) {
        const auto at = m_rows.find(r.panel);
        // Only the fleet's NotReached results are copied in; every other row keeps what
        // panelFinished put there.
        if (at != m_rows.end() && r.result == jobs::Result::NotReached) {
            m_running[at->second] = false;
            m_results[at->second] = r;
        }
    }
    for (size_t row = 0; row < m_results.size(); ++row)
        showRow(row);
    refreshProgress();
    // A close was asked for and confirmed while the job ran. It happens now, then the stored
    // callback runs.
    if (m_closing) {
        QDialog::reject();
        if (m_closed)
            m_closed();
    }
}

void JobDialog::onCancel() {
    // Ignored once the job is over; refreshProgress also disables the button then and after a
    // cancel.
    if (m_over)
        return;
    m_fleet->cancel();
    refreshProgress();
}

void JobDialog::refreshProgress() {
    size_t ended = 0;
    size_t good = 0;
    size_t notReached = 0;
    // Rows that are not NotReached count as ended, and the ones that succeeded count as good.
    // NotReached counts only once the job is over. Example: 5 panels, 3 ended, 2 good, over: good
    // 2, with errors 1, not started 2.
    for (size_t row = 0; row < m_results.size(); ++row) {
        const jobs::PanelResult& r = m_results[row];
        if (r.result == jobs::Result::NotReached) {
            notReached += m_over ? 1 : 0;
            continue;
        }
        ++ended;
        good += jobs::succeeded(r.result) ? 1 : 0;
    }
    const size_t total = m_results.size();
    if (m_over) {
        m_progress->setText(
            QStringLiteral("%1: успішно %2, з помилками %3, не розпочато %4")
                .arg(m_fleet->cancelled() ? QStringLiteral("Скасовано") : QStringLiteral("Завершено"))
                .arg(good)
                .arg(ended - good)
                .arg(notReached));
    } else if (m_fleet->cancelled()) {
        m_progress->setText(QStringLiteral("Скасовано: нові ППК не починаються, розпочаті завершуються "
                                           "(готово %1 з %2)…")
                                .arg(ended)
                                .arg(total));
    } else {
        m_progress->setText(QStringLiteral("Виконується: готово %1 з %2").arg(ended).arg(total));
    }
    m_cancelButton->setEnabled(!m_over && !m_fleet->cancelled());
    m_reportButton->setEnabled(m_over);
    // Close stays disabled while a confirmed close waits for the job to end.
    m_closeButton->setEnabled(!m_closing);
}

void JobDialog::onSaveReport() {
    if (!m_over)
        return;
    const QString path =
        m_shell.askSavePath(texts::kJobReportFilter, texts::kJobReportName, QStringLiteral("json"));
    // An empty path ends here and nothing is written.
    if (path.isEmpty())
        return;
    jobs::Report report;
    report.operation = m_job.operation;
    report.server = records::Link::station(m_job.settings.serverIP, m_job.settings.serverPort, 0).server +
                    QLatin1Char(':') + QString::number(m_job.settings.serverPort);
    report.templateName = m_job.templateName;
    report.started = m_started;
    report.finished = m_finished;
    report.interrupted = m_fleet->cancelled();
    report.panels = m_results;
    QString error;
    // A report is JSON, as a configuration may be: a configuration picked by mistake is never replaced.
    if (model::holdsConfiguration(path))
        error = model::files::kTargetHoldsConfiguration.arg(printable(QDir::toNativeSeparators(path)));
    else
        model::writeFileSafely(path, jobs::reportJson(report), error, model::NewFileMode::AsTheSystemSays);
    if (!error.isEmpty())
        m_shell.showMessage(MsgIcon::Error, texts::kJobReportFailed + error);
}

// Every reject, from the Close button or from Escape, goes through askToClose, so a running job is
// never closed without the question.
void JobDialog::reject() {
    askToClose();
}

// When the job is over, the dialog closes at once and closed runs. While a close is already
// pending, a new request is ignored and its callback is dropped. Otherwise the user is asked. On
// stop, the callback is stored, m_closing is set and the job is cancelled, and onDone later closes
// and calls it. m_closing and m_over are checked again inside the answer because either may have
// changed before it came.
void JobDialog::askToClose(std::function<void()> closed) {
    if (m_over) {
        QDialog::reject();
        if (closed)
            closed();
        return;
    }
    if (m_closing)
        return;
    dialogs::ask(
        this, texts::kJobCloseAsk, texts::kJobStop,
        [this, closed = std::move(closed)] {
            if (m_closing)
                return;
            m_closed = closed;
            if (m_over) {
                QDialog::reject();
                if (m_closed)
                    m_closed();
                return;
            }
            m_closing = true;
            m_fleet->cancel();
            refreshProgress();
        },
        texts::kJobGoOn);
}

} // namespace zorel8z::gui

// The texts declared in JobDialog.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kJobReadTitle = QStringLiteral("Зчитування вибраних ППК");
const QString kJobWriteTitle = QStringLiteral("Шаблон «%1» для вибраних ППК");
const QString kJobDryRunTitle = QStringLiteral("Шаблон «%1» для вибраних ППК: лише зміни");
const QString kJobQueued = QStringLiteral("черга");
const QString kJobRunning = QStringLiteral("виконується");
const QString kJobCloseAsk = QStringLiteral("Завдання ще виконується. Скасувати його? Нові ППК не почнуться; "
                                            "вікно закриється, щойно розпочаті завершаться.");
const QString kJobStop = QStringLiteral("Скасувати завдання");
const QString kJobGoOn = QStringLiteral("Продовжити");
const QString kJobReportFilter = QStringLiteral("JSON (*.json)");
const QString kJobReportName = QStringLiteral("Звіт завдання.json");
// Ends with \r\n so the error text appended in onSaveReport starts on its own line.
const QString kJobReportFailed = QStringLiteral("Не вдалося зберегти звіт\r\n");
const QString kJobNotInBook = QStringLiteral("не записано в книгу: %1");
const QString kNoJobPassword =
    QStringLiteral("Немає пароля ППК: збережіть його в книзі або введіть пароль віддаленого конфігурування "
                   "у вікні (режим Internet).");

} // namespace zorel8z::gui::texts
