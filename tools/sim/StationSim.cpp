/*
 * Simulates the HTTP station that relays configuration requests to panels, served by a cpp-httplib
 * server on its own thread. Every request passes through Impl::handle under one mutex:
 * station-wide faults may drop, delay, redirect or replace the answer before endpoint dispatches
 * to query, read or write. A client first queries a block, which records a pending entry and
 * whether the password matched, then reads it, receiving the block once any configured no_data
 * replies are used up. Writes are checked field by field in apply and stored, possibly under a new
 * number. Panels are added singly or as seeded fleets made on first use, and every request is
 * logged and optionally echoed.
 */
#include "sim/StationSim.h"

#include "protocol/FrameCodec.h"

#include "common/Errors.h"
#include "common/Ui.h"
#include "protocol/Packing.h"
#include "protocol/TController.h"
#include "rules/Checks.h"
#include "sim/GeneratedPanel.h"
#include "sim/SimConfigIo.h"

#include <QDir>
#include <QStringEncoder>

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace zorel8z::sim {

namespace {

using Fields = std::vector<std::pair<QString, QString>>;

const char* const kTextType = "text/plain; charset=utf-8";

// Requests served at once. Every slow or held answer keeps one busy, and a fleet run sends dozens
// together; the library's default is the number of cores.
constexpr std::size_t kServerThreads = 128;
// Connections waiting to be accepted; the library's own backlog of 5 drops a burst of clients and
// costs each dropped one a second.
constexpr int kListenBacklog = 256;

// ASCII comparison that ignores case, as HTTP header names need; the lengths must match first, so
// "Cookie" never matches "Cookies".
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// -1 marks a character that is no hex digit, which formDecode uses to leave a bad escape as it
// stands.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Decodes one form-urlencoded piece: '+' becomes a space and "%2B" the byte 0x2B, so "a%2Bb+c"
// gives "a+b c"; the bytes are then read as UTF-8, so "%D0%90" yields a single character.
QString formDecode(const std::string& s) {
    QByteArray out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            // Reached only when two hex digits follow; a '%' at the end, as in "%4", or before
            // non-hex characters, as in "%zz", is kept literally by the last branch.
            out += char(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

// The first field with that exact name wins, so a name sent twice keeps its first value; nullptr
// means absent, which callers treat apart from an empty value.
const QString* field(const Fields& fields, const char* name) {
    for (const auto& f : fields)
        if (f.first == QLatin1String(name))
            return &f.second;
    return nullptr;
}

// The panel keeps its remote password in a six-character field; trailing blanks are padding.
bool passwordMatches(const model::PanelConfig& cfg, const QString& typed) {
    QString stored = cfg.pwd;
    while (stored.endsWith(QLatin1Char(' ')))
        stored.chop(1);
    // A stored password that is empty or all blanks never matches, so such a panel refuses every
    // write and marks every query as not granted.
    return !stored.isEmpty() && typed == stored;
}

// What the panel's frame can carry in an APN: printable ASCII other than the JSON quote and escape.
bool apnFits(const QString& text) {
    if (text.size() > model::widths::apn)
        return false;
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Control characters, DEL and everything outside ASCII are refused along with the quote
        // and backslash.
        if (u < 0x20 || u > 0x7E || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

// Exactly `count` ASCII digits: for a count of 4, "0123" passes, while "123", "-123" and "12 3"
// fail.
bool digitsOnly(const QString& text, int count) {
    if (text.size() != count)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Only counts messages; apply treats any message from unpacking block 4 as a refusal.
class CollectingUi : public Ui {
  public:
    void showMessage(MsgIcon, const QString&) override { ++count; }
    int count = 0;
};

// cpp-httplib hands no socket to a handler; the connection is found by its two ports.
int findConnection(int localPort, int remotePort) {
    // Walks the descriptors listed in /proc/self/fd, so it needs procfs; -1 when the directory
    // cannot be opened or no socket matches.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Entries such as "." and ".." parse as no number and are skipped, as is the descriptor of
        // the directory stream itself.
        if (end == entry->d_name || *end != '\0' || fd == dirfd(dir))
            continue;
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localLen = sizeof local;
        socklen_t peerLen = sizeof peer;
        if (getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != localPort)
            continue;
        // Accepted connections share the listening port, so the peer port singles out the client;
        // the listening socket has no peer, getpeername fails on it, and it is skipped.
        if (getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0 ||
            ntohs(peer.sin_port) != remotePort)
            continue;
        found = int(fd);
        break;
    }
    closedir(dir);
    return found;
}

// Whether the client has closed its end of a connection whose request was read in full.
bool peerClosed(int fd) {
    // MSG_PEEK leaves any byte in the socket and MSG_DONTWAIT keeps the check from blocking; 0
    // means an orderly close and any error other than would-block or interrupt means a broken
    // connection, while pending data or silence both count as open.
    char c = 0;
    const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// One field of a written block kept otherwise than written, so a read-back differs. Each altered
// value still fits its block.
void alterWritten(int block, model::PanelConfig& cfg) {
    // Block 1 bumps the server port, stepping down at 65535 so the value stays a port; blocks 2
    // and 3 move the last user's or last line's group one up, sending 7 or anything outside 1..7
    // to 1; block 4 steps the time delay, stepping down at its maximum. Blocks 2 and 3 need at
    // least one user or line.
    switch (block) {
    case 1:
        cfg.serverPort = cfg.serverPort < 65535 ? cfg.serverPort + 1 : cfg.serverPort - 1;
        break;
    case 2: {
        QString& group = cfg.users.back().group;
        int value = 0;
        tryStrToInt(group, value);
        group = QString::number(value >= 1 && value <= 7 ? value + 1 : 1);
        break;
    }
    case 3: {
        int& group = cfg.lines.back().group;
        group = group >= 1 && group <= 7 ? group + 1 : 1;
        break;
    }
    default:
        cfg.timeDelay = cfg.timeDelay < model::ranges::timeDelay.max ? cfg.timeDelay + 1 : cfg.timeDelay - 1;
        break;
    }
}

} // namespace

// --- StationRequest --------------------------------------------------------------------------------

std::string StationRequest::header(const std::string& name) const {
    // The first match by case-insensitive name; an absent header gives an empty string, which is
    // not told apart from an empty value.
    for (const auto& h : headers)
        if (sameName(h.first, name))
            return h.second;
    return {};
}

// Lets a check see a header sent more than once, which header() alone would hide.
std::size_t StationRequest::headerCount(const std::string& name) const {
    return std::size_t(std::count_if(headers.begin(), headers.end(),
                                     [&](const auto& h) { return sameName(h.first, name); }));
}

// The log entry as a transcript: the request line with the client port, the headers and the body,
// then the outcome. Status 0 stands for a dropped connection, and a reply longer than 300 bytes
// shows only its first 300 bytes and its full size.
std::string StationRequest::text() const {
    std::string out = "--> " + requestLine() + "   (port " + std::to_string(remotePort) + ")\n";
    for (const auto& h : headers)
        out += h.first + ": " + h.second + '\n';
    out += '\n' + body + '\n';
    if (cookieReturned)
        out += "(session cookie sent back)\n";
    if (held) {
        out += "<-- held without an answer\n";
    } else if (status == 0) {
        out += "<-- connection dropped\n";
    } else {
        constexpr std::size_t kShown = 300;
        out += "<-- " + std::to_string(status) + ' ' + reply.substr(0, kShown);
        if (reply.size() > kShown)
            out += "... (" + std::to_string(reply.size()) + " bytes)";
        out += '\n';
    }
    if (!cookieSet.empty())
        out += "<-- Set-Cookie: " + cookieSet + '\n';
    return out;
}

// --- StationSim ------------------------------------------------------------------------------------

struct StationSim::Impl {
    // A query waiting to be read: the block asked for, whether the password matched, and how many
    // no_data replies are still due before the block is handed out.
    struct Pending {
        int block = 0;
        bool granted = false;
        int noDataLeft = 0;
    };
    struct Panel {
        model::PanelConfig cfg;
        std::optional<Pending> pending;
        bool generated = false; // made from its fleet's seed, with the fleet's password or its own
    };
    // Panels numbered first..last whose configurations are made from the seed when first used.
    struct Fleet {
        quint16 first;
        quint16 last;
        quint32 seed;
        QString password; // empty: each panel its generated one
    };
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = kTextType;
        bool hold = false; // no answer at all
    };

    // Guards all of the state below. Handlers run on many server threads and keep it locked for
    // their whole run, so requests are served one at a time except while one waits on `wake`.
    mutable std::mutex mutex;
    // Notified by stop(), so slow and held requests end their waits early.
    std::condition_variable wake;
    // Panels added one by one, and fleet panels once used.
    std::map<quint16, Panel> panels;
    std::vector<Fleet> fleets;
    // Fleet numbers whose panel has moved to another number.
    std::set<quint16> gone;
    StationFaults faults;
    QString saveDir;
    FILE* echo = nullptr;
    std::vector<StationRequest> log;
    // Paths redirected since start(); each path gets the redirect status only on its first
    // request.
    std::set<std::string> redirected;
    // Session values handed out; a request carrying one is marked as returning its cookie and gets
    // no new one.
    std::set<std::string> cookies;
    // Values run s1, s2 and so on; the counter is not reset by start(), so values stay distinct
    // across runs.
    int nextCookie = 1;
    QString error;
    bool stopping = false;
    const controller::TController ctl{};

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // Set by the server thread once listen_after_bind returns, so start() stops waiting even when
    // the server never got running.
    std::atomic<bool> listenEnded{false};
    int port = 0;
    QString host;

    // The fleet that makes panel `number`, the latest added that covers it; nullptr when none does.
    const Fleet* fleetOf(quint16 number) const;
    model::PanelConfig fleetPanel(const Fleet& fleet, quint16 number) const;
    bool known(quint16 number) const;
    // The panel held under `number`, made first when it is a fleet panel not yet used.
    Panel* find(quint16 number);
    // find(), unless the panel's fault makes it unknown to the station.
    Panel* reachable(quint16 number);
    const PanelFault* faultOf(quint16 number) const;

    void handle(const httplib::Request& req, httplib::Response& res);
    void hold(const httplib::Request& req, StationRequest& r, std::unique_lock<std::mutex>& lock);
    Answer endpoint(const std::string& method, const std::string& path, const Fields& fields);
    Answer query(const Fields& fields);
    Answer read(const Fields& fields);
    Answer write(int block, const Fields& fields);
    // 0: applied to `cfg`; else the code the station reports.
    int apply(int block, const Fields& fields, model::PanelConfig& cfg, quint16 number);
    void save(const model::PanelConfig& cfg);
    void record(const StationRequest& r);
};

// Walking from the end makes a later overlapping fleet take precedence: with fleets 1-100 and
// 50-60 added in that order, number 55 comes from the second.
const StationSim::Impl::Fleet* StationSim::Impl::fleetOf(quint16 number) const {
    for (auto it = fleets.rbegin(); it != fleets.rend(); ++it)
        if (number >= it->first && number <= it->last)
            return &*it;
    return nullptr;
}

model::PanelConfig StationSim::Impl::fleetPanel(const Fleet& fleet, quint16 number) const {
    model::PanelConfig cfg = generatedConfig(fleet.seed, number);
    // A fleet password replaces the generated one for every panel of the fleet; an empty one keeps
    // each panel's own.
    if (!fleet.password.isEmpty())
        cfg.pwd = fleet.password;
    return cfg;
}

// Unlike find(), this creates nothing; apply uses it to refuse renumbering a panel onto a number
// that is taken.
bool StationSim::Impl::known(quint16 number) const {
    return panels.count(number) || (fleetOf(number) && !gone.count(number));
}

StationSim::Impl::Panel* StationSim::Impl::find(quint16 number) {
    if (const auto it = panels.find(number); it != panels.end())
        return &it->second;
    const Fleet* fleet = fleetOf(number);
    if (!fleet || gone.count(number))
        return nullptr;
    // The made panel is stored and marked generated, so later writes persist and later calls
    // return the same entry; pointers into the map survive later insertions but not the erase in
    // write().
    return &(panels[number] = Panel{fleetPanel(*fleet, number), std::nullopt, true});
}

StationSim::Impl::Panel* StationSim::Impl::reachable(quint16 number) {
    const PanelFault* fault = faultOf(number);
    return fault && fault->kind == PanelFault::Kind::Unknown ? nullptr : find(number);
}

const PanelFault* StationSim::Impl::faultOf(quint16 number) const {
    const auto it = faults.panelFaults.find(number);
    return it == faults.panelFaults.end() ? nullptr : &it->second;
}

// Always called with the mutex held, so log entries and echo output come out whole and in the
// order they were recorded.
void StationSim::Impl::record(const StationRequest& r) {
    log.push_back(r);
    if (echo) {
        const std::string text = r.text() + '\n';
        std::fwrite(text.data(), 1, text.size(), echo);
        std::fflush(echo);
    }
}

void StationSim::Impl::handle(const httplib::Request& req, httplib::Response& res) {
    StationRequest r;
    r.method = req.method;
    r.target = req.target;
    r.version = req.version;
    for (const auto& h : req.headers) {
        // The library adds these to what the client sent.
        if (h.first == "REMOTE_ADDR" || h.first == "REMOTE_PORT" || h.first == "LOCAL_ADDR" ||
            h.first == "LOCAL_PORT")
            continue;
        r.headers.emplace_back(h.first, h.second);
    }
    r.body = req.body;
    r.remotePort = req.remote_port;

    // The lock is held from here on, and the faults are copied so that a setFaults during a slow
    // or held wait, when the lock is released, cannot change this request's answer halfway.
    std::unique_lock<std::mutex> lock(mutex);
    const StationFaults f = faults;

    // A request counts as returning a cookie when any "name=value" part of any Cookie header
    // carries a value this station issued; values it did not issue are ignored.
    for (const auto& h : r.headers) {
        if (!sameName(h.first, "Cookie"))
            continue;
        for (const QByteArray& part : QByteArray::fromStdString(h.second).split(';')) {
            const QByteArray pair = part.trimmed();
            const QByteArray prefix = QByteArray(kCookieName) + '=';
            if (pair.startsWith(prefix) && cookies.count(pair.mid(prefix.size()).toStdString()))
                r.cookieReturned = true;
        }
    }

    // The socket is shut before the library can write anything, and status 0 records the request
    // as dropped.
    if (f.closeConnection) {
        const int fd = findConnection(req.local_port, req.remote_port);
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        r.status = 0;
        record(r);
        return;
    }
    if (f.slowMs > 0) {
        // Held back, but a stop does not wait for the whole pause.
        wake.wait_for(lock, std::chrono::milliseconds(f.slowMs), [this] { return stopping; });
    }

    Answer a;
    bool raw = false;
    // insert().second is true only the first time a path is seen, so a client that follows the
    // Location, which is the same target, gets the real answer on its next request.
    if (f.redirectStatus > 0 && redirected.insert(req.path).second) {
        a.status = f.redirectStatus;
        a.body = "moved";
        res.set_header("Location", req.target);
    } else if (f.status500) {
        a.status = 500;
        a.body = "Internal Server Error";
    } else if (f.htmlError) {
        const QString page = QStringLiteral("<html><head><title>") + kErrorTitle +
                             QStringLiteral("</title></head><body><h1>") + kErrorTitle +
                             QStringLiteral("</h1></body></html>");
        // Without a charset the page goes out as UTF-8 under a bare text/html type; with one, the
        // page is encoded in that charset and the type names it.
        if (f.htmlCharset.isEmpty()) {
            a.body = page.toUtf8().toStdString();
            a.contentType = "text/html";
        } else {
            QStringEncoder encoder(f.htmlCharset.toLatin1().constData());
            a.body = QByteArray(encoder.encode(page)).toStdString();
            a.contentType = "text/html; charset=" + f.htmlCharset.toStdString();
        }
    } else if (const auto it = f.rawReplies.find(req.path); it != f.rawReplies.end()) {
        // A raw reply replaces the endpoint for that path entirely and is exempt from the padding
        // below.
        a.body = it->second;
        raw = true;
    } else {
        a = endpoint(req.method, req.path, StationSim::parseForm(req.body));
        // A held request was already logged by hold() and gets no cookie, padding or answer of its
        // own.
        if (a.hold) {
            hold(req, r, lock);
            return;
        }
    }

    // A cookie is issued only while the setCookie fault is on and the request brought none of this
    // station's values.
    if (f.setCookie && !r.cookieReturned) {
        const std::string value = 's' + std::to_string(nextCookie++);
        cookies.insert(value);
        r.cookieSet = std::string(kCookieName) + '=' + value;
        res.set_header("Set-Cookie", r.cookieSet + "; Path=/");
    }
    // Pads with blanks up to replyBytes so a client can be fed a large body: replyBytes 10 on "ok"
    // gives "ok" plus eight spaces, and a body already that long is left alone.
    if (!raw && f.replyBytes > qint64(a.body.size()))
        a.body.append(std::size_t(f.replyBytes) - a.body.size(), ' ');

    res.status = a.status;
    res.set_content(a.body, a.contentType.c_str());
    r.status = a.status;
    r.reply = a.body;
    record(r);
}

namespace {
// The panel number of a request; nothing when the field is missing or out of range.
std::optional<quint16> panelNumber(const Fields& fields) {
    const QString* text = field(fields, "ppk_num");
    int value = 0;
    // 0 passes here; block 1 refuses it only as a new number to move to.
    if (!text || !tryStrToInt(*text, value) || value < 0 || value > 65535)
        return std::nullopt;
    return quint16(value);
}

// 0 marks a missing or invalid block, since only 1..4 exist: "5", "0" and "x" all give 0.
int blockNumber(const Fields& fields) {
    const QString* text = field(fields, "block");
    int value = 0;
    if (!text || !tryStrToInt(*text, value) || value < 1 || value > 4)
        return 0;
    return value;
}
} // namespace

void StationSim::Impl::hold(const httplib::Request& req, StationRequest& r,
                            std::unique_lock<std::mutex>& lock) {
    // Logged before the wait, so the log shows the request while it is still held. The wait
    // releases the mutex in steps of 100 ms, so other requests and stop() go on meanwhile; when
    // the connection cannot be found, only stop() ends it.
    r.held = true;
    record(r);
    // The library's answer goes out when the handler returns; a connection shut first gets none of it.
    const int fd = findConnection(req.local_port, req.remote_port);
    // A client that gave up frees the thread; otherwise the request waits for the station to stop.
    while (!stopping && !(fd >= 0 && peerClosed(fd)))
        wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping; });
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

// Unknown paths get 404 before the method is checked, so a GET on an unknown path is 404 and a GET
// on a known one is 405. A Hang fault holds every known POST that names the panel, before any
// other check.
StationSim::Impl::Answer StationSim::Impl::endpoint(const std::string& method, const std::string& path,
                                                    const Fields& fields) {
    static const std::map<std::string, int> kWrites = {
        {"/set_config1", 1}, {"/set_config2", 2}, {"/set_config3", 3}, {"/set_config4", 4}};
    const bool known = path == "/get_config" || path == "/read_config" || kWrites.count(path);
    if (!known)
        return {404, "Not Found"};
    if (method != "POST")
        return {405, "Method Not Allowed"};
    if (const std::optional<quint16> number = panelNumber(fields)) {
        const PanelFault* fault = faultOf(*number);
        if (fault && fault->kind == PanelFault::Kind::Hang) {
            Answer held;
            held.hold = true;
            return held;
        }
    }
    if (path == "/get_config")
        return query(fields);
    if (path == "/read_config")
        return read(fields);
    return write(kWrites.at(path), fields);
}

namespace {
bool is(const PanelFault* fault, PanelFault::Kind kind) {
    return fault && fault->kind == kind;
}

// A reply as a broken relay delivers it: its first half, never a whole JSON value.
std::string cutShort(const PanelFault* fault, std::string body) {
    // Cuts by bytes: the 12-byte {"w_conf":1} keeps only its first 6 bytes, {"w_co.
    if (is(fault, PanelFault::Kind::Broken))
        body.resize(body.size() / 2);
    return body;
}

// codeObject("err_conf", 1) gives {"err_conf":1}.
std::string codeObject(const char* name, int code) {
    return "{\"" + std::string(name) + "\":" + std::to_string(code) + '}';
}
} // namespace

// Answers "ok" as soon as the request is well formed; the password verdict goes into the pending
// entry and shows only when the block is read. A new query replaces any pending one and restarts
// its count of no_data replies.
StationSim::Impl::Answer StationSim::Impl::query(const Fields& fields) {
    const std::optional<quint16> number = panelNumber(fields);
    const int block = blockNumber(fields);
    const QString* pc = field(fields, "pc");
    Panel* panel = number ? reachable(*number) : nullptr;
    // "err" covers the refuseQuery fault, an absent panel, a panel with the Unknown fault, a
    // missing or invalid block, and a missing password field; an empty password field still gets
    // "ok".
    if (faults.refuseQuery || !panel || block == 0 || !pc)
        return {200, "err"};
    // The station relays the query whatever the password; the panel is the one that refuses.
    const bool granted =
        !is(faultOf(*number), PanelFault::Kind::WrongPassword) && passwordMatches(panel->cfg, *pc);
    panel->pending = Pending{block, granted, faults.noDataReplies};
    return {200, "ok"};
}

// Only the block named by the last query can be read; any other block, or no pending query at all,
// gives no_data and leaves the pending entry as it was.
StationSim::Impl::Answer StationSim::Impl::read(const Fields& fields) {
    const std::optional<quint16> number = panelNumber(fields);
    const int block = blockNumber(fields);
    Panel* panel = number ? reachable(*number) : nullptr;
    if (!panel)
        return {200, "no_data"};
    const PanelFault* fault = faultOf(*number);
    if (!panel->pending || panel->pending->block != block || faults.noDataForever ||
        is(fault, PanelFault::Kind::NoData))
        return {200, "no_data"};
    // With noDataReplies set to 2, the first two matching reads answer no_data and the third hands
    // out the block.
    if (panel->pending->noDataLeft > 0) {
        --panel->pending->noDataLeft;
        return {200, "no_data"};
    }
    const Pending done = *panel->pending;
    // The pending entry is used once, so reading the same block again without a new query gives
    // no_data.
    panel->pending.reset();
    // An Error fault, then a refused password, then the blockText fault decide the reply before
    // the real block is built.
    if (is(fault, PanelFault::Kind::Error))
        return {200, cutShort(fault, codeObject("err_conf", fault->code))};
    if (!done.granted)
        return {200, cutShort(fault, codeObject("err_conf", 1))};
    if (!faults.blockText.empty())
        return {200, cutShort(fault, faults.blockText)};
    try {
        return {200, cutShort(fault, model::blockObject(ctl, panel->cfg, done.block).toUtf8().toStdString())};
    } catch (const Error&) {
        // A loaded configuration the panel could not hold (a group cell that is no number).
        return {200, cutShort(fault, codeObject("err_conf", 2))};
    }
}

// A write is refused with "err" when the panel cannot be reached; otherwise each reply, success or
// failure, can be cut by the Broken fault.
StationSim::Impl::Answer StationSim::Impl::write(int block, const Fields& fields) {
    const std::optional<quint16> number = panelNumber(fields);
    const QString* pc = field(fields, "pc");
    Panel* panel = number ? reachable(*number) : nullptr;
    if (!panel)
        return {200, "err"};
    const PanelFault* fault = faultOf(*number);
    // The station's own failure: the panel never hears of the write.
    if (is(fault, PanelFault::Kind::Error))
        return {200, cutShort(fault, codeObject("err_wconf", fault->code))};
    // Unlike query, a write checks the password itself and answers code 1 at once.
    if (!pc || is(fault, PanelFault::Kind::WrongPassword) || !passwordMatches(panel->cfg, *pc))
        return {200, cutShort(fault, codeObject("err_wconf", 1))};
    // Changes go into a copy, so a refused block leaves the stored configuration untouched.
    model::PanelConfig next = panel->cfg;
    const int code = apply(block, fields, next, *number);
    if (code != 0)
        return {200, cutShort(fault, codeObject("err_wconf", code))};
    // The Differ fault alters the block only after it was applied, so the client gets w_conf 1 but
    // reads back something else.
    if (is(fault, PanelFault::Kind::Differ))
        alterWritten(block, next);

    // Block 1 can change the panel's number: the entry moves to the new key, a fleet number is
    // marked gone so that it is not made again, and the moved panel is no longer counted as
    // generated.
    const quint16 newNumber = quint16(next.numPPK);
    if (newNumber != *number) {
        panels.erase(*number);
        if (fleetOf(*number))
            gone.insert(*number);
        panels[newNumber] = Panel{next, std::nullopt, false};
    } else {
        panel->cfg = next;
        // A write under the same number drops any pending query, so a read after a write needs a
        // new query.
        panel->pending.reset();
    }
    save(next);
    return {200, cutShort(fault, "{\"w_conf\":1}")};
}

// Every refusal here returns 2, including an Error thrown while unpacking; code 1, for the
// password, is decided by write() before this is called.
int StationSim::Impl::apply(int block, const Fields& fields, model::PanelConfig& cfg, quint16 number) {
    constexpr int kRefused = 2;
    const auto get = [&fields](const char* name) -> std::optional<QString> {
        const QString* v = field(fields, name);
        return v ? std::optional<QString>(*v) : std::nullopt;
    };
    try {
        switch (block) {
        case 1: {
            const auto n = get("n"), a = get("a"), i = get("i"), p = get("p"), q = get("q");
            if (!n || !a || !i || !p || !q)
                return kRefused;
            int newNumber = 0;
            int port = 0;
            // A new number held by another panel or covered by a fleet is refused; keeping the
            // panel's own number is always allowed.
            if (!tryStrToInt(*n, newNumber) || newNumber < 1 || newNumber > 65535 ||
                (newNumber != number && known(quint16(newNumber))))
                return kRefused;
            if (!tryStrToInt(*p, port) || !model::ranges::port.contains(port))
                return kRefused;
            // a and q must fit an APN field, and i must be non-empty, within the address width and
            // accepted by NormalizeIP.
            if (!apnFits(*a) || !apnFits(*q) || i->size() > model::widths::address ||
                !rules::NormalizeIP(*i) || i->isEmpty())
                return kRefused;
            // The stored password is passed back in its slot rather than taken from the request.
            model::unpackNetwork(cfg, {*n, *a, *i, *p, *q, cfg.pwd});
            return 0;
        }
        case 2: {
            const auto u = get("u");
            // Four characters per user, each in 0x40..0x49 or 0x50..0x59, so the length must be
            // exactly four times kUserCount.
            if (!u || u->size() != 4 * model::kUserCount)
                return kRefused;
            for (QChar c : *u) {
                const ushort x = c.unicode();
                if (!((x >= 0x40 && x <= 0x49) || (x >= 0x50 && x <= 0x59)))
                    return kRefused;
            }
            model::unpackUsers(ctl, cfg, *u);
            return 0;
        }
        case 3: {
            const auto l = get("l");
            if (!l)
                return kRefused;
            // Only the field's presence is checked here; any Error that unpackZones throws becomes
            // a refusal below.
            model::unpackZones(cfg, *l);
            return 0;
        }
        default: {
            const auto p1 = get("p1"), p2 = get("p2"), z = get("z"), x = get("x"), g = get("g"), s = get("s"),
                       v = get("v"), f = get("f"), t = get("t"), h = get("h"), l = get("l");
            if (!p1 || !p2 || !z || !x || !g || !s || !v || !f || !t || !h || !l)
                return kRefused;
            // p1, p2, z and x must each be exactly fiveDigits digits, g and h one digit each and t
            // six digits; s, v, f and l only have to be present.
            for (const QString* five : {&*p1, &*p2, &*z, &*x})
                if (!digitsOnly(*five, model::widths::fiveDigits))
                    return kRefused;
            if (!digitsOnly(*g, 1) || !digitsOnly(*h, 1) || !digitsOnly(*t, 6))
                return kRefused;
            CollectingUi ui;
            model::unpackParams(cfg, {*p1, *p2, *z, *x, *g, *s, *v, *f, *t, *h, *l}, ui);
            // unpackParams reports its problems through the Ui object, so any message at all
            // counts as a refusal.
            return ui.count == 0 ? 0 : kRefused;
        }
        }
    } catch (const Error&) {
        return kRefused;
    }
}

// The file is named by the number after the write, so a renumbered panel is saved under its new
// number and its old file stays; the .json name means JSON is written. A failed save is reported
// only on the echo stream, and the write is still acknowledged.
void StationSim::Impl::save(const model::PanelConfig& cfg) {
    if (saveDir.isEmpty())
        return;
    const QString path = QDir(saveDir).filePath(QStringLiteral("panel-%1.json").arg(cfg.numPPK));
    QString why;
    if (!savePanelConfig(path, cfg, why) && echo) {
        const QByteArray text = (QStringLiteral("save failed: ") + why + QLatin1Char('\n')).toUtf8();
        std::fwrite(text.constData(), 1, std::size_t(text.size()), echo);
        std::fflush(echo);
    }
}

// Title and heading of the HTML page that the htmlError fault serves.
const QString StationSim::kErrorTitle = QStringLiteral("Сервер ПЦС тимчасово недоступний");

StationSim::StationSim() : d(std::make_unique<Impl>()) {}

// Stopping here joins the server thread before the handlers' state goes away.
StationSim::~StationSim() {
    stop();
}

// The number and password given override those in cfg; the new panel replaces any held under that
// number, along with its pending query, and is not marked generated.
void StationSim::addPanel(quint16 number, const QString& password, model::PanelConfig cfg) {
    cfg.numPPK = number;
    cfg.pwd = password;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->panels[number] = Impl::Panel{std::move(cfg), std::nullopt, false};
}

// Held panels in the range, whether added singly or made by an earlier fleet, are dropped and
// their numbers are no longer gone, so the new fleet makes every number in it afresh.
void StationSim::addPanels(quint16 first, quint16 last, quint32 seed, const QString& password) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->fleets.push_back(Impl::Fleet{first, last, seed, password});
    // Numbers are few next to a fleet: walk what is held, not the range.
    for (auto it = d->panels.begin(); it != d->panels.end();)
        it = it->first >= first && it->first <= last ? d->panels.erase(it) : std::next(it);
    for (auto it = d->gone.begin(); it != d->gone.end();)
        it = *it >= first && *it <= last ? d->gone.erase(it) : std::next(it);
}

// Candidates come from fleets without a password; each is kept only when the fleet now covering it
// also has none and its panel is either held and still generated, or not yet made and not gone.
std::vector<std::pair<quint16, QString>> StationSim::generatedPasswords() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    std::set<quint16> numbers;
    for (const Impl::Fleet& fleet : d->fleets)
        if (fleet.password.isEmpty())
            for (int n = fleet.first; n <= fleet.last; ++n)
                numbers.insert(quint16(n));
    std::vector<std::pair<quint16, QString>> out;
    for (quint16 n : numbers) {
        // Never nullptr here, since every candidate lies in some fleet's range.
        const Impl::Fleet* fleet = d->fleetOf(n);
        const auto held = d->panels.find(n);
        const bool own = held != d->panels.end() ? held->second.generated : !d->gone.count(n);
        if (fleet->password.isEmpty() && own)
            out.emplace_back(n, generatedPassword(fleet->seed, n));
    }
    return out;
}

// On failure the reason is kept for errorString() and no panel is added.
bool StationSim::loadPanel(quint16 number, const QString& password, const QString& path) {
    model::PanelConfig cfg;
    QString why;
    if (!loadPanelConfig(path, cfg, why)) {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->error = why;
        return false;
    }
    addPanel(number, password, cfg);
    return true;
}

// Unlike find(), this makes a fleet panel's configuration without storing it, so looking creates
// no entry.
std::optional<model::PanelConfig> StationSim::panel(quint16 number) const {
    std::lock_guard<std::mutex> lock(d->mutex);
    if (const auto it = d->panels.find(number); it != d->panels.end())
        return it->second.cfg;
    const Impl::Fleet* fleet = d->fleetOf(number);
    if (!fleet || d->gone.count(number))
        return std::nullopt;
    return d->fleetPanel(*fleet, number);
}

// Every held panel plus every fleet number not gone, used or not; the ordered set removes overlaps
// and sorts the result.
std::vector<quint16> StationSim::panelNumbers() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    std::set<quint16> numbers;
    for (const auto& p : d->panels)
        numbers.insert(p.first);
    for (const Impl::Fleet& fleet : d->fleets)
        for (int n = fleet.first; n <= fleet.last; ++n)
            if (!d->gone.count(quint16(n)))
                numbers.insert(quint16(n));
    return std::vector<quint16>(numbers.begin(), numbers.end());
}

StationFaults StationSim::faults() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->faults;
}

