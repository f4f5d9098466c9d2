// A station that answers what no station should: redirects to other servers, values nested a hundred
// thousand levels deep, letters a file cannot keep. The client and the zorel8z tool against small
// loopback servers of the test's own (and the simulated station as the server a redirect points at).
#include "common/Errors.h"
#include "protocol/ConfigJson.h"
#include "sim/StationSim.h"
#include "support/LoopbackServer.h"
#include "support/MeasuredRun.h"
#include "support/Printers.h"
#include "transport/CurlHttpClient.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>

using namespace zorel8z;
using test::Listener;
using test::LoopbackServer;
using test::MeasuredResult;

namespace {

// Converts a UTF-8 literal, so the Cyrillic messages expected here compare equal to the QString
// the tool's stderr is read into.
QString U(const char* s) {
    return QString::fromUtf8(s);
}
// The path is fixed at compile time from ZOREL_SOURCE_DIR. The same file is loaded into the
// simulated station and passed as the file of remote-write.
const QString kDemo = QStringLiteral(ZOREL_SOURCE_DIR "/examples/demo.json");
// The form body every client request here posts. The redirect tests compare it byte for byte with
// the body the server receives after a followed redirect.
const QByteArray kForm = "ppk_num=12&pc=123456&block=1";

// Returns the text of an Error thrown by `request`, or an empty string when it returns normally.
// The reply is stored only when a pointer is given and nothing was thrown. Exceptions of other
// types propagate to the test.
QString failureOf(const std::function<QString()>& request, QString* reply = nullptr) {
    try {
        const QString r = request();
        if (reply)
            *reply = r;
    } catch (const Error& e) {
        return e.text();
    }
    return QString();
}

// Runs the built tool from ZOREL_CLI_PATH through runMeasured. The result carries whether it
// finished, the exit code, stdout, stderr and the peak memory in KiB.
MeasuredResult cli(const QStringList& args) {
    return test::runMeasured(QStringLiteral(ZOREL_CLI_PATH), args);
}

// Builds the one-line context appended to failing expectations. For example: "remote-read --server
// ... -> exit 1, peak 5120 KiB, stderr: ...".
std::string describe(const QStringList& args, const MeasuredResult& r) {
    return (args.join(QLatin1Char(' ')) +
            QStringLiteral(" -> exit %1, peak %2 KiB, stderr: ").arg(r.code).arg(r.peakKiB) + r.err)
        .toStdString();
}

QStringList access(int port, const char* block, int watchdogMs = 10000) {
    return {QStringLiteral("--server"),      QStringLiteral("127.0.0.1:%1").arg(port),
            QStringLiteral("--panel"),       QStringLiteral("57"),
            QStringLiteral("--password"),    QStringLiteral("123456"),
            QStringLiteral("--block"),       QString::fromLatin1(block),
            QStringLiteral("--poll-ms"),     QStringLiteral("50"),
            QStringLiteral("--watchdog-ms"), QString::number(watchdogMs)};
}

// A station that accepts every query and hands `block` over at the first poll, and answers every
// write with `writeReply`.
LoopbackServer::Handler station(const std::string& block, const std::string& writeReply = "{\"w_conf\":1}",
                                const std::string& type = "text/plain; charset=utf-8") {
    // Captures by value, so the handler keeps its own copies of the strings after station()
    // returns. /get_config gets "ok" and /read_config gets `block`; any other path, the writes
    // among them, gets `writeReply`.
    return [=](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/get_config")
            res.set_content("ok", "text/plain");
        else if (req.path == "/read_config")
            res.set_content(block, type.c_str());
        else
            res.set_content(writeReply, type.c_str());
    };
}

// nested(2) gives {"n":[[1]]}. nested(100000) is 200,000 brackets plus eight other characters,
// about 200 KB.
std::string nested(int levels) {
    return "{\"n\":" + std::string(size_t(levels), '[') + "1" + std::string(size_t(levels), ']') + "}";
}

} // namespace

