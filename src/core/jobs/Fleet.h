#pragma once

#include "jobs/PanelJob.h"
#include "records/OperationLog.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zorel8z::book {
class Book;
}

// A job over many panels through one station: at most N panels at a time, each panel's blocks one
// after another, a failed panel never stopping the others.
namespace zorel8z::jobs {

namespace texts {
extern const QString kBadPanelList;
extern const QString kBadReport;
} // namespace texts

// "1201-1250,1305" into the panel numbers in the order given, each once; false with `problem`.
bool parsePanelList(const QString& text, std::vector<int>& panels, QString& problem);

// One panel to work on and its remote-configuration password.
struct Target {
    int panel = 0;
    QString password;
};

class Fleet : public QObject {
    Q_OBJECT
  public:
    struct Settings {
        QString serverIP; // as the window's field holds it, or in dotted decimal
        int serverPort = 0;
        int jobs = 4;
        remote::RemoteTimings timings;
        int watchdogMs = 20000;
        std::optional<PanelJob::Change> change; // none: a read
    };
    using MakeClient = std::function<std::unique_ptr<remote::HttpClient>()>;

    Fleet(Settings settings, std::vector<Target> targets, MakeClient makeClient, QObject* parent = nullptr);
    ~Fleet() override;

    void start();
    // Starts no further panel; the running ones end within their time limits.
    void cancel();
    bool cancelled() const { return m_cancelled; }
    bool running() const { return m_running > 0 || (!m_cancelled && m_next < m_targets.size()); }

    // One per target, in the targets' order: how it ended, or NotReached.
    const std::vector<PanelResult>& results() const { return m_results; }
    const Settings& settings() const { return m_settings; }
    size_t finishedCount() const { return m_finished; }

  signals:
    void panelStarted(int panel);
    void panelFinished(const zorel8z::jobs::PanelResult& result);
    void done();

  private:
    void fill();
    void onPanelFinished(PanelJob* job, const PanelResult& result);

    Settings m_settings;
    std::vector<Target> m_targets;
    MakeClient m_makeClient;
    std::vector<PanelResult> m_results;
    size_t m_next = 0;
    size_t m_running = 0;
    size_t m_finished = 0;
    bool m_cancelled = false;
    bool m_done = false;
};

// The history entry of a panel's job, added to the book (the read as a read of blocks 1-4, a write as
// a write with its changed fields), and its line in the journal; `result.history` gets the entry's id.
// Returns a problem, or empty.
QString recordInBook(book::Book& book, const records::Link& link, PanelResult& result, bool write);

// The report of a job: JSON, one record per panel in the order given.
struct Report {
    QString operation; // "read", "write", "dry-run"
    QString server;
    QString templateName;
    QDateTime started;
    QDateTime finished;
    bool interrupted = false;
    std::vector<PanelResult> panels;
};
QByteArray reportJson(const Report& report);
// The panels of an earlier report and how each ended; false with `problem` for a file that is no report.
bool readReport(const QByteArray& json, Report& report, QString& problem);

} // namespace zorel8z::jobs
