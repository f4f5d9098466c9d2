#include "WaitingIndicator.h"

#include "WindowGeometry.h"

#include "commands/CommandWatchdog.h"
#include "commands/PanelReader.h"
#include "commands/RemoteCommands.h"
#include "commands/UsbCommands.h"
#include "commands/WriteVerifier.h"
#include "common/Waiting.h"
#include "rules/EditorState.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace zorel8z::gui {

using model::PageMark;

namespace {

// How often the seconds of a waiting command are brought up to date.
constexpr int kWaitTickMs = 250;

} // namespace

WaitingIndicator::WaitingIndicator(const Commands& commands, QWidget* central, QWidget* window)
    : m_commands(commands), m_window(window) {
    using geometry::kConfTop;
    // While a command runs: what it waits for and the seconds gone, with the marquee bar at the
    // right end of the configuration group's caption row, which is empty otherwise. Over a command
    // button the bar would hide its glyph and caption.
    m_waitingLabel = new QLabel(central);
    m_waitingLabel->setObjectName(QStringLiteral("stextWaiting"));
    m_waitingLabel->setAccessibleName(QStringLiteral("stextWaiting"));
    m_waitingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_waitingLabel->setGeometry(200, kConfTop, 498, 20);
    m_waitingLabel->hide();
    m_sourceLabel = new QLabel(central);
    m_sourceLabel->setObjectName(QStringLiteral("stextSource"));
    m_sourceLabel->setAccessibleName(QStringLiteral("stextSource"));
    m_sourceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sourceLabel->setGeometry(200, kConfTop, 586, 20);
    m_sourceLabel->hide();
    m_progressBar = new QProgressBar(central);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    // Marquee: neither the panel nor the station gives progress, only an answer at the end.
    m_progressBar->setRange(0, 0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setGeometry(706, kConfTop + 2, 80, 16);
    m_progressBar->hide();
    m_progressBar->raise();
    m_tick = new QTimer(this);
    m_tick->setInterval(kWaitTickMs);
    connect(m_tick, &QTimer::timeout, this, &WaitingIndicator::refresh);
}

void WaitingIndicator::begin(Waiting what) {
    // A command that was refused, or has ended already, leaves nothing to wait for.
    if (m_commands.state.link.idle)
        return;
    m_waiting = what;
    m_clock.start();
    refresh();
}

void WaitingIndicator::setSourceNote(const QString& note) {
    m_sourceNote = note;
}

bool WaitingIndicator::goesOn() const {
    if (m_commands.state.link.idle)
        return false;
    switch (m_waiting) {
    case Waiting::UsbRead:
        return m_commands.usb.delayCheckRunning();
    case Waiting::UsbWrite:
        return m_commands.usb.writing();
    case Waiting::RemoteRead:
    case Waiting::RemoteWrite:
        return m_commands.remote.busy();
    case Waiting::PanelCopy:
        return m_commands.copyReader.running() || m_commands.verifier.verifying();
    case Waiting::None:
        break;
    }
    return false;
}

void WaitingIndicator::refresh() {
    if (m_waiting != Waiting::None && !goesOn())
        m_waiting = Waiting::None;
    const bool waiting = m_waiting != Waiting::None;
    if (waiting) {
        // Each command against the limit that ends it: a USB read its delay check; a USB write and
        // a remote read the command watchdog, whose own timer tells the time gone (a command given
        // again restarts it); a remote write the time limit of its request.
        qint64 elapsed = m_clock.elapsed();
        int limit = m_commands.remoteWriteMs;
        switch (m_waiting) {
        case Waiting::UsbRead:
        case Waiting::PanelCopy:
            limit = m_commands.delayCheckMs;
            break;
        case Waiting::UsbWrite:
        case Waiting::RemoteRead:
            limit = m_commands.watchdog.interval();
            if (m_commands.watchdog.isActive())
                elapsed = limit - m_commands.watchdog.remainingTime();
            break;
        case Waiting::RemoteWrite:
        case Waiting::None:
            break;
        }
        const Peer peer =
            m_waiting == Waiting::UsbRead || m_waiting == Waiting::UsbWrite || m_waiting == Waiting::PanelCopy
                ? Peer::Panel
                : Peer::Station;
        m_waitingLabel->setText(waitingText(peer, elapsed, limit));
    }
    m_waitingLabel->setVisible(waiting);
    // A page in step with a panel, or a file opened since, ends what the note says.
    const auto& marks = m_commands.state.marks;
    if (std::find(marks.begin(), marks.end(), PageMark::Synced) != marks.end())
        m_sourceNote.clear();
    m_sourceLabel->setText(m_sourceNote);
    m_sourceLabel->setVisible(!waiting && !m_sourceNote.isEmpty());
    // The bar serves every command, the USB write's as before.
    m_progressBar->setVisible(waiting || m_commands.state.link.sending);
    if (waiting && !m_tick->isActive())
        m_tick->start();
    else if (!waiting && m_tick->isActive())
        m_tick->stop();
    if (waiting != m_busyCursor) {
        m_busyCursor = waiting;
        // Busy, not wait: the window stays usable while it waits.
        if (waiting)
            m_window->setCursor(Qt::BusyCursor);
        else
            m_window->unsetCursor();
    }
}

} // namespace zorel8z::gui
