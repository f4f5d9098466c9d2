#pragma once

#include "transport/SerialPort.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Qt's serial port behind a narrow seam: QtSerialPort words its errors and gathers its bytes; the line
// only moves them.
namespace zorel8z::usb::line {

// What went wrong on a line; "no error" and "not open" are never reported.
enum class Fault {
    Timeout, // a wait for bytes found none
    Gone,    // the device vanished or the line broke; repeated until the line is closed
    Other,   // anything else: errorKind() says what
};

// What an error of the line was; the core words it (Qt's words are English).
enum class ErrorKind {
    DeviceNotFound,
    Permission, // no permission, or another program has the device
    AlreadyOpen,
    NotSupported, // not a serial port, or a setting it cannot take
    Write,
    Read,
    Resource, // the device went away
    Unknown,
};

struct LineEvents {
    std::function<void()> readyRead;
    std::function<void(Fault)> fault;
};

// One port, on the thread that made it. Notifications are delivered through the events it was made
// with, from inside the calls that cause them too (a failed open reports its fault before it returns).
class Line {
  public:
    virtual ~Line() = default;
    // 9600 8N1, no handshake, the modem lines low where the device has them.
    virtual bool open(const QString& path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual qint64 write(const QByteArray& bytes) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 count) = 0;
    virtual bool waitForReadyRead(int ms) = 0;
    // Drops what the system and the line hold.
    virtual void clearInput() = 0;
    virtual void clearError() = 0;
    virtual ErrorKind errorKind() const = 0;
};

struct ListedPort {
    QString name;
    PortDevice device;
};

// The system's ports, in its own order, with what it tells of the device behind each.
std::vector<ListedPort> listPorts();
// A closed line.
std::unique_ptr<Line> makeLine(LineEvents events);

} // namespace zorel8z::usb::line
