// The main window's commands: the read and the write, the files, the export, the modes and the pages.
#include "TfrmMain.h"

#include "Application.h"
#include "KeysPage.h"
#include "MainMenus.h"
#include "OperationRecorder.h"
#include "PageTabs.h"
#include "SheetDialog.h"
#include "WaitingIndicator.h"

#include "commands/WriteVerifier.h"
#include "common/Errors.h"
#include "protocol/ConfigFile.h"
#include "protocol/ConfigSave.h"
#include "protocol/OutputTarget.h"
#include "records/ConfExport.h"
#include "records/ZoneSummary.h"
#include "rules/RemoteMode.h"
#include "rules/Sequences.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>

namespace zorel8z::gui {

using rules::Page;
using Waiting = WaitingIndicator::Waiting;

// Every command handler in this file except the menu, manual, mode and page ones calls this first,
// so whatever the keys page does to settle its codes happens before the configuration is read,
// written, saved, opened or exported.
void TfrmMain::settleKeyCodes() {
    m_keysPage->settleKeyCodes();
}

// Built anew on each call from the panel port's current name, so a port chosen since the last
// command is the one recorded.
records::Link TfrmMain::usbLink() const {
    return records::Link::usb(m_panelPort->portName());
}

// Built from the station address, port and panel number held in m_state, not from the top band's
// widgets.
records::Link TfrmMain::stationLink() const {
    return records::Link::station(m_state.station.serverIP, m_state.station.serverPort,
                                  m_state.station.panel);
}

void TfrmMain::onReadClicked() {
    settleKeyCodes();
    // A copy read, the check after a write or a running connection check holds the link, and the
    // read is dropped without a message; the key codes are still settled above.
    if (linkHeld())
        return;
    qCDebug(lcGui) << "read asked, page" << int(m_state.openPage)
                   << (m_state.mode == rules::Mode::Remote ? "through the station" : "over USB");
    if (m_state.mode == rules::Mode::Remote) {
        // A remote command given while one runs does nothing: the one shown goes on.
        auto op = m_recorder->begin(stationLink(), m_state.openPage, false, m_remoteTap.get());
        // The indicator starts only when the recorder reports the command kept, so a refused
        // remote read leaves the running command's indicator as it is.
        if (m_recorder->keepRemote(m_remoteCommands->readCommand(), std::move(op)))
            m_waitingIndicator->begin(Waiting::RemoteRead);
    } else {
        // A read given while the delay check of an earlier one runs keeps that check, and its clock.
        const bool checking = m_usbCommands->delayCheckRunning();
        // Over USB the operation names no page (std::nullopt), while the remote one names the open
        // page; false marks a read.
        auto op = m_recorder->begin(usbLink(), std::nullopt, false, m_usbTap.get());
        m_recorder->keepUsbRead(m_usbCommands->readCommand(), std::move(op));
        // Example: a check already running with UsbRead shown gives checking true and current
        // UsbRead, so begin() is skipped and the clock keeps counting; a check begun by this read,
        // with checking false, starts the indicator.
        if (m_usbCommands->delayCheckRunning() &&
            (!checking || m_waitingIndicator->current() != Waiting::UsbRead))
            m_waitingIndicator->begin(Waiting::UsbRead);
    }
    // Runs on both branches, whether or not a command was kept, so the buttons follow the link's
    // new state.
    refreshState();
}

void TfrmMain::onWriteClicked() {
    settleKeyCodes();
    // Logged before the link check, so a write dropped because the link is held still appears in
    // the debug log.
    qCDebug(lcGui) << "write asked, page" << int(m_state.openPage)
                   << (m_state.mode == rules::Mode::Remote ? "through the station" : "over USB");
    if (linkHeld())
        return;
    if (m_state.mode == rules::Mode::Remote) {
        auto op = m_recorder->begin(stationLink(), m_state.openPage, true, m_remoteTap.get());
        if (m_recorder->keepRemote(m_remoteCommands->writeCommand(), std::move(op)))
            m_waitingIndicator->begin(Waiting::RemoteWrite);
    } else {
        auto op = m_recorder->begin(usbLink(), std::nullopt, true, m_usbTap.get());
        // Copied into the record before the command starts, so the record tells whether the check
        // was on for this write.
        op->verify = m_writeVerifier->enabled();
        // The write command, with the check after it when "Перевіряти після запису" is on.
        const Start started = m_writeVerifier->writeCommand();
        m_recorder->keepUsbWrite(started, std::move(op));
        // The indicator starts only when the USB side reports a write under way after the recorder
        // took the command.
        if (m_usbCommands->writing())
            m_waitingIndicator->begin(Waiting::UsbWrite);
    }
    // The write normalises the addresses and may copy typed passwords: show what stands now.
    fillAll();
    refreshState();
}

void TfrmMain::onOpenFile() {
    settleKeyCodes();
    const QString path = m_shell->askOpenPath(model::configfile::kFilter);
    // An empty path means the dialog was cancelled; nothing is opened or logged.
    if (path.isEmpty())
        return;
    openPath(path);
}

void TfrmMain::openFromDesktop(const QString& path) {
    settleKeyCodes();
    // A file handed over from the desktop is refused with a warning naming it when the current
    // state offers no files; the path is shown with the platform's separators.
    if (!m_state.filesOffered()) {
        m_shell->showMessage(MsgIcon::Warning, texts::kOpenOnlyOverUsb + QDir::toNativeSeparators(path));
        return;
    }
    openPath(path);
}

void TfrmMain::openPath(const QString& path) {
    // Constructed before the opening, so whatever the shell tap hears during the opening goes into
    // the journal entry below.
    const Heard heard(*m_shellTap);
    const bool opened = model::openConfigFile(m_controller, path, m_config, *m_shell);
    // State, source note, fields and buttons change only when the file opened; a failed opening
    // leaves the window's configuration shown as it was.
    if (opened) {
        m_state.retakeFrom(m_config);
        m_waitingIndicator->setSourceNote(QString());
        fillAll();
        refreshState();
    }
    // The journal gets an entry for every chosen path, failed openings included.
    m_log.file(journal::op::kOpen, path, opened, heard.text());
}

void TfrmMain::onSaveFileAs() {
    settleKeyCodes();
    // The save sequence may stop the save before any path is asked for.
    if (rules::saveSequence(m_config, m_state, *m_shell) == rules::Verdict::Stop)
        return;
    const QString path = m_shell->askSavePath(model::configfile::kFilter, model::configfile::kDefaultName,
                                              model::configfile::kExtension);
    if (path.isEmpty())
        return;
    const Heard heard(*m_shellTap);
    const bool saved = model::saveConfigFile(m_controller, path, m_config, *m_shell);
    m_log.file(journal::op::kSave, path, saved, heard.text());
}

void TfrmMain::onExportConf() {
    settleKeyCodes();
    const QString path = m_shell->askExportPath(texts::kExportFilter);
    if (path.isEmpty())
        return;
    const Heard heard(*m_shellTap);
    // A configuration file picked by mistake would be lost under the object's description.
    if (const QString refusal = model::configurationTargetRefusal(path); !refusal.isEmpty()) {
        // The refusal is shown and logged as a failed export; nothing is written to that path.
        m_shell->showMessage(MsgIcon::Error, texts::kSheetFailed + refusal);
        m_log.file(journal::op::kExport, path, false, heard.text());
        return;
    }
    bool ok = true;
    try {
        // The export is built from the zone lines only; an Error thrown while building or writing
        // is shown and marks the journal entry failed.
        exporting::GetConfFile(path, exporting::GetConfig(m_config.lines));
    } catch (const Error& e) {
        ok = false;
        m_shell->showMessage(MsgIcon::Error, e.text());
    }
    m_log.file(journal::op::kExport, path, ok, heard.text());
}

void TfrmMain::onFileMenuShown() {
    applyFileMenuRule();
}

void TfrmMain::applyFileMenuRule() {
    // The open, save-as, archive and key-code actions all follow the same rule: whether the state
    // offers files at the moment the menu is shown.
    const bool files = m_state.filesOffered();
    m_menus->openAction->setEnabled(files);
    m_menus->saveAsAction->setEnabled(files);
    // An archive entry opens as a file does; the panel is compared over USB.
    m_menus->archiveAction->setEnabled(files);
    // The key codes have no page in the station's mode.
    m_menus->keysCsvExportAction->setEnabled(files);
    m_menus->keysCsvImportAction->setEnabled(files);
    // Comparing with the panel needs USB mode, an idle link and no copy read, write check or
    // connection check holding it.
    m_menus->comparePanelAction->setEnabled(m_state.mode == rules::Mode::Local && m_state.link.idle &&
                                            !linkHeld());
}

void TfrmMain::onLinkMenuShown() {
    // Both checkmarks are set from m_state each time the menu opens, so they match the mode
    // however it was changed.
    m_menus->usbModeAction->setChecked(m_state.mode == rules::Mode::Local);
    m_menus->internetModeAction->setChecked(m_state.mode == rules::Mode::Remote);
}

void TfrmMain::onManualClicked() {
    // The manual is looked for beside the executable, not in the working directory.
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + texts::kManualFile;
    QString error;
    // On failure the error text openDocument filled in follows the message and the error-code
    // caption on a new line.
    if (!m_shell->openDocument(path, error))
        m_shell->showMessage(MsgIcon::Error,
                             texts::kManualError + QStringLiteral("\r\n") + texts::kErrorCode + error);
}

void TfrmMain::onLocalModeChosen() {
    remote::switchToLocal(m_state);
    applyMode();
}

void TfrmMain::onRemoteModeChosen() {
    // Switching to the station's mode takes the configuration too, unlike switching to USB.
    remote::switchToRemote(m_config, m_state);
    applyMode();
}

void TfrmMain::onPageChanged(int index) {
    // A negative index, which a tab widget reports when it has no current tab, leaves the open
    // page as it was.
    if (index < 0)
        return;
    // The tab index is taken as the Page value directly, so the tabs must stay in the order of
    // Page; showPage relies on the same mapping.
    m_state.openPage = Page(index);
    // Leaving the keys page while a key is being read tells the reader, which otherwise keeps
    // reading for a page no longer shown.
    if (index != int(Page::Keys) && m_keyReader->reading())
        m_keyReader->pageLeft();
    refreshCaptions();
    refreshState();
}

void TfrmMain::showPage(Page page) {
    // Selects the tab at the Page's value, the reverse of the mapping in onPageChanged.
    m_pageTabs->widget()->setCurrentIndex(int(page));
}

} // namespace zorel8z::gui