void StationSim::setFaults(const StationFaults& faults) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->faults = faults;
}

void StationSim::setSaveDir(const QString& dir) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->saveDir = dir;
}

void StationSim::setEcho(FILE* stream) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->echo = stream;
}

bool StationSim::start(int port, const QString& host) {
    // Any running server is stopped first, so start() can be called again to move to another port.
    stop();
    // A client that gives up (a time-out, a dropped connection) must not kill the process when the
    // late answer is written to its closed socket.
    std::signal(SIGPIPE, SIG_IGN);

    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    int listening = -1;
    // The callback runs while binding, so it captures the listening socket's descriptor, on which
    // the backlog is raised once bound.
    server->set_socket_options([&listening](socket_t sock) {
        httplib::default_socket_options(sock);
        listening = int(sock);
    });
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { d->handle(req, res); };
    server->Post(".*", handler);
    server->Get(".*", handler);
    server->Put(".*", handler);
    server->Delete(".*", handler);

    const std::string hostName = host.toStdString();
    int bound = -1;
    // Port 0 asks for any free port; bind_to_any_port returns the port chosen or a negative value
    // on failure.
    if (port == 0)
        bound = server->bind_to_any_port(hostName);
    else if (server->bind_to_port(hostName, port))
        bound = port;
    if (bound <= 0) {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->error = QStringLiteral("cannot listen on %1:%2").arg(host).arg(port);
        return false;
    }
    // Replaced before start() returns, since the callback above refers to a local variable.
    server->set_socket_options(httplib::default_socket_options);
    // Listening again on a listening socket only sets its backlog.
    if (listening >= 0)
        ::listen(listening, kListenBacklog);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = false;
        d->port = bound;
        d->host = host;
        // Each run redirects every path once more.
        d->redirected.clear();
    }
    d->listenEnded = false;
    d->server = std::move(server);
    // listen_after_bind blocks until stop(), so it runs on its own thread.
    d->thread = std::thread([this] {
        d->server->listen_after_bind();
        d->listenEnded = true;
    });
    // stop() is a no-op until the server runs, so do not hand control back before it does.
    while (!d->server->is_running() && !d->listenEnded)
        std::this_thread::yield();
    // False when the listen loop ended without ever running.
    return d->server->is_running();
}