// The form carries the panel's number, its password and the configuration: a redirect may move it
// along the same station, never to another server.
TEST(HostileStation, RedirectsElsewhereFailAndSendNothingThere) {
    // A bare port that only records whether anything connected to it; every case below expects it
    // never to be contacted.
    Listener elsewhere;
    ASSERT_GT(elsewhere.port(), 0);
    // All five redirect statuses are tried, 303 included, against each kind of foreign target.
    for (int status : {301, 302, 303, 307, 308}) {
        // Read by the handler at request time and set only after the server exists, because the
        // server's port is known only then.
        int selfPort = 0;
        const std::string targets[] = {
            "http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/get_config", // another port
            "http://localhost:%SELF%/get_config",                                   // another host name
            "https://127.0.0.1:%SELF%/get_config",                                  // another scheme
            "//127.0.0.1:" + std::to_string(elsewhere.port()) + "/get_config",      // scheme-relative
        };
        // Copied per iteration; the handler captures it by reference, which stays valid because
        // the server is destroyed at the end of the same iteration.
        for (std::string target : targets) {
            LoopbackServer server([&](const httplib::Request&, httplib::Response& res) {
                std::string location = target;
                // Puts the redirecting server's own port in place of the six-character
                // placeholder, so those targets differ only in host name or scheme.
                const auto at = location.find("%SELF%");
                if (at != std::string::npos)
                    location.replace(at, 6, std::to_string(selfPort));
                res.status = status;
                res.set_header("Location", location);
            });
            selfPort = server.port();
            remote::CurlHttpClient http;
            const QString error = failureOf([&] {
                return http.post(QStringLiteral("http://127.0.0.1:%1/get_config").arg(server.port()), kForm,
                                 10000);
            });
            // The message must begin with the station's address and the status and end with the
            // fixed suffix; what lies between them is not checked.
            EXPECT_TRUE(error.startsWith(
                QStringLiteral("Сервер 127.0.0.1:%1 переадресовує запит на інший сервер (HTTP %2, ")
                    .arg(server.port())
                    .arg(status)))
                << status << " " << target << ": " << error.toStdString();
            EXPECT_TRUE(error.endsWith(QStringLiteral("): туди нічого не надіслано"))) << error.toStdString();
            // Exactly one request reached the station: the client neither retried nor followed the
            // redirect back to it.
            EXPECT_EQ(server.requests(), 1) << status << " " << target;
            EXPECT_FALSE(elsewhere.contacted()) << status << " " << target;
        }
    }
}

TEST(HostileStation, RedirectsAlongTheSameStationAreFollowedWithTheForm) {
    // The statuses that must be followed; 303 is not among them.
    for (int status : {301, 302, 307, 308}) {
        // A relative path, an absolute URL to the same host and port, and the same URL with an
        // upper-case scheme all count as the same station.
        for (const char* location :
             {"/moved", "http://127.0.0.1:%SELF%/moved", "HTTP://127.0.0.1:%SELF%/moved"}) {
            int selfPort = 0;
            // The handler runs on the server's threads while the test reads `seen` afterwards, so
            // both sides lock.
            std::mutex mutex;
            std::vector<std::string> seen;
            LoopbackServer server([&](const httplib::Request& req, httplib::Response& res) {
                const std::lock_guard<std::mutex> lock(mutex);
                seen.push_back(req.method + " " + req.path + " " + req.body);
                if (req.path == "/moved") {
                    res.set_content("ok", "text/plain");
                    return;
                }
                std::string to = location;
                const auto at = to.find("%SELF%");
                if (at != std::string::npos)
                    to.replace(at, 6, std::to_string(selfPort));
                res.status = status;
                res.set_header("Location", to);
            });
            selfPort = server.port();
            remote::CurlHttpClient http;
            QString reply;
            const QString error = failureOf(
                [&] {
                    return http.post(QStringLiteral("http://127.0.0.1:%1/get_config").arg(selfPort), kForm,
                                     10000);
                },
                &reply);
            // Both the redirect and the final "ok" reply must go through without an error.
            EXPECT_EQ(error, QString()) << status << " " << location;
            EXPECT_EQ(reply, QStringLiteral("ok")) << status << " " << location;
            const std::lock_guard<std::mutex> lock(mutex);
            // Exactly two requests, and both are POSTs carrying the whole form, so the method and
            // body are kept even for 301 and 302.
            EXPECT_EQ(seen, (std::vector<std::string>{"POST /get_config " + kForm.toStdString(),
                                                      "POST /moved " + kForm.toStdString()}))
                << status << " " << location;
        }
    }
}

TEST(HostileStation, ARedirectLoopEnds) {
    // Every path answers with a redirect to /again, so following never ends on its own.
    LoopbackServer server([](const httplib::Request&, httplib::Response& res) {
        res.status = 307;
        res.set_header("Location", "/again");
    });
    remote::CurlHttpClient http;
    const QString error = failureOf(
        [&] { return http.post(QStringLiteral("http://127.0.0.1:%1/x").arg(server.port()), kForm, 10000); });
    // The loop ends with its own message naming the station and the status rather than hanging or
    // timing out.
    EXPECT_EQ(error, QStringLiteral("Сервер 127.0.0.1:%1 переадресовує запит забагато разів (HTTP 307)")
                         .arg(server.port()));
    // The station hears 16 requests before the client gives up.
    EXPECT_EQ(server.requests(), 16);
}

