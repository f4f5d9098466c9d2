/*
 * Builds and parses the panel's configuration frames. A full USB frame holds five fixed-width
 * areas (network, users, zones, parameters, key codes), each a flat JSON object of string members
 * padded with blanks, followed by a blank gap, the redundant-server object and CR LF; a
 * single-block frame fills only one area. Parsing cuts an area's character window from a USB
 * frame, or takes an Internet block whole. It then checks nesting depth, parses with rapidjson and
 * copies each wanted member's JSON text into an output string, returning any err_conf value.
 * Passwords and groups are coded four characters per user by codePwd and decoded by decodePwd.
 */
#include "protocol/TController.h"

#include "common/Errors.h"
#include "protocol/JsonDepth.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <initializer_list>

namespace zorel8z::controller {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Pairs a member name with the string that receives its value; names are compared by length and
// bytes, not as C strings.
struct Slot {
    const char* key;
    QString* out;
};

// Walks the members of one JSON object in document order. Later duplicates overwrite earlier ones;
// with `honourErrConf` a member "err_conf" ends the walk and its integer is returned.
//
// The text goes to the parser as UTF-8 and every value comes back from UTF-8: a frame's byte and a
// reply's character keep their code, and a \u escape, which the parser turns into the UTF-8 of the
// character it names, reads as that one character (not as the bytes of its UTF-8 form).
int parseObject(const QString& text, std::initializer_list<Slot> wanted, const QString& errorText,
                bool honourErrConf) {
    // The depth check runs on the same bytes the parser then gets.
    const QByteArray bytes = text.toUtf8();
    if (!jsonDepthWithin(bytes.constData(), size_t(bytes.size())))
        throw FormatError(errorText);
    rapidjson::Document doc;
    // Iterative parsing: a hostile text of nested brackets must not exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.constData(), size_t(bytes.size()));
    // Valid JSON that is not an object, such as an array, is refused with the same text.
    if (doc.HasParseError() || !doc.IsObject())
        throw FormatError(errorText);

    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        const char* name = m->name.GetString();
        const size_t nameLen = m->name.GetStringLength();
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> writer(sb);
        // The value is written back as JSON text, so a string keeps its quotes ("5" stays quoted)
        // and a number or nested value comes out as its JSON text; unquote in the packing removes
        // the quotes.
        m->value.Accept(writer);
        const QString value = QString::fromUtf8(sb.GetString(), qsizetype(sb.GetSize()));
        // A member that matches no slot is ignored; every slot with a matching key receives the
        // value.
        for (const Slot& s : wanted) {
            if (std::strlen(s.key) == nameLen && std::memcmp(s.key, name, nameLen) == 0)
                *s.out = value;
        }
        // Slots are filled before this test, so members before err_conf keep their values and
        // later ones are never read. A numeric err_conf of 3 returns 3, while a quoted one keeps
        // its quotes in strToInt's input.
        if (honourErrConf && nameLen == 8 && std::memcmp(name, "err_conf", 8) == 0)
            return strToInt(value);
    }
    // 0 means no err_conf was met, even if some wanted members were absent; their outputs keep
    // whatever they held before.
    return 0;
}

QString blockInput(ConnectionType type, const QString& conf, int first, int last) {
    // A USB frame is cut to the block's window; an Internet block is already one object.
    return type == ConnectionType::USB ? TController::window(conf, first, last) : conf;
}

QString member(const char* key, const QString& value) {
    // Produces "key":"value" with the value inserted as it stands, without escaping.
    return QLatin1Char('"') + QLatin1String(key) + QLatin1String("\":\"") + value + QLatin1Char('"');
}

QString object(std::initializer_list<QString> members) {
    QString out = QStringLiteral("{");
    bool first = true;
    for (const QString& m : members) {
        if (!first)
            out += QLatin1Char(',');
        out += m;
        first = false;
    }
    out += QLatin1Char('}');
    return out;
}

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

} // namespace

QString TController::pad(const QString& text, int width) {
    // Never truncates: a text at or past `width` comes back unchanged, longer than the area.
    if (text.size() >= width)
        return text;
    return text + blanks(width - int(text.size()));
}

