#pragma once

#include "transport/SerialPort.h"

#include <QHash>

#include <memory>

namespace zorel8z::usb {

namespace line {
class Line;
enum class Fault;
enum class ErrorKind;
} // namespace line

// An error of Qt's serial port in the installer's words.
QString lineErrorText(line::ErrorKind kind);

// SerialPort over Qt's QSerialPort.
//
// Everything the line brings is taken in at once and gathered by the base class (SerialPort).
//
// The extra device paths are listed while they are there: a pseudo-terminal or an adapter's link comes
// and goes like a plugged device.
class QtSerialPort : public SerialPort {
    Q_OBJECT
  public:
    explicit QtSerialPort(QStringList extraPorts = {}, int quietMs = 50, QObject* parent = nullptr);
    ~QtSerialPort() override;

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

    // The system's ports sorted as text without regard to case.
    static QStringList systemPorts();
    // Sorted as text without regard to case: COM1, COM10, COM3.
    static QStringList sortedPortNames(QStringList names);

  private:
    void onFault(line::Fault fault);
    bool takeInNow() override;
    // Moves what the line holds into incoming().
    void takeIn();
    // The system's ports, noting what the system tells of each.
    QStringList listSystem() const;

    QStringList m_extraPorts;
    // From the last listing, so the list's tooltips ask the system once, not once per port.
    mutable QHash<QString, QString> m_descriptions;
    QString m_name = QStringLiteral("COM1");
    // Made on the first open, on the owner's thread; none until then. Last, so it goes first.
    std::unique_ptr<line::Line> m_line;
};

} // namespace zorel8z::usb
