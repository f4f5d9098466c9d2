#pragma once

#include "common/Outcome.h"
#include "model/PanelConfig.h"
#include "transport/SerialPort.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace zorel8z::usb {

class UsbCommands;

// How a read into a copy ended.
struct PanelRead {
    enum class Outcome {
        Read,        // a frame came and every block decoded: `config` holds it
        NoAnswer,    // nothing came within the answer time
        NotAFrame,   // bytes came, but fewer than a frame
        BadFrame,    // a frame came and a block did not decode (`message` says why)
        PortError,   // the port could not be opened or written (`message` holds the system's text)
        KeptSending, // the device did not stop sending: after a frame, or for a frame's worth of
                     // bytes until the answer time ran out
    };
    Outcome outcome = Outcome::NoAnswer;
    model::PanelConfig config; // what the panel holds, identity values included (Read only)
    QByteArray bytes;          // what was received and kept (at most the port's limit)
    qint64 received = 0;       // every byte that came, kept or dropped
    QString message;
    QStringList notes; // what decoding the parameters said on the way ("Помилковий формат конфігурації!")
};

// Reads the panel's configuration over `port` into a copy, leaving the window's record alone: sends
// "@" CR LF, takes the frame as the read command does, and decodes it all or nothing. Used by the
// compare with the panel, the check after a write and the connection check.
//
// While it reads, the window's USB commands (when given) leave the port's bytes to it. The port is
// opened when needed and left as it was found: closed again if it was closed.
//
// A device that keeps sending gives one answer however its bytes fall: KeptSending. A frame is taken
// once the port reports it whole, but the result waits a short settling time; bytes that come in it
// mean the device goes on. Bytes still coming at the answer time, a frame's worth or more, mean the
// same.
class PanelReader : public QObject {
    Q_OBJECT
  public:
    explicit PanelReader(SerialPort& port, UsbCommands* commands = nullptr, int answerMs = 4000,
                         QObject* parent = nullptr);
    ~PanelReader() override;

    // Starts a read (Started: finished() follows, also for a port that does not open); Ignored while
    // one is under way.
    Start start();
    bool running() const { return m_running; }
    int answerMs() const { return m_answer.interval(); }

    // How long a frame's result waits for bytes that would show the device goes on sending.
    static constexpr int kSettleMs = 200;

  signals:
    void finished(const zorel8z::usb::PanelRead& result);

  private:
    void onReceived(qint64 count);
    void onTimeout();
    void onSettled();
    void finish(PanelRead result);

    SerialPort& m_port;
    UsbCommands* m_commands;
    QTimer m_answer;
    QTimer m_settle;
    // A frame's result while the settling time runs.
    std::optional<PanelRead> m_settling;
    QMetaObject::Connection m_receiving;
    bool m_running = false;
    bool m_openedHere = false;
    QString m_lastError;
};

// A read into a copy as the outcome of a command: Read (with the serial number), NoAnswer, ShortReply,
// BrokenFrame, PortError or KeptSending (with the bytes received).
Outcome outcomeOf(const PanelRead& read);

// The panel's frame as received (one character per byte) decoded into `cfg`: blocks 1..5, the
// redundant server when the frame carries it, the serial number and the firmware version. Throws
// on the first block that does not decode; callers decode into a copy.
void decodeReceivedFrame(const QString& received, model::PanelConfig& cfg, QStringList& notes);

} // namespace zorel8z::usb
