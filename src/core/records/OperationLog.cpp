/*
 * Turns how each read, write, refused operation and file action ended into a journal record
 * stamped to the second, appends it, and passes panel reads and writes on to the sink. While
 * archiving is on, a successful read is stored in the archive first and the entry's path goes on
 * its record. A write compares what was sent with the archive entry named by the panel's last
 * journaled read, to list the fields changed. Problems from the archive, the journal or the sink
 * reach the warn callback through one shared flag, so only the first is told; none of them stops
 * an operation.
 */
#include "records/OperationLog.h"

#include "commands/ConnectionCheck.h"
#include "common/Ui.h"
#include "records/Archive.h"
#include "rules/ConfigCompare.h"

#include <QDir>
#include <QFileInfo>

namespace zorel8z::records {

namespace {

// An entry that does not open leaves "changed" empty; nobody asked to be told about it.
class QuietUi : public Ui {
  public:
    void showMessage(MsgIcon, const QString&) override {}
};

// Now, to the second: the journal keeps no more, and a record handed back equals its line.
QDateTime now() {
    // Dropping the milliseconds turns 14:30:05.742 into 14:30:05.
    const QDateTime t = QDateTime::currentDateTime();
    return t.addMSecs(-t.time().msec());
}

// Any kind other than Written for which written() still holds becomes not verified; the rest are
// failed.
QString writeOutcome(const Outcome& outcome) {
    if (outcome.kind == Outcome::Kind::Written)
        return journal::outcome::kOk;
    if (outcome.written())
        return journal::outcome::kNotVerified;
    return journal::outcome::kFailed;
}

// The archive entry a journal line names, as the archive lists it (a page's entry knows its page).
std::optional<archive::Entry> entryAt(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    // The panel folder is the entry file's parent directory name, and the entry is matched by full
    // path in that folder's listing, so an entry deleted since the read gives nullopt.
    const QString panel = QFileInfo(path).dir().dirName();
    for (const archive::Entry& e : archive::Archive().entries(panel))
        if (e.path == path)
            return e;
    return std::nullopt;
}

} // namespace

Link Link::usb(const QString& port) {
    Link l;
    l.kind = Kind::Usb;
    // A link to the device and the device itself are one port.
    const QString canonical = QFileInfo(port).canonicalFilePath();
    l.device = canonical.isEmpty() ? port : canonical;
    return l;
}

Link Link::station(const QString& serverIP, int port, int panel) {
    Link l;
    l.kind = Kind::Station;
    // When stationHost gives nothing, the text is kept with its spaces removed.
    const QString host = check::stationHost(serverIP);
    l.server = host.isEmpty() ? QString(serverIP).remove(QLatin1Char(' ')) : host;
    l.port = port;
    l.panel = panel;
    return l;
}

QString Link::text() const {
    return kind == Kind::Usb ? journal::usbLink(device) : journal::stationLink(server, port, panel);
}

QString panelKey(const Link& link, const QString& serial) {
    if (link.kind == Link::Kind::Station)
        return QStringLiteral("station:%1:%2/%3").arg(link.server).arg(link.port).arg(link.panel);
    return serial.isEmpty() ? QString() : QStringLiteral("serial:") + serial;
}

QString blockText(std::optional<rules::Page> page) {
    // The page's value plus one, so a page whose value is 2 gives "3".
    return page ? QString::number(int(*page) + 1) : QStringLiteral("1-5");
}

OperationLog::OperationLog(std::function<void(const QString&)> warn) : m_warn(std::move(warn)) {}

void OperationLog::warnOnce(const QString& text) {
    // The flag is set before the call, so a second, different text from this log is dropped too;
    // with no callback nothing is set.
    if (m_warned || !m_warn)
        return;
    m_warned = true;
    m_warn(text);
}

void OperationLog::append(journal::Record& record) {
    if (!record.time.isValid())
        record.time = now();
    QString error;
    // A Journal at the default path is made for each line, so nothing about the file is held
    // between appends.
    if (!journal::Journal().append(record, &error))
        warnOnce(texts::kJournalFailed.arg(error));
}

void OperationLog::tell(const journal::Record& record, const model::PanelConfig* cfg) {
    if (!m_sink)
        return;
    // A non-empty answer from the sink counts as a problem to warn about.
    const QString problem = m_sink(record, cfg);
    if (!problem.isEmpty())
        warnOnce(problem);
}

journal::Record OperationLog::read(const Link& link, std::optional<rules::Page> page, const Outcome& outcome,
                                   const model::PanelConfig* read, const QString& message) {
    journal::Record r;
    r.time = now();
    r.operation = journal::op::kRead;
    r.link = link.text();
    r.block = blockText(page);
    // A succeeded outcome with no configuration still counts as failed.
    const bool ok = outcome.succeeded() && read;
    r.outcome = ok ? journal::outcome::kOk : journal::outcome::kFailed;
    // Over USB, a read whose outcome carries no serial takes it from the configuration read; a
    // station keeps the outcome's serial even when empty.
    r.serial = outcome.serial.isEmpty() && read && link.kind == Link::Kind::Usb ? read->serialNumber
                                                                                : outcome.serial;
    r.panel = panelKey(link, r.serial);
    if (!ok) {
        r.message = message;
    } else if (m_archiving) {
        // USB entries are filed by serial, station entries by the panel's number.
        const QString folder = link.kind == Link::Kind::Usb ? archive::Archive::usbPanel(r.serial)
                                                            : archive::Archive::stationPanel(link.panel);
        QString error;
        if (const std::optional<archive::Entry> entry =
                archive::Archive().store(folder, *read, r.time, &error, page)) {
            r.archive = entry->path;
        } else {
            // The read stands; the journal says it was not kept.
            r.message = texts::kArchiveFailed.arg(error);
            warnOnce(r.message);
        }
    }
    append(r);
    // The sink gets the configuration only when the read is ok.
    tell(r, ok ? read : nullptr);
    return r;
}

journal::Record OperationLog::write(const Link& link, std::optional<rules::Page> page, const Outcome& outcome,
                                    const model::PanelConfig& sent, const QString& message) {
    journal::Record r;
    r.time = now();
    r.operation = journal::op::kWrite;
    r.link = link.text();
    r.block = blockText(page);
    r.outcome = writeOutcome(outcome);
    // The panel is the one that answered: over USB only a read-back (or a frame) says which it is.
    r.serial = outcome.serial;
    r.panel = panelKey(link, r.serial);
    if (!r.panel.isEmpty())
        r.changed = changedSinceLastRead(r.panel, page, sent);
    // Not-verified writes keep the message as failed ones do.
    if (r.outcome != journal::outcome::kOk)
        r.message = message;
    append(r);
    tell(r, &sent);
    return r;
}

journal::Record OperationLog::refused(const QString& operation, const Link& link,
                                      std::optional<rules::Page> page, const QString& message) {
    journal::Record r;
    r.time = now();
    r.operation = operation;
    r.link = link.text();
    r.block = blockText(page);
    r.outcome = journal::outcome::kFailed;
    r.message = message;
    append(r);
    return r;
}

journal::Record OperationLog::file(const QString& operation, const QString& path, bool ok,
                                   const QString& message) {
    journal::Record r;
    r.time = now();
    r.operation = operation;
    // An absolute path, so the line names the file whatever the working directory.
    r.file = QFileInfo(path).absoluteFilePath();
    r.outcome = ok ? journal::outcome::kOk : journal::outcome::kFailed;
    if (!ok)
        r.message = message;
    append(r);
    return r;
}

QStringList OperationLog::changedSinceLastRead(const QString& panel, std::optional<rules::Page> page,
                                               const model::PanelConfig& sent) {
    // The block text filters the reads: a whole-configuration write compares with the last "1-5"
    // read, a page write only with that block's last read.
    const std::optional<journal::Record> last = journal::Journal().lastReadOfPanel(panel, blockText(page));
    if (!last)
        return {};
    const std::optional<archive::Entry> entry = entryAt(last->archive);
    if (!entry)
        return {};
    model::PanelConfig before;
    QuietUi quiet;
    // QuietUi swallows the messages of a failed open; the write is journaled with no changes.
    if (!archive::Archive::open(*entry, before, quiet))
        return {};
    std::vector<compare::PageDiff> diffs = compare::compareConfigs(before, sent);
    // A station's block, or what a page's entry holds, and nothing else.
    std::vector<rules::Page> pages = archive::Archive::pagesOf(*entry);
    if (page)
        pages = {*page};
    diffs = compare::onlyPages(std::move(diffs), pages);
    return compare::changedFieldNames(diffs);
}

} // namespace zorel8z::records

// The texts declared in OperationLog.h: defined once here, not in every file that includes it.
namespace zorel8z::records::texts {

const QString kArchiveFailed = QStringLiteral("Не вдалося зберегти зчитане в архів: %1");
const QString kJournalFailed = QStringLiteral("Не вдалося записати журнал: %1");

} // namespace zorel8z::records::texts
