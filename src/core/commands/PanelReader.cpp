#include "commands/PanelReader.h"

#include "commands/UsbCommands.h"
#include "common/Errors.h"
#include "protocol/FrameCodec.h"
#include "protocol/Packing.h"
#include "protocol/TController.h"

#include <utility>

namespace zorel8z::usb {

namespace {

constexpr qint64 kFrameMin = 900;
const QByteArray kReadRequest("@\r\n", 3);

class NoteUi : public Ui {
  public:
    explicit NoteUi(QStringList& notes) : m_notes(notes) {}
    void showMessage(MsgIcon, const QString& text) override { m_notes << text; }

  private:
    QStringList& m_notes;
};

} // namespace

Outcome outcomeOf(const PanelRead& read) {
    switch (read.outcome) {
    case PanelRead::Outcome::Read:
        return Outcome::withSerial(Outcome::Kind::Read, read.config.serialNumber);
    case PanelRead::Outcome::NoAnswer:
        return Outcome(Outcome::Kind::NoAnswer);
    case PanelRead::Outcome::NotAFrame:
        return Outcome::received(Outcome::Kind::ShortReply, read.received);
    case PanelRead::Outcome::BadFrame:
        return Outcome(Outcome::Kind::BrokenFrame);
    case PanelRead::Outcome::PortError:
        return Outcome(Outcome::Kind::PortError);
    case PanelRead::Outcome::KeptSending:
        return Outcome::received(Outcome::Kind::KeptSending, read.received);
    }
    return Outcome(Outcome::Kind::NoAnswer);
}

void decodeReceivedFrame(const QString& received, model::PanelConfig& cfg, QStringList& notes) {
    NoteUi ui(notes);
    model::decodeReceivedFrame(controller::TController(), received, cfg, ui);
}

PanelReader::PanelReader(SerialPort& port, UsbCommands* commands, int answerMs, QObject* parent)
    : QObject(parent), m_port(port), m_commands(commands) {
    m_answer.setSingleShot(true);
    m_answer.setInterval(answerMs);
    connect(&m_answer, &QTimer::timeout, this, &PanelReader::onTimeout);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &PanelReader::onSettled);
    connect(&m_port, &SerialPort::errorOccurred, this, [this](const QString& text) { m_lastError = text; });
    // A line that breaks ends the read at once with what came so far.
    connect(&m_port, &SerialPort::lineBreak, this, [this] {
        if (!m_running)
            return;
        if (m_settling)
            finish(*std::exchange(m_settling, std::nullopt));
        else
            onTimeout();
    });
}

PanelReader::~PanelReader() {
    if (!m_running)
        return;
    m_settle.stop();
    // Ended under way (its dialog closed): the port is left as it was found, its bytes to the commands.
    disconnect(m_receiving);
    if (m_openedHere)
        m_port.close();
    if (m_commands)
        m_commands->suspendDispatch(false);
}

Start PanelReader::start() {
    if (m_running)
        return Start::Ignored;
    m_running = true;
    m_lastError.clear();
    if (m_commands)
        m_commands->suspendDispatch(true);
    m_openedHere = !m_port.isOpen();
    if (!m_port.open()) {
        PanelRead r;
        r.outcome = PanelRead::Outcome::PortError;
        r.message = m_lastError;
        finish(std::move(r));
        return Start::Started;
    }
    // A stale tail of an earlier reply must not join this one.
    m_port.discardInput();
    m_receiving = connect(&m_port, &SerialPort::received, this, &PanelReader::onReceived);
    if (!m_port.write(kReadRequest)) {
        PanelRead r;
        r.outcome = PanelRead::Outcome::PortError;
        r.message = m_lastError;
        finish(std::move(r));
        return Start::Started;
    }
    m_answer.start();
    return Start::Started;
}

void PanelReader::onReceived(qint64 count) {
    // While a frame settles, what comes is left waiting: the settling looks at it.
    if (!m_running || m_settling)
        return;
    if (count >= 2 && count <= 10) {
        // A short reply (a late acknowledgement) is no part of a frame.
        m_port.read(count);
        return;
    }
    if (count < kFrameMin)
        return; // the rest of the frame is still on its way
    PanelRead r;
    r.bytes = m_port.read(count);
    r.received = r.bytes.size();
    const QString received = QString::fromLatin1(r.bytes);
    model::PanelConfig next;
    try {
        decodeReceivedFrame(received, next, r.notes);
        r.outcome = PanelRead::Outcome::Read;
        r.config = next;
    } catch (const Error& e) {
        r.outcome = PanelRead::Outcome::BadFrame;
        r.message = e.text();
    }
    // The answer is in; the device has yet to show it has stopped.
    m_answer.stop();
    m_settling = std::move(r);
    m_settle.start();
}

void PanelReader::onSettled() {
    if (!m_running || !m_settling)
        return;
    PanelRead r = *std::exchange(m_settling, std::nullopt);
    const qint64 more = m_port.isOpen() ? m_port.bytesWaiting() + m_port.bytesDropped() : 0;
    if (more > 0) {
        r.outcome = PanelRead::Outcome::KeptSending;
        r.received += more;
        r.config = model::PanelConfig();
        r.message.clear();
        r.notes.clear();
    }
    finish(std::move(r));
}

void PanelReader::onTimeout() {
    if (!m_running)
        return;
    PanelRead r;
    if (m_port.isOpen() && m_port.bytesWaiting() > 0) {
        const qint64 dropped = m_port.bytesDropped();
        r.bytes = m_port.read(m_port.bytesWaiting());
        r.received = r.bytes.size() + dropped;
    }
    if (r.received >= kFrameMin) {
        // A frame's worth came and the line never went quiet for the port to report it: the device
        // is sending still.
        r.outcome = PanelRead::Outcome::KeptSending;
    } else {
        r.outcome = r.bytes.isEmpty() ? PanelRead::Outcome::NoAnswer : PanelRead::Outcome::NotAFrame;
    }
    finish(std::move(r));
}

void PanelReader::finish(PanelRead result) {
    m_answer.stop();
    m_settle.stop();
    m_settling.reset();
    disconnect(m_receiving);
    if (m_openedHere)
        m_port.close();
    m_running = false;
    if (m_commands)
        m_commands->suspendDispatch(false);
    emit finished(result);
}

} // namespace zorel8z::usb
