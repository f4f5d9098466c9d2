#include "commands/UsbCommands.h"

#include "commands/CommandWatchdog.h"
#include "common/Errors.h"
#include "common/Logging.h"
#include "protocol/FrameCodec.h"
#include "protocol/Packing.h"
#include "rules/Sequences.h"
#include "texts/Messages.h"
#include "transport/PortAccess.h"

namespace zorel8z::usb {

using model::PageMark;

namespace {
constexpr qint64 kFrameMin = 900;
const QByteArray kReadRequest("@\r\n", 3);
} // namespace

UsbCommands::UsbCommands(model::PanelConfig& cfg, rules::EditorState& state, SerialPort& port, Ui& ui,
                         CommandWatchdog& watchdog, UsbTimings timings, QObject* parent)
    : QObject(parent), m_cfg(cfg), m_state(state), m_port(port), m_ui(ui), m_watchdog(watchdog),
      m_delayCheck(this) {
    m_delayCheck.setObjectName(QStringLiteral("tiDelayReadConf"));
    // A coarse timer may tick 5 % early or late; the panel is given its 4 s to the millisecond.
    m_delayCheck.setTimerType(Qt::PreciseTimer);
    m_delayCheck.setInterval(timings.delayCheckMs);
    connect(&m_delayCheck, &QTimer::timeout, this, &UsbCommands::onDelayCheckTick);
    // Whichever command the watchdog ends, a write waiting here has ended too; its end is told once
    // the watchdog has said its piece.
    connect(&m_watchdog, &CommandWatchdog::expiring, this, [this] {
        m_writing = false;
        m_writeExpired = m_writePending;
    });
    connect(&m_watchdog, &CommandWatchdog::stateChanged, this, &UsbCommands::stateChanged);
    connect(&m_watchdog, &CommandWatchdog::expired, this, [this] {
        emit watchdogExpired();
        if (m_writeExpired) {
            m_writeExpired = false;
            endWrite(unacknowledged());
        }
    });
    // A remote command that ended while a write waits here for its acknowledgement.
    connect(&m_watchdog, &CommandWatchdog::stopped, this, [this] {
        if (m_writing)
            m_watchdog.start();
    });
    connect(&m_port, &SerialPort::received, this, &UsbCommands::onReceived);
    connect(&m_port, &SerialPort::lineBreak, this, &UsbCommands::onLineBreak);
    connect(&m_port, &SerialPort::errorOccurred, this, [this](const QString& text) {
        m_lastError = text;
        // A port that finishes writes later (Windows) reports a failed or short write here: it is
        // told as a write refused at once would be, and the watchdog ends the command as then.
        if (m_frameHanded && m_writePending && !m_portFailed) {
            m_portFailed = true;
            showUsbError(text);
        }
    });
}

void UsbCommands::showUsbError(const QString& text) {
    m_ui.showMessage(MsgIcon::Error, msg::kUsbErrorPrefix + text);
}

void UsbCommands::showOpenError() {
    const QString advice = accessAdvice(m_port.portName());
    showUsbError(advice.isEmpty() ? m_lastError : m_lastError + QStringLiteral("\r\n") + advice);
}

Start UsbCommands::readCommand() {
    // The hidden passwords are dropped only once a frame has been applied: a failed read must not
    // lose them from the next write.
    if (!m_state.portSelected) {
        m_ui.showMessage(MsgIcon::Error, rules::msg::kNoComPort);
        return Start::Refused;
    }
    const bool joined = m_readPending && m_delayCheck.isActive();
    // A frame that comes now answers this request, not an earlier write: that write is over.
    m_writing = false;
    if (m_writePending)
        endWrite(Outcome(Outcome::Kind::Cancelled));
    m_receivedText.clear();
    m_lastError.clear();
    if (!joined) {
        m_lineBroke = false;
        m_portFailed = false;
    }
    m_readPending = true;
    if (!m_port.open()) {
        m_portFailed = true;
        showOpenError();
    } else {
        // A stale tail of an earlier reply must not join this one.
        m_port.discardInput();
        if (!m_port.write(kReadRequest)) {
            m_portFailed = true;
            showUsbError(m_lastError);
        }
    }
    m_state.link.portFree = false;
    if (!m_delayCheck.isActive())
        m_delayCheck.start();
    m_state.link.idle = false;
    m_watchdog.start();
    emit stateChanged();
    return joined ? Start::Joined : Start::Started;
}

Start UsbCommands::writeCommand() {
    if (rules::writeStart(m_cfg, m_state, m_ui) == rules::Verdict::Stop)
        return Start::Refused;
    if (m_state.mode != rules::Mode::Local)
        return Start::Ignored; // the remote write takes over
    if (rules::localWriteChecks(m_cfg, m_state, m_ui) == rules::Verdict::Stop)
        return Start::Refused;

    const bool joined = m_writePending && m_writing;
    if (!joined) {
        m_lineBroke = false;
        m_portFailed = false;
        m_frameHanded = false;
    }
    m_writePending = true;
    m_writeExpired = false;
    m_watchdog.start();
    m_state.link.idle = false;
    m_writing = true;
    m_cfg.passwordsHidden = false;
    m_lastError.clear();
    const bool opened = m_port.open();
    m_state.link.sending = true;
    emit stateChanged();
    const Start started = joined ? Start::Joined : Start::Started;
    if (!opened) {
        // The watchdog gives the buttons back with its own report.
        m_portFailed = true;
        showOpenError();
        return started;
    }
    QByteArray frame;
    try {
        frame = model::buildWriteFrame(m_ctl, m_cfg, true).toLatin1();
    } catch (const Error& e) {
        m_portFailed = true;
        showUsbError(e.text());
        return started;
    }
    m_port.discardInput();
    m_lastWriteFrame = frame;
    if (!m_port.write(frame)) {
        m_portFailed = true;
        showUsbError(m_lastError);
    } else {
        m_frameHanded = true;
    }
    return started;
}

void UsbCommands::endRead(const Outcome& outcome) {
    if (!m_readPending)
        return;
    m_readPending = false;
    qCDebug(lcCommands) << "USB read on" << m_port.portName() << "ended:" << kindName(outcome.kind);
    emit readEnded(outcome);
}

void UsbCommands::endWrite(const Outcome& outcome) {
    if (!m_writePending)
        return;
    m_writePending = false;
    m_frameHanded = false;
    qCDebug(lcCommands) << "USB write on" << m_port.portName() << "ended:" << kindName(outcome.kind);
    emit writeEnded(outcome);
}

Outcome UsbCommands::unacknowledged() const {
    if (m_portFailed)
        return Outcome(Outcome::Kind::PortError);
    return Outcome(m_lineBroke ? Outcome::Kind::LineBroken : Outcome::Kind::NoAnswer);
}

void UsbCommands::onReceived(qint64 count) {
    if (m_dispatchSuspended)
        return;
    if (count >= 2 && count <= 10) {
        const QByteArray reply = m_port.read(count);
        if (reply.contains("-<"))
            acknowledged();
        return;
    }
    if (count < kFrameMin)
        return;
    decodeFrame(count);
}

void UsbCommands::acknowledged() {
    m_writing = false;
    m_writeExpired = false;
    m_state.link.sending = false;
    m_watchdog.stop();
    m_state.setAllMarks(PageMark::Synced);
    m_state.link.idle = true;
    // A check of the panel after the write may take the commands again before the window looks.
    emit writeAcknowledged();
    emit stateChanged();
    if (!m_writeMessageDeferred)
        m_ui.showMessage(MsgIcon::Information, msg::kWritten);
    endWrite(Outcome(Outcome::Kind::Written));
}

void UsbCommands::decodeFrame(qint64 count) {
    // A frame where the write's acknowledgement was due ends the write: the panel may or may not
    // have taken what was sent, and the user must be told so after the read's own handling.
    const bool answersWrite = m_writing;
    m_writing = false;
    if (answersWrite)
        m_state.link.sending = false;
    m_watchdog.stop();
    m_state.link.portFree = true;
    m_delayCheck.stop();
    m_receivedText = QString::fromLatin1(m_port.read(count));
    const QString serial = model::frameSerialNumber(m_receivedText);

    // Decode into a copy: either every block decoded and the whole copy applies, or nothing changes.
    model::PanelConfig next = m_cfg;
    try {
        model::decodeReceivedFrame(m_ctl, m_receivedText, next, m_ui);
    } catch (const Error& e) {
        m_state.link.idle = true;
        emit stateChanged();
        m_ui.showMessage(MsgIcon::Error, e.text());
        if (answersWrite)
            m_ui.showMessage(MsgIcon::Warning, msg::kFrameInsteadOfAck);
        endRead(Outcome::withSerial(Outcome::Kind::BrokenFrame, serial));
        if (answersWrite)
            endWrite(Outcome::withSerial(Outcome::Kind::FrameInsteadOfAck, serial));
        return;
    }
    m_cfg = next;
    m_state.retakeFrom(m_cfg);
    m_state.link.idle = true;
    m_state.setAllMarks(PageMark::Synced);
    emit configReplaced();
    emit stateChanged();
    if (answersWrite)
        m_ui.showMessage(MsgIcon::Warning, msg::kFrameInsteadOfAck);
    endRead(Outcome::withSerial(Outcome::Kind::Read, serial));
    if (answersWrite)
        endWrite(Outcome::withSerial(Outcome::Kind::FrameInsteadOfAck, serial));
}

void UsbCommands::endCommand(bool closePort) {
    if (closePort)
        m_port.close();
    m_delayCheck.stop();
    // The read has ended; its watchdog left running could only end a later command.
    m_watchdog.stop();
    m_state.link.idle = true;
    m_state.link.portFree = true;
    emit stateChanged();
}

void UsbCommands::onDelayCheckTick() {
    // A reply that stopped short is still waiting in the port: count it, so the report says so. A
    // device that never stopped sending has had all but the port's limit dropped: the count is of
    // every byte that came, kept or not.
    qint64 dropped = 0;
    if (m_receivedText.isEmpty() && m_port.bytesWaiting() > 0) {
        dropped = m_port.bytesDropped();
        m_receivedText = QString::fromLatin1(m_port.read(m_port.bytesWaiting()));
    }
    if (m_receivedText.isEmpty()) {
        endCommand(true);
        m_ui.showMessage(MsgIcon::Error, msg::kNoAccessPrefix + m_port.portName() + QStringLiteral(".\r\n") +
                                             msg::kNoAccessAdvice);
        endRead(Outcome(m_lineBroke ? Outcome::Kind::LineBroken : Outcome::Kind::NoAnswer));
        return;
    }
    if (m_receivedText.size() < kFrameMin || !m_state.link.idle) {
        const qint64 length = m_receivedText.size() + dropped;
        endCommand(true);
        m_ui.showMessage(MsgIcon::Warning, msg::kRepeatRead + QString::number(length));
        endRead(Outcome::received(Outcome::Kind::ShortReply, length));
    }
}

bool UsbCommands::watchdogRunning() const {
    return m_watchdog.isActive();
}

void UsbCommands::onLineBreak() {
    if (m_readPending || m_writePending)
        m_lineBroke = true;
    m_ui.showMessage(MsgIcon::Information, msg::kLineBroken);
    m_port.close();
}

void UsbCommands::portPicked(const QString& name) {
    m_port.close();
    if (!name.isEmpty())
        m_port.setPortName(name);
    m_state.portSelected = !name.isEmpty();
    m_port.close();
    emit stateChanged();
}

QStringList UsbCommands::refreshPorts() {
    m_port.close();
    return chooseFirst(m_port.availablePorts());
}

std::optional<QStringList> UsbCommands::devicesChanged() {
    if (!m_state.link.portFree || m_writing || m_dispatchSuspended)
        return std::nullopt;
    const QStringList ports = m_port.availablePorts();
    if (m_state.portSelected && ports.contains(m_port.portName()))
        return ports;
    return chooseFirst(ports);
}

QStringList UsbCommands::chooseFirst(const QStringList& ports) {
    m_port.close();
    m_state.portSelected = !ports.isEmpty();
    if (!ports.isEmpty())
        m_port.setPortName(ports.first());
    emit stateChanged();
    return ports;
}

void UsbCommands::choosePort(const QString& name) {
    m_state.portSelected = !name.isEmpty();
    if (!name.isEmpty())
        m_port.setPortName(name);
}

} // namespace zorel8z::usb
