#pragma once

#include "book/Book.h"
#include "records/Journal.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace zorel8z::book {

// Adds one journaled read or write of a panel to the book's history: a station's panel by its
// number, a panel read over USB by the site that has its serial number (a site still without one
// learns it from a read whose network page names the site's number). Operations the book cannot
// place (a USB write that was not read back) are left to the journal. Returns a problem or empty.
QString recordOperation(Book& book, const journal::Record& record, const model::PanelConfig* cfg);

// The book a front end records into, opened on first use and kept open; a book that cannot be
// opened is tried again at the next operation, so a server that comes back is used again. On first
// open it imports the archive and journal kept before this run (once per book and machine).
class Recorder {
  public:
    explicit Recorder(QString location, QString operatorName = QString());
    // The sink for records::OperationLog.
    QString operator()(const journal::Record& record, const model::PanelConfig* cfg);
    // The open book, or nullptr with `error` set.
    Book* book(QString* error = nullptr);
    const QString& location() const { return m_location; }
    // Closes the book (it opens again when next needed).
    void close() { m_book.reset(); }

  private:
    QString m_location;
    QString m_operator;
    QDateTime m_started;
    QString m_importProblem;
    std::shared_ptr<Book> m_book;
};

} // namespace zorel8z::book
