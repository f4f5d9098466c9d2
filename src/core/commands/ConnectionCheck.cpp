/*
 * Runs the "check connection" walk over USB or through the station and reports each step as it
 * becomes known. Both checks record a line with report(), which stores it in m_steps before
 * emitting step(), and finish with a single end(). UsbCheck opens the port only when needed and
 * hands the reading to PanelReader, whose finished() signal brings it to onRead(). StationCheck
 * runs run() on its own thread and sends every step and the end back to its own thread as queued
 * calls. stationHost, tcpConnects and environmentProxy are the helpers that the station walk uses.
 */
#include "commands/ConnectionCheck.h"

#include "commands/RemoteCommands.h"
#include "commands/UsbCommands.h"
#include "common/Errors.h"
#include "common/Printable.h"
#include "platform/Platform.h"
#include "protocol/TController.h"
#include "rules/Checks.h"
#include "texts/CheckTexts.h"
#include "texts/Messages.h"
#include "transport/CurlErrors.h"
#include "transport/CurlLibrary.h"
#include "transport/PortAccess.h"
#include "transport/StationRequests.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace zorel8z::check {

namespace {

// Three significant digits, so 4000 ms shows as "4" and 1500 ms as "1.5".
QString seconds(int ms) {
    return QString::number(ms / 1000.0, 'g', 3);
}

// A reply quoted in a step: its start, on one line, its other controls made visible.
QString quoted(const QString& reply) {
    // Only the first 60 characters are used, and CR and LF become spaces before printable() so a
    // multi-line reply stays on one line. The ellipsis is added only when the reply was longer
    // than 60 characters.
    QString text = reply.left(60);
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return printable(text) + (reply.size() > 60 ? QStringLiteral("…") : QString());
}

// Whether `host` is one that the proxy exclusions `noProxy` ("localhost,.example.com,*") name.
bool excluded(const QString& host, const QString& noProxy) {
    // An empty list excludes nothing. A leading dot is dropped, so ".example.com" matches
    // "example.com" and "a.example.com". A suffix matches only after a dot, so "badexample.com"
    // does not match.
    for (QString entry : noProxy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        entry = entry.trimmed();
        if (entry == QLatin1String("*"))
            return true;
        if (entry.startsWith(QLatin1Char('.')))
            entry.remove(0, 1);
        if (entry.isEmpty())
            continue;
        if (host.compare(entry, Qt::CaseInsensitive) == 0 ||
            host.endsWith(QLatin1Char('.') + entry, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

// When no_proxy is set at all, even to an empty value, NO_PROXY is not read. Of the four proxy
// names, the first with a non-blank value wins, in the order listed.
std::optional<ProxySetting> environmentProxy(const QString& host) {
    const QString noProxy = qEnvironmentVariableIsSet("no_proxy") ? qEnvironmentVariable("no_proxy")
                                                                  : qEnvironmentVariable("NO_PROXY");
    if (excluded(host, noProxy))
        return std::nullopt;
    // The variables HTTP clients read for a plain http:// address (libcurl skips HTTP_PROXY; other
    // programs on the machine may not).
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (value.isEmpty())
            continue;
        // A user name and password in it are nobody's business on the screen.
        QUrl url = QUrl::fromUserInput(value);
        // Only a URL that parses has its user info removed; an unparsable value is returned
        // unchanged.
        url.setUserInfo(QString());
        return ProxySetting{QString::fromLatin1(name), url.isValid() ? url.toString() : value};
    }
    return std::nullopt;
}

// The line is stored before the signal, so a slot connected to step() already finds it in steps().
void ConnectionCheck::report(bool ok, const QString& text) {
    m_steps.push_back({ok, text});
    emit step(ok, text);
}

// m_running is cleared before finished() is emitted, so a slot connected to it sees the check as
// over.
void ConnectionCheck::end(bool ok) {
    m_running = false;
    m_passed = ok;
    emit finished(ok);
}

// --- USB ---------------------------------------------------------------------------------------

UsbCheck::UsbCheck(usb::SerialPort& port, usb::UsbCommands* commands, int answerMs, QObject* parent)
    : ConnectionCheck(parent), m_port(port), m_reader(port, commands, answerMs) {
    // onRead() is the only way the check goes on after start() hands over to the reader.
    connect(&m_reader, &usb::PanelReader::finished, this, &UsbCheck::onRead);
}

// m_openedHere stays true only while the reader is still under way, because onRead() closes the
// port and clears the flag.
UsbCheck::~UsbCheck() {
    if (m_openedHere)
        m_port.close();
}

// Every early failure calls end(false), so finished() has already been emitted when start()
// returns, and Started is still returned.
Start UsbCheck::start() {
    if (m_running)
        return Start::Ignored;
    m_running = true;
    const QString name = m_port.portName();
    // The name as given or listed may hold anything; the steps show it on one line.
    const QString shown = printable(name);
    if (name.isEmpty()) {
        report(false, rules::msg::kNoComPort);
        end(false);
        return Start::Started;
    }
    // The port fails here only when it is neither listed nor present as a device file.
    if (!m_port.availablePorts().contains(name) && !QFileInfo::exists(platform::deviceFile(name))) {
        report(false, msg::kPortMissing.arg(shown));
        end(false);
        return Start::Started;
    }
    report(true, msg::kPortFound.arg(shown));
    if (!m_port.isOpen()) {
        // Non-empty advice means the port cannot be used as things stand, so an open is not even
        // tried.
        const QString advice = usb::accessAdvice(name);
        if (!advice.isEmpty()) {
            report(false, advice);
            end(false);
            return Start::Started;
        }
        QString error;
        // The lambda captures the local `error`, so it is disconnected right after open() and
        // never outlives it.
        const QMetaObject::Connection c = connect(&m_port, &usb::SerialPort::errorOccurred, this,
                                                  [&error](const QString& text) { error = text; });
        const bool opened = m_port.open();
        disconnect(c);
        if (!opened) {
            report(false, msg::kPortNotOpened.arg(shown, error));
            end(false);
            return Start::Started;
        }
        // The reader finds it open and leaves it so; it is closed again once the check is over.
        m_openedHere = true;
    }
    report(true, msg::kPortOpened.arg(shown));
    m_reader.start();
    return Start::Started;
}

// The port is closed first, whatever the outcome. Only Outcome::Read ends with a pass; every other
// case breaks out to end(false).
void UsbCheck::onRead(const usb::PanelRead& read) {
    if (m_openedHere) {
        m_port.close();
        m_openedHere = false;
    }
    const QString name = printable(m_port.portName());
    const int n = int(read.bytes.size());
    switch (read.outcome) {
    case usb::PanelRead::Outcome::PortError:
        report(false, msg::kRequestNotSent.arg(name, read.message));
        break;
    case usb::PanelRead::Outcome::KeptSending:
        report(false, msg::kKeptSending.arg(read.received));
        break;
    case usb::PanelRead::Outcome::NoAnswer:
        report(false, msg::kNoAnswer.arg(seconds(m_reader.answerMs())) + usb::msg::kNoAccessAdvice);
        break;
    case usb::PanelRead::Outcome::NotAFrame:
        report(false, msg::kNotAFrame.arg(n));
        break;
    case usb::PanelRead::Outcome::BadFrame:
        report(false, msg::kBadFrame.arg(n).arg(read.message));
        break;
    case usb::PanelRead::Outcome::Read:
        report(true, msg::kFrameReceived.arg(n).arg(read.config.serialNumber, read.config.firmwareVersion));
        report(true, msg::kUsbWorks);
        end(true);
        return;
    }
    end(false);
}

// --- Station -----------------------------------------------------------------------------------

QString stationHost(const QString& serverIP) {
    // After normalization, each group goes through toInt() to drop its leading zeros, so "001"
    // becomes "1". An address that does not normalize, or the zero address, gives an empty host,
    // and run() stops on that.
    QString compact = serverIP;
    compact.remove(QLatin1Char(' '));
    const std::optional<QString> normal = rules::NormalizeIP(compact);
    if (!normal || normal->isEmpty() || *normal == model::kZeroAddress)
        return QString();
    QStringList groups = normal->split(QLatin1Char('.'));
    for (QString& g : groups)
        g = QString::number(g.toInt());
    return groups.join(QLatin1Char('.'));
}

// CONNECT_ONLY stops libcurl once the TCP connection is made, so no HTTP request is sent. NOSIGNAL
// keeps libcurl's timeout off signals, which matters because this runs on the check's worker
// thread.
bool tcpConnects(const QString& host, int port, int timeoutMs, QString& error) {
    try {
        remote::initCurl();
    } catch (const Error& e) {
        error = e.text();
        return false;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = remote::msg::kCurlNoHandle;
        return false;
    }
    const QByteArray url = QStringLiteral("http://%1:%2/").arg(host).arg(port).toLatin1();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // The station itself, never a proxy from the environment: a proxy accepts the connection for a
    // station that is down.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    const CURLcode rc = curl_easy_perform(curl);
    // curlFailureOf() reads from the handle, so it has to come before curl_easy_cleanup().
    const remote::CurlFailure failure = remote::curlFailureOf(curl, int(rc));
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK)
        return true;
    error = remote::curlFailureText(failure, QStringLiteral("%1:%2").arg(host).arg(port), timeoutMs, 0);
    return false;
}

StationCheck::StationCheck(std::unique_ptr<remote::HttpClient> http, StationTarget target,
                           StationTimings timings, QObject* parent)
    : ConnectionCheck(parent), m_http(std::move(http)), m_target(std::move(target)), m_timings(timings) {}

// Setting the cancel flag makes sleep() and the checks in run() give up. The thread is waited for
// before the members its lambda reads are destroyed.
StationCheck::~StationCheck() {
    m_cancel = true;
    if (m_http)
        m_http->shutdown();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

// m_thread is never reset, so a StationCheck runs only once; any later start() returns Ignored.
Start StationCheck::start() {
    if (m_running || m_thread)
        return Start::Ignored;
    m_running = true;
    m_thread = QThread::create([this] { run(); });
    m_thread->start();
    return Start::Started;
}

// run() is on the worker thread, so report() and end() are queued onto this object's thread, and
// they arrive in the order they were posted.
void StationCheck::post(bool ok, const QString& text) {
    QMetaObject::invokeMethod(
        this, [this, ok, text] { report(ok, text); }, Qt::QueuedConnection);
}

void StationCheck::postEnd(bool ok) {
    QMetaObject::invokeMethod(
        this, [this, ok] { end(ok); }, Qt::QueuedConnection);
}

// Sleeps in slices of at most 20 ms so that cancelling is noticed quickly. It returns false once
// m_cancel is set; with ms of 0 it returns at once.
bool StationCheck::sleep(int ms) {
    QDeadlineTimer until(ms);
    while (!until.hasExpired()) {
        if (m_cancel)
            return false;
        QThread::msleep(quint64(std::clamp<qint64>(until.remainingTime(), 1, 20)));
    }
    return !m_cancel;
}

void StationCheck::run() {
    const controller::TController ctl;
    const remote::StationRequests requests;
    const StationTarget& t = m_target;
    const QString host = stationHost(t.serverIP);
    if (host.isEmpty()) {
        post(false, rules::msg::kBadRemoteServerIP);
        return postEnd(false);
    }
    // The port is checked before any connection is tried.
    if (t.serverPort < 1 || t.serverPort > 65535) {
        post(false, rules::msg::kRemotePortRange);
        return postEnd(false);
    }
    post(true, msg::kAddress.arg(host).arg(t.serverPort));
    if (const std::optional<ProxySetting> proxy = environmentProxy(host))
        post(true, msg::kProxyBypassed.arg(printable(proxy->value), proxy->variable));

    QString error;
    if (!tcpConnects(host, t.serverPort, m_timings.connectMs, error)) {
        post(false, msg::kTcpFailed.arg(host).arg(t.serverPort).arg(error));
        return postEnd(false);
    }
    post(true, msg::kTcpConnected.arg(host).arg(t.serverPort));
    if (m_cancel)
        return postEnd(false);

    // A read request asks the station for nothing new and writes nothing.
    const quint16 panel = quint16(t.panel >= 0 && t.panel <= 65535 ? t.panel : 0);
    // A panel number outside 0..65535 is sent as 0 for this read; its range is checked only after
    // the station has answered.
    try {
        const QString reply = requests.ReadServerConf(*m_http, host, t.serverPort, panel, QStringLiteral("1"),
                                                      m_timings.requestMs);
        post(true, msg::kHttpAnswered.arg(quoted(reply)));
    } catch (const Error& e) {
        post(false, msg::kHttpFailed.arg(host).arg(t.serverPort).arg(e.text()));
        return postEnd(false);
    }

    // With neither a panel number nor a password, the station's answer alone passes the check.
    if (t.panel == 0 && t.password.isEmpty()) {
        post(true, msg::kNoPanelGiven);
        return postEnd(true);
    }
    if (t.panel < 1 || t.panel > 65535) {
        post(false, rules::msg::kNumPPKRange);
        return postEnd(false);
    }
    if (t.password.isEmpty()) {
        post(false, rules::msg::kRemotePwdMissing);
        return postEnd(false);
    }

    try {
        const QString reply = requests.SetQueryPPKConf(*m_http, host, t.serverPort, panel, t.password,
                                                       QStringLiteral("1"), m_timings.requestMs);
        // Any reply other than exactly "ok" counts as a refusal and is quoted in the step.
        if (reply != QLatin1String("ok")) {
            post(false, msg::kQueryRefused.arg(t.panel).arg(quoted(reply)));
            return postEnd(false);
        }
    } catch (const Error& e) {
        post(false, msg::kQueryFailed.arg(t.panel).arg(e.text()));
        return postEnd(false);
    }
    post(true, msg::kQueryAccepted.arg(t.panel));

    // The panel's block 1 comes back through the station; its status tells whether the password is taken.
    QDeadlineTimer deadline(m_timings.answerMs);
    // Each poll waits pollMs but never past the deadline. With 4000 ms polls and 2500 ms left, it
    // waits 2500 ms; once the deadline has passed, it waits 0 ms and asks one last time.
    for (;;) {
        if (!sleep(int(std::min<qint64>(m_timings.pollMs, std::max<qint64>(0, deadline.remainingTime())))))
            return postEnd(false);
        QString reply;
        try {
            reply = requests.ReadServerConf(*m_http, host, t.serverPort, panel, QStringLiteral("1"),
                                            m_timings.requestMs);
        } catch (const Error& e) {
            post(false, msg::kPollFailed.arg(t.panel).arg(e.text()));
            return postEnd(false);
        }
        // "no_data" means the panel has not answered yet. It fails the check only once the
        // deadline has expired, which gives one poll after answerMs.
        if (reply == QLatin1String("no_data")) {
            if (deadline.hasExpired()) {
                post(false, msg::kPanelSilent.arg(t.panel).arg(seconds(m_timings.answerMs)));
                return postEnd(false);
            }
            continue;
        }
        // An empty reply ends the check as a failed poll with the station-busy text.
        if (reply.isEmpty()) {
            post(false, msg::kPollFailed.arg(t.panel).arg(remote::msg::kServerBusy));
            return postEnd(false);
        }
        QString n, ip, port, apn, apn2, pwd;
        int status = 0;
        try {
            status = ctl.ParseBlock1Conf(model::ConnectionType::Internet, reply, n, ip, port, apn, apn2, pwd);
        } catch (const Error& e) {
            post(false, msg::kPanelRefused.arg(t.panel) + e.text());
            return postEnd(false);
        }
        // Status 0 passes. Status 1 means no access, and any other status is shown after the
        // station's error prefix.
        if (status == 0) {
            post(true, msg::kPanelAnswered.arg(t.panel));
            post(true, msg::kStationWorks);
            return postEnd(true);
        }
        post(false, msg::kPanelRefused.arg(t.panel) +
                        (status == 1 ? remote::msg::kNoAccess
                                     : remote::msg::kStationErrorPrefix + QString::number(status)));
        return postEnd(false);
    }
}

} // namespace zorel8z::check
