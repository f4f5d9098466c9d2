/*
 * Keeps configurations read from panels as .c8z files in one folder per panel under the archive
 * root, and lists, opens and prunes them. store packs the configuration, or just one page of it
 * for a block read alone. It reuses the newest entry when both the bytes and the identity match;
 * otherwise it writes under a free timestamped name, writes the .id file beside it, and prunes.
 * entries turns each file name into a time and an optional page through entryName, timeOf and
 * pageOf. latest, panels and prune all build on entries, so its ordering decides which entry is
 * newest and which ones go.
 */
#include "records/Archive.h"

#include "common/Errors.h"
#include "common/Logging.h"
#include "common/Printable.h"
#include "platform/DataFolder.h"
#include "platform/FileAccess.h"
#include "protocol/ConfigFile.h"
#include "protocol/TController.h"
#include "rules/RemoteMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace zorel8z::archive {

namespace {

// Folder name prefixes for USB and station panels; panelTitle strips them again to show the
// number.
const QString kSerialPrefix = QStringLiteral("serial-");
const QString kStationPrefix = QStringLiteral("station-");
// Produces the text that entryName's first group matches; timeOf splits it at position 10 back
// into date and time.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
// Different configurations stored within one second by every process together.
constexpr int kMaxSameSecond = 1000;

// Only names of this form are ours; nothing else in a folder is ever listed or removed.
const QRegularExpression& entryName() {
    // Groups: 1 local date and time, 2 offset sign, 3 offset hours, 4 offset minutes, 5
    // same-second suffix, 6 block number; e.g. "2025-03-01_14-30-05+0200_2.block3.c8z" gives "+",
    // "02", "00", "2", "3".
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)([+-])(\\d\\d)(\\d\\d)(?:_(\\d+))?(?:\\."
                       "block([1-4]))?\\.c8z$"));
    return re;
}

// A panel's folder name must not lead out of the archive.
bool safePanel(const QString& panel) {
    // No slash can pass, so a panel is always one folder level; "." and ".." match the character
    // class and are refused separately.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return re.match(panel).hasMatch() && panel != QLatin1String(".") && panel != QLatin1String("..");
}

// Example: 7200 gives "+0200"; -12600 gives sign "-", 12600/3600 = 3 hours, 12600%3600/60 = 30
// minutes, so "-0330".
QString offsetText(int seconds) {
    const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    seconds = qAbs(seconds);
    return sign + QStringLiteral("%1%2")
                      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                      .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'));
}

// The page of a block read alone, from the entry's name.
std::optional<rules::Page> pageOf(const QString& fileName) {
    // Empty both when the name does not match and when it has no block part; "block3" gives
    // Page(2).
    const QString block = entryName().match(fileName).captured(6);
    if (block.isEmpty())
        return std::nullopt;
    return rules::Page(block.toInt() - 1);
}

} // namespace

// The Users page also carries whether passwords are hidden and the hidden ones, so they travel
// with the user list.
void takePage(model::PanelConfig& to, const model::PanelConfig& from, rules::Page page) {
    switch (page) {
    case rules::Page::Network:
        to.numPPK = from.numPPK;
        to.serverIP = from.serverIP;
        to.serverPort = from.serverPort;
        to.apn = from.apn;
        to.apn2 = from.apn2;
        to.pwd = from.pwd;
        break;
    case rules::Page::Users:
        to.users = from.users;
        to.passwordsHidden = from.passwordsHidden;
        to.hiddenPasswords = from.hiddenPasswords;
        break;
    case rules::Page::Zones:
        to.lines = from.lines;
        break;
    case rules::Page::Params:
        to.PwdLev1 = from.PwdLev1;
        to.PwdLev2 = from.PwdLev2;
        to.LowLevelV = from.LowLevelV;
        to.HiLevelV = from.HiLevelV;
        to.ppkType = from.ppkType;
        to.timeDelay = from.timeDelay;
        to.timeDelay2 = from.timeDelay2;
        to.UKworkTime = from.UKworkTime;
        to.UKon = from.UKon;
        to.UKoff = from.UKoff;
        to.UKinvert = from.UKinvert;
        to.Set1 = from.Set1;
        to.Set2 = from.Set2;
        break;
    case rules::Page::Keys:
        to.UVICode = from.UVICode;
        break;
    }
}

