#pragma once

#include "jobs/Fleet.h"

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace zorel8z::gui {

class Shell;

namespace texts {
extern const QString kJobReadTitle;
extern const QString kJobWriteTitle;
extern const QString kJobDryRunTitle;
extern const QString kJobQueued;
extern const QString kJobRunning;
extern const QString kJobCloseAsk;
extern const QString kJobStop;
extern const QString kJobGoOn;
extern const QString kJobReportFilter;
extern const QString kJobReportName;
extern const QString kJobReportFailed;
extern const QString kJobNotInBook;
extern const QString kNoJobPassword;
} // namespace texts

// A job over many panels through the station, and how each panel stands: a row per panel ("tvJob":
// number, state, seconds, the fields changed or what went wrong). "btnJobCancel" starts no further
// panel, "btnJobReport" saves the report once the job is over, "btnJobClose" closes; closing while
// the job runs asks first, and a yes closes once the panels under way have ended. The dialog owns the
// job: the job never outlives it.
class JobDialog : public QDialog {
    Q_OBJECT
  public:
    struct Job {
        QString operation; // the report's word: "read", "write", "dry-run"
        QString templateName;
        jobs::Fleet::Settings settings;
        // Every panel chosen, in the order shown; those of `targets` are sent, those of `refused`
        // ended before anything was sent.
        std::vector<int> panels;
        std::vector<jobs::Target> targets;
        std::vector<jobs::PanelResult> refused;
    };
    // Keeps a finished panel in the book (its history id set); returns a problem, or empty. None: the
    // job keeps nothing (a dry run).
    using Record = std::function<QString(jobs::PanelResult&)>;

    JobDialog(Job job, jobs::Fleet::MakeClient makeClient, Record record, Shell& shell,
              QWidget* parent = nullptr);
    ~JobDialog() override;

    void start();
    bool running() const { return !m_over; }
    // Closes at once when the job is over; else asks, and on a yes cancels the job and closes once the
    // panels under way have ended, then runs `closed`.
    void askToClose(std::function<void()> closed = {});

  signals:
    // A panel's entry went into the book.
    void recorded();

  public slots:
    void reject() override;

  private:
    void onStarted(int panel);
    void onFinished(const jobs::PanelResult& result);
    void onDone();
    void onCancel();
    void onSaveReport();
    // A finished panel: kept in the book (unless a dry run) and shown.
    void finishRow(jobs::PanelResult result);
    void showRow(size_t row);
    void tick();
    void refreshProgress();

    Job m_job;
    Record m_record;
    Shell& m_shell;
    std::unique_ptr<jobs::Fleet> m_fleet;
    // One per panel shown, in the rows' order.
    std::vector<jobs::PanelResult> m_results;
    std::vector<bool> m_running;
    std::vector<QElapsedTimer> m_clocks;
    std::vector<QString> m_bookProblems;
    std::map<int, size_t> m_rows;
    QDateTime m_started;
    QDateTime m_finished;
    bool m_over = false;
    bool m_closing = false;
    std::function<void()> m_closed;
    QTimer m_ticker;

    QTreeWidget* m_table = nullptr;
    QLabel* m_progress = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_reportButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

} // namespace zorel8z::gui
