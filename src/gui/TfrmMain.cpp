// The main window's construction and wiring, its start-up and exit, and what it shows of the record.
// The commands are in TfrmMainCommands.cpp, what lies beyond them in TfrmMainExtras.cpp.
#include "TfrmMain.h"

#include "Artwork.h"
#include "CheckDialog.h"
#include "ConfigStrips.h"
#include "KeysPage.h"
#include "MainMenus.h"
#include "NetworkPage.h"
#include "OperationRecorder.h"
#include "PageTabs.h"
#include "ParamsPage.h"
#include "PortLists.h"
#include "ScreenFitter.h"
#include "Settings.h"
#include "TopBand.h"
#include "UsersPage.h"
#include "WaitingIndicator.h"
#include "WindowGeometry.h"
#include "ZonesPage.h"

#include "book/Recorder.h"
#include "commands/CommandWatchdog.h"
#include "commands/PanelReader.h"
#include "commands/WriteVerifier.h"
#include "common/Version.h"
#include "rules/RemoteMode.h"
#include "rules/ZoneRules.h"
#include "transport/CurlHttpClient.h"
#include "transport/SystemSerialPort.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zorel8z::gui {

using rules::Page;

TfrmMain::TfrmMain(WindowOptions options, QWidget* parent) : QMainWindow(parent) {
    // The protocol object, the transports, the commands and the grids' start values.
    if (options.shell) {
        m_shell = options.shell;
    } else {
        m_ownShell = std::make_unique<DesktopShell>(this);
        m_shell = m_ownShell.get();
    }
    m_shellTap = std::make_unique<TappedShell>(*m_shell);
    m_usbTap = std::make_unique<MessageTap>(*m_shell);
    m_remoteTap = std::make_unique<MessageTap>(*m_shell);
    m_watchdogTap = std::make_unique<MessageTap>(*m_shell);
    m_shell = m_shellTap.get();
    // The record never stops the installer: a data folder it cannot write is said once, without a box
    // to close first.
    m_log = records::OperationLog([this](const QString& text) { m_shell->notify(text); });
    setUpBook();
    remote::HttpClient* http = options.http;
    if (!http) {
        m_ownHttp = std::make_unique<remote::CurlHttpClient>();
        http = m_ownHttp.get();
    }
    // Two Qt ports over the same devices list the same ports: the start-up asks the system once.
    const bool systemPorts = !options.panelPort && !options.readerPort;
    m_panelPort = options.panelPort ? std::move(options.panelPort)
                                    : std::make_unique<usb::SystemSerialPort>(options.extraPorts);
    m_readerPort = options.readerPort ? std::move(options.readerPort)
                                      : std::make_unique<usb::SystemSerialPort>(options.extraPorts);
    m_watchdog =
        std::make_unique<usb::CommandWatchdog>(m_state, *m_watchdogTap, options.usbTimings.watchdogMs);
    m_usbCommands = std::make_unique<usb::UsbCommands>(m_config, m_state, *m_panelPort, *m_usbTap,
                                                       *m_watchdog, options.usbTimings);
    m_keyReader = std::make_unique<usb::KeyReader>(m_config, m_state, *m_readerPort, *m_panelPort, *m_shell);
    m_remoteCommands = std::make_unique<remote::RemoteCommands>(m_config, m_state, *http, *m_remoteTap,
                                                                *m_watchdog, options.remoteTimings);
    m_delayCheckMs = options.usbTimings.delayCheckMs;
    m_watchdogMs = options.usbTimings.watchdogMs;
    m_remoteTimings = options.remoteTimings;
    m_writeVerifier =
        std::make_unique<usb::WriteVerifier>(*m_usbCommands, m_state, *m_usbTap, m_delayCheckMs);
    m_copyReader = std::make_unique<usb::PanelReader>(*m_panelPort, m_usbCommands.get(), m_delayCheckMs);
    m_recorder = std::make_unique<OperationRecorder>(
        m_config, m_log, OperationRecorder::Taps{*m_shellTap, *m_usbTap, *m_remoteTap, *m_watchdogTap},
        m_dying);

    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(texts::kCaption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(art::emblemIcon());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(232, 232, 232));
    setPalette(pal);

    m_menus = std::make_unique<MainMenus>(menuBar());
    buildClientArea();
    m_portLists = std::make_unique<PortLists>(
        PortLists::Ports{*m_panelPort, *m_readerPort, *m_usbCommands, *m_keyReader},
        PortLists::Controls{m_topBand->panelPortBox(), m_topBand->panelPortsRefreshButton(),
                            m_keysPage->readerPortBox(), m_keysPage->readerPortsRefreshButton()},
        m_state, m_filling, systemPorts, options.extraPorts);

    // Not resizable: the size is the client area's and the menu bar's, whatever the platform.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The grids' start values and the rest of the record as created.
    connectControls();
    fillAll();
    refreshCaptions();
    refreshState();
}

