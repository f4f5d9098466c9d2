/*
 * QtLine wraps a QSerialPort in the Line interface. The port's readyRead and errorOccurred signals
 * are passed to the LineEvents callbacks given at construction, with Qt's error codes turned into
 * the Fault and ErrorKind enums. open applies the fixed line settings before opening, then lowers
 * the modem lines. listPorts copies what QSerialPortInfo reports into ListedPort values, and
 * makeLine hands out a closed QtLine.
 */
#include "transport/line/QtLine.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSignalBlocker>

namespace zorel8z::usb::line {

namespace {

class QtLine final : public Line {
  public:
    // Each lambda runs with m_port as its context, so the connections end when the port is
    // destroyed. Each one checks its callback when it fires, so an empty LineEvents member is
    // simply skipped.
    explicit QtLine(LineEvents events) : m_events(std::move(events)) {
        QObject::connect(&m_port, &QSerialPort::readyRead, &m_port, [this] {
            if (m_events.readyRead)
                m_events.readyRead();
        });
        QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port,
                         [this](QSerialPort::SerialPortError error) { report(error); });
    }

    bool open(const QString& path) override {
        m_port.setPortName(path);
        m_port.setBaudRate(QSerialPort::Baud9600);
        m_port.setDataBits(QSerialPort::Data8);
        m_port.setParity(QSerialPort::NoParity);
        m_port.setStopBits(QSerialPort::OneStop);
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        // A size of 0 leaves QSerialPort's own buffer unbounded; the owner is expected to drain it
        // whenever readyRead fires.
        m_port.setReadBufferSize(0);
        if (!m_port.open(QIODevice::ReadWrite))
            return false; // reported through the fault event
        // Pseudo-terminals and some adapters have no modem lines; that is no reason to refuse the port.
        const QSignalBlocker quiet(&m_port);
        m_port.setDataTerminalReady(false);
        m_port.setRequestToSend(false);
        m_port.clearError();
        return true;
    }

    void close() override {
        // Closing a closed QSerialPort reports NotOpenError; don't.
        if (m_port.isOpen())
            m_port.close();
    }

    bool isOpen() const override { return m_port.isOpen(); }
    qint64 write(const QByteArray& bytes) override { return m_port.write(bytes); }
    qint64 bytesAvailable() const override { return m_port.bytesAvailable(); }
    QByteArray read(qint64 count) override { return m_port.read(count); }
    bool waitForReadyRead(int ms) override { return m_port.waitForReadyRead(ms); }

    void clearInput() override {
        // clear drops what the driver still queues; readAll then drains the bytes QSerialPort had
        // already read into its own buffer.
        m_port.clear(QSerialPort::Input);
        m_port.readAll();
    }

    void clearError() override { m_port.clearError(); }
    // Codes with no case of their own, such as TimeoutError or NotOpenError, come out as Unknown.
    ErrorKind errorKind() const override {
        switch (m_port.error()) {
        case QSerialPort::DeviceNotFoundError:
            return ErrorKind::DeviceNotFound;
        case QSerialPort::PermissionError:
            return ErrorKind::Permission;
        case QSerialPort::OpenError:
            return ErrorKind::AlreadyOpen;
        case QSerialPort::UnsupportedOperationError:
            return ErrorKind::NotSupported;
        case QSerialPort::WriteError:
            return ErrorKind::Write;
        case QSerialPort::ReadError:
            return ErrorKind::Read;
        case QSerialPort::ResourceError:
            return ErrorKind::Resource;
        default:
            return ErrorKind::Unknown;
        }
    }

  private:
    void report(QSerialPort::SerialPortError error) {
        if (!m_events.fault)
            return;
        // ReadError and ResourceError both count as Gone; any code not named here becomes Other,
        // and errorKind gives its detail.
        switch (error) {
        case QSerialPort::NoError:
        case QSerialPort::NotOpenError:
            return;
        case QSerialPort::TimeoutError:
            m_events.fault(Fault::Timeout);
            return;
        case QSerialPort::ResourceError:
        case QSerialPort::ReadError:
            m_events.fault(Fault::Gone);
            return;
        default:
            m_events.fault(Fault::Other);
            return;
        }
    }

    LineEvents m_events;
    QSerialPort m_port;
};

} // namespace

std::vector<ListedPort> listPorts() {
    std::vector<ListedPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ListedPort port{info.portName(), {}};
        port.device.description = info.description();
        port.device.manufacturer = info.manufacturer();
        port.device.serialNumber = info.serialNumber();
        // When the system gives no identifier, vendorId and productId keep their default values.
        if (info.hasVendorIdentifier())
            port.device.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            port.device.productId = info.productIdentifier();
        ports.push_back(std::move(port));
    }
    return ports;
}

std::unique_ptr<Line> makeLine(LineEvents events) {
    return std::make_unique<QtLine>(std::move(events));
}

} // namespace zorel8z::usb::line
