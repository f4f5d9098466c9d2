/*
 * Plays a control panel on the master side of a pseudo-terminal. onReadable gathers the client's
 * bytes and cuts them at CR LF, and handleLine answers "@" with the configuration frame from
 * readReply and "->" lines through handleWrite, which decodes into a copy of the configuration.
 * Every outgoing byte goes through reply into m_out and then pump, which writes as much as the
 * fault settings allow and reschedules itself through m_pumpTimer or the write notifier when it
 * has to wait. When a hang-up countdown reaches zero, the drain timer lets the client read what
 * was sent before hangUp closes the line.
 */
#include "sim/PanelSim.h"

#include "common/Errors.h"
#include "common/Ui.h"
#include "protocol/FrameCodec.h"
#include "sim/SimConfigIo.h"

#include <QSocketNotifier>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace zorel8z::sim {

namespace {

const QByteArray kReadRequest = QByteArrayLiteral("@");
const QByteArray kWritePrefix = QByteArrayLiteral("->");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kAck = QByteArrayLiteral("-<\r\n");
// What a flooding device sends: no line end and nothing that reads as an acknowledgement.
const QByteArray kFlood = QByteArrayLiteral("FLOOD").repeated(820);

// A client that never ends a line must not make the buffer grow without bound.
constexpr int kMaxPendingInput = 64 * 1024;

// 9600 baud with start and stop bits: 960 bytes a second.
constexpr qint64 kBytesPerSecond = 960;
constexpr int kPaceTickMs = 5;

// Unread bytes vanish when a pty hangs up, so the hang-up waits for the client to read them,
// but not for ever.
constexpr int kDrainPollMs = 10;
// The drain waits at least this long even when nothing is pending, and hangs up after
// kDrainTimeoutMs even if the client never reads.
constexpr int kDrainSettleMs = 50;
constexpr int kDrainTimeoutMs = 5000;

// Block areas in the frame as the panel sends it (0-based start, width).
struct Area {
    int start;
    int width;
};
// The five areas are contiguous and cover 900 bytes (150+150+50+150+400); breakBlock clips each
// one to the frame's real length.
constexpr Area kBlockAreas[] = {{0, 150}, {150, 150}, {300, 50}, {350, 150}, {500, 400}};

// Holds the decoder's messages so that handleWrite can pass them on as notices only after a frame
// has decoded, and drop them when it throws.
class CollectingUi : public Ui {
  public:
    void showMessage(MsgIcon, const QString& text) override { texts << text; }
    QStringList texts;
};

} // namespace

// The pump timer is single-shot because every wait works out its own remaining delay; the drain
// timer repeats every 10 ms until checkDrainedForHangUp decides.
PanelSim::PanelSim(QObject* parent) : QObject(parent), m_rng(QRandomGenerator::securelySeeded()) {
    m_pumpTimer.setSingleShot(true);
    connect(&m_pumpTimer, &QTimer::timeout, this, &PanelSim::pump);
    m_drainTimer.setInterval(kDrainPollMs);
    connect(&m_drainTimer, &QTimer::timeout, this, &PanelSim::checkDrainedForHangUp);
}

PanelSim::~PanelSim() {
    // Before the pty member closes the descriptor they watch.
    delete m_readNotifier;
    delete m_writeNotifier;
}

// If the pty fails to open, both notifiers stay null, and pump checks for that. The write notifier
// starts disabled and is enabled only after a write hits EAGAIN; its activation simply runs pump
// again.
bool PanelSim::open(const QString& linkPath) {
    if (!m_pty.open(linkPath, true)) {
        m_error = m_pty.errorString();
        return false;
    }
    m_readNotifier = new QSocketNotifier(m_pty.masterFd(), QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PanelSim::onReadable);
    m_writeNotifier = new QSocketNotifier(m_pty.masterFd(), QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PanelSim::pump);
    return true;
}

bool PanelSim::loadConfig(const QString& path) {
    QString error;
    if (!loadPanelConfig(path, m_config, error)) {
        m_error = error;
        return false;
    }
    return true;
}