void TfrmMain::buildClientArea() {
    using namespace geometry;
    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("clientArea"));
    central->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(central);
    const PageContext context{m_config, m_state, *m_shell, m_filling, m_dying};
    m_topBand = std::make_unique<TopBand>(context, central);

    m_configGroup = new QGroupBox(QStringLiteral("Конфігурація ППК"), central);
    m_configGroup->setObjectName(QStringLiteral("gbox_Conf"));
    m_configGroup->setGeometry(8, kConfTop, 778, kConfHeight);
    auto* configLayout = new QVBoxLayout(m_configGroup);
    configLayout->setContentsMargins(8, 4, 8, 8);
    configLayout->setSpacing(4);
    m_strips = std::make_unique<ConfigStrips>(context, configLayout);

    m_networkPage = new NetworkPage(context);
    m_usersPage = new UsersPage(context);
    m_zonesPage = new ZonesPage(context);
    m_paramsPage = new ParamsPage(context);
    m_keysPage = new KeysPage(context, *m_keyReader);
    m_pageTabs = std::make_unique<PageTabs>(
        PageTabs::Pages{m_networkPage, m_usersPage, m_zonesPage, m_paramsPage, m_keysPage});
    configLayout->addWidget(m_pageTabs->widget(), 1);

    m_readButton = new QPushButton(central);
    m_readButton->setObjectName(QStringLiteral("btnReadConf"));
    m_readButton->setAccessibleName(QStringLiteral("btnReadConf"));
    m_readButton->setIcon(art::glyph(art::Glyph::Read));
    m_readButton->setIconSize(QSize(24, 24));
    m_readButton->setGeometry(8, kButtonsTop, 360, 40);
    m_writeButton = new QPushButton(central);
    m_writeButton->setObjectName(QStringLiteral("btnWriteConf"));
    m_writeButton->setAccessibleName(QStringLiteral("btnWriteConf"));
    m_writeButton->setIcon(art::glyph(art::Glyph::Write));
    m_writeButton->setIconSize(QSize(24, 24));
    m_writeButton->setGeometry(426, kButtonsTop, 360, 40);

    WaitingIndicator::Commands commands{
        m_state,          *m_usbCommands, *m_remoteCommands, *m_copyReader,
        *m_writeVerifier, *m_watchdog,    m_delayCheckMs,    m_remoteTimings.writeTimeoutMs};
    m_waitingIndicator = std::make_unique<WaitingIndicator>(commands, central, this);
    m_screenFitter =
        std::make_unique<ScreenFitter>(*this, *m_pageTabs, m_configGroup, m_readButton, m_writeButton);
}