// A station that sends a read elsewhere: the other server hears nothing, and its answer is not taken as
// the station's.
TEST(HostileStation, TheToolReadsNothingFromWhereARedirectPoints) {
    // A working station holding panel 57 with the demo configuration: a followed redirect would
    // succeed there and would show up in its request list.
    sim::StationSim other;
    model::PanelConfig cfg;
    QString error;
    QFile demo(kDemo);
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    ASSERT_TRUE(model::configFromJson(demo.readAll(), cfg, error));
    other.addPanel(57, QStringLiteral("123456"), cfg);
    ASSERT_TRUE(other.start());
    // Every path is redirected with 307 to the same path on the other station.
    LoopbackServer server([&](const httplib::Request& req, httplib::Response& res) {
        res.status = 307;
        res.set_header("Location", other.url().toStdString() + req.path);
    });
    // The query fails, which is a refused query: the read ends with the watchdog.
    const QStringList args = QStringList{QStringLiteral("remote-read")} + access(server.port(), "1", 1000);
    // The one-second watchdog keeps the run short; exit code 3 and the watchdog message show the
    // read ended only by timing out.
    const MeasuredResult r = cli(args);
    ASSERT_TRUE(r.finished) << describe(args, r);
    EXPECT_EQ(r.code, 3) << describe(args, r);
    EXPECT_EQ(r.err, U("ППК не відповідає! Повторіть спробу!\n")) << describe(args, r);
    EXPECT_TRUE(r.out.isEmpty());
    // The other station received no request at all.
    EXPECT_TRUE(other.requests().empty());
}

// A block value nested a hundred thousand levels deep (a 200 KB reply) is a broken block, as is a write
// reply nested so; neither may take the tool down.
TEST(HostileStation, NestedRepliesAreBrokenBlocksNotCrashes) {
    QTemporaryDir dir;
    const std::string deep = nested(100000);
    // 200,008 bytes, below 1 MiB.
    ASSERT_LT(deep.size(), 1024u * 1024u);
    // 50,000 objects, each opening with {"a": and closed by 50,000 braces; the {"u": wrapper below
    // adds one more level.
    std::string deepObjects;
    for (int k = 0; k < 50000; ++k)
        deepObjects += "{\"a\":";
    deepObjects += "1" + std::string(50000, '}');
    // Each case gives the block served to a read, the reply to any write, the subcommand, and the
    // one stderr line expected.
    const struct {
        const char* name;
        std::string block;
        std::string writeReply;
        QStringList args;
        QString error;
    } cases[] = {
        {"read of arrays", deep, "", QStringList{QStringLiteral("remote-read")},
         U("Помилковий формат конфігурації!")},
        {"read of objects", "{\"u\":" + deepObjects + "}", "", QStringList{QStringLiteral("remote-read")},
         U("Помилковий формат конфігурації!")},
        {"write reply", "", "{\"err_wconf\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
         QStringList{QStringLiteral("remote-write")},
         U("Помилка запису конфігурації! Перевірте адресу серверу TORV!")},
    };
    for (const auto& c : cases) {
        LoopbackServer server(station(c.block, c.writeReply));
        // Reads ask for block 1 and writes for block 3; a write also takes the demo file as its
        // last argument.
        QStringList args =
            c.args + access(server.port(), c.args[0] == QLatin1String("remote-read") ? "1" : "3");
        if (c.args[0] == QLatin1String("remote-write"))
            args << kDemo;
        const MeasuredResult r = cli(args);
        ASSERT_TRUE(r.finished) << c.name << describe(args, r);
        // Exit code 1 with the format message, which means the tool rejected the reply and did not
        // crash or exhaust memory.
        EXPECT_EQ(r.code, 1) << c.name << " " << describe(args, r);
        EXPECT_EQ(r.err, c.error + QLatin1Char('\n')) << c.name << " " << describe(args, r);
        // A peak of 0 means nothing was measured, so the budget check would pass vacuously without
        // the first expectation.
        if (test::kMemoryMeasurable) {
            EXPECT_GT(r.peakKiB, 0) << "no peak measured: GNU time (scripts/setup installs it) is missing";
            EXPECT_LT(r.peakKiB, test::kPeakMemoryBudgetKiB) << c.name << " " << describe(args, r);
        }
    }
}

// A block read from a station may hold what no file of ours can keep: it is not saved half right.
TEST(HostileStation, AReadBlockThatNoFileCanKeepIsNotSaved) {
    QTemporaryDir dir;
    // Field "a" holds non-ASCII letters; the other fields are plain ASCII.
    const std::string block =
        "{\"n\":\"57\",\"a\":\"інтернет\",\"i\":\"010.000.000.001\",\"p\":\"5000\",\"q\":\"m2m\"}";
    // Output to a .c8z file, to a .json file, and, with the empty name, to standard output.
    for (const char* name : {"read.c8z", "read.json", ""}) {
        LoopbackServer server(station(block));
        // Without -o the JSON form goes to standard output, which is as good as a file.
        const QString out = *name ? dir.filePath(QString::fromLatin1(name)) : QString();
        const QStringList args = QStringList{QStringLiteral("remote-read")} + access(server.port(), "1") +
                                 (out.isEmpty() ? QStringList() : QStringList{QStringLiteral("-o"), out});
        const MeasuredResult r = cli(args);
        EXPECT_EQ(r.code, 1) << describe(args, r);
        EXPECT_EQ(r.err, U("Недопустимий символ в APN!\n")) << describe(args, r);
        EXPECT_TRUE(r.out.isEmpty()) << name;
        // When output went to stdout there is no file to check; otherwise the file must not have
        // been created at all.
        EXPECT_TRUE(out.isEmpty() || !QFile::exists(out)) << name;
    }
}