// splitAt is sorted so that pump can take the first split point beyond what it has sent and
// binary_search it. A seed of 0 keeps the securely seeded generator.
void PanelSim::setFaults(const PanelFaults& faults) {
    m_faults = faults;
    std::sort(m_faults.splitAt.begin(), m_faults.splitAt.end());
    if (faults.garbageSeed != 0)
        m_rng.seed(faults.garbageSeed);
}

// Keeps the low byte of each UTF-16 unit, so Latin-1 text round-trips; a character above U+00FF
// loses its high bits, and U+0401 becomes 0x01.
QByteArray PanelSim::toWire(const QString& text) {
    QByteArray bytes(text.size(), '\0');
    for (int k = 0; k < text.size(); ++k)
        bytes[k] = char(text[k].unicode() & 0xFF);
    return bytes;
}

// The read frame is the write frame without its "->" prefix. Firmware and serial are patched at
// 1-based positions, hence the -1. The serial is stored low byte first: 4242 is 0x1092, so 0x92
// then 0x10.
QByteArray PanelSim::frameFor(const model::PanelConfig& cfg, quint16 serial, quint8 firmware) {
    const controller::TController ctl;
    QByteArray frame = toWire(model::buildWriteFrame(ctl, cfg).mid(kWritePrefix.size()));
    if (frame.size() >= kSerialHighPos) {
        frame[kFirmwarePos - 1] = char(firmware);
        frame[kSerialLowPos - 1] = char(serial & 0xFF);
        frame[kSerialHighPos - 1] = char(serial >> 8);
    }
    return frame;
}

// Blocks outside 1..5, including 0, leave the frame unchanged. The last '}' of the area becomes a
// space so the frame keeps its length; an area with no '}' is filled with '#' instead.
QByteArray PanelSim::breakBlock(QByteArray frame, int block) {
    if (block < 1 || block > 5)
        return frame;
    const Area area = kBlockAreas[block - 1];
    // An object without its closing brace is the least a corruption can do and still be invalid JSON.
    const int end = std::min(int(frame.size()), area.start + area.width);
    for (int k = end - 1; k >= area.start; --k) {
        if (frame[k] == '}') {
            frame[k] = ' ';
            return frame;
        }
    }
    for (int k = area.start; k < end; ++k)
        frame[k] = '#';
    return frame;
}

// The faults apply in this order. --short counts from the start and so includes any tail;
// --garbage then throws the content away and keeps only its length, so it overrides the others.
QByteArray PanelSim::readReply() {
    QByteArray bytes = frameFor(m_config, m_serial, m_firmware);
    bytes = breakBlock(bytes, m_faults.brokenBlock);
    if (m_faults.tail > 0)
        bytes += QByteArray(m_faults.tail, '#');
    if (m_faults.shortReply > 0)
        bytes.truncate(m_faults.shortReply);
    if (m_faults.garbage > 0) {
        bytes.resize(m_faults.garbage);
        for (char& c : bytes)
            c = char(m_rng.bounded(256));
        // Noise that happened to hold "-<" would pass for an acknowledgement.
        for (int k = 1; k < bytes.size(); ++k) {
            // For example, the bytes 2D 3C become 2D 3E.
            if (bytes[k - 1] == '-' && bytes[k] == '<')
                bytes[k] = '>';
        }
    }
    return bytes;
}

// Reads until EAGAIN. End of file or another error disables the read notifier for good. Only
// complete lines are handled, and handling stops once a line has led to a hang-up.
void PanelSim::onReadable() {
    if (m_hungUp)
        return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_pty.masterFd(), buf, sizeof buf);
        if (n > 0) {
            m_in.append(buf, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The slave is held open here, so this only happens when the pty itself is gone.
        m_readNotifier->setEnabled(false);
        break;
    }
    for (;;) {
        const int eol = m_in.indexOf(kLineEnd);
        if (eol < 0)
            break;
        // The line keeps its CR LF; handleLine strips it again.
        const QByteArray line = m_in.left(eol + kLineEnd.size());
        m_in.remove(0, line.size());
        handleLine(line);
        if (m_hungUp)
            return;
    }
    // Past 64 KiB with no line end, everything pending is dropped, including the partial line.
    if (m_in.size() > kMaxPendingInput)
        m_in.clear();
}

