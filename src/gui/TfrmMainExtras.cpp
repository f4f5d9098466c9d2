// The window beyond its commands: the archive of reads, the journal, the comparison, the check after
// a write, the configuration sheet and the connection check.
#include "TfrmMain.h"

#include "ArchiveDialog.h"
#include "CheckDialog.h"
#include "CompareDialog.h"
#include "JournalDialog.h"
#include "KeysPage.h"
#include "MainMenus.h"
#include "OperationRecorder.h"
#include "Settings.h"
#include "SheetDialog.h"
#include "WaitingIndicator.h"

#include "commands/PanelReader.h"
#include "commands/WriteVerifier.h"
#include "common/Errors.h"
#include "protocol/ConfigFile.h"
#include "protocol/OutputTarget.h"
#include "records/Archive.h"
#include "records/Journal.h"
#include "rules/ConfigCompare.h"
#include "sheet/ConfigSheet.h"
#include "texts/Messages.h"
#include "transport/CurlHttpClient.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QtDebug>

namespace zorel8z::gui {

using model::PageMark;
using Waiting = WaitingIndicator::Waiting;

namespace texts {
inline const QString kCompareNotRead = QStringLiteral("ППК не зчитано для порівняння: ");
inline const QString kPanelOnPort = QStringLiteral("ППК на порту %1");
inline const QString kArchivedRead = QStringLiteral("Конфігурація з архіву, зчитана %1");
} // namespace texts

void TfrmMain::connectExtras() {
    const bool verify = readVerifyAfterWrite();
    m_menus->verifyAction->setChecked(verify);
    m_writeVerifier->setEnabled(verify);
    connect(m_menus->verifyAction, &QAction::triggered, this, &TfrmMain::onVerifyToggled);
    connect(m_menus->archiveAction, &QAction::triggered, this, &TfrmMain::onOpenFromArchive);
    connect(m_menus->comparePanelAction, &QAction::triggered, this, &TfrmMain::compareWithPanel);
    connect(m_menus->compareFileAction, &QAction::triggered, this, &TfrmMain::compareWithFile);
    connect(m_menus->compareArchiveAction, &QAction::triggered, this, &TfrmMain::compareWithArchive);
    connect(m_menus->sheetAction, &QAction::triggered, this, &TfrmMain::onSaveSheet);
    connect(m_menus->journalAction, &QAction::triggered, this, &TfrmMain::onShowJournal);
    connect(m_menus->checkAction, &QAction::triggered, this, &TfrmMain::onCheckConnection);

    // The check after a write holds the commands while it reads the panel back.
    connect(m_writeVerifier.get(), &usb::WriteVerifier::stateChanged, this, [this] {
        if (m_writeVerifier->verifying())
            m_waitingIndicator->begin(Waiting::PanelCopy);
        refreshState();
    });
    // How each command ended goes into the record, with what the installer was told.
    OperationRecorder* recorder = m_recorder.get();
    connect(m_usbCommands.get(), &usb::UsbCommands::readEnded, recorder, &OperationRecorder::usbReadEnded);
    connect(m_writeVerifier.get(), &usb::WriteVerifier::ended, recorder, &OperationRecorder::usbWriteEnded);
    connect(m_usbCommands.get(), &usb::UsbCommands::writeAcknowledged, recorder,
            &OperationRecorder::lateAcknowledgement);
    connect(m_remoteCommands.get(), &remote::RemoteCommands::ended, recorder,
            &OperationRecorder::remoteEnded);
    connect(m_copyReader.get(), &usb::PanelReader::finished, this, &TfrmMain::onCopyRead);
    connectBook();
}

// ---------------------------------------------------------------------------------------------
// The archive and the comparison

void TfrmMain::onOpenFromArchive() {
    settleKeyCodes();
    if (!m_state.filesOffered())
        return;
    auto* dialog = new ArchiveDialog(archive::Archive(), this);
    connect(dialog, &ArchiveDialog::chosen, this, &TfrmMain::openArchiveEntry);
    dialog->open();
}

void TfrmMain::openArchiveEntry(const archive::Entry& entry) {
    const Heard heard(*m_shellTap);
    const bool opened = archive::Archive::open(entry, m_config, *m_shell);
    if (opened) {
        // The entry's own panel, not the one last read: its serial number and firmware as they were
        // read then (empty where the entry does not know them).
        const archive::Identity identity = archive::Archive::identity(entry);
        m_config.serialNumber = identity.serialNumber;
        m_config.firmwareVersion = identity.firmwareVersion;
        m_state.retakeFrom(m_config);
        // What the window shows was read some time ago: no page is in step with a panel now.
        m_state.setAllMarks(PageMark::None);
        m_waitingIndicator->setSourceNote(
            texts::kArchivedRead.arg(entry.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
        fillAll();
        refreshState();
    }
    m_log.file(journal::op::kOpen, entry.path, opened, heard.text());
}

bool TfrmMain::linkHeld() const {
    return m_copyReader->running() || m_writeVerifier->verifying() ||
           (m_checkDialog && m_checkDialog->running());
}

void TfrmMain::compareWithPanel() {
    settleKeyCodes();
    if (m_state.mode != rules::Mode::Local || !m_state.link.idle || linkHeld())
        return;
    if (!m_state.portSelected) {
        m_shell->showMessage(MsgIcon::Error, rules::msg::kNoComPort);
        return;
    }
    // The commands wait while the panel is read into a copy; the window's record stays as it is.
    m_state.link.idle = false;
    m_state.link.portFree = false;
    // Its words are its own result's: it hears no tap.
    m_recorder->keepCopy(m_recorder->begin(usbLink(), std::nullopt, false));
    // linkHeld() above keeps a second read from starting while one runs.
    if (m_copyReader->start() == Start::Started)
        m_waitingIndicator->begin(Waiting::PanelCopy);
    refreshState();
}

void TfrmMain::onCopyRead(const usb::PanelRead& read) {
    m_state.link.idle = true;
    m_state.link.portFree = true;
    refreshState();
    // What the panel held is a read like any other: archived and in the journal.
    const Outcome outcome = usb::outcomeOf(read);
    const QString problem = outcome.succeeded() ? QString() : texts::kCompareNotRead + usb::readProblem(read);
    m_recorder->copyRead(outcome, outcome.succeeded() ? &read.config : nullptr, problem);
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
    model::PanelConfig there = m_config;
    if (!model::openConfigFile(m_controller, path, there, *m_shell))
        return;
    showComparison(there, QDir::toNativeSeparators(path), texts::kThereInFile);
}

void TfrmMain::compareWithArchive() {
    settleKeyCodes();
    auto* dialog = new ArchiveDialog(archive::Archive(), this);
    connect(dialog, &ArchiveDialog::chosen, this, [this](const archive::Entry& entry) {
        model::PanelConfig there = m_config;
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
                              const QString& thereHead, QWidget* over) {
    auto* dialog = new CompareDialog(compare::compareConfigs(m_config, there, m_state.mode), source,
                                     thereHead, over ? over : this);
    dialog->open();
}

void TfrmMain::onVerifyToggled(bool on) {
    m_writeVerifier->setEnabled(on);
    writeVerifyAfterWrite(on);
}

// ---------------------------------------------------------------------------------------------
// The sheet, the journal, the connection check

void TfrmMain::onSaveSheet() {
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
        const Heard heard(*m_shellTap);
        // The sheet says when it was made: now, not when its options were chosen.
        options.made = QDateTime::currentDateTime();
        // A configuration file picked by mistake would be lost under a PDF.
        QString error = model::configurationTargetRefusal(path);
        const bool ok = error.isEmpty() && sheet::writeSheetPdf(m_config, options, path, &error);
        if (!ok)
            m_shell->showMessage(MsgIcon::Error, texts::kSheetFailed + error);
        m_log.file(journal::op::kExport, path, ok, heard.text());
    });
    dialog->open();
}

void TfrmMain::onShowJournal() {
    auto* dialog = new JournalDialog(journal::Journal().newest(JournalDialog::kShown), this);
    dialog->open();
}

void TfrmMain::onCheckConnection() {
    settleKeyCodes();
    // A command under way holds the link; the check waits for it to end.
    if (!m_state.link.idle || linkHeld())
        return;
    std::unique_ptr<check::ConnectionCheck> check;
    QString target;
    if (m_state.mode == rules::Mode::Remote) {
        check::StationTarget t;
        t.serverIP = m_state.station.serverIP;
        t.serverPort = m_state.station.serverPort;
        t.panel = m_state.station.panel;
        t.password = m_state.station.password;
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
        check = std::make_unique<check::UsbCheck>(*m_panelPort, m_usbCommands.get(), m_delayCheckMs);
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
