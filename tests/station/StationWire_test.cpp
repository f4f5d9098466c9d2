// The station requests on the wire: StationRequests with the libcurl client against the simulated
// station on 127.0.0.1, which records every request byte for byte.
#include "common/Errors.h"
#include "protocol/Packing.h"
#include "protocol/TController.h"
#include "sim/StationSim.h"
#include "support/Printers.h"
#include "texts/Messages.h"
#include "transport/CurlHttpClient.h"
#include "transport/StationRequests.h"

#include <QStringEncoder>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include <functional>

using namespace zorel8z;
using controller::TController;
using remote::CurlHttpClient;
using sim::StationFaults;
using sim::StationRequest;
using sim::StationSim;

namespace {

// Shared by all wire tests. kAddress is the zero-padded dotted form the requests accept, and the
// header strings below must appear verbatim in every form post.
const TController ctl;
const remote::StationRequests requests;
const QString kAddress = QStringLiteral("127.000.000.001");
const QString kPassword = QStringLiteral("123456");
const std::string kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const std::string kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
const std::string kFormType = "application/x-www-form-urlencoded";

// Turns a UTF-8 literal into a QString for the expected replies and the Cyrillic APN.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Fixture: a station with panel 12, started for each test. All requests of one test go through the
// one CurlHttpClient http, so state kept in the client, such as cookies or a shutdown, carries
// over from request to request. station.requests() lists every request received, with the status
// it got.
class StationWire : public ::testing::Test {
  protected:
    void SetUp() override {
        station.addPanel(12, kPassword);
        ASSERT_TRUE(station.start()) << station.errorString().toStdString();
        port = station.port();
    }
    // Read-modify-write of the fault set; fields the lambda does not touch keep their current
    // values.
    void setFaults(const std::function<void(StationFaults&)>& change) {
        StationFaults f = station.faults();
        change(f);
        station.setFaults(f);
    }
    // Queries block 1 of panel 12 under the query time limit. The address can be changed to test
    // how it is parsed.
    QString query(const QString& address = kAddress) {
        return requests.SetQueryPPKConf(http, address, port, 12, kPassword, QStringLiteral("1"),
                                        remote::limits::kQueryMs);
    }
    // What a request that must fail raised; empty when it did not fail.
    QString failureOf(const std::function<void()>& request) {
        try {
            request();
        } catch (const Error& e) {
            return e.text().isEmpty() ? QStringLiteral("(empty error text)") : e.text();
        }
        return QString();
    }