// Requests are counted and signalled even in silent mode, so tests can see what arrived. Any other
// line is ignored. Once armed, the flood stays armed for the rest of the run.
void PanelSim::handleLine(const QByteArray& line) {
    const QByteArray body = line.left(line.size() - kLineEnd.size());
    if (body == kReadRequest) {
        ++m_readRequests;
        emit readRequested();
        if (!m_faults.silent) {
            reply(readReply());
            m_floodArmed = m_floodArmed || m_faults.flood;
            pump();
        }
    } else if (body.startsWith(kWritePrefix)) {
        ++m_writeFrames;
        m_lastWriteFrame = line;
        emit writeReceived(line);
        if (!m_faults.silent)
            handleWrite(line);
    }
}

// Decoding into a copy means a rejected frame leaves m_config untouched. --alter-writes changes
// the decoded result before it is stored, and the acknowledgement still goes out. A failed save
// only raises a notice; the write still counts as accepted.
void PanelSim::handleWrite(const QByteArray& frame) {
    model::PanelConfig next = m_config;
    CollectingUi ui;
    try {
        model::decodeFileText(m_ctl, QString::fromLatin1(frame.mid(kWritePrefix.size())), next, ui);
    } catch (const Error& e) {
        // A panel keeps its old configuration and stays quiet about a frame it cannot read.
        emit writeRejected(e.text());
        return;
    }
    for (const QString& text : ui.texts)
        emit notice(text);
    if (m_faults.alterWrites)
        next = alteredWrite(next);
    m_config = next;
    ++m_acceptedWrites;
    if (!m_savePath.isEmpty()) {
        QString error;
        if (!savePanelConfig(m_savePath, m_config, error))
            emit notice(error);
    }
    emit writeAccepted();
    if (m_faults.frameForAck)
        reply(readReply());
    else if (!m_faults.noAck)
        reply(kAck);
}

// Once a countdown runs, later replies are dropped. The countdown covers the bytes already queued
// plus this reply cut to hangUpAfter. With 5 bytes queued, a 900-byte frame and --hangup-after 10,
// the countdown is 15. With hangUpAfter 0 and nothing queued it is 0, and pump starts the drain at
// once.
void PanelSim::reply(QByteArray bytes) {
    if (m_hungUp || m_hangUpCountdown >= 0)
        return; // the line is about to go; nothing more is sent
    if (m_faults.hangUpAfter >= 0) {
        bytes.truncate(m_faults.hangUpAfter);
        m_hangUpCountdown = m_out.size() + bytes.size();
    }
    m_out += bytes;
    pump();
}

