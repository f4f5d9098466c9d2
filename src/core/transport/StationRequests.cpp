/*
 * Builds the station server's configuration requests and sends each as one POST through the
 * HttpClient it is given, returning the reply body as text. Each public method gathers named form
 * fields, and post turns the server address, port and path into a URL before handing the fields to
 * the client. hostOf checks and rewrites the address first and throws Error when it names no
 * server, so a bad address fails before anything is sent. Every method except ReadServerConf
 * starts from withPassword, so the panel number and password lead its fields. Nothing is kept
 * between calls.
 */
#include "transport/StationRequests.h"

#include "common/Errors.h"
#include "rules/Checks.h"
#include "texts/Messages.h"
#include "transport/HttpClient.h"

#include <QStringList>

namespace zorel8z::remote {

namespace {

// The host part of the URL. The address field holds zero-padded groups ("010.000.000.001"), which
// common resolvers read as octal; each group is read here as a decimal number and written without
// its leading zeros, so the request reaches the address the installer meant. An empty field
// (0.0.0.0 once normalised) names no server; Linux would quietly connect to this machine.
QString hostOf(const QString& serverIP) {
    QString compact = serverIP;
    compact.remove(QLatin1Char(' '));
    // NormalizeIP sees the address with every space removed; its result is what gets checked and
    // split.
    const std::optional<QString> normal = rules::NormalizeIP(compact);
    // The address is refused in three cases: it did not normalise, it normalised to empty text, or
    // it came out as the all-zero address.
    if (!normal || normal->isEmpty() || *normal == QLatin1String("000.000.000.000"))
        throw Error(rules::msg::kBadRemoteServerIP);
    // The normalised form is split on dots, so each group here is one part of the address.
    QStringList groups = normal->split(QLatin1Char('.'));
    for (QString& g : groups)
        g = QString::number(g.toInt());
    return groups.join(QLatin1Char('.'));
}

QString post(HttpClient& http, const QString& serverIP, int serverPort, const char* path,
             const FormFields& fields, int timeoutMs) {
    const QString url = QStringLiteral("http://") + hostOf(serverIP) + QLatin1Char(':') +
                        QString::number(serverPort) + QLatin1String(path);
    // timeoutMs and any failure of the request are left to the client.
    return http.post(url, formBody(fields), timeoutMs);
}

// "ppk_num" and "pc" lead every request that carries a password.
FormFields withPassword(quint16 numPPK, const QString& pwd) {
    return {{QStringLiteral("ppk_num"), QString::number(numPPK)}, {QStringLiteral("pc"), pwd}};
}

} // namespace

QString StationRequests::SetQueryPPKConf(HttpClient& httpService, const QString& serverIP, int serverPort,
                                         quint16 numPPK, const QString& pwd, const QString& block,
                                         int timeoutMs) const {
    // The password fields come first, and block is appended after them.
    FormFields fields = withPassword(numPPK, pwd);
    fields.emplace_back(QStringLiteral("block"), block);
    return post(httpService, serverIP, serverPort, "/get_config", fields, timeoutMs);
}

QString StationRequests::ReadServerConf(HttpClient& httpService, const QString& serverIP, int serverPort,
                                        quint16 numPPK, const QString& block, int timeoutMs) const {
    // This read carries no password: only the panel number and the block are sent.
    const FormFields fields = {{QStringLiteral("ppk_num"), QString::number(numPPK)},
                               {QStringLiteral("block"), block}};
    return post(httpService, serverIP, serverPort, "/read_config", fields, timeoutMs);
}

QString StationRequests::WriteConf1(HttpClient& httpService, const QString& serverIP, int serverPort,
                                    quint16 numPPK, const QString& pwd, const QString& n, const QString& a,
                                    const QString& i, const QString& p, const QString& q,
                                    int timeoutMs) const {
    // The panel's own remote password ("r") is never sent: it can be changed over USB only.
    FormFields fields = withPassword(numPPK, pwd);
    // These fields are appended after "ppk_num" and "pc", in the order written.
    fields.insert(fields.end(), {{QStringLiteral("n"), n},
                                 {QStringLiteral("a"), a},
                                 {QStringLiteral("i"), i},
                                 {QStringLiteral("p"), p},
                                 {QStringLiteral("q"), q}});
    return post(httpService, serverIP, serverPort, "/set_config1", fields, timeoutMs);
}

QString StationRequests::WriteConf2(HttpClient& httpService, const QString& serverIP, int serverPort,
                                    quint16 numPPK, const QString& pwd, const QString& u,
                                    int timeoutMs) const {
    // One field follows the password fields, and the request goes to "/set_config2".
    FormFields fields = withPassword(numPPK, pwd);
    fields.emplace_back(QStringLiteral("u"), u);
    return post(httpService, serverIP, serverPort, "/set_config2", fields, timeoutMs);
}

QString StationRequests::WriteConf3(HttpClient& httpService, const QString& serverIP, int serverPort,
                                    quint16 numPPK, const QString& pwd, const QString& l,
                                    int timeoutMs) const {
    // As in WriteConf2, one field follows the password fields, but the request goes to
    // "/set_config3".
    FormFields fields = withPassword(numPPK, pwd);
    fields.emplace_back(QStringLiteral("l"), l);
    return post(httpService, serverIP, serverPort, "/set_config3", fields, timeoutMs);
}

QString StationRequests::WriteConf4(HttpClient& httpService, const QString& serverIP, int serverPort,
                                    quint16 numPPK, const QString& pwd, const QString& p1, const QString& p2,
                                    const QString& z, const QString& x, const QString& g, const QString& s,
                                    const QString& v, const QString& f, const QString& t, const QString& h,
                                    const QString& l, int timeoutMs) const {
    // Block 4's members "1" and "2" travel as "p1" and "p2".
    FormFields fields = withPassword(numPPK, pwd);
    // The eleven fields of block 4 follow the password fields in this order.
    fields.insert(fields.end(), {{QStringLiteral("p1"), p1},
                                 {QStringLiteral("p2"), p2},
                                 {QStringLiteral("z"), z},
                                 {QStringLiteral("x"), x},
                                 {QStringLiteral("g"), g},
                                 {QStringLiteral("s"), s},
                                 {QStringLiteral("v"), v},
                                 {QStringLiteral("f"), f},
                                 {QStringLiteral("t"), t},
                                 {QStringLiteral("h"), h},
                                 {QStringLiteral("l"), l}});
    return post(httpService, serverIP, serverPort, "/set_config4", fields, timeoutMs);
}

} // namespace zorel8z::remote