    StationSim station;
    CurlHttpClient http;
    int port = 0;
};

// Checks the fixed shape of one form post. The request line is HTTP/1.0, and there is exactly one
// Content-Type, the form type. Accept and User-Agent are the fixed values, Content-Length equals
// the body's byte count, and no Expect header is sent. The body must match exactly.
void expectFormPost(const StationRequest& r, const std::string& path, const std::string& body) {
    EXPECT_EQ(r.requestLine(), "POST " + path + " HTTP/1.0");
    EXPECT_EQ(r.headerCount("Content-Type"), 1u);
    EXPECT_EQ(r.header("Content-Type"), kFormType);
    EXPECT_EQ(r.header("Accept"), kAccept);
    EXPECT_EQ(r.header("User-Agent"), kUserAgent);
    EXPECT_EQ(r.header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(r.headerCount("Expect"), 0u);
    EXPECT_EQ(r.body, body);
}

} // namespace

TEST_F(StationWire, QueryIsAnHttp10FormPostWithTheFixedHeaders) {
    EXPECT_EQ(query(), QStringLiteral("ok"));
    const auto log = station.requests();
    ASSERT_EQ(log.size(), 1u);
    expectFormPost(log[0], "/get_config", "ppk_num=12&pc=123456&block=1");
    EXPECT_EQ(log[0].header("Host"), "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(log[0].headerCount("Cookie"), 0u);
    // Nothing asks the station to keep the connection open.
    EXPECT_NE(log[0].header("Connection"), "keep-alive");
    EXPECT_EQ(log[0].headerCount("Accept"), 1u);
    EXPECT_EQ(log[0].headerCount("User-Agent"), 1u);
}

// One operation: call makes a single request through the given client and port. The path, exact
// body and reply expected from the station follow.
struct WireCase {
    const char* name;
    std::function<QString(CurlHttpClient&, int port)> call;
    const char* path;
    const char* body;
    const char* reply;
};

class StationWireBodies : public StationWire, public ::testing::WithParamInterface<WireCase> {};

// Each operation must produce exactly one request, and its reply must come back unchanged.
TEST_P(StationWireBodies, EachOperationSendsItsFieldsInOrder) {
    const QString reply = GetParam().call(http, port);
    const auto log = station.requests();
    ASSERT_EQ(log.size(), 1u);
    expectFormPost(log[0], GetParam().path, GetParam().body);
    EXPECT_EQ(reply, U(GetParam().reply));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, StationWireBodies,
    ::testing::Values(
        WireCase{"Read",
                 [](CurlHttpClient& h, int port) {
                     // A read sends only the panel and block, with no password.
                     return requests.ReadServerConf(h, kAddress, port, 12, QStringLiteral("3"), 5000);
                 },
                 "/read_config", "ppk_num=12&block=3", "no_data"},
        WireCase{"QueryBlock4",
                 [](CurlHttpClient& h, int port) {
                     return requests.SetQueryPPKConf(h, kAddress, port, 12, kPassword, QStringLiteral("4"),
                                                     5000);
                 },
                 "/get_config", "ppk_num=12&pc=123456&block=4", "ok"},
        WireCase{"QueryUnknownPanel",
                 [](CurlHttpClient& h, int port) {
                     // 65535, the top of the quint16 range, is sent in full; the station has only
                     // panel 12 and answers err.
                     return requests.SetQueryPPKConf(h, kAddress, port, 65535, kPassword, QStringLiteral("1"),
                                                     5000);
                 },
                 "/get_config", "ppk_num=65535&pc=123456&block=1", "err"},
        WireCase{"Block1",
                 [](CurlHttpClient& h, int port) {
                     // The space in the APN is sent as '+', while '+', '&' and '=' in q are
                     // percent-escaped so that they cannot split the form.
                     return requests.WriteConf1(h, kAddress, port, 12, kPassword, QStringLiteral("12"),
                                                QStringLiteral("my apn"), QStringLiteral("010.000.000.001"),
                                                QStringLiteral("15001"), QStringLiteral("a+b&c=d"), 5000);
                 },
                 "/set_config1",
                 "ppk_num=12&pc=123456&n=12&a=my+apn&i=010.000.000.001&p=15001&q=a%2Bb%26c%3Dd",
                 "{\"w_conf\":1}"},
        // The panel's frame cannot hold a Cyrillic APN, so the station refuses it; the bytes still
        // show how it travels.
        WireCase{"Block1Cyrillic",
                 [](CurlHttpClient& h, int port) {
                     return requests.WriteConf1(h, kAddress, port, 12, kPassword, QStringLiteral("12"),
                                                U("апн"), QStringLiteral("010.000.000.001"),
                                                QStringLiteral("15001"), QString(), 5000);
                 },
                 "/set_config1",
                 "ppk_num=12&pc=123456&n=12&a=%D0%B0%D0%BF%D0%BD&i=010.000.000.001&p=15001&q=",
                 "{\"err_wconf\":2}"},
        WireCase{"Block1WrongPassword",
                 [](CurlHttpClient& h, int port) {
                     // The five-digit password travels as given; the station's comparison is what
                     // refuses it, with err_wconf 1.
                     return requests.WriteConf1(
                         h, kAddress, port, 12, QStringLiteral("12345"), QStringLiteral("12"), QString(),
                         QStringLiteral("000.000.000.000"), QStringLiteral("0"), QString(), 5000);
                 },
                 "/set_config1", "ppk_num=12&pc=12345&n=12&a=&i=000.000.000.000&p=0&q=", "{\"err_wconf\":1}"},
        WireCase{
            "Block2",
            [](CurlHttpClient& h, int port) {
                return requests.WriteConf2(h, kAddress, port, 12, kPassword,
                                           model::packUsers(ctl, model::PanelConfig()), 5000);
            },
            "/set_config2",
            // User 1 "1234" in group 1, the other 23 "0000" in group 1: "@" is escaped.
            "ppk_num=12&pc=123456&u=QRSDPPP%40PPP%40PPP%40PPP%40PPP%40PPP%40PPP%40PPP%40PPP%40PPP%40PPP%40"
            "PPP%40PPP%40PPP%40PPP%40PPP%40PPP%40PPP%40PPP%40PPP%40PPP%40PPP%40PPP%40",
            "{\"w_conf\":1}"},
        WireCase{"Block3",
                 [](CurlHttpClient& h, int port) {
                     return requests.WriteConf3(h, kAddress, port, 12, kPassword,
                                                QStringLiteral("123456781234567812345678"), 5000);
                 },
                 "/set_config3", "ppk_num=12&pc=123456&l=123456781234567812345678", "{\"w_conf\":1}"},
        WireCase{
            "Block4",
            [](CurlHttpClient& h, int port) {
                // The fields go in the order p1 p2 z x g s v f t h l, each taken from the matching
                // argument.
                return requests.WriteConf4(
                    h, kAddress, port, 12, kPassword, QStringLiteral("12345"), QStringLiteral("54321"),
                    QStringLiteral("11600"), QStringLiteral("14200"), QStringLiteral("1"),
                    QStringLiteral("30"), QStringLiteral("45"), QStringLiteral("040"),
                    QStringLiteral("005060"), QStringLiteral("0"), QStringLiteral("a3"), 5000);
            },
            "/set_config4",
            "ppk_num=12&pc=123456&p1=12345&p2=54321&z=11600&x=14200&g=1&s=30&v=45&f=040&t=005060&h=0&l=a3",
            "{\"w_conf\":1}"}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

// Both the zero-padded and the blank-padded forms of the address reach 127.0.0.1. Each query is
// logged, and each carries the plain decimal Host.
TEST_F(StationWire, ZeroPaddedAddressReachesTheDecimalHost) {
    EXPECT_EQ(query(QStringLiteral("127.000.000.001")), QStringLiteral("ok"));
    EXPECT_EQ(query(QStringLiteral("127.  0.  0.  1")), QStringLiteral("ok"));
    const auto log = station.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].header("Host"), "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(log[1].header("Host"), "127.0.0.1:" + std::to_string(port));
}

TEST_F(StationWire, GroupsWithLeadingZerosAreNotOctal) {
    // Read as octal, 127.000.000.010 would be 127.0.0.8 and nobody would answer there.
    StationSim other;
    other.addPanel(12, kPassword);
    ASSERT_TRUE(other.start(0, QStringLiteral("127.0.0.10"))) << other.errorString().toStdString();
    EXPECT_EQ(requests.SetQueryPPKConf(http, QStringLiteral("127.000.000.010"), other.port(), 12, kPassword,
                                       QStringLiteral("1"), 5000),
              QStringLiteral("ok"));
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests()[0].header("Host"), "127.0.0.10:" + std::to_string(other.port()));
}

// A group of 256, only three groups, an empty string and a letter O instead of a zero each raise
// kBadRemoteServerIP. The empty station log shows that none of them was sent.
TEST_F(StationWire, BadAddressIsRefusedBeforeAnythingIsSent) {
    for (const char* address : {"127.000.000.256", "127.0.0", "", "1O.0.0.1"}) {
        EXPECT_EQ(failureOf([&] { query(QString::fromLatin1(address)); }), rules::msg::kBadRemoteServerIP)
            << address;
    }
    EXPECT_TRUE(station.requests().empty());
}

// setCookie makes the station set a cookie on its first reply. log[0] is the first query, which
// carries no cookie and receives one. log[1] is the read by the same client, and log[2] its second
// query. log[3] is a query from a second client object.
TEST_F(StationWire, CookiesStayWithTheClientObject) {
    setFaults([](StationFaults& f) { f.setCookie = true; });
    ASSERT_EQ(query(), QStringLiteral("ok"));
    ASSERT_EQ(requests.ReadServerConf(http, kAddress, port, 12, QStringLiteral("1"), 5000),
              QStringLiteral("no_data"));
    ASSERT_EQ(query(), QStringLiteral("ok"));
    CurlHttpClient other;
    ASSERT_EQ(requests.SetQueryPPKConf(other, kAddress, port, 12, kPassword, QStringLiteral("1"), 5000),
              QStringLiteral("ok"));

    const auto log = station.requests();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].headerCount("Cookie"), 0u);
    EXPECT_FALSE(log[0].cookieReturned);
    ASSERT_FALSE(log[0].cookieSet.empty());
    // The next requests of the same client carry it back, over connections of their own.
    EXPECT_EQ(log[1].header("Cookie"), log[0].cookieSet);
    EXPECT_TRUE(log[1].cookieReturned);
    EXPECT_TRUE(log[1].cookieSet.empty());
    EXPECT_TRUE(log[2].cookieReturned);
    // Another client object starts without it.
    EXPECT_EQ(log[3].headerCount("Cookie"), 0u);
    EXPECT_FALSE(log[3].cookieReturned);
}

