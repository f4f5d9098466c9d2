/*
 * Converts a panel record to and from JSON with rapidjson. configToJson writes the fields in a
 * fixed order with a pretty writer. configFromJson first bounds the nesting depth, then parses,
 * then runs load. In load, members maps each allowed key to a handler that checks the value with
 * integer, boolean, text or array and stores it. Any refusal throws Refused with the dotted path
 * of the key, which configFromJson turns into the error text. Loading fills a fresh record and
 * copies it out only on success.
 */
#include "protocol/ConfigJson.h"

#include "common/Errors.h"
#include "platform/FileAccess.h"
#include "protocol/JsonDepth.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <functional>
#include <map>

namespace zorel8z::model {

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void putString(Writer& w, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    // The UTF-8 byte length is passed explicitly, so rapidjson does not measure the text itself.
    w.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

void key(Writer& w, const char* name) {
    w.Key(name);
}

} // namespace

QByteArray configToJson(const PanelConfig& c) {
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.SetIndent(' ', 2);
    w.StartObject();
    key(w, "numPPK"), w.Int(c.numPPK);
    key(w, "serverIP"), putString(w, c.serverIP);
    key(w, "serverPort"), w.Int(c.serverPort);
    key(w, "apn"), putString(w, c.apn);
    key(w, "apn2"), putString(w, c.apn2);
    key(w, "pwd"), putString(w, c.pwd);
    key(w, "users");
    w.StartArray();
    for (const UserEntry& u : c.users) {
        // Format options are writer state: once set here, they stay in force for every array
        // written afterwards, not only for this user.
        w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
        w.StartObject();
        key(w, "group");
        int g = 0;
        // The user group is held as text. When tryStrToInt reads a number it is written as that
        // number, otherwise as null; load reads null back as empty text.
        if (tryStrToInt(u.group, g))
            w.Int(g);
        else
            w.Null();
        key(w, "password"), putString(w, u.password);
        w.EndObject();
    }
    w.EndArray();
    // The hidden-password keys are written only while the flag is set; load refuses
    // kHiddenPassword entries without that flag.
    if (c.passwordsHidden) {
        key(w, "passwordsHidden"), w.Bool(true);
        key(w, "hiddenPasswords");
        w.StartArray();
        for (const QString& p : c.hiddenPasswords)
            putString(w, p);
        w.EndArray();
    }
    key(w, "lines");
    w.StartArray();
    for (const ZoneEntry& z : c.lines) {
        w.StartObject();
        key(w, "group"), w.Int(z.group);
        key(w, "type"), w.Int(z.type);
        key(w, "modifier"), w.Int(z.modifier);
        w.EndObject();
    }
    w.EndArray();
    key(w, "PwdLev1"), putString(w, c.PwdLev1);
    key(w, "PwdLev2"), putString(w, c.PwdLev2);
    key(w, "LowLevelV"), putString(w, c.LowLevelV);
    key(w, "HiLevelV"), putString(w, c.HiLevelV);
    key(w, "ppkType"), w.Int(c.ppkType);
    key(w, "timeDelay"), w.Int(c.timeDelay);
    key(w, "timeDelay2"), w.Int(c.timeDelay2);
    key(w, "UKworkTime"), w.Int(c.UKworkTime);
    key(w, "UKon"), w.Int(c.UKon);
    key(w, "UKoff"), w.Int(c.UKoff);
    key(w, "UKinvert"), w.Int(c.UKinvert);
    // Set1 and Set2 share one shape, so a single loop over name and value pairs writes both.
    for (const auto& [name, in] : {std::pair<const char*, SetInput>{"Set1", c.Set1}, {"Set2", c.Set2}}) {
        key(w, name);
        w.StartObject();
        key(w, "group"), w.Int(in.group);
        key(w, "indicator"), w.Bool(in.indicator);
        w.EndObject();
    }
    key(w, "UVICode");
    w.StartArray();
    for (const QString& code : c.UVICode)
        putString(w, code);
    w.EndArray();
    key(w, "redIP"), putString(w, c.redIP);
    key(w, "redPort"), w.Int(c.redPort);
    // Identity values are left out when empty, so a record without them carries no such keys.
    if (!c.serialNumber.isEmpty()) {
        key(w, "serialNumber"), putString(w, c.serialNumber);
    }
    if (!c.firmwareVersion.isEmpty()) {
        key(w, "firmwareVersion"), putString(w, c.firmwareVersion);
    }
    w.EndObject();
    return QByteArray(sb.GetString(), qsizetype(sb.GetSize())) + '\n';
}

namespace {

// The refusal thrown by every checker. `key` is the dotted path of the value, for example
// "users[2].group"; it is empty only when the root itself is not an object.
struct Refused {
    QString key;
    QString reason;
};

using Value = rapidjson::Value;

QString name(const Value& v) {
    return QString::fromUtf8(v.GetString(), qsizetype(v.GetStringLength()));
}

int integer(const Value& v, const QString& path, Range range) {
    // IsInt rejects fractions such as 2.5 and numbers outside the int range. For example, with
    // Range{1, 8} the value 9 is refused, and the message names 1 and 8.
    if (!v.IsInt() || !range.contains(v.GetInt()))
        throw Refused{path,
                      QStringLiteral("очікується ціле число від %1 до %2").arg(range.min).arg(range.max)};
    return v.GetInt();
}

bool boolean(const Value& v, const QString& path) {
    if (!v.IsBool())
        throw Refused{path, QStringLiteral("очікується true або false")};
    return v.GetBool();
}

// A text of at most `width` characters, each accepted by `allowed`.
QString text(const Value& v, const QString& path, int width, const std::function<bool(QChar)>& allowed,
             const QString& what) {
    if (!v.IsString())
        throw Refused{path, QStringLiteral("очікується текст")};
    const QString s = name(v);
    // Width counts UTF-16 units and is checked before the characters, so an overlong text is
    // always refused for its length.
    if (s.size() > width)
        throw Refused{path, QStringLiteral("текст довший за %1 символів").arg(width)};
    for (QChar c : s)
        if (!allowed(c))
            throw Refused{path, QStringLiteral("дозволені лише %1").arg(what)};
    return s;
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
QString digits(const Value& v, const QString& path, int width) {
    return text(v, path, width, isDigit, QStringLiteral("цифри"));
}
QString address(const Value& v, const QString& path) {
    return text(
        v, path, widths::address,
        [](QChar c) { return isDigit(c) || c == QLatin1Char('.') || c == QLatin1Char(' '); },
        QStringLiteral("цифри, крапки і пробіли"));
}

const Value& array(const Value& v, const QString& path, rapidjson::SizeType size) {
    // The size must match exactly: a "lines" array with one item too many or too few is refused.
    if (!v.IsArray() || v.Size() != size)
        throw Refused{path, QStringLiteral("очікується масив з %1 елементів").arg(size)};
    return v;
}

// Walks an object's members, refusing unknown and repeated keys.
void members(const Value& obj, const QString& path,
             const std::map<QString, std::function<void(const Value&, const QString&)>>& handlers) {
    if (!obj.IsObject())
        throw Refused{path, QStringLiteral("очікується об'єкт")};
    QStringList seen;
    // Members are handled in the document's order, whatever the map's order. Keys that never
    // appear leave their fields as they were.
    for (auto m = obj.MemberBegin(); m != obj.MemberEnd(); ++m) {
        const QString k = name(m->name);
        const QString full = path.isEmpty() ? k : path + QLatin1Char('.') + k;
        const auto h = handlers.find(k);
        // An unknown key is refused before the repeat check, so a repeated unknown key is reported
        // as unknown.
        if (h == handlers.end())
            throw Refused{full, QStringLiteral("невідомий ключ")};
        if (seen.contains(k))
            throw Refused{full, QStringLiteral("ключ повторюється")};
        seen << k;
        // Each handler receives the full path, so a nested error reads, for example, "Set1.group".
        h->second(m->value, full);
    }
}

QString indexed(const QString& path, rapidjson::SizeType i) {
    // For example, "users" with 2 gives "users[2]".
    return path + QStringLiteral("[%1]").arg(i);
}

void load(const Value& root, PanelConfig& c) {
    using H = std::function<void(const Value&, const QString&)>;
    // Each factory returns a handler holding a reference to a field of `c`, so the value is stored
    // the moment it is checked. A later refusal leaves `c` partly written, which is why
    // configFromJson passes in a fresh record.
    auto intField = [](int& field, Range r) -> H {
        return [&field, r](const Value& v, const QString& p) { field = integer(v, p, r); };
    };
    auto digitField = [](int& field) -> H {
        return [&field](const Value& v, const QString& p) { field = integer(v, p, Range{0, 9}); };
    };
    auto fiveDigits = [](QString& field) -> H {
        return [&field](const Value& v, const QString& p) { field = digits(v, p, widths::fiveDigits); };
    };
    auto setInput = [](SetInput& in) -> H {
        return [&in](const Value& v, const QString& p) {
            // Set1 and Set2 are built from a default SetInput, not from the current value, so a
            // key missing inside the object takes SetInput's default. The input is stored only
            // after the indicator check passes.
            SetInput next;
            members(
                v, p,
                {{QStringLiteral("group"),
                  [&](const Value& x, const QString& q) { next.group = integer(x, q, ranges::setGroup); }},
                 {QStringLiteral("indicator"),
                  [&](const Value& x, const QString& q) { next.indicator = boolean(x, q); }}});
            if (next.indicator && next.group == 0)
                throw Refused{p, QStringLiteral("індикатор можливий лише для призначеної групи")};
            in = next;
        };
    };

    members(
        root, QString(),
        {{QStringLiteral("numPPK"), intField(c.numPPK, ranges::numPPK)},
         {QStringLiteral("serverIP"), [&](const Value& v, const QString& p) { c.serverIP = address(v, p); }},
         {QStringLiteral("serverPort"), intField(c.serverPort, ranges::port)},
         {QStringLiteral("apn"),
          [&](const Value& v, const QString& p) {
              c.apn =
                  text(v, p, widths::apn, isApnChar, QStringLiteral("друковані символи ASCII без \" і \\"));
          }},
         {QStringLiteral("apn2"),
          [&](const Value& v, const QString& p) {
              c.apn2 =
                  text(v, p, widths::apn, isApnChar, QStringLiteral("друковані символи ASCII без \" і \\"));
          }},
         {QStringLiteral("pwd"),
          [&](const Value& v, const QString& p) {
              // The mask field always has six positions; unfilled ones are blanks.
              c.pwd = text(
                          v, p, widths::pwd, [](QChar ch) { return isDigit(ch) || ch == QLatin1Char(' '); },
                          QStringLiteral("цифри і пробіли"))
                          .leftJustified(widths::pwd, QLatin1Char(' '));
          }},
         {QStringLiteral("users"),
          [&](const Value& v, const QString& p) {
              // Exactly kUserCount entries are required, written in place into c.users by index.
              array(v, p, kUserCount);
              for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
                  UserEntry& u = c.users[i];
                  members(
                      v[i], indexed(p, i),
                      {{QStringLiteral("group"),
                        [&](const Value& x, const QString& q) {
                            // Null clears the group; a number from 1 to 8 is stored as its decimal
                            // text.
                            u.group = x.IsNull() ? QString() : QString::number(integer(x, q, Range{1, 8}));
                        }},
                       {QStringLiteral("password"), [&](const Value& x, const QString& q) {
                            // The exact kHiddenPassword text is kept as a placeholder without the
                            // digit check. Whether it is allowed is decided only after all keys
                            // are read.
                            u.password = (x.IsString() && name(x) == kHiddenPassword)
                                             ? kHiddenPassword
                                             : digits(x, q, widths::userPassword);
                        }}});
              }
          }},
         {QStringLiteral("passwordsHidden"),
          [&](const Value& v, const QString& p) { c.passwordsHidden = boolean(v, p); }},
         {QStringLiteral("hiddenPasswords"),
          [&](const Value& v, const QString& p) {
              array(v, p, kUserCount);
              for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
                  c.hiddenPasswords[i] = digits(v[i], indexed(p, i), widths::userPassword);
          }},
         {QStringLiteral("lines"),
          [&](const Value& v, const QString& p) {
              array(v, p, kZoneCount);
              for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
                  ZoneEntry& z = c.lines[i];
                  // Single digits: a panel may report one that no list item stands for.
                  members(v[i], indexed(p, i),
                          {{QStringLiteral("group"), digitField(z.group)},
                           {QStringLiteral("type"), digitField(z.type)},
                           {QStringLiteral("modifier"), digitField(z.modifier)}});
              }
          }},
         {QStringLiteral("PwdLev1"), fiveDigits(c.PwdLev1)},
         {QStringLiteral("PwdLev2"), fiveDigits(c.PwdLev2)},
         {QStringLiteral("LowLevelV"), fiveDigits(c.LowLevelV)},
         {QStringLiteral("HiLevelV"), fiveDigits(c.HiLevelV)},
         {QStringLiteral("ppkType"), digitField(c.ppkType)},
         {QStringLiteral("timeDelay"), intField(c.timeDelay, ranges::timeDelay)},
         {QStringLiteral("timeDelay2"), intField(c.timeDelay2, ranges::timeDelay)},
         {QStringLiteral("UKworkTime"), intField(c.UKworkTime, ranges::UKworkTime)},
         {QStringLiteral("UKon"), intField(c.UKon, ranges::UKon)},
         {QStringLiteral("UKoff"), intField(c.UKoff, ranges::UKoff)},
         {QStringLiteral("UKinvert"), digitField(c.UKinvert)},
         {QStringLiteral("Set1"), setInput(c.Set1)},
         {QStringLiteral("Set2"), setInput(c.Set2)},
         {QStringLiteral("UVICode"),
          [&](const Value& v, const QString& p) {
              array(v, p, kUserCount);
              // isLetterOrNumber alone would also pass letters outside ASCII; the `< 0x80` test
              // limits key codes to ASCII letters and digits.
              for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
                  c.UVICode[i] = text(
                      v[i], indexed(p, i), kKeyCodeLength,
                      [](QChar ch) { return ch.unicode() < 0x80 && ch.isLetterOrNumber(); },
                      QStringLiteral("латинські літери і цифри"));
          }},
         {QStringLiteral("redIP"), [&](const Value& v, const QString& p) { c.redIP = address(v, p); }},
         {QStringLiteral("redPort"), intField(c.redPort, ranges::port)},
         {QStringLiteral("serialNumber"),
          [&](const Value& v, const QString& p) { c.serialNumber = digits(v, p, 8); }},
         {QStringLiteral("firmwareVersion"),
          [&](const Value& v, const QString& p) { c.firmwareVersion = digits(v, p, 3); }}});