// stopping is set under the lock before the notify, so every waiter either sees it in its
// predicate or is woken; then the server stops, its thread is joined and the server is destroyed,
// so start() can run again.
void StationSim::stop() {
    if (!d->server)
        return;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
}

bool StationSim::isRunning() const {
    return d->server && d->server->is_running();
}

int StationSim::port() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->port;
}

QString StationSim::url() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return QStringLiteral("http://%1:%2").arg(d->host).arg(d->port);
}

QString StationSim::errorString() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->error;
}

std::vector<StationRequest> StationSim::requests() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->log;
}

void StationSim::clearRequests() {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->log.clear();
}

// Splits on '&', then at the first '=' of each piece, decoding names and values; a piece without
// '=' gets an empty value and an empty piece gives an empty pair, so "a=1&&b" yields (a,1),
// ("",""), (b,""). An empty body gives no fields at all.
std::vector<std::pair<QString, QString>> StationSim::parseForm(const std::string& body) {
    Fields out;
    if (body.empty())
        return out;
    std::size_t start = 0;
    // The <= takes one more, empty piece after a trailing '&', so "a=1&" gives two pairs.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string piece = body.substr(start, end - start);
        const std::size_t eq = piece.find('=');
        if (eq == std::string::npos)
            out.emplace_back(formDecode(piece), QString());
        else
            out.emplace_back(formDecode(piece.substr(0, eq)), formDecode(piece.substr(eq + 1)));
        start = end + 1;
    }
    return out;
}

} // namespace zorel8z::sim
