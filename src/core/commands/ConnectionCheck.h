#pragma once

#include "commands/PanelReader.h"
#include "common/Outcome.h"
#include "model/StationTarget.h"
#include "transport/HttpClient.h"
#include "transport/SerialPort.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QThread;

// "Перевірити з'єднання": walks the link to the panel step by step and says in plain words where it
// stops. Nothing is ever written to the panel or to the station: the USB check sends the read request
// only, the station check the query and the polls of a read.
namespace zorel8z::check {

// One step's line.
struct Step {
    bool ok;
    QString text;
};

// The common face of both checks: step() for every line as it is known, then finished().
class ConnectionCheck : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Started: steps and finished() follow; Ignored while the check runs.
    virtual Start start() = 0;
    bool running() const { return m_running; }
    // How the check ended: Passed, or Stopped at its last step (meaningless while it runs).
    Outcome outcome() const { return Outcome(m_passed ? Outcome::Kind::Passed : Outcome::Kind::Stopped); }
    // Every line reported so far.
    const std::vector<Step>& steps() const { return m_steps; }

  signals:
    void step(bool ok, const QString& text);
    // `ok`: the whole link works.
    void finished(bool ok);

  protected:
    void report(bool ok, const QString& text);
    void end(bool ok);
    bool m_running = false;
    bool m_passed = false;

  private:
    std::vector<Step> m_steps;
};

// Over USB: the port exists; it opens (or the permission is missing, and how to get it); the panel
// answers a read request within the answer time (how many bytes, and whether they are a frame).
// `port` names the device; the window hands its own panel port and its USB commands, which leave the
// port's bytes alone meanwhile. A port opened here is closed again.
class UsbCheck : public ConnectionCheck {
    Q_OBJECT
  public:
    UsbCheck(usb::SerialPort& port, usb::UsbCommands* commands = nullptr, int answerMs = 4000,
             QObject* parent = nullptr);
    ~UsbCheck() override; // a check ended under way closes the port it opened
    Start start() override;

  private:
    void onRead(const usb::PanelRead& read);

    usb::SerialPort& m_port;
    usb::PanelReader m_reader;
    bool m_openedHere = false;
};

using StationTarget = model::StationTarget;

struct StationTimings {
    int connectMs = remote::limits::kConnectMs;
    int requestMs = remote::limits::kQueryMs;
    int pollMs = 4000;
    int answerMs = 20000; // how long the panel's answer is waited for
};

// Through the station: the address; the TCP connection; an HTTP answer to a read request; with a
// panel number and password, the query ("/get_config") and the polls until the panel's block 1 shows
// whether the password is taken. Runs on a thread of its own; steps arrive on this object's thread.
class StationCheck : public ConnectionCheck {
    Q_OBJECT
  public:
    StationCheck(std::unique_ptr<remote::HttpClient> http, StationTarget target, StationTimings timings = {},
                 QObject* parent = nullptr);
    ~StationCheck() override; // stops a check under way
    Start start() override;

  private:
    void run();
    void post(bool ok, const QString& text);
    void postEnd(bool ok);
    bool sleep(int ms);

    std::unique_ptr<remote::HttpClient> m_http;
    StationTarget m_target;
    StationTimings m_timings;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
};

// The host part of a station URL: four groups read as decimal ("010.000.000.001" is 10.0.0.1).
// Empty when the text is no address or the zero address.
QString stationHost(const QString& serverIP);

// Whether a TCP connection to host:port opens within `timeoutMs`, made directly whatever proxy the
// environment names; `error` says why not, in Ukrainian.
bool tcpConnects(const QString& host, int port, int timeoutMs, QString& error);

// A proxy the environment names for plain HTTP to `host` (not excluded by no_proxy): the variable and
// its value. The station requests and the check never use it; the check says so.
struct ProxySetting {
    QString variable;
    QString value;
};
std::optional<ProxySetting> environmentProxy(const QString& host);

} // namespace zorel8z::check
