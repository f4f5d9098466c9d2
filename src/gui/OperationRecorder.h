#pragma once

#include "common/Outcome.h"
#include "model/PanelConfig.h"
#include "records/OperationLog.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace zorel8z::gui {

class Listeners;

// The window's operations on a link as they go into the record (the journal, the archive): each
// operation's line, once it has ended, with what the installer was told meanwhile and no other's.
class OperationRecorder : public QObject {
    Q_OBJECT
  public:
    // An operation under way on a link: where it goes, what it sent, and what the installer was told
    // meanwhile.
    struct Operation {
        records::Link link;
        std::optional<rules::Page> page; // a station's block
        bool write = false;
        model::PanelConfig sent; // a write: the configuration as it was sent
        bool verify = false;     // a USB write: the panel is read back after it
        QStringList messages;
    };
    // Where the messages pass: the shell's, and the USB commands', the station's and the watchdog's,
    // kept apart.
    struct Taps {
        Listeners& shell;
        Listeners& usb;
        Listeners& remote;
        Listeners& watchdog;
    };

    OperationRecorder(const model::PanelConfig& config, records::OperationLog& log, const Taps& taps,
                      const bool& dying);

    // An operation hears `tap` (when given) from here (and the watchdog, once its command has started)
    // until it has ended.
    std::unique_ptr<Operation> begin(const records::Link& link, std::optional<rules::Page> page, bool write,
                                     Listeners* tap = nullptr);
    // The command given for `op` has answered `started`: a command under way keeps `op` until it ends
    // (true); one refused with its reason gets its line now; one ignored leaves nothing.
    bool keepUsbRead(Start started, std::unique_ptr<Operation> op);
    bool keepUsbWrite(Start started, std::unique_ptr<Operation> op);
    bool keepRemote(Start started, std::unique_ptr<Operation> op);
    // The panel read into a copy: it hears no tap, its words are its own result's.
    void keepCopy(std::unique_ptr<Operation> op);

    // How the commands ended.
    void usbReadEnded(const Outcome& outcome);
    void usbWriteEnded(const Outcome& outcome);
    void lateAcknowledgement();
    void remoteEnded(const Outcome& outcome);
    // `config`: what the panel held, when it was read.
    void copyRead(const Outcome& outcome, const model::PanelConfig* config, const QString& problem);

  private:
    bool keepIfStarted(Start started, std::unique_ptr<Operation> op, std::unique_ptr<Operation>& slot);
    void stopListening(Operation& op);

    const model::PanelConfig& m_config;
    records::OperationLog& m_log;
    Taps m_taps;
    const bool& m_dying;
    std::unique_ptr<Operation> m_usbReadOp;
    std::unique_ptr<Operation> m_usbWriteOp;
    // The last USB write that ended unacknowledged: the panel may still acknowledge it, late.
    std::unique_ptr<Operation> m_lateWrite;
    std::unique_ptr<Operation> m_remoteOp;
    std::unique_ptr<Operation> m_copyOp;
};

} // namespace zorel8z::gui
