#include "transport/WinSerialPort.h"

#include "common/SystemErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWinEventNotifier>

#include <windows.h>
// After windows.h, which it needs.
#include <setupapi.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace zorel8z::usb {

namespace {

QString systemError(DWORD code) {
    return windowsErrorText(code);
}

// The device setup class of serial and parallel ports (GUID_DEVCLASS_PORTS), spelt out so that no
// GUID library has to be linked for it.
const GUID kPortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

QString deviceProperty(HDEVINFO set, SP_DEVINFO_DATA& info, DWORD property) {
    wchar_t text[512] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set, &info, property, &type, reinterpret_cast<BYTE*>(text),
                                           sizeof text - sizeof(wchar_t), nullptr) ||
        type != REG_SZ)
        return QString();
    return QString::fromWCharArray(text);
}

// What the system's device manager knows of the device behind a COM port: its name, its maker, and
// from its instance id (USB\VID_0403&PID_6001\A50285BI) the USB ids and serial number.
PortDevice deviceBehind(const QString& portName) {
    PortDevice device;
    const HDEVINFO set = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return device;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        const HKEY key = SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        wchar_t port[64] = {};
        DWORD size = sizeof port - sizeof(wchar_t);
        DWORD type = 0;
        const bool named = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(port),
                                            &size) == ERROR_SUCCESS &&
                           type == REG_SZ;
        RegCloseKey(key);
        if (!named || QString::fromWCharArray(port).compare(portName, Qt::CaseInsensitive) != 0)
            continue;
        device.description = deviceProperty(set, info, SPDRP_FRIENDLYNAME);
        if (device.description.isEmpty())
            device.description = deviceProperty(set, info, SPDRP_DEVICEDESC);
        device.manufacturer = deviceProperty(set, info, SPDRP_MFG);
        wchar_t id[512] = {};
        if (SetupDiGetDeviceInstanceIdW(set, &info, id, DWORD(std::size(id)) - 1, nullptr))
            readInstanceId(QString::fromWCharArray(id), device);
        break;
    }
    SetupDiDestroyDeviceInfoList(set);
    return device;
}

} // namespace

struct WinSerialPort::Line {
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED wait{};
    DWORD events = 0;
    bool waiting = false;
    std::unique_ptr<QWinEventNotifier> notifier;
    // The write under way: its bytes stay here until the driver is done with them.
    OVERLAPPED send{};
    QByteArray sending;
    bool sendPending = false;
    std::unique_ptr<QWinEventNotifier> sent;

    ~Line() {
        if (wait.hEvent)
            ::CloseHandle(wait.hEvent);
        if (send.hEvent)
            ::CloseHandle(send.hEvent);
    }
};

WinSerialPort::WinSerialPort(QStringList extraPorts, int quietMs, QObject* parent)
    : SerialPort(parent, quietMs), m_extraPorts(std::move(extraPorts)) {
    // A tenth of the quiet, so polling does not stretch the quiet a frame is judged by.
    m_poll.setTimerType(Qt::PreciseTimer);
    m_poll.setInterval(std::max(1, quietMs / 10));
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (m_line)
            pullInput();
    });
}

WinSerialPort::~WinSerialPort() {
    close();
}