// Each pass takes the smallest limit from split points, pieces, pacing and the countdown, writes
// that much, and either loops or arms a timer. The flood refills m_out whenever it is empty; its
// clock is never invalidated, so floodGapMs delays only the first burst.
void PanelSim::pump() {
    m_pumpTimer.stop();
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    for (;;) {
        if (m_out.isEmpty() && m_floodArmed && !m_hungUp) {
            if (!m_floodClock.isValid())
                m_floodClock.start();
            if (m_floodClock.elapsed() < m_faults.floodGapMs) {
                m_pumpTimer.start(int(m_faults.floodGapMs - m_floodClock.elapsed()));
                return;
            }
            m_out = kFlood;
        }
        if (m_out.isEmpty() || m_hungUp || !m_pty.isOpen())
            break;
        if (m_splitClock.isValid()) {
            if (m_splitClock.elapsed() < m_faults.splitGapMs) {
                m_pumpTimer.start(int(m_faults.splitGapMs - m_splitClock.elapsed()));
                return;
            }
            m_splitClock.invalidate();
        }
        qint64 allowed = m_out.size();
        // Stops at the first split point not yet passed. With splitAt {10, 50} and m_runSent 10,
        // at most 40 bytes go out.
        for (int at : m_faults.splitAt) {
            if (at > m_runSent) {
                allowed = std::min<qint64>(allowed, at - m_runSent);
                break;
            }
        }
        if (m_faults.pieceSize > 0) {
            if (m_pieceLeft == 0) {
                if (m_gapClock.isValid() && m_gapClock.elapsed() < m_faults.pieceGapMs) {
                    m_pumpTimer.start(int(m_faults.pieceGapMs - m_gapClock.elapsed()));
                    return;
                }
                m_pieceLeft = m_faults.pieceSize;
            }
            allowed = std::min<qint64>(allowed, m_pieceLeft);
        }
        if (m_faults.paced) {
            if (!m_paceClock.isValid()) {
                m_paceClock.start();
                m_pacedSent = 0;
            }
            // Bytes the elapsed time has earned, plus one, minus those already sent. After 0.5 s,
            // 480 are earned; with 400 sent, due is 81, capped by kMaxPacedChunk.
            const qint64 due = 1 + m_paceClock.nsecsElapsed() * kBytesPerSecond / 1000000000 - m_pacedSent;
            if (due <= 0) {
                m_pumpTimer.start(kPaceTickMs);
                return;
            }
            allowed = std::min<qint64>({allowed, due, kMaxPacedChunk});
        }
        if (m_hangUpCountdown >= 0)
            allowed = std::min(allowed, m_hangUpCountdown);
        // This is reached when the countdown has run out while bytes are still queued; they are
        // never sent.
        if (allowed <= 0)
            break;

        // A short write is normal here; only the n bytes written leave m_out.
        const ssize_t n = ::write(m_pty.masterFd(), m_out.constData(), size_t(allowed));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                m_writeNotifier->setEnabled(true);
            return;
        }
        const QByteArray sent = m_out.left(int(n));
        m_out.remove(0, int(n));
        if (m_floodClock.isValid())
            m_floodSent += n;
        m_pacedSent += n;
        m_runSent += n;
        // A split pause starts only if bytes remain; a split point that ends a reply causes no
        // wait.
        if (!m_out.isEmpty() &&
            std::binary_search(m_faults.splitAt.begin(), m_faults.splitAt.end(), int(m_runSent)))
            m_splitClock.start();
        if (m_faults.pieceSize > 0) {
            m_pieceLeft -= int(n);
            if (m_pieceLeft == 0)
                m_gapClock.start();
        }
        if (m_hangUpCountdown > 0)
            m_hangUpCountdown -= n;
        emit chunkSent(sent);
        if (m_faults.paced && !m_out.isEmpty()) {
            m_pumpTimer.start(kPaceTickMs);
            return;
        }
    }
    // m_floodClock and m_floodSent are left as they are, so the flood gap is not waited for again.
    if (m_out.isEmpty()) {
        // The next reply starts afresh: no leftover piece, no pacing debt, splits counted anew.
        m_pieceLeft = 0;
        m_runSent = 0;
        m_splitClock.invalidate();
        m_gapClock.invalidate();
        m_paceClock.invalidate();
        emit outputDrained();
    }
    // The drain starts only once, when the countdown has reached exactly zero.
    if (m_hangUpCountdown == 0 && !m_hungUp && !m_drainTimer.isActive()) {
        m_drainClock.start();
        m_drainTimer.start();
    }
}

// Hangs up once the client has read everything after at least 50 ms, or after 5 s in any case.
void PanelSim::checkDrainedForHangUp() {
    if (m_drainClock.elapsed() < kDrainSettleMs)
        return;
    if (m_pty.pendingInput() > 0 && m_drainClock.elapsed() < kDrainTimeoutMs)
        return;
    hangUp();
}

// Moves timeDelay one step inward at the top of its range, so the altered value stays valid.
model::PanelConfig PanelSim::alteredWrite(model::PanelConfig cfg) {
    cfg.timeDelay = cfg.timeDelay >= model::ranges::timeDelay.max ? cfg.timeDelay - 1 : cfg.timeDelay + 1;
    return cfg;
}

// Calling it again does nothing. Timers stop first so that no pump or drain check runs on a closed
// line.
void PanelSim::hangUp() {
    if (m_hungUp)
        return;
    m_hungUp = true;
    m_drainTimer.stop();
    m_pumpTimer.stop();
    // The notifiers must go before their descriptor is closed; this may run inside one of them.
    if (m_readNotifier) {
        m_readNotifier->setEnabled(false);
        m_readNotifier->deleteLater();
        m_readNotifier = nullptr;
    }
    if (m_writeNotifier) {
        m_writeNotifier->setEnabled(false);
        m_writeNotifier->deleteLater();
        m_writeNotifier = nullptr;
    }
    // Queued output is dropped, not sent, before the pty hangs up.
    m_out.clear();
    m_pty.hangUp();
    emit hungUp();
}

} // namespace zorel8z::sim
