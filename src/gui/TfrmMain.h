#pragma once

#include "Shell.h"
#include "commands/KeyReader.h"
#include "commands/RemoteCommands.h"
#include "commands/UsbCommands.h"
#include "model/PanelConfig.h"
#include "protocol/TController.h"
#include "records/OperationLog.h"
#include "rules/EditorState.h"
#include "transport/HttpClient.h"
#include "transport/SerialPort.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <memory>

class QGroupBox;
class QPushButton;
class QWidget;

namespace zorel8z::archive {
struct Entry;
}
namespace zorel8z::book {
class Book;
class Recorder;
struct Entry;
struct Template;
} // namespace zorel8z::book
namespace zorel8z::usb {
class CommandWatchdog;
class PanelReader;
struct PanelRead;
class WriteVerifier;
} // namespace zorel8z::usb

namespace zorel8z::gui {

class BookDialog;
class CheckDialog;
class ConfigStrips;
class KeysPage;
class NetworkPage;
class OperationRecorder;
class PageTabs;
class ParamsPage;
class PortLists;
class ScreenFitter;
class TopBand;
class UsersPage;
class WaitingIndicator;
class ZonesPage;
struct MainMenus;

namespace texts {
extern const QString kCaption;
extern const QString kManualFile;
extern const QString kManualError;
extern const QString kErrorCode;
extern const QString kExportFilter;
extern const QString kOpenOnlyOverUsb;
} // namespace texts

// What the window is built with. Tests shorten the timers and answer the dialogs; the program uses
// the defaults (the desktop, the real serial ports and the real HTTP client).
struct WindowOptions {
    // Device paths added to both port lists after the ports the system lists.
    QStringList extraPorts;
    usb::UsbTimings usbTimings;
    remote::RemoteTimings remoteTimings;
    // Not owned; nullptr: the desktop's dialogs and message boxes.
    Shell* shell = nullptr;
    // Not owned; nullptr: the libcurl client.
    remote::HttpClient* http = nullptr;
    // Serial ports; nullptr: Qt serial ports over the system's devices and `extraPorts`, whose lists
    // follow devices plugged in and pulled out. Ports handed in list what their owner says, unwatched.
    std::unique_ptr<usb::SerialPort> panelPort;
    std::unique_ptr<usb::SerialPort> readerPort;
};

// The main window: a view of one configuration. It builds its parts (the top band, the pages, the
// waiting indicator, the port lists), wires them to the record, the editor state and the commands,
// forwards the user's actions to the core and shows what the core reports. Only the user's changes
// run rules and marks; the window's own fills never do.
class TfrmMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit TfrmMain(WindowOptions options = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    model::PanelConfig& config() { return m_config; }
    rules::EditorState& state() { return m_state; }
    usb::UsbCommands& usbCommands() { return *m_usbCommands; }
    remote::RemoteCommands& remoteCommands() { return *m_remoteCommands; }
    usb::KeyReader& keyReader() { return *m_keyReader; }
    // Whether the port lists hold the system's ports yet (they come just after the first paint).
    bool portListsFilled() const;

    // Shows every value of the record and the editor state again (after a read, a file, a rule).
    void fillAll();
    // A file given at start or handed over by a later start (a double click on a .c8z): opened as
    // "Відкрити" opens the file it asks for, and where "Відкрити" would not be offered (in the
    // station's mode) the user is told why instead.
    void openFromDesktop(const QString& path);

  signals:
    // The first paint of the window is over: what the start can do without runs from here.
    void firstPainted();
    // The port lists hold the system's ports and the stored choices (at start, and after each change).
    void portListsReady();
    // An operation has been handed to the panel book (whether or not the book could keep it).
    void bookRecorded();

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Building and wiring the parts (TfrmMain.cpp).
    void buildClientArea();
    void connectControls();
    void connectExtras();
    // Start-up and exit: the stored choices of the last run come back, and are stored again.
    void restoreStoredChoices();
    void storeChoices();

    // Commands (TfrmMainCommands.cpp).
    void onReadClicked();
    void onWriteClicked();
    void onOpenFile();
    void openPath(const QString& path);
    void onSaveFileAs();
    void onExportConf();
    void onManualClicked();
    void onLocalModeChosen();
    void onRemoteModeChosen();
    void onPageChanged(int index);
    void showPage(rules::Page page);
    // The file menu opens, the link menu opens.
    void onFileMenuShown();
    void onLinkMenuShown();
    // "Зберегти як..." and "Відкрити" follow the mode, from the start and not only when the menu opens.
    void applyFileMenuRule();
    // Mode-dependent visibility, command state, marks and captions.
    void applyMode();
    void refreshState();
    void refreshCaptions();
    // Fills from the record (no rule runs).
    void fillNetwork();
    // Asked-for normalisations of the key codes run first: a command works on the codes in shape.
    void settleKeyCodes();
    records::Link usbLink() const;
    records::Link stationLink() const;

    // Beyond the commands (TfrmMainExtras.cpp): the archive, the comparison, the check after a
    // write, the configuration sheet, the journal and the connection check.
    void onOpenFromArchive();
    void openArchiveEntry(const archive::Entry& entry);
    void compareWithPanel();
    void compareWithFile();
    void compareWithArchive();
    void onCopyRead(const usb::PanelRead& read);
    // Over `over` when given (a dialog the comparison was asked from), else over the window.
    void showComparison(const model::PanelConfig& there, const QString& source, const QString& thereHead,
                        QWidget* over = nullptr);
    void onVerifyToggled(bool on);
    void onSaveSheet();
    void onShowJournal();
    void onCheckConnection();
    // The comparison's read, the check after a write or the connection check is using the panel port
    // or the station: no other command may use them until it ends.
    bool linkHeld() const;

    // The panel book, its templates and the users' and keys' CSV files (TfrmMainBook.cpp).
    void setUpBook();
    // Every operation goes to the book the window records into now.
    void installBookSink();
    void connectBook();
    // The book, opened on first use; nullptr, after telling the user why, when it cannot be opened.
    book::Book* openBook();
    void onShowBook();
    void onShowTemplates();
    void openBookEntry(const book::Entry& entry, const model::PanelConfig& there);
    void compareWithBookEntry(const book::Entry& entry, const model::PanelConfig& there, QWidget* over);
    void restoreBookPages(const model::PanelConfig& there, const std::vector<rules::Page>& pages);
    void applyTemplate(const book::Template& chosen);
    // Where the book is and who the operator is, over `over` (the book dialog, told of the new book).
    void onBookSettings(QWidget* over, BookDialog* dialog);
    // Another book: used from now on and kept in the settings once it opens; nullptr, after telling
    // the installer why, when it does not (the book in use stays).
    book::Book* changeBook(const QString& location, const QString& operatorName);
    // The site's number and stored password into the station fields.
    void takeSiteIntoWindow(int panel);
    // `pages` of the window now hold `there`'s values: the pages that changed are marked as edits
    // mark them, and the rules' references follow.
    void takeIntoWindow(const model::PanelConfig& there, const std::vector<rules::Page>& pages);
    enum class Roster { Users, Keys };
    void exportRoster(Roster roster);
    void importRoster(Roster roster);

    // Jobs over many panels through the station (TfrmMainJobs.cpp): the chosen sites read, or given
    // a template (`change`; only tried with `dryRun`), with the station of the window's fields.
    void startJob(const std::vector<int>& panels, const book::Template* change, bool dryRun,
                  BookDialog* over);
    // A job still runs: closing waits for the installer's word and for the job's panels under way.
    bool closeWaitsForJobs();

    model::PanelConfig m_config;
    rules::EditorState m_state;
    controller::TController m_controller;
    std::unique_ptr<Shell> m_ownShell;
    Shell* m_shell;
    // Every message goes through it on its way to the shell, so that the journal can say what the
    // user was told. Declared before whatever shows messages through it, so it outlives them.
    std::unique_ptr<TappedShell> m_shellTap;
    // The messages of the USB commands, of the station's and of the watchdog, kept apart so that each
    // operation's line says what it was told and no other's.
    std::unique_ptr<MessageTap> m_usbTap;
    std::unique_ptr<MessageTap> m_remoteTap;
    std::unique_ptr<MessageTap> m_watchdogTap;
    records::OperationLog m_log;
    // The panel book every read and write is also recorded into; opened when first needed.
    std::unique_ptr<book::Recorder> m_book;
    std::unique_ptr<remote::HttpClient> m_ownHttp;
    std::unique_ptr<usb::SerialPort> m_panelPort;
    std::unique_ptr<usb::SerialPort> m_readerPort;
    // One watchdog for the USB and the remote commands; it outlives both.
    std::unique_ptr<usb::CommandWatchdog> m_watchdog;
    std::unique_ptr<usb::UsbCommands> m_usbCommands;
    std::unique_ptr<usb::KeyReader> m_keyReader;
    std::unique_ptr<remote::RemoteCommands> m_remoteCommands;
    std::unique_ptr<usb::WriteVerifier> m_writeVerifier;
    // The read into a copy of "Порівняти… → З ППК".
    std::unique_ptr<usb::PanelReader> m_copyReader;
    // The connection check's dialog; the check ends with it.
    QPointer<CheckDialog> m_checkDialog;
    remote::RemoteTimings m_remoteTimings;
    int m_delayCheckMs = 0;
    // The command watchdog's interval, which a job's panels keep too.
    int m_watchdogMs = 20000;
    // Set while the window fills its controls itself, and once it is going away.
    bool m_filling = false;
    bool m_dying = false;
    bool m_shown = false;
    // The first paint has been seen: the port listing and firstPainted() have been asked for.
    bool m_painted = false;

    // The parts. The widgets belong to the window; the parts that are not widgets are the window's,
    // and go before the commands they use.
    std::unique_ptr<OperationRecorder> m_recorder;
    std::unique_ptr<MainMenus> m_menus;
    std::unique_ptr<TopBand> m_topBand;
    std::unique_ptr<ConfigStrips> m_strips;
    std::unique_ptr<PageTabs> m_pageTabs;
    std::unique_ptr<WaitingIndicator> m_waitingIndicator;
    std::unique_ptr<ScreenFitter> m_screenFitter;
    std::unique_ptr<PortLists> m_portLists;
    QGroupBox* m_configGroup = nullptr;
    NetworkPage* m_networkPage = nullptr;
    UsersPage* m_usersPage = nullptr;
    ZonesPage* m_zonesPage = nullptr;
    ParamsPage* m_paramsPage = nullptr;
    KeysPage* m_keysPage = nullptr;
    QPushButton* m_readButton = nullptr;
    QPushButton* m_writeButton = nullptr;
};

} // namespace zorel8z::gui
