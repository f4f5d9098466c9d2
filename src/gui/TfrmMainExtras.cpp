// The window beyond its commands: the archive of reads, the journal, the comparison, the check after
// a write, the configuration sheet and the connection check.
#include "ExtrasDialogs.h"
#include "Settings.h"
#include "TfrmMain.h"

#include "common/Errors.h"
#include "compare/ConfigCompare.h"
#include "model/ConfigFile.h"
#include "model/OutputTarget.h"
#include "remote/CurlHttpClient.h"
#include "rules/Messages.h"
#include "sheet/ConfigSheet.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QtDebug>

namespace zorel8z::gui {

using model::PageMark;

namespace texts {
inline const QString kCompareNotRead = QStringLiteral("ППК не зчитано для порівняння: ");
inline const QString kPanelOnPort = QStringLiteral("ППК на порту %1");
inline const QString kArchivedRead = QStringLiteral("Конфігурація з архіву, зчитана %1");
} // namespace texts

void TfrmMain::connectExtras() {
    const bool verify = readVerifyAfterWrite();
    miVerify->setChecked(verify);
    m_verifier->setEnabled(verify);
    connect(miVerify, &QAction::triggered, this, &TfrmMain::verifyToggled);
    connect(miArchive, &QAction::triggered, this, &TfrmMain::miArchiveClick);
    connect(miComparePanel, &QAction::triggered, this, &TfrmMain::compareWithPanel);
    connect(miCompareFile, &QAction::triggered, this, &TfrmMain::compareWithFile);
    connect(miCompareArchive, &QAction::triggered, this, &TfrmMain::compareWithArchive);
    connect(miSheet, &QAction::triggered, this, &TfrmMain::miSheetClick);
    connect(miJournal, &QAction::triggered, this, &TfrmMain::miJournalClick);
    connect(miCheck, &QAction::triggered, this, &TfrmMain::miCheckClick);

    // The check after a write holds the commands while it reads the panel back.
    connect(m_verifier.get(), &usb::WriteVerifier::stateChanged, this, [this] {
        if (m_verifier->verifying())
            beginWaiting(Waiting::PanelCopy);
        refreshState();
    });
    // How each command ended goes into the record, with what the installer was told.
    connect(m_usb.get(), &usb::UsbCommands::readEnded, this, &TfrmMain::onUsbReadEnded);
    connect(m_verifier.get(), &usb::WriteVerifier::ended, this, &TfrmMain::onUsbWriteEnded);
    connect(m_usb.get(), &usb::UsbCommands::writeAcknowledged, this, &TfrmMain::onLateAcknowledgement);
    connect(m_remote.get(), &remote::RemoteCommands::ended, this, &TfrmMain::onRemoteEnded);
    connect(m_copyReader.get(), &usb::PanelReader::finished, this, &TfrmMain::onCopyRead);
}

// ---------------------------------------------------------------------------------------------
// The record of operations

records::Link TfrmMain::usbLink() const {
    return records::Link::usb(m_panelPort->portName());
}

records::Link TfrmMain::stationLink() const {
    return records::Link::station(m_state.meRemoteServerIP, m_state.seRemoteServerPort, m_state.seNumPPK);
}

std::unique_ptr<TfrmMain::Operation> TfrmMain::newOperation(const records::Link& link,
                                                            std::optional<rules::Page> page, bool write,
                                                            Listeners* tap) {
    auto op = std::make_unique<Operation>();
    op->link = link;
    op->page = page;
    op->write = write;
    if (tap)
        tap->listen(op->messages);
    return op;
}

bool TfrmMain::keepIfStarted(Start started, std::unique_ptr<Operation> op, std::unique_ptr<Operation>& slot) {
    if (started == Start::Started) {
        // What went out, as the command made it (the addresses in their written form).
        if (op->write)
            op->sent = m_cfg;
        // From here the watchdog's words are this operation's too.
        m_watchdogTap->listen(op->messages);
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

void TfrmMain::stopListening(Operation& op) {
    for (Listeners* tap : std::initializer_list<Listeners*>{m_tap.get(), m_usbTap.get(), m_remoteTap.get(),
                                                            m_watchdogTap.get()})
        tap->stopListening(op.messages);
}

void TfrmMain::onUsbReadEnded(const Outcome& outcome) {
    const std::unique_ptr<Operation> op = std::move(m_usbReadOp);
    if (!op)
        return;
    stopListening(*op);
    m_log.read(op->link, std::nullopt, outcome, outcome.succeeded() ? &m_cfg : nullptr,
               op->messages.join(QLatin1Char('\n')));
}

void TfrmMain::onUsbWriteEnded(const Outcome& outcome) {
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

void TfrmMain::onLateAcknowledgement() {
    if (m_usbWriteOp || !m_lateWrite || m_dying)
        return;
    // The panel took a write the watchdog had given up on, and the window says so: the record gets a
    // line of its own once the success message has been shown.
    std::shared_ptr<Operation> late(m_lateWrite.release());
    m_usbTap->listen(late->messages);
    QMetaObject::invokeMethod(
        this,
        [this, late] {
            m_usbTap->stopListening(late->messages);
            // Not read back: whether the panel holds it is not known.
            const Outcome outcome(late->verify ? Outcome::Kind::WrittenNotVerified : Outcome::Kind::Written);
            m_log.write(late->link, std::nullopt, outcome, late->sent, late->messages.join(QLatin1Char('\n')));
        },
        Qt::QueuedConnection);
}

void TfrmMain::onRemoteEnded(const Outcome& outcome) {
    const std::unique_ptr<Operation> op = std::move(m_remoteOp);
    if (!op)
        return;
    stopListening(*op);
    const QString told = op->messages.join(QLatin1Char('\n'));
    if (op->write)
        m_log.write(op->link, op->page, outcome, op->sent, told);
    else
        m_log.read(op->link, op->page, outcome, outcome.succeeded() ? &m_cfg : nullptr, told);
}

// ---------------------------------------------------------------------------------------------
// The archive and the comparison

void TfrmMain::miArchiveClick() {
    settleKeyCodes();
    if (m_state.mode != rules::Mode::Local)
        return;
    auto* dialog = new ArchiveDialog(archive::Archive(), this);
    connect(dialog, &ArchiveDialog::chosen, this, &TfrmMain::openArchiveEntry);
    dialog->open();
}

void TfrmMain::openArchiveEntry(const archive::Entry& entry) {
    const Heard heard(*m_tap);
    const bool opened = archive::Archive::open(entry, m_cfg, *m_shell);
    if (opened) {
        // The entry's own panel, not the one last read: its serial number and firmware as they were
        // read then (empty where the entry does not know them).
        const archive::Identity identity = archive::Archive::identity(entry);
        m_cfg.serialNumber = identity.serialNumber;
        m_cfg.firmwareVersion = identity.firmwareVersion;
        m_state.retakeFrom(m_cfg);
        // What the window shows was read some time ago: no page is in step with a panel now.
        m_state.setAllMarks(PageMark::None);
        m_sourceNote = texts::kArchivedRead.arg(entry.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        fillAll();
        refreshState();
    }
    m_log.file(journal::op::kOpen, entry.path, opened, heard.text());
}

bool TfrmMain::linkHeld() const {
    return m_copyReader->running() || m_verifier->verifying() || (m_checkDialog && m_checkDialog->running());
}

void TfrmMain::compareWithPanel() {
    settleKeyCodes();
    if (m_state.mode != rules::Mode::Local || !m_state.commandsEnabled || linkHeld())
        return;
    if (!m_state.portSelected) {
        m_shell->showMessage(MsgIcon::Error, rules::msg::kNoComPort);
        return;
    }
    // The commands wait while the panel is read into a copy; the window's record stays as it is.
    m_state.commandsEnabled = false;
    m_state.portListEnabled = false;
    // Its words are its own result's: it hears no tap.
    m_copyOp = newOperation(usbLink(), std::nullopt, false);
    // linkHeld() above keeps a second read from starting while one runs.
    if (m_copyReader->start() == Start::Started)
        beginWaiting(Waiting::PanelCopy);
    refreshState();
}

void TfrmMain::onCopyRead(const usb::PanelRead& read) {
    m_state.commandsEnabled = true;
    m_state.portListEnabled = true;
    refreshState();
    const std::unique_ptr<Operation> op = std::move(m_copyOp);
    // What the panel held is a read like any other: archived and in the journal.
    const Outcome outcome = usb::outcomeOf(read);
    const QString problem = outcome.succeeded() ? QString() : texts::kCompareNotRead + usb::readProblem(read);
    if (op)
        m_log.read(op->link, std::nullopt, outcome, outcome.succeeded() ? &read.config : nullptr, problem);
    if (!outcome.succeeded()) {
        m_shell->showMessage(MsgIcon::Warning, problem);
        return;
    }
    showComparison(read.config, texts::kPanelOnPort.arg(m_panelPort->portName()), texts::kThereInPanel);
}

void TfrmMain::compareWithFile() {
    settleKeyCodes();
    const QString path = m_shell->askOpenPath(model::configfile::kFilter);
    if (path.isEmpty())
        return;
    // Opened into a copy, all or nothing, with the messages a file's opening gives.
    model::PanelConfig there = m_cfg;
    if (!model::openConfigFile(m_ctl, path, there, *m_shell))
        return;
    showComparison(there, QDir::toNativeSeparators(path), texts::kThereInFile);
}

void TfrmMain::compareWithArchive() {
    settleKeyCodes();
    auto* dialog = new ArchiveDialog(archive::Archive(), this);
    connect(dialog, &ArchiveDialog::chosen, this, [this](const archive::Entry& entry) {
        model::PanelConfig there = m_cfg;
        if (!archive::Archive::open(entry, there, *m_shell))
            return;
        showComparison(there,
                       archive::Archive::panelTitle(entry.panel) + QStringLiteral(", ") +
                           entry.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                       texts::kThereInArchive);
    });
    dialog->open();
}

void TfrmMain::showComparison(const model::PanelConfig& there, const QString& source,
                              const QString& thereHead) {
    auto* dialog =
        new CompareDialog(compare::compareConfigs(m_cfg, there, m_state.mode), source, thereHead, this);
    dialog->open();
}

void TfrmMain::verifyToggled(bool on) {
    m_verifier->setEnabled(on);
    writeVerifyAfterWrite(on);
}

// ---------------------------------------------------------------------------------------------
// The sheet, the journal, the connection check

void TfrmMain::miSheetClick() {
    settleKeyCodes();
    auto* dialog = new SheetDialog(this);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        sheet::SheetOptions options;
        options.withSecrets = dialog->withSecrets();
        options.changedOnly = dialog->changedOnly();
        const QString path =
            m_shell->askSavePath(texts::kSheetFilter, texts::kSheetDefaultName, QStringLiteral("pdf"));
        if (path.isEmpty())
            return;
        const Heard heard(*m_tap);
        // The sheet says when it was made: now, not when its options were chosen.
        options.made = QDateTime::currentDateTime();
        // A configuration file picked by mistake would be lost under a PDF.
        QString error = model::configurationTargetRefusal(path);
        const bool ok = error.isEmpty() && sheet::writeSheetPdf(m_cfg, options, path, &error);
        if (!ok)
            m_shell->showMessage(MsgIcon::Error, texts::kSheetFailed + error);
        m_log.file(journal::op::kExport, path, ok, heard.text());
    });
    dialog->open();
}

void TfrmMain::miJournalClick() {
    auto* dialog = new JournalDialog(journal::Journal().newest(JournalDialog::kShown), this);
    dialog->open();
}

void TfrmMain::miCheckClick() {
    settleKeyCodes();
    // A command under way holds the link; the check waits for it to end.
    if (!m_state.commandsEnabled || linkHeld())
        return;
    std::unique_ptr<check::ConnectionCheck> check;
    QString target;
    if (m_state.mode == rules::Mode::Remote) {
        check::StationTarget t;
        t.serverIP = m_state.meRemoteServerIP;
        t.serverPort = m_state.seRemoteServerPort;
        t.panel = m_state.seNumPPK;
        t.password = m_state.edPwd;
        check::StationTimings timings;
        timings.pollMs = m_remoteTimings.pollMs;
        try {
            check =
                std::make_unique<check::StationCheck>(std::make_unique<remote::CurlHttpClient>(), t, timings);
        } catch (const Error& e) {
            m_shell->showMessage(MsgIcon::Error, e.text());
            return;
        }
        target = records::Link::station(t.serverIP, t.serverPort, t.panel).text();
    } else {
        check = std::make_unique<check::UsbCheck>(*m_panelPort, m_usb.get(), m_delayCheckMs);
        target = usbLink().text();
    }
    auto* dialog = new CheckDialog(std::move(check), target, this);
    m_checkDialog = dialog;
    // The commands come back when the check ends, or with its dialog when that is closed first.
    connect(dialog, &CheckDialog::ended, this, &TfrmMain::refreshState);
    connect(dialog, &QObject::destroyed, this, [this] {
        // Once the dialog is wholly gone.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_dying)
                    refreshState();
            },
            Qt::QueuedConnection);
    });
    dialog->open();
    dialog->start();
    refreshState();
}

} // namespace zorel8z::gui