TfrmMain::~TfrmMain() {
    // The child widgets outlive the members by a moment, and hiding them moves the focus: nothing
    // they or the application report may reach this window or its pages any more (an open cell
    // editor would otherwise hand its text to a record that is gone).
    m_dying = true;
    // The dialogs go first: a connection check under way holds the panel port and the commands.
    for (QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        delete dialog;
    m_usersPage->detach();
    m_keysPage->detach();
    QObject::disconnect(qApp, nullptr, this, nullptr);
    const std::initializer_list<QObject*> receivers = {this,        m_networkPage, m_usersPage,
                                                       m_zonesPage, m_paramsPage,  m_keysPage};
    for (QObject* child : findChildren<QObject*>())
        for (QObject* receiver : receivers)
            QObject::disconnect(child, nullptr, receiver, nullptr);
}

bool TfrmMain::portListsFilled() const {
    return m_portLists->listed();
}

void TfrmMain::connectControls() {
    // Commands: the menu items run the commands whatever the buttons' state.
    connect(m_readButton, &QPushButton::clicked, this, &TfrmMain::onReadClicked);
    connect(m_writeButton, &QPushButton::clicked, this, &TfrmMain::onWriteClicked);
    connect(m_menus->readAction, &QAction::triggered, this, &TfrmMain::onReadClicked);
    connect(m_menus->writeAction, &QAction::triggered, this, &TfrmMain::onWriteClicked);
    connect(m_menus->openAction, &QAction::triggered, this, &TfrmMain::onOpenFile);
    connect(m_menus->saveAsAction, &QAction::triggered, this, &TfrmMain::onSaveFileAs);
    connect(m_menus->exitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_menus->exportConfAction, &QAction::triggered, this, &TfrmMain::onExportConf);
    connect(m_menus->manualAction, &QAction::triggered, this, &TfrmMain::onManualClicked);
    connect(m_menus->fileMenu, &QMenu::aboutToShow, this, &TfrmMain::onFileMenuShown);
    connect(m_menus->linkMenu, &QMenu::aboutToShow, this, &TfrmMain::onLinkMenuShown);
    for (int i = 0; i < 4; ++i)
        connect(m_menus->pageActions[i], &QAction::triggered, this, [this, i] { showPage(Page(i)); });

    // Modes.
    m_topBand->connectControls();
    connect(m_topBand.get(), &TopBand::localChosen, this, &TfrmMain::onLocalModeChosen);
    connect(m_topBand.get(), &TopBand::remoteChosen, this, &TfrmMain::onRemoteModeChosen);
    connect(m_menus->usbModeAction, &QAction::triggered, this, [this] {
        m_topBand->checkModeButton(false);
        onLocalModeChosen();
    });
    connect(m_menus->internetModeAction, &QAction::triggered, this, [this] {
        m_topBand->checkModeButton(true);
        onRemoteModeChosen();
    });
    connect(m_pageTabs->widget(), &QTabWidget::currentChanged, this, &TfrmMain::onPageChanged);
    m_strips->connectControls();
    connect(m_strips.get(), &ConfigStrips::panelNumberChanged, this, [this] {
        fillNetwork();
        refreshState();
    });

    // Ports.
    m_portLists->connectControls();
    connect(m_portLists.get(), &PortLists::changed, this, &TfrmMain::refreshState);
    connect(m_portLists.get(), &PortLists::ready, this, &TfrmMain::portListsReady);

    // The pages: the rules judge each change and may undo it; the page then shows what stands.
    m_networkPage->connectControls();
    m_usersPage->connectControls();
    m_zonesPage->connectControls();
    m_paramsPage->connectControls();
    m_keysPage->connectControls();
    for (ConfigPage* page : std::initializer_list<ConfigPage*>{m_networkPage, m_usersPage, m_zonesPage,
                                                               m_paramsPage, m_keysPage})
        connect(page, &ConfigPage::changed, this, &TfrmMain::refreshState);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Only a move to another control of this window leaves a grid: a message box or another
        // window taking the focus for a while does not.
        if (!now || now->window() != this)
            return;
        m_usersPage->focusMoved(old, now);
        m_keysPage->focusMoved(old, now);
    });

    // Key reader.
    connect(m_keyReader.get(), &usb::KeyReader::keyCodeChanged, this, [this](int user) {
        m_keysPage->fillKeyCell(user);
        refreshState();
    });
    connect(m_keyReader.get(), &usb::KeyReader::stateChanged, this, &TfrmMain::refreshState);

    // What the commands report.
    connect(m_usbCommands.get(), &usb::UsbCommands::configReplaced, this, &TfrmMain::fillAll);
    connect(m_usbCommands.get(), &usb::UsbCommands::stateChanged, this, &TfrmMain::refreshState);
    connect(m_remoteCommands.get(), &remote::RemoteCommands::pageFilled, this, [this] {
        fillAll();
        refreshState();
    });
    connect(m_remoteCommands.get(), &remote::RemoteCommands::stateChanged, this, &TfrmMain::refreshState);
    connectExtras();
}

// ---------------------------------------------------------------------------------------------
// Start-up and exit

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // Fitted and placed before it is first mapped, so it starts on the screen.
        m_screenFitter->firstShown();
        restoreStoredChoices();
    }
}

void TfrmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (m_shown)
        m_screenFitter->windowMoved();
}

bool TfrmMain::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // Asking the system for its ports walks hundreds of device files: begun once the first paint
    // pass is over.
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        if (m_portLists->listedOnThread())
            QMetaObject::invokeMethod(m_portLists.get(), &PortLists::startListing, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &TfrmMain::firstPainted, Qt::QueuedConnection);
    }
    return handled;
}

