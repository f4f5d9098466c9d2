#pragma once

#include "common/Outcome.h"
#include "model/PanelConfig.h"
#include "records/Journal.h"
#include "rules/EditorState.h"

#include <QString>
#include <functional>
#include <optional>

// The one record of what was done to panels and files: every read archived, every operation a line
// of the journal. The window and the tool both hand it how each operation ended.
namespace zorel8z::records {

namespace texts {
extern const QString kArchiveFailed;
extern const QString kJournalFailed;
} // namespace texts

// The way to a panel, named alike by the window and the tool.
struct Link {
    enum class Kind { Usb, Station };
    Kind kind = Kind::Usb;
    QString device; // Usb: the port, by its canonical path when it is a device file
    QString server; // Station: the address in dotted decimal ("127.0.0.1")
    int port = 0;   // Station: the server's port
    int panel = 0;  // Station: the panel's number there

    static Link usb(const QString& port);
    // `serverIP` as the window's field holds it ("127.000.000.001") or in dotted decimal.
    static Link station(const QString& serverIP, int port, int panel);
    // The journal's name of it: "USB /dev/ttyUSB0", "ПЦС 127.0.0.1:15001, № ППК 1201".
    QString text() const;
};

// A panel's key in the journal: "serial:0004242" for one known by its serial number over USB,
// "station:127.0.0.1:15001/1201" for one at a station; empty when the panel is not known (a USB
// write that was not read back).
QString panelKey(const Link& link, const QString& serial);

// The journal's block of a transfer: "1-5" for a whole configuration, "1".."4" for a page's block.
QString blockText(std::optional<rules::Page> page);

class OperationLog {
  public:
    // `warn` hears, once per log, that the data folder cannot be written (the archive or the journal);
    // nothing else stops or holds up an operation for the record's sake.
    explicit OperationLog(std::function<void(const QString&)> warn = {});

    // Reads are archived unless turned off (the tool's --no-archive).
    void setArchiving(bool on) { m_archiving = on; }

    // Hears every read and write of a panel after it is journaled, with the configuration read or
    // sent (nullptr when none came); returns a problem to warn about once, or an empty text. The
    // panel book listens here.
    using Sink = std::function<QString(const journal::Record&, const model::PanelConfig*)>;
    void setSink(Sink sink) { m_sink = std::move(sink); }

    // A read has ended: over USB the whole configuration, through a station the block of `page`.
    // `read` is what came (only its `page` is kept for a station's block); nullptr when nothing
    // usable came. `message`: what the user was told, when it went wrong.
    journal::Record read(const Link& link, std::optional<rules::Page> page, const Outcome& outcome,
                         const model::PanelConfig* read, const QString& message);
    // A write has ended. `sent` is the configuration as it was sent (for a station, its `page`).
    // The fields changed since the panel's last read are named when the panel is known.
    journal::Record write(const Link& link, std::optional<rules::Page> page, const Outcome& outcome,
                          const model::PanelConfig& sent, const QString& message);
    // A read or a write refused before anything was sent, with what the user was told.
    journal::Record refused(const QString& operation, const Link& link, std::optional<rules::Page> page,
                            const QString& message);
    // A file saved, opened or exported.
    journal::Record file(const QString& operation, const QString& path, bool ok, const QString& message);

    // The names "Page: caption" of the fields of `sent` that differ from the last read of `panel`
    // (of `page`'s block, or of the whole configuration), within `page` when given. Empty when there
    // is no such read or its entry no longer opens.
    static QStringList changedSinceLastRead(const QString& panel, std::optional<rules::Page> page,
                                            const model::PanelConfig& sent);

  private:
    void append(journal::Record& record);
    void tell(const journal::Record& record, const model::PanelConfig* cfg);
    void warnOnce(const QString& text);

    std::function<void(const QString&)> m_warn;
    Sink m_sink;
    bool m_archiving = true;
    bool m_warned = false;
};

} // namespace zorel8z::records
