#pragma once

// What the station tests share: the seven requests with the connection values filled in, the block
// decoding of the remote read, and the zorel8z-station-sim tool as a process.
#include "protocol/FrameCodec.h"
#include "protocol/Packing.h"
#include "protocol/TController.h"
#include "support/RecordingUi.h"
#include "transport/CurlHttpClient.h"
#include "transport/StationRequests.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <csignal>

namespace zorel8z::test::station {

inline const controller::TController ctl;
inline const remote::StationRequests requests;
inline const QString kAddress = QStringLiteral("127.000.000.001");
inline const QString kPassword = QStringLiteral("123456");
inline constexpr int kTimeoutMs = 5000;

inline QString blockName(int block) {
    return QString::number(block);
}

// The station's part of a client: the seven requests with the connection values filled in.
class Client {
  public:
    explicit Client(int port) : m_port(port) {}
    QString query(quint16 panel, int block, const QString& pwd = kPassword) {
        return requests.SetQueryPPKConf(m_http, kAddress, m_port, panel, pwd, blockName(block), kTimeoutMs);
    }
    QString read(quint16 panel, int block) {
        return requests.ReadServerConf(m_http, kAddress, m_port, panel, blockName(block), kTimeoutMs);
    }
    // Writes block 1..4 of `cfg` as the remote write packs it.
    QString write(quint16 panel, int block, const model::PanelConfig& cfg, const QString& pwd = kPassword) {
        switch (block) {
        case 1: {
            const model::NetworkTexts t = model::packNetwork(cfg);
            return requests.WriteConf1(m_http, kAddress, m_port, panel, pwd, t.n, t.a, t.i, t.p, t.q,
                                       kTimeoutMs);
        }
        case 2:
            return requests.WriteConf2(m_http, kAddress, m_port, panel, pwd, model::packUsers(ctl, cfg),
                                       kTimeoutMs);
        case 3:
            return requests.WriteConf3(m_http, kAddress, m_port, panel, pwd, model::packZones(cfg),
                                       kTimeoutMs);
        default: {
            const model::ParamTexts t = model::packParams(cfg);
            return requests.WriteConf4(m_http, kAddress, m_port, panel, pwd, t.p1, t.p2, t.low, t.hi,
                                       t.ppkType, t.timeDelay, t.timeDelay2, t.UKworkTime, t.UKon + t.UKoff,
                                       t.UKinvert, t.Set1 + t.Set2, kTimeoutMs);
        }
        }
    }
    remote::CurlHttpClient& http() { return m_http; }

  private:
    remote::CurlHttpClient m_http;
    int m_port;
};

// Decodes a block reply into `cfg` as the remote read does; returns the parser's status.
inline int decodeBlock(int block, const QString& reply, model::PanelConfig& cfg) {
    RecordingUi ui;
    switch (block) {
    case 1:
        return model::decodeNetworkBlock(ctl, model::ConnectionType::Internet, reply, cfg);
    case 2:
        return model::decodeUsersBlock(ctl, model::ConnectionType::Internet, reply, cfg);
    case 3:
        return model::decodeZonesBlock(ctl, model::ConnectionType::Internet, reply, cfg);
    default: {
        const int rc = model::decodeParamsBlock(ctl, model::ConnectionType::Internet, reply, cfg, ui);
        EXPECT_TRUE(ui.messages.empty());
        return rc;
    }
    }
}

// The values of one block, compared through what a write of that block sends.
inline QString packedBlock(int block, const model::PanelConfig& cfg) {
    switch (block) {
    case 1: {
        const model::NetworkTexts t = model::packNetwork(cfg);
        return QStringList{t.n, t.a, t.i, t.p, t.q}.join(QLatin1Char('|'));
    }
    case 2:
        return model::packUsers(ctl, cfg);
    case 3:
        return model::packZones(cfg);
    default: {
        const model::ParamTexts t = model::packParams(cfg);
        return QStringList{t.p1,         t.p2,   t.low,   t.hi,       t.ppkType, t.timeDelay, t.timeDelay2,
                           t.UKworkTime, t.UKon, t.UKoff, t.UKinvert, t.Set1,    t.Set2}
            .join(QLatin1Char('|'));
    }
    }
}

// The simulator as a demo runs it: URL on stdout, requests logged on stderr, SIGTERM ends it.
class Tool {
  public:
    explicit Tool(const QStringList& args) {
        m_process.start(QStringLiteral(ZOREL_STATION_SIM_PATH), args);
        if (m_process.waitForStarted(kTimeoutMs) && m_process.waitForReadyRead(kTimeoutMs))
            m_url = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~Tool() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kTimeoutMs);
        }
    }
    QString url() const { return m_url; }
    int port() const { return m_url.section(QLatin1Char(':'), -1).toInt(); }
    int terminate() {
        // A process that has ended has no id: kill(0) would signal the whole process group.
        if (const qint64 pid = m_process.processId(); pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        return finish();
    }
    int finish() {
        if (!m_process.waitForFinished(kTimeoutMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    // The log so far and whatever the tool has written since.
    QString errors() {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    // The next line on stdout after the URL; empty when none comes.
    QString line() {
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            if (!m_process.waitForReadyRead(kTimeoutMs))
                break;
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Waits until the log holds `text` `count` times; false when the tool ends or falls silent first.
    bool waitForLog(const QString& text, int count) {
        m_process.setReadChannel(QProcess::StandardError);
        while (errors().count(text) < count) {
            if (m_process.state() != QProcess::Running || !m_process.waitForReadyRead(kTimeoutMs)) {
                m_process.setReadChannel(QProcess::StandardOutput);
                return false;
            }
        }
        m_process.setReadChannel(QProcess::StandardOutput);
        return true;
    }

  private:
    QProcess m_process;
    QString m_url;
    QString m_log;
};

} // namespace zorel8z::test::station
