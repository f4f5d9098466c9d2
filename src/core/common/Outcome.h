#pragma once

#include <QString>

namespace zorel8z {

// What a command given by the user did at the moment it was given.
enum class Start {
    Started, // it began: its outcome follows when it ends
    Joined,  // one of its kind was under way already: this one goes on as part of it (one outcome)
    Refused, // a check stopped it before anything was sent; its message has been shown
    Ignored, // nothing to do now (another command holds the link, the other mode takes it): no word
};

// How a read, a write or a connection check ended. The window's state, the journal's outcome and the
// tool's exit code are read from it; the messages the user saw are for people only.
struct Outcome {
    enum class Kind {
        Read,                // a configuration (or a station's block) came and was applied
        Written,             // the panel (or the station) took the write
        WrittenNotVerified,  // taken, but the panel could not be read back
        VerificationDiffers, // taken, and the panel holds something else than was sent
        FrameInsteadOfAck,   // the panel answered a write with its configuration
        NoAnswer,            // nothing came in time (the delay check, the watchdog)
        ShortReply,          // bytes came, fewer than a frame (`bytes` of them)
        KeptSending,         // the device did not stop sending (`bytes` so far)
        BrokenFrame,         // a frame or a block came and did not decode
        LineBroken,          // the USB line broke while the command waited
        PortError,           // the port would not open or take the bytes
        ServerBusy,          // a poll of the station failed
        NoAccess,            // the station or the panel refused the password
        StationError,        // the station answered another error code (`code`)
        BadReply,            // the station's reply to a write does not decode (or never came)
        Cancelled,           // another command or the closing of its owner ended it first
        Passed,              // a connection check: the whole link works
        Stopped,             // a connection check stopped at a step
    };
    Kind kind = Kind::NoAnswer;
    int code = 0;    // StationError: the station's code
    qint64 bytes = 0; // ShortReply, KeptSending: the bytes received
    QString serial;  // the panel's serial number, when a frame of it was seen

    Outcome() = default;
    explicit Outcome(Kind k) : kind(k) {}
    static Outcome stationError(int code) {
        Outcome o(Kind::StationError);
        o.code = code;
        return o;
    }
    static Outcome received(Kind k, qint64 bytes) {
        Outcome o(k);
        o.bytes = bytes;
        return o;
    }
    static Outcome withSerial(Kind k, const QString& serial) {
        Outcome o(k);
        o.serial = serial;
        return o;
    }

    // The command did what it was given for (a check: the link works).
    bool succeeded() const { return kind == Kind::Read || kind == Kind::Written || kind == Kind::Passed; }
    // The panel or the station took a write, whatever the check after it found.
    bool written() const {
        return kind == Kind::Written || kind == Kind::WrittenNotVerified || kind == Kind::VerificationDiffers;
    }
    // Nothing usable came back: the panel or the station is silent, busy or gone (as opposed to
    // answering with something that is refused or does not decode).
    bool unanswered() const {
        return kind == Kind::NoAnswer || kind == Kind::ShortReply || kind == Kind::LineBroken ||
               kind == Kind::ServerBusy;
    }
    bool operator==(const Outcome& o) const {
        return kind == o.kind && code == o.code && bytes == o.bytes && serial == o.serial;
    }
};

// A kind's name for logs and test output ("NoAnswer").
const char* kindName(Outcome::Kind kind);

} // namespace zorel8z
