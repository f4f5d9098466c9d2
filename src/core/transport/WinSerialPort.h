#pragma once

#include "transport/SerialPort.h"

#include <QTimer>

#include <memory>

class QWinEventNotifier;

namespace zorel8z::usb {

namespace msg {
// A write the device took only part of before the driver's time ran out: %1 bytes of %2.
extern const QString kShortWrite;
} // namespace msg

// SerialPort over the Win32 communications API, for the Windows build.
//
// The line settings are the panel's: 9600 8N1, DTR and RTS off, no handshake, driver queues of 1024
// bytes, a read returning at once with what is waiting. A write goes on in the background (overlapped,
// its end seen from the event loop); its failure, or a write the device took only part of, is reported
// by errorOccurred() in words. The driver's time for a write is bounded at 2 ms a byte plus a second,
// well below a command's watchdog. Arrival is watched by an overlapped WaitCommEvent whose event the
// owner's event loop waits on, so no thread of our own is needed. A driver that cannot wait for events
// (some virtual ports, Wine's link to a pseudo-terminal, which has no modem lines) is polled every few
// milliseconds instead. Received bytes are coalesced by the base class, as for every port: after
// `quietMs` of quiet, or at once when a whole frame is waiting.
class WinSerialPort : public SerialPort {
    Q_OBJECT
  public:
    explicit WinSerialPort(QStringList extraPorts = {}, int quietMs = 50, QObject* parent = nullptr);
    ~WinSerialPort() override;

    QStringList availablePorts() const override;
    QString portDescription(const QString& name) const override;
    void setPortName(const QString& name) override;
    QString portName() const override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray& bytes) override;
    qint64 bytesWaiting() const override;
    qint64 bytesDropped() const override;
    QByteArray read(qint64 count) override;
    void discardInput() override;

    // The system's COM ports (the registry's device map and the DOS device names), sorted as text
    // without regard to case.
    static QStringList systemPorts();
    // The path CreateFile needs: \\.\COM10 for a port name, an absolute path for a relative one.
    static QString devicePath(const QString& name);

  private:
    struct Line;
    void armWait();
    void onCommEvent();
    // Falls back to polling when the driver refuses to wait; breaks the line when it is gone.
    void waitFailed();
    // Moves whatever the driver holds into m_buffer (at most kMaxWaitingBytes kept, the rest
    // counted); false when the line failed.
    bool pullInput();
    bool takeInNow() override;
    void breakLine();
    // Hands the queued bytes to the driver; false when it refused them at once.
    bool startSend();
    void onSent();
    bool finishSend(unsigned long written);
    // Drops the write under way and what waits behind it, and says why; false.
    bool sendFailed(const QString& why);

    std::unique_ptr<Line> m_line;
    QStringList m_extraPorts;
    QTimer m_poll;
    // Bytes written while a write was under way: they go next.
    QByteArray m_queued;
    QString m_name = QStringLiteral("COM1");
};

} // namespace zorel8z::usb