QStringList WinSerialPort::systemPorts() {
    QStringList names;
    // Ports with a driver list themselves here.
    const QSettings map(QStringLiteral("HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM"),
                        QSettings::NativeFormat);
    for (const QString& key : map.allKeys()) {
        const QString name = map.value(key).toString();
        if (isComPortName(name) && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    // Ports that are only DOS device names (virtual adapters, Wine's links) appear only here.
    std::vector<wchar_t> all(1 << 16);
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (::QueryDosDeviceW(nullptr, all.data(), DWORD(all.size())) != 0)
            break;
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            all.assign(1, L'\0');
            break;
        }
        all.resize(all.size() * 4);
    }
    for (const wchar_t* entry = all.data(); *entry; entry += wcslen(entry) + 1) {
        const QString name = QString::fromWCharArray(entry);
        if (isComPortName(name) && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return sortedPortNames(names);
}

QString WinSerialPort::devicePath(const QString& name) {
    if (isComPortName(name))
        return QStringLiteral("\\\\.\\") + name.toUpper();
    if (name.startsWith(QLatin1String("\\\\")))
        return name;
    return QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath());
}

QStringList WinSerialPort::availablePorts() const {
    return systemPorts() + m_extraPorts;
}

QString WinSerialPort::portDescription(const QString& name) const {
    // An extra path is a device the system does not list: it has nothing to tell of it.
    if (m_extraPorts.contains(name))
        return QString();
    return describePort(deviceBehind(name));
}

void WinSerialPort::setPortName(const QString& name) {
    rename(m_name, name);
}

QString WinSerialPort::portName() const {
    return m_name;
}

bool WinSerialPort::open() {
    if (m_line)
        return true;
    auto line = std::make_unique<Line>();
    line->handle =
        ::CreateFileW(reinterpret_cast<const wchar_t*>(devicePath(m_name).utf16()),
                      GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (line->handle == INVALID_HANDLE_VALUE) {
        emit errorOccurred(systemError(::GetLastError()));
        return false;
    }
    const auto refuse = [&] {
        const DWORD code = ::GetLastError();
        ::CloseHandle(line->handle);
        emit errorOccurred(systemError(code));
        return false;
    };
    ::SetupComm(line->handle, 1024, 1024);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(line->handle, &dcb))
        return refuse();
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
    if (!::SetCommState(line->handle, &dcb))
        return refuse();
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD; // a read returns at once with what is waiting
    // A byte takes about 1 ms at 9600 baud: twice that, and a second more, ends a write the device
    // does not take (about 3 s for a frame) well before the command's watchdog.
    timeouts.WriteTotalTimeoutMultiplier = 2;
    timeouts.WriteTotalTimeoutConstant = 1000;
    if (!::SetCommTimeouts(line->handle, &timeouts) || !::SetCommMask(line->handle, EV_RXCHAR | EV_ERR))
        return refuse();
    ::PurgeComm(line->handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    line->wait.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!line->wait.hEvent)
        return refuse();
    line->notifier = std::make_unique<QWinEventNotifier>(line->wait.hEvent);
    connect(line->notifier.get(), &QWinEventNotifier::activated, this, &WinSerialPort::onCommEvent);
    line->send.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!line->send.hEvent)
        return refuse();
    line->sent = std::make_unique<QWinEventNotifier>(line->send.hEvent);
    line->sent->setEnabled(false);
    connect(line->sent.get(), &QWinEventNotifier::activated, this, &WinSerialPort::onSent);
    m_line = std::move(line);
    dropIncoming();
    armWait();
    return m_line != nullptr;
}

void WinSerialPort::armWait() {
    // A wait that completes at once means bytes came meanwhile; take them and wait again. The bound
    // only keeps a line that never stops signalling from holding the event loop.
    for (int round = 0; m_line && round < 64; ++round) {
        ::ResetEvent(m_line->wait.hEvent);
        m_line->events = 0;
        if (::WaitCommEvent(m_line->handle, &m_line->events, &m_line->wait)) {
            if (!pullInput())
                return;
            continue;
        }
        if (::GetLastError() == ERROR_IO_PENDING) {
            m_line->waiting = true;
            m_line->notifier->setEnabled(true);
            return;
        }
        waitFailed();
        return;
    }
    if (m_line) // signalled 64 times in a row: look again from the event loop
        QTimer::singleShot(0, this, [this] {
            if (m_line && !m_line->waiting)
                armWait();
        });
}

void WinSerialPort::onCommEvent() {
    if (!m_line || !m_line->waiting)
        return;
    m_line->waiting = false;
    m_line->notifier->setEnabled(false);
    DWORD ignored = 0;
    if (!::GetOverlappedResult(m_line->handle, &m_line->wait, &ignored, FALSE)) {
        waitFailed();
        return;
    }
    if (pullInput())
        armWait();
}

void WinSerialPort::waitFailed() {
    // Whether the port itself still answers tells a driver without event waits from a vanished one.
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(m_line->handle, &errors, &status)) {
        breakLine();
        return;
    }
    if (pullInput())
        m_poll.start();
}

bool WinSerialPort::pullInput() {
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(m_line->handle, &errors, &status)) {
        breakLine();
        return false;
    }
    const qint64 before = incoming().size() + incoming().dropped();
    while (status.cbInQue > 0) {
        QByteArray chunk(qsizetype(status.cbInQue), Qt::Uninitialized);
        OVERLAPPED io{};
        io.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD got = 0;
        const bool ok =
            ::ReadFile(m_line->handle, chunk.data(), DWORD(chunk.size()), &got, &io) ||
            (::GetLastError() == ERROR_IO_PENDING && ::GetOverlappedResult(m_line->handle, &io, &got, TRUE));
        ::CloseHandle(io.hEvent);
        if (!ok) {
            breakLine();
            return false;
        }
        incoming().take(chunk.constData(), qint64(got));
        if (got == 0 || !::ClearCommError(m_line->handle, &errors, &status))
            break;
    }
    if (incoming().size() + incoming().dropped() != before)
        tookIn();
    return true;
}