namespace {

std::optional<QDateTime> timeOf(const QString& fileName) {
    const QRegularExpressionMatch m = entryName().match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    // Date and time apart: a local time that a clock change skipped must still read.
    const QDate date = QDate::fromString(m.captured(1).left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(m.captured(1).mid(11), QStringLiteral("HH-mm-ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // "+0200" gives 7200 seconds; "-0330" gives -12600.
    int offset = m.captured(3).toInt() * 3600 + m.captured(4).toInt() * 60;
    if (m.captured(2) == QLatin1String("-"))
        offset = -offset;
    // A fixed offset makes entries written under different UTC offsets compare as true instants in
    // the sort.
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

} // namespace

Archive::Archive(QString folder, int keepPerPanel) : m_folder(std::move(folder)), m_keep(keepPerPanel) {}

QString Archive::defaultFolder() {
    const QString data = dataFolder();
    // Without a data folder the root is empty.
    return data.isEmpty() ? QString() : data + QStringLiteral("/archive");
}

QString Archive::usbPanel(const QString& serialNumber) {
    return kSerialPrefix + serialNumber;
}

QString Archive::stationPanel(int panelNumber) {
    return kStationPrefix + QString::number(panelNumber);
}

QString Archive::panelTitle(const QString& panel) {
    if (panel.startsWith(kSerialPrefix))
        return QStringLiteral("Серійний номер ППК: ") + panel.mid(kSerialPrefix.size());
    if (panel.startsWith(kStationPrefix))
        return remote::msg::kNumConfLocal + QLatin1Char(' ') + panel.mid(kStationPrefix.size());
    return panel;
}

std::optional<Entry> Archive::store(const QString& panel, const model::PanelConfig& cfg,
                                    const QDateTime& when, QString* error,
                                    std::optional<rules::Page> onlyPage) {
    // Every failure path logs, sets `error` when one was passed, and returns no entry.
    const auto fail = [error](const QString& text) -> std::optional<Entry> {
        qCDebug(lcRecords) << "archive entry not kept:" << text;
        if (error)
            *error = text;
        return std::nullopt;
    };
    // Checked before the name is joined into any path.
    if (!safePanel(panel))
        return fail(QStringLiteral("недопустима назва ППК в архіві: %1").arg(printable(panel)));
    // A block read alone is kept alone: the other pages hold factory values that no one ever takes
    // from it (opening and comparing take its page only).
    model::PanelConfig kept;
    if (onlyPage)
        takePage(kept, cfg, *onlyPage);
    const model::PanelConfig& stored = onlyPage ? kept : cfg;
    QByteArray content;
    try {
        // Packing errors become a failed store; nothing has been written yet.
        content = model::configFileContent(controller::TController(), stored);
    } catch (const Error& e) {
        return fail(e.text());
    }
    QString why;
    // The root is made before the panel's folder inside it.
    if (!makePrivateFolder(m_folder, &why))
        return fail(why);
    const QString dir = m_folder + QLatin1Char('/') + panel;
    if (!makePrivateFolder(dir, &why))
        return fail(why);

    // Computed once: used both for the reuse check and for the .id file written beside a new
    // entry.
    const QByteArray identityText = identityContent(stored);
    // The same configuration read again from the same panel (five reads in a second, a read after a
    // write that changed nothing) is the newest entry already: that one stands for this read too.
    if (const std::optional<Entry> newest = latest(panel)) {
        QByteArray held;
        QByteArray heldIdentity;
        QString unread;
        // Reuse needs the same page kind, identical bytes and the same identity; a missing .id
        // file counts as an empty identity, while an .id file that exists but cannot be read
        // forces a new entry.
        if (newest->page == onlyPage && model::readSmallFile(newest->path, held, unread) && held == content &&
            (model::readSmallFile(identityPath(newest->path), heldIdentity, unread) ||
             !QFileInfo::exists(identityPath(newest->path))) &&
            heldIdentity == identityText)
            return newest;
    }

    // Keeps the instant and its own offset, so the name shows the local clock of that moment.
    const QDateTime t = when.toOffsetFromUtc(when.offsetFromUtc());
    const QString base = t.toString(kTimeFormat) + offsetText(t.offsetFromUtc());
    // Page N is marked as block N+1, e.g. Page(2) gives ".block3.c8z".
    const QString mark =
        onlyPage ? QStringLiteral(".block%1.c8z").arg(int(*onlyPage) + 1) : QStringLiteral(".c8z");
    // Two reads within one second keep both; a name another process took meanwhile is passed over.
    for (int n = 1; n <= kMaxSameSecond; ++n) {
        // n = 1 is the plain name; later tries put "_n" before the mark, e.g. "…+0200_2.c8z".
        const QString path =
            dir + QLatin1Char('/') + base + (n == 1 ? mark : QStringLiteral("_%1").arg(n) + mark);
        // isSymLink also catches a dangling link, for which exists is false.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            continue;
        // A failed write whose file now exists means another process took the name, so the next
        // suffix is tried.
        if (!writePrivateFile(path, content, &why)) {
            if (QFileInfo::exists(path))
                continue;
            return fail(why);
        }
        // The panel's identity beside it; an entry without it still opens, knowing less.
        if (!identityText.isEmpty()) {
            QString unwritten;
            // An .id file left at that name is removed first, so the new entry never takes another
            // entry's identity; a failed write leaves the entry without one.
            QFile::remove(identityPath(path));
            (void)writePrivateFile(identityPath(path), identityText, &unwritten);
        }
        // Pruning runs after the write and is given the new path, so the new entry is never
        // removed.
        prune(panel, path);
        return Entry{panel, t, path, onlyPage};
    }
    // `why` is empty only when all 1000 names were already taken.
    return fail(why.isEmpty() ? QStringLiteral("забагато зчитувань за одну секунду") : why);
}

QStringList Archive::panels() const {
    QStringList out;
    const QStringList dirs = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& d : dirs) {
        // A folder counts only if at least one file in it has an entry name with a valid date and
        // time.
        if (safePanel(d) && !entries(d).empty())
            out << d;
    }
    return out;
}

std::vector<Entry> Archive::entries(const QString& panel) const {
    std::vector<Entry> out;
    // Every panel's entries are gathered and then sorted together.
    if (panel.isEmpty()) {
        const QStringList dirs = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& d : dirs) {
            if (!safePanel(d))
                continue;
            const std::vector<Entry> more = entries(d);
            out.insert(out.end(), more.begin(), more.end());
        }
    } else if (safePanel(panel)) {
        const QDir dir(m_folder + QLatin1Char('/') + panel);
        // The wildcard only narrows the list; timeOf drops files whose names do not fully match or
        // whose dates are invalid.
        const QStringList files = dir.entryList({QStringLiteral("*.c8z")}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            if (const std::optional<QDateTime> t = timeOf(f))
                out.push_back({panel, *t, dir.filePath(f), pageOf(f)});
        }
    }
    // Newest first; within one second the later copy (the higher suffix) first.
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        if (a.time != b.time)
            return a.time > b.time;
        if (a.path.size() != b.path.size())
            return a.path.size() > b.path.size();
        return a.path > b.path;
    });
    return out;
}

