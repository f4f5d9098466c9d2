// Jobs over many panels from the book: the chosen sites read, or given a template, through the station
// of the window's fields, each panel with the password the book keeps for it or else the window's.
#include "TfrmMain.h"

#include "BookDialog.h"
#include "JobDialog.h"
#include "TopBand.h"

#include "book/Book.h"
#include "book/Recorder.h"
#include "jobs/Fleet.h"
#include "records/OperationLog.h"
#include "transport/CurlHttpClient.h"

#include <QPointer>

namespace zorel8z::gui {

namespace {
// As many panels at once as a station serves comfortably.
constexpr int kJobsAtOnce = 4;
} // namespace

void TfrmMain::startJob(const std::vector<int>& panels, const book::Template* change, bool dryRun,
                        BookDialog* over) {
    book::Book* book = openBook();
    if (!book || panels.empty())
        return;
    JobDialog::Job job;
    job.operation = !change  ? QStringLiteral("read")
                    : dryRun ? QStringLiteral("dry-run")
                             : QStringLiteral("write");
    job.settings.serverIP = m_topBand->stationIp();
    job.settings.serverPort = m_topBand->stationPort();
    job.settings.jobs = kJobsAtOnce;
    job.settings.timings = m_remoteTimings;
    job.settings.watchdogMs = m_watchdogMs;
    if (change) {
        job.templateName = change->name;
        job.settings.change = jobs::PanelJob::Change{change->config, change->pages, dryRun};
    }
    job.panels = panels;
    for (int panel : panels) {
        QString unreadable;
        const std::optional<QString> kept = book->password(panel, &unreadable);
        QString password = kept ? *kept : QString();
        if (password.isEmpty())
            password = m_state.station.password;
        if (!password.isEmpty()) {
            job.targets.push_back({panel, password});
            continue;
        }
        // Nothing is sent without a password.
        jobs::PanelResult refused;
        refused.panel = panel;
        refused.result = jobs::Result::NoPassword;
        refused.message = texts::kNoJobPassword;
        if (!unreadable.isEmpty())
            refused.message += QLatin1Char('\n') + unreadable;
        job.refused.push_back(refused);
    }

    JobDialog::Record record;
    if (!dryRun) {
        const QString ip = job.settings.serverIP;
        const int port = job.settings.serverPort;
        const bool write = change != nullptr;
        // Into whichever book the window records into when the panel ends.
        record = [this, ip, port, write](jobs::PanelResult& result) -> QString {
            if (m_dying || !m_book)
                return QString();
            QString error;
            book::Book* into = m_book->book(&error);
            if (!into)
                return error;
            return jobs::recordInBook(*into, records::Link::station(ip, port, result.panel), result, write);
        };
    }
    auto* dialog = new JobDialog(
        std::move(job), [] { return std::make_unique<remote::CurlHttpClient>(); }, std::move(record),
        *m_shell, over ? static_cast<QWidget*>(over) : this);
    if (over)
        connect(dialog, &JobDialog::recorded, over, &BookDialog::reload);
    dialog->open();
    dialog->start();
}

bool TfrmMain::closeWaitsForJobs() {
    for (JobDialog* job : findChildren<JobDialog*>()) {
        if (!job->running())
            continue;
        QPointer<TfrmMain> self(this);
        // Once that job is over and its dialog closed, the window closes (asking again for another).
        job->askToClose([self] {
            if (self)
                QMetaObject::invokeMethod(
                    self.data(), [self] { self->close(); }, Qt::QueuedConnection);
        });
        return true;
    }
    return false;
}

} // namespace zorel8z::gui
