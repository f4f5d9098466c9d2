#pragma once

#include "transport/HttpClient.h"

#include <QString>

namespace zorel8z::remote {

// The station server's requests, one per kind of exchange, built on whatever HTTP client is given.
class StationRequests {
  public:
    // One POST each, the reply body returned as text. `serverIP` is read
    // group by group as decimal (never octal); an address that does not read so throws Error with
    // "Не коректний IP серверу ПЦС". Request failures throw the client's Error.
    QString SetQueryPPKConf(HttpClient& httpService, const QString& serverIP, int serverPort, quint16 numPPK,
                            const QString& pwd, const QString& block, int timeoutMs) const;
    QString ReadServerConf(HttpClient& httpService, const QString& serverIP, int serverPort, quint16 numPPK,
                           const QString& block, int timeoutMs) const;
    QString WriteConf1(HttpClient& httpService, const QString& serverIP, int serverPort, quint16 numPPK,
                       const QString& pwd, const QString& n, const QString& a, const QString& i,
                       const QString& p, const QString& q, int timeoutMs) const;
    QString WriteConf2(HttpClient& httpService, const QString& serverIP, int serverPort, quint16 numPPK,
                       const QString& pwd, const QString& u, int timeoutMs) const;
    QString WriteConf3(HttpClient& httpService, const QString& serverIP, int serverPort, quint16 numPPK,
                       const QString& pwd, const QString& l, int timeoutMs) const;
    QString WriteConf4(HttpClient& httpService, const QString& serverIP, int serverPort, quint16 numPPK,
                       const QString& pwd, const QString& p1, const QString& p2, const QString& z,
                       const QString& x, const QString& g, const QString& s, const QString& v,
                       const QString& f, const QString& t, const QString& h, const QString& l,
                       int timeoutMs) const;
};

} // namespace zorel8z::remote
