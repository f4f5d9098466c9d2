#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace zorel8z::usb {

namespace msg {
extern const QString kPortMaker;
extern const QString kPortSerial;
extern const QString kPortUsbId;
} // namespace msg

// The shortest whole frame a panel sends: the body up to its redundant block, then CR LF. Implementations
// report bytes at once only when this much, ending in CR LF, is waiting; shorter runs wait for quiet.
constexpr qint64 kWholeFrameBytes = 999;

inline bool looksLikeWholeFrame(const QByteArray& waiting) {
    return waiting.size() >= kWholeFrameBytes && waiting.endsWith("\r\n");
}

// The most bytes a port keeps waiting for its reader. A frame is about a thousand bytes; a device that
// goes on sending (a fault, another device on the port) must not fill the memory for as long as it
// sends. What comes beyond this is counted and dropped.
constexpr qint64 kMaxWaitingBytes = 8 * 1024;

// The bytes a port holds for its reader: the first kMaxWaitingBytes since it was last emptied, and
// the count of those that came after and were dropped.
class WaitingBytes {
  public:
    // Takes in what came from the line.
    void take(const char* data, qint64 count) {
        const qint64 room = std::max<qint64>(0, kMaxWaitingBytes - m_bytes.size());
        const qint64 kept = std::min(room, count);
        m_bytes.append(data, qsizetype(kept));
        m_dropped += count - kept;
    }
    const QByteArray& bytes() const { return m_bytes; }
    qint64 size() const { return m_bytes.size(); }
    // Bytes that came while the limit was reached; counted anew once everything kept has been read.
    qint64 dropped() const { return m_dropped; }
    // Whether it holds everything that came since it was last emptied.
    bool whole() const { return m_dropped == 0; }
    QByteArray read(qint64 count) {
        const QByteArray taken = m_bytes.left(qsizetype(std::max<qint64>(0, count)));
        m_bytes.remove(0, taken.size());
        if (m_bytes.isEmpty())
            m_dropped = 0;
        return taken;
    }
    void clear() {
        m_bytes.clear();
        m_dropped = 0;
    }

  private:
    QByteArray m_bytes;
    qint64 m_dropped = 0;
};

// Sorted as text without regard to case: COM1, COM10, COM3.
inline QStringList sortedPortNames(QStringList names) {
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// What the system tells of the device behind a port; any part may be unknown.
struct PortDevice {
    QString description; // the adapter, as its driver names it
    QString manufacturer;
    QString serialNumber;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
};

// Windows' names of serial ports: COM and a number, in any case.
bool isComPortName(const QString& name);

// The USB ids and serial number in a Windows device instance id (USB\VID_0403&PID_6001\A50285BI)
// go into `device`; an id of another form leaves it as it is. Windows makes up a last part with '&'
// in it for a device that has no serial number of its own: that is no serial number.
// Plain text scanning, no regular expression: port listing runs off the window's thread.
void readInstanceId(const QString& instanceId, PortDevice& device);

// The device in the installer's words, one fact a line, for telling ports apart; empty when nothing
// is known.
QString describePort(const PortDevice& device);

// A serial port as the commands use it: one byte per character both ways, 9600 8N1, no handshake.
// Implementations report by signals on the owner's thread; errors never throw.
//
// Received bytes are coalesced here, for every implementation alike: over a real line a frame arrives
// in pieces, and reporting each piece would let the dispatcher take a frame before its end or eat the
// start of one. The bytes waiting are reported once the line has been quiet for the quiet time, or at
// once when a whole frame (at least kWholeFrameBytes ending in CR LF) is waiting. The trailer holds
// binary bytes, so a shorter run that ends in CR LF (a serial number of 2573 is 0x0D 0x0A at 951..952)
// waits for the quiet like any other. At most kMaxWaitingBytes are kept waiting and the rest is
// counted, so a device that never stops sending costs no memory.
class SerialPort : public QObject {
    Q_OBJECT
  public:
    explicit SerialPort(QObject* parent = nullptr, int quietMs = 50);

    // The ports present, sorted as text without regard to case, then the extra device paths.
    virtual QStringList availablePorts() const = 0;
    // What the system tells of the device behind port `name` of the list (adapter, maker, serial
    // number), as describePort() words it; empty when it tells nothing.
    virtual QString portDescription(const QString& name) const = 0;
    // A different name while open closes the port and opens it again under the new name.
    virtual void setPortName(const QString& name) = 0;
    virtual QString portName() const = 0;
    // Nothing happens when already open. False when it cannot be opened (also reported by errorOccurred).
    virtual bool open() = 0;
    // Nothing happens when already closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    // At most kMaxWaitingBytes.
    virtual qint64 bytesWaiting() const = 0;
    // Bytes that came while kMaxWaitingBytes were waiting, and were dropped; counted anew once the
    // bytes waiting have all been read (or discarded).
    virtual qint64 bytesDropped() const { return 0; }
    // Up to `count` of the bytes already waiting.
    virtual QByteArray read(qint64 count) = 0;
    // Drops whatever is waiting, so a stale tail cannot join the next reply.
    virtual void discardInput() = 0;

  protected:
    // What the line brought, gathered for the reader.
    WaitingBytes& incoming() { return m_incoming; }
    const WaitingBytes& incoming() const { return m_incoming; }
    // New bytes went into incoming(): a whole frame is reported at once, anything else once the line
    // has been quiet.
    void tookIn();
    // Drops what was gathered and stops the wait (closing, discarding, a broken line).
    void dropIncoming();
    // Takes in what the system already holds, without waiting; true when anything came (the line was
    // not quiet after all: the notification is only late) or the line failed meanwhile.
    virtual bool takeInNow() { return false; }

    // For setPortName: a different name while open closes the port and opens it again under it.
    void rename(QString& current, const QString& name) {
        if (name == current)
            return;
        const bool wasOpen = isOpen();
        close();
        current = name;
        if (wasOpen)
            open();
    }

  signals:
    // Bytes are waiting; `count` is how many.
    void received(qint64 count);
    // The line broke or the device went away; the port has been closed.
    void lineBreak();
    // An error of the serial layer, with its text.
    void errorOccurred(const QString& text);

  private:
    void quietEnded();

    QTimer m_quiet;
    WaitingBytes m_incoming;
};

} // namespace zorel8z::usb
