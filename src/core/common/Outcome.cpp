/*
 * Spells each outcome kind as its enumerator's name, in a static string the caller need not free,
 * for logs and test output.
 */
#include "common/Outcome.h"

namespace zorel8z {

// Each case returns the same string for the same kind, so log lines and test output stay stable
// from run to run.
const char* kindName(Outcome::Kind kind) {
    switch (kind) {
    case Outcome::Kind::Read:
        return "Read";
    case Outcome::Kind::Written:
        return "Written";
    case Outcome::Kind::WrittenNotVerified:
        return "WrittenNotVerified";
    case Outcome::Kind::VerificationDiffers:
        return "VerificationDiffers";
    case Outcome::Kind::FrameInsteadOfAck:
        return "FrameInsteadOfAck";
    case Outcome::Kind::NoAnswer:
        return "NoAnswer";
    case Outcome::Kind::ShortReply:
        return "ShortReply";
    case Outcome::Kind::KeptSending:
        return "KeptSending";
    case Outcome::Kind::BrokenFrame:
        return "BrokenFrame";
    case Outcome::Kind::LineBroken:
        return "LineBroken";
    case Outcome::Kind::PortError:
        return "PortError";
    case Outcome::Kind::ServerBusy:
        return "ServerBusy";
    case Outcome::Kind::NoAccess:
        return "NoAccess";
    case Outcome::Kind::StationError:
        return "StationError";
    case Outcome::Kind::BadReply:
        return "BadReply";
    case Outcome::Kind::Cancelled:
        return "Cancelled";
    case Outcome::Kind::Passed:
        return "Passed";
    case Outcome::Kind::Stopped:
        return "Stopped";
    }
    // Reached only by a value outside the listed kinds, e.g. one cast from an int, or a kind that
    // has no case above.
    return "?";
}

} // namespace zorel8z