// The parameter is the redirect status the station sends first.
class StationWireRedirect : public StationWire, public ::testing::WithParamInterface<int> {};

// The station answers the first request with the redirect and sets a cookie. The client repeats
// the same POST with the same headers and body, and the second request carries the cookie. Exactly
// two requests are logged.
TEST_P(StationWireRedirect, IsFollowedWithTheSameForm) {
    setFaults([](StationFaults& f) {
        f.redirectStatus = GetParam();
        f.setCookie = true;
    });
    EXPECT_EQ(query(), QStringLiteral("ok"));
    const auto log = station.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].status, GetParam());
    EXPECT_EQ(log[1].status, 200);
    for (const auto& r : log)
        expectFormPost(r, "/get_config", "ppk_num=12&pc=123456&block=1");
    // The cookie set with the redirect goes with the request it leads to.
    EXPECT_TRUE(log[1].cookieReturned);
}

// These four statuses keep the POST as a POST; 303 is tested on its own below.
INSTANTIATE_TEST_SUITE_P(Statuses, StationWireRedirect, ::testing::Values(301, 302, 307, 308));

TEST_F(StationWire, SeeOtherTurnsIntoAGetWithoutTheFormType) {
    // 303 asks for a GET; the station's endpoints take POST only, so the request fails. The GET
    // must not claim a form body it does not have.
    setFaults([](StationFaults& f) { f.redirectStatus = 303; });
    // The station answers the GET with 405; the failure text names host, port and that code.
    EXPECT_EQ(failureOf([&] { query(); }),
              QStringLiteral("Сервер 127.0.0.1:%1 відповів кодом HTTP 405").arg(port));
    const auto log = station.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].requestLine(), "GET /get_config HTTP/1.0");
    EXPECT_EQ(log[1].headerCount("Content-Type"), 0u);
    EXPECT_EQ(log[1].body, "");
}