bool WinSerialPort::takeInNow() {
    // Bytes the driver already holds mean the line was not quiet after all.
    const qint64 before = incoming().size() + incoming().dropped();
    if (m_line && !pullInput())
        return true;
    return incoming().size() + incoming().dropped() != before;
}

void WinSerialPort::breakLine() {
    if (!m_line)
        return;
    close();
    emit lineBreak();
}

void WinSerialPort::close() {
    dropIncoming();
    m_poll.stop();
    m_queued.clear();
    if (!m_line)
        return;
    std::unique_ptr<Line> line = std::move(m_line);
    line->notifier->setEnabled(false);
    line->sent->setEnabled(false);
    if (line->sendPending) {
        // The driver still holds the write's OVERLAPPED and bytes: cancel, and let it end first.
        ::CancelIoEx(line->handle, &line->send);
        DWORD ignored = 0;
        ::GetOverlappedResult(line->handle, &line->send, &ignored, TRUE);
    }
    if (line->waiting) {
        // The system still holds the OVERLAPPED: cancel and let the wait end before it goes.
        ::SetCommMask(line->handle, 0);
        ::CancelIoEx(line->handle, &line->wait);
        DWORD ignored = 0;
        ::GetOverlappedResult(line->handle, &line->wait, &ignored, TRUE);
    }
    ::CloseHandle(line->handle);
}

bool WinSerialPort::isOpen() const {
    return m_line != nullptr;
}

bool WinSerialPort::write(const QByteArray& bytes) {
    if (!m_line) {
        emit errorOccurred(QStringLiteral("Порт %1 не відкритий").arg(m_name));
        return false;
    }
    // The write goes on while the window does: a device that takes bytes slowly, or not at all, must
    // not hold the window's thread. What comes while a write is under way follows it.
    m_queued += bytes;
    return m_line->sendPending || startSend();
}

bool WinSerialPort::startSend() {
    if (!m_line || m_line->sendPending || m_queued.isEmpty())
        return true;
    m_line->sending = std::exchange(m_queued, QByteArray());
    ::ResetEvent(m_line->send.hEvent);
    DWORD written = 0;
    if (::WriteFile(m_line->handle, m_line->sending.constData(), DWORD(m_line->sending.size()), &written,
                    &m_line->send))
        return finishSend(written);
    const DWORD code = ::GetLastError();
    if (code != ERROR_IO_PENDING)
        return sendFailed(systemError(code));
    m_line->sendPending = true;
    m_line->sent->setEnabled(true);
    return true;
}

void WinSerialPort::onSent() {
    if (!m_line || !m_line->sendPending)
        return;
    m_line->sendPending = false;
    m_line->sent->setEnabled(false);
    DWORD written = 0;
    if (!::GetOverlappedResult(m_line->handle, &m_line->send, &written, FALSE)) {
        sendFailed(systemError(::GetLastError()));
        return;
    }
    finishSend(written);
}

bool WinSerialPort::finishSend(DWORD written) {
    const qint64 size = m_line->sending.size();
    // The driver's time ran out: the device took only part of it.
    if (qint64(written) < size)
        return sendFailed(msg::kShortWrite.arg(qint64(written)).arg(size));
    m_line->sending.clear();
    return startSend();
}

bool WinSerialPort::sendFailed(const QString& why) {
    // What was queued behind the failed bytes would reach the panel out of place: it goes too.
    m_line->sending.clear();
    m_queued.clear();
    emit errorOccurred(why);
    return false;
}

qint64 WinSerialPort::bytesWaiting() const {
    return incoming().size();
}

qint64 WinSerialPort::bytesDropped() const {
    return incoming().dropped();
}

QByteArray WinSerialPort::read(qint64 count) {
    return incoming().read(count);
}

void WinSerialPort::discardInput() {
    dropIncoming();
    if (m_line)
        ::PurgeComm(m_line->handle, PURGE_RXCLEAR);
}

} // namespace zorel8z::usb

// The texts declared in WinSerialPort.h: defined once here, not in every file that includes it.
namespace zorel8z::usb::msg {

const QString kShortWrite =
    QStringLiteral("Пристрій прийняв лише %1 з %2 байтів: він не встигає приймати дані або від'єднаний");

} // namespace zorel8z::usb::msg