std::optional<Entry> Archive::latest(const QString& panel) const {
    // The newest entry is the front of the sorted list.
    std::vector<Entry> all = entries(panel);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

QString Archive::identityPath(const QString& entryPath) {
    QString path = entryPath;
    // "…+0200_2.block3.c8z" gives "…+0200_2.block3.id".
    if (path.endsWith(QStringLiteral(".c8z")))
        path.chop(4);
    return path + QStringLiteral(".id");
}

QByteArray Archive::identityContent(const model::PanelConfig& cfg) {
    // Only what the panel's frame can hold: digits of the serial number and the firmware version.
    const auto digits = [](const QString& text) {
        QByteArray out;
        for (const QChar c : text)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                out += char(c.unicode());
        // Example: serial "SN 00-12/34" gives "001234"; at most 16 digits are kept.
        return out.left(16);
    };
    const QByteArray serial = digits(cfg.serialNumber);
    const QByteArray firmware = digits(cfg.firmwareVersion);
    // No identity text means store writes no .id file.
    if (serial.isEmpty() && firmware.isEmpty())
        return {};
    // identity parses this key=value form back.
    return "serial=" + serial + "\nfirmware=" + firmware + "\n";
}

Identity Archive::identity(const Entry& entry) {
    Identity out;
    // Default for a USB folder; a valid "serial" line in the .id file overrides it.
    if (entry.panel.startsWith(kSerialPrefix))
        out.serialNumber = entry.panel.mid(kSerialPrefix.size());
    QByteArray content;
    QString unread;
    if (!model::readSmallFile(identityPath(entry.path), content, unread))
        return out;
    for (const QByteArray& line : content.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1).trimmed();
        // Values longer than 16 characters or with non-digits are skipped and keep the earlier
        // value; trimming removes a trailing "\r".
        bool digits = value.size() <= 16;
        for (const char c : value)
            digits = digits && c >= '0' && c <= '9';
        if (!digits)
            continue;
        if (key == "serial")
            out.serialNumber = QString::fromLatin1(value);
        else if (key == "firmware")
            out.firmwareVersion = QString::fromLatin1(value);
    }
    return out;
}

bool Archive::open(const Entry& entry, model::PanelConfig& cfg, Ui& ui) {
    // A whole entry is opened straight into cfg, and openConfigFile decides what cfg holds after a
    // failure.
    if (!entry.page)
        return model::openConfigFile(controller::TController(), entry.path, cfg, ui);
    // A page entry is opened into a copy, so its factory values on other pages never reach cfg and
    // a failed open leaves cfg unchanged.
    model::PanelConfig whole = cfg;
    if (!model::openConfigFile(controller::TController(), entry.path, whole, ui))
        return false;
    takePage(cfg, whole, *entry.page);
    return true;
}

std::vector<rules::Page> Archive::pagesOf(const Entry& entry) {
    if (entry.page)
        return {*entry.page};
    return {rules::Page::Network, rules::Page::Users, rules::Page::Zones, rules::Page::Params,
            rules::Page::Keys};
}

void Archive::prune(const QString& panel, const QString& justStored) const {
    // The entry just stored stays whatever its time says (a clock set back names it older than the
    // kept ones): the oldest of the others go.
    std::vector<Entry> others = entries(panel);
    others.erase(std::remove_if(others.begin(), others.end(),
                                [&justStored](const Entry& e) { return e.path == justStored; }),
                 others.end());
    // With m_keep 200, 199 others stay beside the new one; with m_keep 0 or less, every other
    // entry is removed.
    const size_t keepOthers = size_t(std::max(m_keep - 1, 0));
    // entries is newest first, so indexes from keepOthers onward are the oldest; each one loses
    // its .id file too.
    for (size_t k = keepOthers; k < others.size(); ++k) {
        QFile::remove(others[k].path);
        QFile::remove(identityPath(others[k].path));
    }
}

} // namespace zorel8z::archive