// The status500 fault answers 500. Exactly one request is logged, so the client does not retry,
// and the failure text carries the code.
TEST_F(StationWire, ErrorStatusIsAFailure) {
    setFaults([](StationFaults& f) { f.status500 = true; });
    EXPECT_EQ(failureOf([&] { query(); }),
              QStringLiteral("Сервер 127.0.0.1:%1 відповів кодом HTTP 500").arg(port));
    ASSERT_EQ(station.requests().size(), 1u);
    EXPECT_EQ(station.requests()[0].status, 500);
}

// A post to a path the station does not serve fails with 404, sent through the client's HTTP
// object directly.
TEST_F(StationWire, UnknownPathIsAFailure) {
    EXPECT_EQ(failureOf([&] { http.post(station.url() + QStringLiteral("/nowhere"), "a=1", 5000); }),
              QStringLiteral("Сервер 127.0.0.1:%1 відповів кодом HTTP 404").arg(port));
}

// The station closes the connection without answering. Logged status 0 means no reply was sent,
// and the failure text says the connection closed with nothing received.
TEST_F(StationWire, DroppedConnectionIsAFailure) {
    setFaults([](StationFaults& f) { f.closeConnection = true; });
    EXPECT_EQ(failureOf([&] { query(); }),
              QStringLiteral("Сервер 127.0.0.1:%1 закрив з'єднання, нічого не відповівши").arg(port));
    const auto log = station.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].status, 0);
}

// A station is started and stopped only to obtain a port on which nothing listens. A query to it
// fails with the connection-refused text naming that port.
TEST_F(StationWire, NoServerIsAFailure) {
    StationSim gone;
    ASSERT_TRUE(gone.start());
    const int deadPort = gone.port();
    gone.stop();
    EXPECT_EQ(failureOf([&] {
                  requests.SetQueryPPKConf(http, kAddress, deadPort, 12, kPassword, QStringLiteral("1"),
                                           5000);
              }),
              QStringLiteral("Сервер 127.0.0.1:%1 відмовив у з'єднанні").arg(deadPort));
}

// The station waits 60 s against a limit of 200 ms; the failure text gives the limit in seconds as
// 0.2. Once slowMs is back to 0, the same http object answers ok, so a timed-out request does not
// spoil the client.
TEST_F(StationWire, AnswerAfterTheTimeLimitIsAFailure) {
    setFaults([](StationFaults& f) { f.slowMs = 60000; });
    EXPECT_EQ(failureOf([&] {
                  requests.SetQueryPPKConf(http, kAddress, port, 12, kPassword, QStringLiteral("1"), 200);
              }),
              QStringLiteral("Сервер 127.0.0.1:%1 не відповів за 0.2 с").arg(port));
    // The same client works again once the station is quick.
    setFaults([](StationFaults& f) { f.slowMs = 0; });
    EXPECT_EQ(query(), QStringLiteral("ok"));
}

// bytes is the reply size the station pads to, and accepted is whether the client takes a reply of
// that size.
struct SizeCase {
    qint64 bytes;
    bool accepted;
};

class StationWireBodySize : public StationWire, public ::testing::WithParamInterface<SizeCase> {};