QString TController::window(const QString& text, int first, int last) {
    // Inclusive 1-based range: window("abcdef", 2, 4) is "bcd". mid cuts a range running past the
    // end short, and a start past the end gives an empty text.
    if (first < 1 || last < first || first > text.size())
        return QString();
    return text.mid(first - 1, last - first + 1);
}

QString TController::block1Object(const QString& n, const QString& a, const QString& i, const QString& p,
                                  const QString& q, const QString& r) {
    return object(
        {member("n", n), member("a", a), member("i", i), member("p", p), member("q", q), member("r", r)});
}

QString TController::block4Object(const QString& p1, const QString& p2, const QString& lowVLevel,
                                  const QString& hiVLevel, const QString& ppkType, const QString& timeDelay,
                                  const QString& timeDelay2, const QString& UKworkTime, const QString& UKon,
                                  const QString& UKoff, const QString& UKinvert, const QString& Set1,
                                  const QString& Set2) {
    // "t" is UKon and UKoff joined ("010" and "250" give "010250"), and "l" is the two SET
    // characters; unpackParams splits both back by length.
    return object({member("1", p1), member("2", p2), member("z", lowVLevel), member("x", hiVLevel),
                   member("g", ppkType), member("s", timeDelay), member("v", timeDelay2),
                   member("f", UKworkTime), member("t", UKon + UKoff), member("h", UKinvert),
                   member("l", Set1 + Set2)});
}

QString TController::USBConf(const QString& n, const QString& a, const QString& i, const QString& p,
                             const QString& q, const QString& r, const QString& u, const QString& l,
                             const QString& p1, const QString& p2, const QString& lowVLevel,
                             const QString& hiVLevel, const QString& ppkType, const QString& timeDelay,
                             const QString& timeDelay2, const QString& UKworkTime, const QString& UKon,
                             const QString& UKoff, const QString& UKinvert, const QString& Set1,
                             const QString& Set2, const QString& b, const QString& redIP,
                             const QString& redPort) const {
    QString frame;
    frame.reserve(1001);
    // The "->" marker opens the frame inside block 1's width.
    frame += pad(QStringLiteral("->") + block1Object(n, a, i, p, q, r), kBlock1Width);
    frame += pad(object({member("u", u)}), kBlock2Width);
    frame += pad(object({member("l", l)}), kBlock3Width);
    frame += pad(block4Object(p1, p2, lowVLevel, hiVLevel, ppkType, timeDelay, timeDelay2, UKworkTime, UKon,
                              UKoff, UKinvert, Set1, Set2),
                 kBlock4Width);
    frame += pad(object({member("b", b)}), kBlock5Width);
    // A written frame fills the gap between block 5 and the redundant object with blanks only.
    frame += blanks(kGapWidth);
    frame += pad(object({member("i", redIP), member("p", redPort)}), kRedundantWidth);
    frame += kCrLf;
    return frame;
}

namespace {
// A single-block frame: the five areas with only one filled, then CR LF.
QString singleBlockFrame(int which, const QString& block) {
    const int widths[] = {TController::kBlock1Width, TController::kBlock2Width, TController::kBlock3Width,
                          TController::kBlock4Width, TController::kBlock5Width};
    QString frame;
    for (int k = 0; k < 5; ++k) {
        // Block 1's area always starts with the marker, filled or not, and other empty areas are
        // all blanks; unlike USBConf, no gap or redundant area follows.
        if (k == which)
            frame += TController::pad(k == 0 ? QStringLiteral("->") + block : block, widths[k]);
        else if (k == 0)
            frame += TController::pad(QStringLiteral("->"), widths[k]);
        else
            frame += blanks(widths[k]);
    }
    return frame + kCrLf;
}
} // namespace

QString TController::Block1USBConf(const QString& n, const QString& a, const QString& i, const QString& p,
                                   const QString& q, const QString& r) const {
    return singleBlockFrame(0, block1Object(n, a, i, p, q, r));
}

QString TController::Block2USBConf(const QString& u) const {
    return singleBlockFrame(1, object({member("u", u)}));
}

QString TController::Block3USBConf(const QString& l) const {
    return singleBlockFrame(2, object({member("l", l)}));
}

