#include "records/Journal.h"

#include "common/Logging.h"
#include "common/Printable.h"
#include "common/SystemErrors.h"
#include "platform/DataFolder.h"
#include "platform/FileAccess.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace zorel8z::journal {

namespace {

// A line of ours is well under a kilobyte; anything far longer is not one.
constexpr qsizetype kMaxLine = 64 * 1024;

void put(rapidjson::Writer<rapidjson::StringBuffer>& w, const char* key, const QString& value) {
    w.Key(key);
    const QByteArray utf8 = value.toUtf8();
    w.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

QString timeText(const QDateTime& t) {
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

QString companion(const QString& path) {
    return path + QStringLiteral(".1");
}

// A line's lock: rotation and append by two processes at once never lose or mix a line. A lock left
// by a process that died is taken over once it is stale.
constexpr int kLockWaitMs = 5000;

QString lockPath(const QString& path) {
    return path + QStringLiteral(".lock");
}

// Hands the lines of `path` to `visit` from the last to the first, a block at a time; false when
// `visit` asked to stop. A file that is not a regular file has no lines.
bool linesBackwards(const QString& path, const std::function<bool(const QByteArray&)>& visit) {
    QFile file;
    QString unread;
    if (platform::openRegularFile(path, file, unread) != platform::OpenResult::Opened)
        return true;
    constexpr qint64 kBlock = 64 * 1024;
    qint64 pos = file.size();
    QByteArray tail;       // the end of a line whose start lies further back
    bool overlong = false; // the line being gathered is too long to be one of ours
    while (pos > 0) {
        const qint64 n = std::min(kBlock, pos);
        pos -= n;
        if (!file.seek(pos))
            return true;
        const QByteArray block = file.read(n);
        if (block.size() != n)
            return true;
        tail.prepend(block);
        qsizetype end = tail.size();
        while (end > 0) {
            const qsizetype nl = tail.lastIndexOf('\n', end - 1);
            if (nl < 0)
                break;
            const QByteArray line = tail.mid(nl + 1, end - nl - 1);
            if (overlong)
                overlong = false;
            else if (!line.trimmed().isEmpty() && !visit(line))
                return false;
            end = nl;
        }
        tail.truncate(end);
        if (tail.size() >= kMaxLine) {
            tail.clear();
            overlong = true;
        }
    }
    if (!overlong && !tail.trimmed().isEmpty())
        return visit(tail);
    return true;
}

} // namespace

bool Record::operator==(const Record& o) const {
    return time == o.time && operation == o.operation && link == o.link && serial == o.serial &&
           panel == o.panel && block == o.block && outcome == o.outcome && message == o.message &&
           file == o.file && archive == o.archive && changed == o.changed;
}

QString usbLink(const QString& port) {
    return QStringLiteral("USB ") + port;
}

QString stationLink(const QString& serverIP, int serverPort, int panelNumber) {
    return QStringLiteral("ПЦС %1:%2, № ППК %3").arg(serverIP).arg(serverPort).arg(panelNumber);
}

QByteArray toLine(const Record& r) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    put(w, "time", timeText(r.time));
    put(w, "operation", r.operation);
    put(w, "link", r.link);
    put(w, "serial", r.serial);
    if (!r.panel.isEmpty())
        put(w, "panel", r.panel);
    put(w, "block", r.block);
    put(w, "outcome", r.outcome);
    if (!r.message.isEmpty())
        put(w, "message", r.message);
    if (!r.file.isEmpty())
        put(w, "file", r.file);
    if (!r.archive.isEmpty())
        put(w, "archive", r.archive);
    if (!r.changed.isEmpty()) {
        w.Key("changed");
        w.StartArray();
        for (const QString& c : r.changed) {
            const QByteArray utf8 = c.toUtf8();
            w.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
        }
        w.EndArray();
    }
    w.EndObject();
    // The writer escapes every control character, so a message with line breaks stays on one line.
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

bool fromLine(const QByteArray& line, Record& r) {
    if (line.isEmpty() || line.size() >= kMaxLine)
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    Record out;
    out.time = QDateTime::fromString(o.value(QLatin1String("time")).toString(), Qt::ISODate);
    out.operation = o.value(QLatin1String("operation")).toString();
    if (!out.time.isValid() || out.operation.isEmpty())
        return false;
    out.link = o.value(QLatin1String("link")).toString();
    out.serial = o.value(QLatin1String("serial")).toString();
    out.panel = o.value(QLatin1String("panel")).toString();
    out.block = o.value(QLatin1String("block")).toString();
    out.outcome = o.value(QLatin1String("outcome")).toString();
    out.message = o.value(QLatin1String("message")).toString();
    out.file = o.value(QLatin1String("file")).toString();
    out.archive = o.value(QLatin1String("archive")).toString();
    for (const QJsonValue& v : o.value(QLatin1String("changed")).toArray())
        out.changed << v.toString();
    r = std::move(out);
    return true;
}

Journal::Journal(QString path, qint64 rotateBytes) : m_path(std::move(path)), m_rotate(rotateBytes) {}

QString Journal::defaultPath() {
    const QString data = dataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/journal.jsonl");
}

bool Journal::append(Record record, QString* error) const {
    const auto fail = [error](const QString& text) {
        qCDebug(lcRecords) << "journal line not kept:" << text;
        if (error)
            *error = text;
        return false;
    };
    if (m_path.isEmpty())
        return fail(texts::kNoDataFolder);
    if (!record.time.isValid())
        record.time = QDateTime::currentDateTime();
    QString why;
    if (!makePrivateFolder(QFileInfo(m_path).absolutePath(), &why))
        return fail(why);
    // Two writers take turns. Should the lock not come (a folder that takes no lock file), the line is
    // still appended in one write; only the rotation waits for a turn.
    QLockFile lock(lockPath(m_path));
    const bool locked = lock.tryLock(kLockWaitMs);
    const QFileInfo info(m_path);
    if (locked && info.isFile() && info.size() >= m_rotate) {
        QFile::remove(companion(m_path));
        // The companion is the journal renamed: it keeps the journal's owner-only mode.
        QFile::rename(m_path, companion(m_path));
    }
    QFile file;
    // Created owner-only by the call that creates it; a FIFO or a device in its place is refused at
    // once rather than waited on or written into.
    switch (platform::openForAppend(m_path, file, why)) {
    case platform::OpenResult::Opened:
        break;
    case platform::OpenResult::NotRegular:
        return fail(printable(QDir::toNativeSeparators(m_path)) + QStringLiteral(": ") +
                    model::files::kNotRegularFile);
    case platform::OpenResult::Failed:
        return fail(why);
    }
    // A journal an earlier version left readable by others is closed to them now.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray line = toLine(record) + '\n';
    // A line cut short before (a full disk, a crash) is ended, so this one starts whole.
    const qint64 before = file.size();
    if (before > 0) {
        QFile last;
        QString unread;
        char c = '\n';
        if (platform::openRegularFile(m_path, last, unread) == platform::OpenResult::Opened &&
            last.seek(before - 1) && last.getChar(&c) && c != '\n')
            line.prepend('\n');
    }
    // One write of the whole line on a file opened for appending: lines of two writers never mix.
    if (file.write(line) != line.size() || !file.flush()) {
        const QString error = fileErrorText(file);
        // What did get written is taken back: the journal never keeps half a line.
        if (locked)
            file.resize(before);
        return fail(error);
    }
    return true;
}

std::vector<Record> Journal::records(const QDateTime& since) const {
    std::vector<Record> out = newest(std::numeric_limits<size_t>::max(), since);
    std::reverse(out.begin(), out.end());
    return out;
}

void Journal::newestFirst(const std::function<bool(const Record&)>& visit) const {
    const auto each = [&visit](const QByteArray& line) {
        Record r;
        if (!fromLine(line.trimmed(), r))
            return true;
        return visit(r);
    };
    if (linesBackwards(m_path, each))
        linesBackwards(companion(m_path), each);
}

std::vector<Record> Journal::newest(size_t count, const QDateTime& since) const {
    std::vector<Record> out;
    if (count == 0)
        return out;
    newestFirst([&](const Record& r) {
        if (!since.isValid() || r.time >= since)
            out.push_back(r);
        return out.size() < count;
    });
    return out;
}

std::optional<Record> Journal::lastReadOfPanel(const QString& panel, const QString& block) const {
    std::optional<Record> found;
    if (panel.isEmpty())
        return found;
    newestFirst([&](const Record& r) {
        if (r.operation == op::kRead && r.outcome == outcome::kOk && r.panel == panel &&
            (block.isEmpty() || r.block == block) && !r.archive.isEmpty()) {
            found = r;
            return false;
        }
        return true;
    });
    return found;
}

QDateTime parseSince(const QString& text) {
    const QString t = text.trimmed();
    // A date alone is the start of that day; Qt would also read the date of a longer text and drop
    // its time.
    const QDate date = t.size() == 10 ? QDate::fromString(t, Qt::ISODate) : QDate();
    if (date.isValid())
        return date.startOfDay();
    QString iso = t;
    iso.replace(QLatin1Char(' '), QLatin1Char('T'));
    // "2025-03-01T14:30" is an ISO time without seconds; Qt reads it too.
    return QDateTime::fromString(iso, Qt::ISODate);
}

QString operationText(const QString& operation) {
    static const QHash<QString, QString> ops = {{op::kRead, QStringLiteral("зчитування")},
                                                {op::kWrite, QStringLiteral("запис")},
                                                {op::kSave, QStringLiteral("збереження")},
                                                {op::kOpen, QStringLiteral("відкриття")},
                                                {op::kExport, QStringLiteral("експорт")}};
    return ops.value(operation, operation);
}

QString outcomeText(const QString& result) {
    static const QHash<QString, QString> outcomes = {
        {outcome::kOk, QStringLiteral("успішно")},
        {outcome::kFailed, QStringLiteral("невдало")},
        {outcome::kNotVerified, QStringLiteral("не перевірено")}};
    return outcomes.value(result, result);
}

QString describe(const Record& r) {
    // Every field is read from the journal file, which anyone who could write it may have filled with
    // line breaks or terminal controls: each is shown on its one line, its controls made visible.
    QStringList parts;
    parts << r.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    parts << printable(operationText(r.operation));
    if (!r.link.isEmpty())
        parts << printable(r.link);
    if (!r.serial.isEmpty())
        parts << QStringLiteral("серійний номер ") + printable(r.serial);
    if (!r.block.isEmpty())
        parts << QStringLiteral("блок ") + printable(r.block);
    parts << printable(outcomeText(r.outcome));
    if (!r.file.isEmpty())
        parts << printable(r.file);
    if (!r.message.isEmpty())
        // The messages' own line breaks (CR LF between a message's parts, LF between messages).
        parts << printable(QString(r.message)
                               .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                               .replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (!r.changed.isEmpty())
        parts << QStringLiteral("змінено: ") + printable(r.changed.join(QStringLiteral("; ")));
    return parts.join(QStringLiteral(" | "));
}

} // namespace zorel8z::journal

// The texts declared in Journal.h: defined once here, not in every file that includes it.
namespace zorel8z::journal::op {

const QString kRead = QStringLiteral("read");
const QString kWrite = QStringLiteral("write");
const QString kSave = QStringLiteral("save");
const QString kOpen = QStringLiteral("open");
const QString kExport = QStringLiteral("export");

} // namespace zorel8z::journal::op

// The texts declared in Journal.h: defined once here, not in every file that includes it.
namespace zorel8z::journal::outcome {

const QString kOk = QStringLiteral("ok");
const QString kFailed = QStringLiteral("failed");
const QString kNotVerified = QStringLiteral("not-verified");

} // namespace zorel8z::journal::outcome
