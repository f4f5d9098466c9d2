#include "transport/QtSerialPort.h"

#include "common/Logging.h"
#include "platform/Platform.h"
#include "transport/line/QtLine.h"

#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>

namespace zorel8z::usb {

QString lineErrorText(line::ErrorKind kind) {
    switch (kind) {
    case line::ErrorKind::DeviceNotFound:
        return QStringLiteral("Пристрій не знайдено: його від'єднано або назва порту хибна");
    case line::ErrorKind::Permission:
        return QStringLiteral("Немає дозволу на доступ до порту, або його вже відкрила інша програма");
    case line::ErrorKind::AlreadyOpen:
        return QStringLiteral("Порт уже відкрито");
    case line::ErrorKind::NotSupported:
        return QStringLiteral("Пристрій не працює як послідовний порт");
    case line::ErrorKind::Write:
        return QStringLiteral("Помилка запису в порт");
    case line::ErrorKind::Read:
        return QStringLiteral("Помилка читання з порту");
    case line::ErrorKind::Resource:
        return QStringLiteral("Пристрій став недоступним");
    case line::ErrorKind::Unknown:
        break;
    }
    return QStringLiteral("Невідома помилка порту");
}

QtSerialPort::QtSerialPort(QStringList extraPorts, int quietMs, QObject* parent)
    : SerialPort(parent, quietMs), m_extraPorts(std::move(extraPorts)) {}

QtSerialPort::~QtSerialPort() {
    close();
}

QStringList QtSerialPort::sortedPortNames(QStringList names) {
    return usb::sortedPortNames(std::move(names));
}

QStringList QtSerialPort::systemPorts() {
    QStringList names;
    for (const line::ListedPort& port : line::listPorts())
        names << port.name;
    return sortedPortNames(names);
}

QStringList QtSerialPort::listSystem() const {
    m_descriptions.clear();
    QStringList names;
    for (const line::ListedPort& port : line::listPorts()) {
        names << port.name;
        m_descriptions.insert(port.name, describePort(port.device));
    }
    return sortedPortNames(names);
}

QStringList QtSerialPort::availablePorts() const {
    QStringList present = listSystem();
    for (const QString& path : m_extraPorts) {
        if (QFileInfo::exists(platform::deviceFile(path)))
            present << path;
    }
    return present;
}

QString QtSerialPort::portDescription(const QString& name) const {
    // An extra path is a device the system does not list: it has nothing to tell of it.
    if (!m_descriptions.contains(name) && !m_extraPorts.contains(name))
        listSystem();
    return m_descriptions.value(name);
}

void QtSerialPort::setPortName(const QString& name) {
    rename(m_name, name);
}

QString QtSerialPort::portName() const {
    return m_name;
}

bool QtSerialPort::open() {
    if (isOpen())
        return true;
    if (!m_line) {
        line::LineEvents events;
        events.readyRead = [this] {
            takeIn();
            tookIn();
        };
        events.fault = [this](line::Fault fault) { onFault(fault); };
        m_line = line::makeLine(std::move(events));
    }
    // Qt reads a bare name as a device under /dev; a relative path given by the user means a file here.
    const bool relativePath = m_name.contains(QLatin1Char('/')) && !m_name.startsWith(QLatin1Char('/'));
    // A failure is reported through onFault.
    const bool opened = m_line->open(relativePath ? QFileInfo(m_name).absoluteFilePath() : m_name);
    qCDebug(lcTransport) << "serial port" << m_name << (opened ? "opened" : "did not open");
    return opened;
}

void QtSerialPort::close() {
    dropIncoming();
    if (m_line)
        m_line->close();
}

bool QtSerialPort::isOpen() const {
    return m_line && m_line->isOpen();
}

bool QtSerialPort::write(const QByteArray& bytes) {
    if (!isOpen()) {
        emit errorOccurred(QStringLiteral("Порт %1 не відкритий").arg(m_name));
        return false;
    }
    return m_line->write(bytes) == bytes.size();
}

qint64 QtSerialPort::bytesWaiting() const {
    return isOpen() ? incoming().size() : 0;
}

qint64 QtSerialPort::bytesDropped() const {
    return isOpen() ? incoming().dropped() : 0;
}

QByteArray QtSerialPort::read(qint64 count) {
    return isOpen() ? incoming().read(count) : QByteArray();
}

void QtSerialPort::discardInput() {
    if (!isOpen())
        return;
    dropIncoming();
    m_line->clearInput();
}

void QtSerialPort::takeIn() {
    // Everything Qt has read from the line leaves its buffer now, so that buffer never grows.
    for (qint64 n = m_line->bytesAvailable(); n > 0; n = m_line->bytesAvailable()) {
        const QByteArray chunk = m_line->read(std::min<qint64>(n, 64 * 1024));
        if (chunk.isEmpty())
            break;
        incoming().take(chunk.constData(), chunk.size());
    }
}

bool QtSerialPort::takeInNow() {
    // Bytes the system already holds come through the line's notification, inside this call.
    return isOpen() && m_line->waitForReadyRead(0);
}

void QtSerialPort::onFault(line::Fault fault) {
    switch (fault) {
    case line::Fault::Timeout:
        // Only the look for bytes already there (a wait of 0 ms) finds none.
        m_line->clearError();
        return;
    case line::Fault::Gone:
        // A vanished device: Qt repeats the error until the port is closed; report it once.
        if (m_line->isOpen()) {
            dropIncoming();
            m_line->close();
            emit lineBreak();
        }
        m_line->clearError();
        return;
    case line::Fault::Other:
        emit errorOccurred(lineErrorText(m_line->errorKind()));
        m_line->clearError();
        return;
    }
}

} // namespace zorel8z::usb