QString TController::Block4USBConf(const QString& p1, const QString& p2, const QString& lowVLevel,
                                   const QString& hiVLevel, const QString& ppkType, const QString& timeDelay,
                                   const QString& timeDelay2, const QString& UKworkTime, const QString& UKon,
                                   const QString& UKoff, const QString& UKinvert, const QString& Set1,
                                   const QString& Set2) const {
    return singleBlockFrame(3, block4Object(p1, p2, lowVLevel, hiVLevel, ppkType, timeDelay, timeDelay2,
                                            UKworkTime, UKon, UKoff, UKinvert, Set1, Set2));
}

QString TController::Block5USBConf(const QString& b) const {
    return singleBlockFrame(4, object({member("b", b)}));
}

int TController::ParseBlock1Conf(ConnectionType TypeConn, const QString& conf, QString& numPPK,
                                 QString& serverIP, QString& serverPort, QString& apn, QString& apn2,
                                 QString& pwd) const {
    // Each block is a fixed window of the frame (1..150, 148..299, 298..349, 348..499), and
    // neighbouring windows overlap by a few characters; each output is matched to its key,
    // whatever the argument order.
    return parseObject(
        blockInput(TypeConn, conf, 1, 150),
        {{"n", &numPPK}, {"a", &apn}, {"i", &serverIP}, {"p", &serverPort}, {"q", &apn2}, {"r", &pwd}},
        texts::kBadConfigFormat, true);
}

int TController::ParseBlock2Conf(ConnectionType TypeConn, const QString& conf, QString& users) const {
    return parseObject(blockInput(TypeConn, conf, 148, 299), {{"u", &users}}, texts::kBadConfigFormat, true);
}

int TController::ParseBlock3Conf(ConnectionType TypeConn, const QString& conf, QString& lines) const {
    return parseObject(blockInput(TypeConn, conf, 298, 349), {{"l", &lines}}, texts::kBadConfigFormat, true);
}

int TController::ParseBlock4Conf(ConnectionType TypeConn, const QString& conf, QString& PwdLev1,
                                 QString& PwdLev2, QString& LowLevelV, QString& HiLevelV, QString& ppkType,
                                 QString& timeDelay, QString& timeDelay2, QString& UKworkTime,
                                 QString& UKon_off, QString& UKinvert, QString& Set12) const {
    return parseObject(blockInput(TypeConn, conf, 348, 499),
                       {{"1", &PwdLev1},
                        {"2", &PwdLev2},
                        {"z", &LowLevelV},
                        {"x", &HiLevelV},
                        {"g", &ppkType},
                        {"s", &timeDelay},
                        {"v", &timeDelay2},
                        {"f", &UKworkTime},
                        {"t", &UKon_off},
                        {"h", &UKinvert},
                        {"l", &Set12}},
                       texts::kBadConfigFormat, true);
}

int TController::ParseBlock5Conf(ConnectionType TypeConn, const QString& conf, QString& UVICode) const {
    // The panel's firmware hands this window over in two pieces (498..697, 698..899); joined they are
    // simply 498..899.
    QString input = TypeConn == ConnectionType::USB ? window(conf, 498, 697) + window(conf, 698, 899) : conf;
    // For an Internet block the text is parsed as given, with no window.
    return parseObject(input, {{"b", &UVICode}}, texts::kBadConfigFormat, true);
}

int TController::ParseRedundantIP(const QString& redundantIPPort, QString& rIP, QString& rPort) const {
    // Cleared first, so a member the object lacks comes back empty rather than stale.
    rIP.clear();
    rPort.clear();
    // err_conf is not honoured and the result is always 0; only a malformed object throws, with
    // the redundant-specific text.
    parseObject(redundantIPPort, {{"i", &rIP}, {"p", &rPort}}, texts::kBadRedundant, false);
    return 0;
}

int TController::ReadRedundantIP(const QString& conf, QString& IP, QString& Port) const {
    // A fixed window with err_conf honoured, used for files, where a missing or malformed block
    // throws.
    return parseObject(window(conf, 962, 997), {{"i", &IP}, {"p", &Port}}, texts::kBadConfigFormat, true);
}

