#include "book/Recorder.h"

#include "records/Archive.h"

namespace zorel8z::book {

QString recordOperation(Book& book, const journal::Record& record, const model::PanelConfig* cfg) {
    if (record.operation != journal::op::kRead && record.operation != journal::op::kWrite)
        return {};
    NewEntry e;
    e.time = record.time;
    e.operation = record.operation;
    e.link = record.link;
    e.block = record.block;
    e.outcome = record.outcome;
    e.message = record.message;
    e.changed = record.changed;
    e.serial = record.serial;
    if (record.panel.startsWith(QLatin1String("station:")))
        e.panel = record.panel.mid(record.panel.lastIndexOf(QLatin1Char('/')) + 1).toInt();
    if (e.panel == 0 && !e.serial.isEmpty()) {
        if (const std::optional<Site> s = book.siteBySerial(e.serial)) {
            e.panel = s->panel;
        } else if (cfg && record.operation == journal::op::kRead && record.outcome == journal::outcome::kOk) {
            // A panel read over USB names its number at the station on its network page: a site of
            // that number that has no serial number yet learns this one.
            const std::optional<Site> byNumber = book.site(cfg->numPPK);
            if (byNumber && byNumber->serial.isEmpty()) {
                SiteChange learn;
                learn.serial = e.serial;
                if (book.editSite(byNumber->panel, learn, byNumber->revision).ok())
                    e.panel = byNumber->panel;
            }
        }
    }
    if (e.panel == 0 && e.serial.isEmpty())
        return {}; // a USB write that was not read back names no panel: the journal keeps it
    // What reached the panel or came from it: a failed transfer keeps no configuration.
    if (record.outcome != journal::outcome::kFailed)
        e.config = cfg;
    const Result r = book.addEntry(e);
    return r.ok() ? QString() : r.message;
}

Recorder::Recorder(QString location, QString operatorName)
    : m_location(std::move(location)), m_operator(std::move(operatorName)) {
    // Journal times are whole seconds: this second's records are this run's own.
    const QDateTime now = QDateTime::currentDateTime();
    m_started = now.addMSecs(-now.time().msec());
}

Book* Recorder::book(QString* error) {
    if (!m_book) {
        std::unique_ptr<Book> opened = Book::open(m_location, error);
        if (!opened)
            return nullptr;
        if (!m_operator.isEmpty())
            opened->setOperator(m_operator);
        opened->importRecords(archive::Archive::defaultFolder(), journal::Journal::defaultPath(), m_started,
                              &m_importProblem);
        m_book = std::move(opened);
    }
    return m_book.get();
}

QString Recorder::operator()(const journal::Record& record, const model::PanelConfig* cfg) {
    QString error;
    Book* b = book(&error);
    if (!b)
        return error;
    const QString problem = recordOperation(*b, record, cfg);
    if (!problem.isEmpty())
        return problem;
    return std::exchange(m_importProblem, QString());
}

} // namespace zorel8z::book
