#pragma once

#include "commands/CommandWatchdog.h"
#include "commands/RemoteCommands.h"
#include "common/Outcome.h"
#include "common/Ui.h"
#include "model/PanelConfig.h"
#include "model/StationTarget.h"
#include "rules/EditorState.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace zorel8z::remote {
class HttpClient;
}

// Work on one panel through the station, as a job of many: its blocks one after another, exactly as
// a single panel's read or write goes, ending with one typed result.
namespace zorel8z::jobs {

// How one panel's job ended.
enum class Result {
    Read,          // all four blocks came
    Written,       // the changed blocks were written and read back the same
    Unchanged,     // the template would change nothing: nothing was written
    WouldChange,   // a dry run: the template would change the fields listed
    Differs,       // written, but the read-back differs (the fields listed)
    Unreachable,   // the station or the panel did not answer in time, or the station was busy
    WrongPassword, // the station or the panel refused the password
    StationError,  // the station answered an error code (`code`)
    Broken,        // a block or a write reply came that does not decode
    Refused,       // the configuration failed the checks before anything was sent (`message`)
    NoPassword,    // neither the book nor the job gave the panel's password: nothing was sent
    NotReached,    // the job stopped (Ctrl+C, cancel) before this panel began
};

// The words of the report and of the command line ("read", "wrong-password"…), and back.
QString resultKey(Result r);
std::optional<Result> resultFromKey(const QString& key);
// The people's word for it ("зчитано", "невірний пароль"…).
QString resultText(Result r, int code = 0);
// Whether the panel's part of the job is done (a resume leaves it alone).
bool succeeded(Result r);

struct PanelResult {
    int panel = 0;
    Result result = Result::NotReached;
    int code = 0;              // StationError
    QString message;           // what the panel's commands said, when it went wrong
    QStringList changed;       // Written, WouldChange, Differs: "Page: caption" of the fields
    double seconds = 0;        // how long the panel's job took
    qint64 history = 0;        // the book's entry of the read (or the write), when kept
    model::PanelConfig config; // what was read (Read), or written (Written, Differs)
    bool hasConfig = false;
};

// The pages the station carries: network, users, zones, parameters (key codes go over USB only).
std::vector<rules::Page> stationPages();

// One panel: reads its four blocks (and, for a write, writes the blocks a template changes and
// reads them back). Lives in the thread of the event loop that runs it; many run side by side.
class PanelJob : public QObject {
    Q_OBJECT
  public:
    struct Settings {
        model::StationTarget target;
        remote::RemoteTimings timings;
        int watchdogMs = 20000;
    };
    // What to do after the read: nothing (a read), or apply `templateConfig`'s `pages` and write.
    struct Change {
        model::PanelConfig templateConfig;
        std::vector<rules::Page> pages;
        bool dryRun = false;
    };

    PanelJob(Settings settings, std::unique_ptr<remote::HttpClient> http, std::optional<Change> change = {},
             QObject* parent = nullptr);
    ~PanelJob() override;

    void start();
    int panel() const { return m_settings.target.panel; }

  signals:
    void finished(const zorel8z::jobs::PanelResult& result);

  private:
    class QuietUi;
    enum class Phase { Reading, Writing, Verifying };
    void next();
    void onEnded(const Outcome& outcome);
    void finish(Result result, int code = 0);
    void give(bool write);
    Result failure(const Outcome& outcome) const;

    Settings m_settings;
    std::unique_ptr<remote::HttpClient> m_http;
    std::optional<Change> m_change;
    std::unique_ptr<QuietUi> m_ui;
    model::PanelConfig m_cfg;
    model::PanelConfig m_read;
    model::PanelConfig m_wanted;
    rules::EditorState m_state;
    std::unique_ptr<usb::CommandWatchdog> m_watchdog;
    std::unique_ptr<remote::RemoteCommands> m_commands;
    Phase m_phase = Phase::Reading;
    std::vector<rules::Page> m_todo;
    std::vector<rules::Page> m_written;
    QElapsedTimer m_clock;
    PanelResult m_result;
    bool m_done = false;
};

} // namespace zorel8z::jobs

Q_DECLARE_METATYPE(zorel8z::jobs::PanelResult)
