#include "OperationRecorder.h"

#include "Shell.h"

#include "records/Journal.h"

namespace zorel8z::gui {

OperationRecorder::OperationRecorder(const model::PanelConfig& config, records::OperationLog& log,
                                     const Taps& taps, const bool& dying)
    : m_config(config), m_log(log), m_taps(taps), m_dying(dying) {}

std::unique_ptr<OperationRecorder::Operation> OperationRecorder::begin(const records::Link& link,
                                                                       std::optional<rules::Page> page,
                                                                       bool write, Listeners* tap) {
    auto op = std::make_unique<Operation>();
    op->link = link;
    op->page = page;
    op->write = write;
    if (tap)
        tap->listen(op->messages);
    return op;
}

bool OperationRecorder::keepUsbRead(Start started, std::unique_ptr<Operation> op) {
    return keepIfStarted(started, std::move(op), m_usbReadOp);
}

bool OperationRecorder::keepUsbWrite(Start started, std::unique_ptr<Operation> op) {
    // A new write: an older one's late acknowledgement could no longer be told from its own.
    if (started == Start::Started)
        m_lateWrite.reset();
    if (started == Start::Joined && m_usbWriteOp)
        m_usbWriteOp->sent = m_config; // the frame went again, as it stands now
    return keepIfStarted(started, std::move(op), m_usbWriteOp);
}

bool OperationRecorder::keepRemote(Start started, std::unique_ptr<Operation> op) {
    return keepIfStarted(started, std::move(op), m_remoteOp);
}

void OperationRecorder::keepCopy(std::unique_ptr<Operation> op) {
    m_copyOp = std::move(op);
}

bool OperationRecorder::keepIfStarted(Start started, std::unique_ptr<Operation> op,
                                      std::unique_ptr<Operation>& slot) {
    if (started == Start::Started) {
        // What went out, as the command made it (the addresses in their written form).
        if (op->write)
            op->sent = m_config;
        // From here the watchdog's words are this operation's too.
        m_taps.watchdog.listen(op->messages);
        slot = std::move(op);
        return true;
    }
    stopListening(*op);
    // Refused with its reason: a line of its own. Ignored, or refused without a word: none.
    if (started == Start::Refused && !op->messages.isEmpty())
        m_log.refused(op->write ? journal::op::kWrite : journal::op::kRead, op->link, op->page,
                      op->messages.join(QLatin1Char('\n')));
    return false;
}

void OperationRecorder::stopListening(Operation& op) {
    for (Listeners* tap :
         std::initializer_list<Listeners*>{&m_taps.shell, &m_taps.usb, &m_taps.remote, &m_taps.watchdog})
        tap->stopListening(op.messages);
}

void OperationRecorder::usbReadEnded(const Outcome& outcome) {
    const std::unique_ptr<Operation> op = std::move(m_usbReadOp);
    if (!op)
        return;
    stopListening(*op);
    m_log.read(op->link, std::nullopt, outcome, outcome.succeeded() ? &m_config : nullptr,
               op->messages.join(QLatin1Char('\n')));
}

void OperationRecorder::usbWriteEnded(const Outcome& outcome) {
    std::unique_ptr<Operation> op = std::move(m_usbWriteOp);
    if (!op)
        return;
    stopListening(*op);
    m_log.write(op->link, std::nullopt, outcome, op->sent, op->messages.join(QLatin1Char('\n')));
    // Given up on, the frame may still reach the panel: a late acknowledgement says it did.
    if (!outcome.written() && outcome.kind != Outcome::Kind::PortError &&
        outcome.kind != Outcome::Kind::FrameInsteadOfAck) {
        op->messages.clear();
        m_lateWrite = std::move(op);
    }
}

void OperationRecorder::lateAcknowledgement() {
    if (m_usbWriteOp || !m_lateWrite || m_dying)
        return;
    // The panel took a write the watchdog had given up on, and the window says so: the record gets a
    // line of its own once the success message has been shown.
    std::shared_ptr<Operation> late(m_lateWrite.release());
    m_taps.usb.listen(late->messages);
    QMetaObject::invokeMethod(
        this,
        [this, late] {
            m_taps.usb.stopListening(late->messages);
            // Not read back: whether the panel holds it is not known.
            const Outcome outcome(late->verify ? Outcome::Kind::WrittenNotVerified : Outcome::Kind::Written);
            m_log.write(late->link, std::nullopt, outcome, late->sent,
                        late->messages.join(QLatin1Char('\n')));
        },
        Qt::QueuedConnection);
}

void OperationRecorder::remoteEnded(const Outcome& outcome) {
    const std::unique_ptr<Operation> op = std::move(m_remoteOp);
    if (!op)
        return;
    stopListening(*op);
    const QString told = op->messages.join(QLatin1Char('\n'));
    if (op->write)
        m_log.write(op->link, op->page, outcome, op->sent, told);
    else
        m_log.read(op->link, op->page, outcome, outcome.succeeded() ? &m_config : nullptr, told);
}

void OperationRecorder::copyRead(const Outcome& outcome, const model::PanelConfig* config,
                                 const QString& problem) {
    const std::unique_ptr<Operation> op = std::move(m_copyOp);
    if (op)
        m_log.read(op->link, std::nullopt, outcome, config, problem);
}

} // namespace zorel8z::gui
