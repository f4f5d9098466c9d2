#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;
class QTimer;
class QWidget;

namespace zorel8z::rules {
struct EditorState;
}
namespace zorel8z::usb {
class CommandWatchdog;
class PanelReader;
class UsbCommands;
class WriteVerifier;
} // namespace zorel8z::usb
namespace zorel8z::remote {
class RemoteCommands;
}

namespace zorel8z::gui {

// What a running command waits for, shown with the seconds gone against the command's limit, the
// marquee bar and a busy cursor; while no command waits, where the window's configuration came from
// when it is not a panel (an archive entry).
class WaitingIndicator : public QObject {
    Q_OBJECT
  public:
    // PanelCopy: the panel read into a copy, for a comparison or the check after a write.
    enum class Waiting { None, UsbRead, UsbWrite, RemoteRead, RemoteWrite, PanelCopy };

    // What the indicator asks whether a command still runs, and how long it may.
    struct Commands {
        const rules::EditorState& state;
        const usb::UsbCommands& usb;
        const remote::RemoteCommands& remote;
        const usb::PanelReader& copyReader;
        const usb::WriteVerifier& verifier;
        const usb::CommandWatchdog& watchdog;
        // The limits of the commands that the watchdog does not bound.
        int delayCheckMs = 0;
        int remoteWriteMs = 0;
    };

    // The texts and the bar go on `clientArea`; the busy cursor is `window`'s.
    WaitingIndicator(const Commands& commands, QWidget* clientArea, QWidget* window);

    // A command has started (or started anew): show what it waits for until it ends.
    void begin(Waiting what);
    // What is shown as waited for; None once the command shown has been seen to end.
    Waiting current() const { return m_waiting; }
    // The text, the bar and the busy cursor as they stand now; hidden once the command has ended.
    void refresh();
    // Where the configuration came from; empty: a panel or a file, which need no note.
    void setSourceNote(const QString& note);

  private:
    // Whether the command being shown is still under way.
    bool goesOn() const;

    Commands m_commands;
    QWidget* m_window;
    QLabel* m_waitingLabel = nullptr;
    QLabel* m_sourceLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QString m_sourceNote;
    // The command being waited for, its clock and the tick that refreshes the seconds.
    Waiting m_waiting = Waiting::None;
    QElapsedTimer m_clock;
    QTimer* m_tick = nullptr;
    bool m_busyCursor = false;
};

} // namespace zorel8z::gui