    // This check runs after the walk because passwordsHidden may come after users in the file. A
    // placeholder password with passwordsHidden absent or false is refused.
    for (const UserEntry& u : c.users)
        if (u.password == kHiddenPassword && !c.passwordsHidden)
            throw Refused{QStringLiteral("users"),
                          QStringLiteral("\"****\" можливий лише з passwordsHidden")};
}

} // namespace

bool configFromJson(const QByteArray& json, PanelConfig& cfg, QString& error) {
    // The form is three levels deep; a text of nested brackets would cost memory for nothing.
    if (!controller::jsonDepthWithin(json.constData(), size_t(json.size()))) {
        error =
            QStringLiteral("Невірний JSON: вкладеність глибша за %1 рівні").arg(controller::kMaxJsonDepth);
        return false;
    }
    rapidjson::Document doc;
    // The iterative parser does not recurse, so parsing does not depend on stack depth.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.constData(), size_t(json.size()));
    if (doc.HasParseError()) {
        error = QStringLiteral("Невірний JSON (позиція %1): %2")
                    .arg(doc.GetErrorOffset())
                    .arg(QString::fromLatin1(rapidjson::GetParseError_En(doc.GetParseError())));
        return false;
    }
    // A default record is used, not `cfg`: keys absent from the JSON take PanelConfig's defaults,
    // and `cfg` is replaced only after load succeeds.
    PanelConfig next;
    try {
        load(doc, next);
    } catch (const Refused& r) {
        error =
            r.key.isEmpty() ? r.reason : QStringLiteral("Невірне значення \"%1\": %2").arg(r.key, r.reason);
        return false;
    }
    cfg = next;
    return true;
}

bool openConfigJsonFile(const QString& path, PanelConfig& cfg, Ui& ui) {
    QByteArray content;
    QString reason;
    if (!readSmallFile(path, content, reason)) {
        ui.showMessage(MsgIcon::Error, texts::kCannotOpenFile + QStringLiteral("\r\n") + reason);
        return false;
    }
    QString error;
    // A refusal leaves `cfg` as it was, since configFromJson assigns it only on success.
    if (!configFromJson(content, cfg, error)) {
        ui.showMessage(MsgIcon::Error, error);
        return false;
    }
    return true;
}

} // namespace zorel8z::model