// replyBytes pads the ok reply with blanks; at 4 bytes that is "ok" plus two blanks. An accepted
// reply comes back untrimmed at exactly that size. A larger one fails with the text naming the 1
// MB limit.
TEST_P(StationWireBodySize, BodyAboveTheLimitIsAFailure) {
    setFaults([](StationFaults& f) { f.replyBytes = GetParam().bytes; });
    if (GetParam().accepted) {
        const QString reply = query();
        // Returned as received: the blanks stay.
        EXPECT_EQ(reply.size(), GetParam().bytes);
        EXPECT_TRUE(reply.startsWith(QStringLiteral("ok  ")));
        EXPECT_EQ(reply.trimmed(), QStringLiteral("ok"));
    } else {
        EXPECT_EQ(failureOf([&] { query(); }),
                  QStringLiteral("Відповідь сервера 127.0.0.1:%1 більша за 1 МБ").arg(port));
    }
}

// The limit itself is accepted and the limit plus one is refused, so the limit is inclusive; four
// times the limit is refused as well.
INSTANTIATE_TEST_SUITE_P(Sizes, StationWireBodySize,
                         ::testing::Values(SizeCase{4, true}, SizeCase{remote::limits::kMaxBodyBytes, true},
                                           SizeCase{remote::limits::kMaxBodyBytes + 1, false},
                                           SizeCase{4 * remote::limits::kMaxBodyBytes, false}));

// The parameter is the charset name the station declares for its HTML page.
class StationWireCharset : public StationWire, public ::testing::WithParamInterface<const char*> {};

// With htmlError, the station answers with an HTML error page in the named charset. The client
// decodes it by that charset, so the reply contains kErrorTitle. The write parser throws Error on
// it because it is no write status. Re-encoding the reply in the same charset must give back the
// logged wire bytes exactly.
TEST_P(StationWireCharset, PageIsDecodedByTheCharsetItNames) {
    const QString charset = QString::fromLatin1(GetParam());
    setFaults([&](StationFaults& f) {
        f.htmlError = true;
        f.htmlCharset = charset;
    });
    const QString reply = query();
    ASSERT_TRUE(reply.contains(StationSim::kErrorTitle)) << reply.toStdString();
    EXPECT_TRUE(reply.startsWith(QStringLiteral("<html>")));
    EXPECT_THROW(ctl.ParseWriteServerConf(reply), Error);
    // What went over the wire really was in that charset.
    const auto log = station.requests();
    ASSERT_EQ(log.size(), 1u);
    QStringEncoder encoder(GetParam());
    const QByteArray expected = encoder.encode(reply);
    EXPECT_EQ(QByteArray::fromStdString(log[0].reply), expected);
}

INSTANTIATE_TEST_SUITE_P(Charsets, StationWireCharset,
                         ::testing::Values("windows-1251", "UTF-8", "KOI8-U", "ISO-8859-5"));

// With no charset named, each byte becomes one character, so the reply and the wire bytes have the
// same length and the Latin-1 decoding matches. The error title is then not found in the reply.
TEST_F(StationWire, PageWithoutCharsetIsOneCharacterPerByte) {
    setFaults([](StationFaults& f) {
        f.htmlError = true;
        f.htmlCharset.clear();
    });
    const QString reply = query();
    const QByteArray wire = QByteArray::fromStdString(station.requests().at(0).reply);
    EXPECT_EQ(reply.size(), wire.size());
    EXPECT_EQ(reply, QString::fromLatin1(wire));
    EXPECT_FALSE(reply.contains(StationSim::kErrorTitle));
}

// A time limit of 0 lets the slow request wait as long as the station delays. shutdown() is called
// from the main thread while a worker thread holds that request, and the request must fail. join()
// finishes the worker's write to failure before it is read. A query made after the shutdown fails
// at once with the shutdown text, even though the station is fast again.
TEST_F(StationWire, ShutdownDropsTheRequestUnderWayAndEveryLaterOne) {
    // Without the shutdown this request would wait a minute for its answer and then succeed.
    setFaults([](StationFaults& f) { f.slowMs = 60000; });
    QString failure;
    std::thread worker([&] {
        failure = failureOf(
            [&] { requests.SetQueryPPKConf(http, kAddress, port, 12, kPassword, QStringLiteral("1"), 0); });
    });
    // Usually the request is on the wire by now; whether it is or not, it must fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    http.shutdown();
    worker.join();
    EXPECT_FALSE(failure.isEmpty());
    setFaults([](StationFaults& f) { f.slowMs = 0; });
    EXPECT_EQ(failureOf([&] { query(); }), QStringLiteral("Програма закривається: запит перервано"));
}