bool TController::FindRedundantIP(const QString& received, QString& rIP, QString& rPort) const {
    // A frame of 995 characters or fewer carries no redundant block; returning false leaves the
    // outputs untouched.
    if (received.size() <= 995)
        return false;
    // 961..997: a backup port of five digits makes the block end at 996.
    const QString piece = window(received, 961, 997);
    // Only the first "{" and the first "}" count; a "}" before the "{" gives an empty block, which
    // fails to parse and throws.
    const qsizetype open = piece.indexOf(QLatin1Char('{'));
    const qsizetype close = piece.indexOf(QLatin1Char('}'));
    if (open < 0 || close < 0)
        return false;
    const QString block = close >= open ? piece.mid(open, close - open + 1) : QString();
    ParseRedundantIP(block, rIP, rPort);
    // True only means braces were found; the values themselves come from ParseRedundantIP.
    return true;
}

QString TController::codePwd(const QString& sGr, const QString& sPwd) const {
    const int group = strToInt(sGr);
    // A group outside 1..8 codes as 0, with all four bits clear.
    const int bits = (group >= 1 && group <= 8) ? group : 0;
    QString code;
    for (int k = 0; k < 4 && k < sPwd.size(); ++k) {
        const QChar c = sPwd[k];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        // Bit 3-k of the group goes with digit k, most significant first: group 5 (0101) and
        // "1234" give 0x51, 0x42, 0x53, 0x44, which is "QBSD". A skipped non-digit drops its bit
        // with it.
        const bool bit = (bits >> (3 - k)) & 1;
        code += QChar((bit ? 0x40 : 0x50) + (c.unicode() - '0'));
    }
    return code;
}

void TController::decodePwd(const QString& code, QString& sGr, QString& sPwd) const {
    QString pwd;
    QString bits;
    for (int k = 0; k < 4 && k < code.size(); ++k) {
        const ushort c = code[k].unicode();
        // 0x50..0x59 is a digit with bit 0 and 0x40..0x49 a digit with bit 1; any other character
        // is skipped.
        if (c >= 0x50 && c <= 0x59) {
            pwd += QChar('0' + (c - 0x50));
            bits += QLatin1Char('0');
        } else if (c >= 0x40 && c <= 0x49) {
            pwd += QChar('0' + (c - 0x40));
            bits += QLatin1Char('1');
        }
    }
    sPwd = pwd;
    sGr.clear();
    // A group is read only when all four characters decoded: "QBSD" gives bits 0101, group 5 and
    // password "1234". Bits 0000 or a value above 8 leave the group empty.
    if (bits.size() == 4) {
        const int g = bits.toInt(nullptr, 2);
        if (g >= 1 && g <= 8)
            sGr = QString::number(g);
    }
}

// Reads a reply to a write: a w_conf member means success, and err_wconf carries an error code.
int TController::ParseWriteServerConf(const QString& response) const {
    const QByteArray bytes = response.toUtf8();
    // A reply that nests too deeply, fails to parse or is not an object throws Error with the
    // bad-reply text.
    if (!jsonDepthWithin(bytes.constData(), size_t(bytes.size())))
        throw Error(texts::kBadWriteReply);
    rapidjson::Document doc;
    // Iterative parsing: a hostile reply of nested brackets must not exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.constData(), size_t(bytes.size()));
    if (doc.HasParseError() || !doc.IsObject())
        throw Error(texts::kBadWriteReply);

    // Whichever of the two names comes first decides.
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        const char* name = m->name.GetString();
        const size_t nameLen = m->name.GetStringLength();
        if (nameLen == 6 && std::memcmp(name, "w_conf", 6) == 0)
            return 0;
        if (nameLen == 9 && std::memcmp(name, "err_wconf", 9) == 0) {
            // The member's JSON text: a string keeps its quotes and so fails the conversion.
            rapidjson::StringBuffer sb;
            rapidjson::Writer<rapidjson::StringBuffer> writer(sb);
            m->value.Accept(writer);
            return strToInt(QString::fromUtf8(sb.GetString(), qsizetype(sb.GetSize())));
        }
    }
    // A reply with neither name counts as success.
    return 0;
}

} // namespace zorel8z::controller