void TfrmMain::restoreStoredChoices() {
    FillGuard guard(m_filling);
    const StoredSettings stored = readSettings();
    m_topBand->restoreStationAddress(stored.defaultIP, stored.defaultPort);
    m_portLists->firstShown(stored.defaultCom, stored.defaultComName);

    refreshCaptions();
    applyFileMenuRule();
    rules::TakeZoneSnapshot(m_config, m_state);
    refreshState();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (closeWaitsForJobs()) {
        event->ignore();
        return;
    }
    storeChoices();
    QMainWindow::closeEvent(event);
}

void TfrmMain::storeChoices() {
    const PortLists::Choice com = m_portLists->panelChoiceToStore();
    writeSettings(com.index, m_topBand->stationIp(), m_topBand->stationPort(), com.name);
}

// ---------------------------------------------------------------------------------------------
// What the window shows

void TfrmMain::fillAll() {
    // The users shown now are not the ones an edit under way started from.
    m_usersPage->forgetEditStart();
    fillNetwork();
    m_usersPage->fill();
    m_zonesPage->fill();
    m_paramsPage->fill();
    m_keysPage->fill();
    m_strips->fillIdentity();
}

void TfrmMain::fillNetwork() {
    FillGuard guard(m_filling);
    m_networkPage->fill();
    m_topBand->fillStationAddress();
}

void TfrmMain::applyMode() {
    const bool remoteMode = m_state.mode == rules::Mode::Remote;
    m_strips->showMode(remoteMode);
    m_topBand->showMode(remoteMode);
    m_networkPage->showMode(remoteMode);
    applyFileMenuRule();
    {
        FillGuard guard(m_filling);
        m_pageTabs->widget()->setTabVisible(int(Page::Keys), !remoteMode);
        m_pageTabs->widget()->setCurrentIndex(int(m_state.openPage));
    }
    if (m_topBand->remoteChecked() != remoteMode)
        m_topBand->checkModeButton(remoteMode);
    m_strips->fillIdentity();
    refreshCaptions();
    refreshState();
}

void TfrmMain::refreshCaptions() {
    const remote::ButtonCaptions captions = remote::buttonCaptions(m_state);
    m_readButton->setText(captions.read);
    m_writeButton->setText(captions.write);
}

void TfrmMain::refreshState() {
    // The menu items run the read and the write whatever the buttons' state, except into a link that
    // the comparison, the check after a write or the connection check is using: a command sent there
    // would cross theirs on the line.
    const bool held = linkHeld();
    m_readButton->setEnabled(m_state.link.idle && !held);
    m_writeButton->setEnabled(m_state.link.idle && !held);
    m_menus->readAction->setEnabled(!held);
    m_menus->writeAction->setEnabled(!held);
    // The refresh and the key reader close the panel port.
    m_topBand->setPanelPortUsable(m_state.link.portFree && !held, !held);
    m_keysPage->setReadButtonEnabled(!held);
    m_menus->comparePanelAction->setEnabled(m_state.mode == rules::Mode::Local && m_state.link.idle && !held);
    m_menus->checkAction->setEnabled(m_state.link.idle && !held);
    m_waitingIndicator->refresh();
    m_networkPage->showRenumberButton(m_state.mode == rules::Mode::Remote && m_state.changePPKNumVisible);
    m_pageTabs->showMarks(m_state.marks);
    m_keysPage->showReading();
}

} // namespace zorel8z::gui

// The texts declared in TfrmMain.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

// The version is the project's (common/Version.h, made by CMake).
const QString kCaption = QStringLiteral("Конфігуратор ППК \"Зорел-8Z\" v " ZOREL8Z_VERSION);
const QString kManualFile = QStringLiteral("Conf8Z_manual.pdf");
const QString kManualError = QStringLiteral("Не має доступу до файла Conf8Z_manual.pdf.");
const QString kErrorCode = QStringLiteral("Код помилки : ");
const QString kExportFilter = QStringLiteral("conf (*.conf)");
const QString kOpenOnlyOverUsb = QStringLiteral("Файл конфігурації відкривається лише в режимі USB. Оберіть "
                                                "\"Зв'язок → USB/COM порт\" і відкрийте файл:\r\n");

} // namespace zorel8z::gui::texts
