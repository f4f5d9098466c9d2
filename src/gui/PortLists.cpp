/*
 * Fills the panel and key-reader combo boxes with port names, each name's device description as
 * its tooltip, and selects the choices stored from the last run. With system ports, startListing()
 * asks the system on a std::async thread, which queues listingDone() back onto this object's
 * thread; without them, firstShown() fills both lists from the window's own port objects at once.
 * Either way choosePorts() selects the entries, starts the watcher and emits ready(). After that,
 * the refresh buttons, the watcher's changed signal and the retry timer refill the lists.
 */
#include "PortLists.h"

#include "PageContext.h"
#include "Settings.h"

#include "commands/KeyReader.h"
#include "commands/UsbCommands.h"
#include "rules/EditorState.h"
#include "transport/PortWatcher.h"
#include "transport/SystemSerialPort.h"

#include <QComboBox>
#include <QTimer>
#include <QToolButton>

#include <chrono>

namespace zorel8z::gui {

PortLists::PortLists(const Ports& ports, const Controls& controls, const rules::EditorState& state,
                     bool& filling, bool systemPorts, const QStringList& extraPorts)
    : m_ports(ports), m_controls(controls), m_state(state), m_filling(filling), m_systemPorts(systemPorts),
      m_extraPorts(extraPorts) {
    if (m_systemPorts) {
        // The watcher lists through a port object of its own: the window's belong to the window's thread.
        m_watcher = std::make_unique<usb::PortWatcher>(
            [extra = extraPorts] { return usb::SystemSerialPort(extra).availablePorts(); });
        connect(m_watcher.get(), &usb::PortWatcher::changed, this, &PortLists::devicesChanged);
    }
    // Single-shot retry: panelDevicesChanged() restarts it for as long as the USB commands report
    // the port busy, so the panel list is asked again 500 ms later rather than left stale.
    m_panelAgain = new QTimer(this);
    m_panelAgain->setSingleShot(true);
    m_panelAgain->setInterval(500);
    connect(m_panelAgain, &QTimer::timeout, this, &PortLists::panelDevicesChanged);
}

// The listing thread, if any, is waited for here, before the lists it would fill are gone.
PortLists::~PortLists() = default;

void PortLists::connectControls() {
    connect(m_controls.panelBox, &QComboBox::activated, this, [this] {
        m_ports.usb.portPicked(m_controls.panelBox->currentText());
        emit changed();
    });
    connect(m_controls.panelRefreshButton, &QToolButton::clicked, this, [this] {
        const QStringList names = m_ports.usb.refreshPorts();
        // A refresh selects the first entry, or nothing (-1) when the list came back empty.
        fill(m_controls.panelBox, m_ports.panelPort, names, names.isEmpty() ? -1 : 0);
    });
    connect(m_controls.readerBox, &QComboBox::activated, this,
            [this] { m_ports.keyReader.portPicked(m_controls.readerBox->currentText()); });
    connect(m_controls.readerRefreshButton, &QToolButton::clicked, this, [this] {
        const QStringList names = m_ports.keyReader.refreshPorts();
        fill(m_controls.readerBox, m_ports.readerPort, names, names.isEmpty() ? -1 : 0);
    });
}

void PortLists::startListing() {
    // extraPorts is captured by value and the port object is built inside the thread, so the
    // listing touches none of the window's port objects.
    m_startListing = std::async(std::launch::async, [this, extra = m_extraPorts] {
        usb::SystemSerialPort port(extra);
        Listing listing;
        listing.names = port.availablePorts();
        for (const QString& name : listing.names)
            listing.descriptions.insert(name, port.portDescription(name));
        // The destructor waits for this thread, so the lists are still there to be told.
        QMetaObject::invokeMethod(
            this, [this] { listingDone(); }, Qt::QueuedConnection);
        return listing;
    });
}

void PortLists::firstShown(int storedCom, const QString& storedComName) {
    m_storedCom = storedCom;
    m_storedComName = storedComName;
    // Without system ports, the lists come synchronously from the window's own ports. Each fill
    // selects nothing, and choosePorts() then picks the entries.
    if (!m_systemPorts) {
        const QStringList panelPorts = m_ports.panelPort.availablePorts();
        const QStringList readerPorts = m_ports.readerPort.availablePorts();
        fill(m_controls.panelBox, m_ports.panelPort, panelPorts, -1);
        fill(m_controls.readerBox, m_ports.readerPort, readerPorts, -1);
        choosePorts(panelPorts, readerPorts);
    } else if (m_startListing.valid() &&
               m_startListing.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        listingDone();
    }
    // Otherwise the system's ports come a moment after the first paint, from the listing thread.
}

void PortLists::listingDone() {
    // Until firstShown() has set m_storedCom, a finished listing waits in the future, and
    // firstShown() later collects it. get() invalidates the future, so whichever of the two calls
    // comes second returns here.
    if (!m_storedCom || !m_startListing.valid())
        return;
    const Listing listing = m_startListing.get();
    {
        // One guard covers both fills and choosePorts(), so the selections choosePorts() makes are
        // also made while filling. changed() is emitted only after the guard has gone.
        FillGuard guard(m_filling);
        fill(m_controls.panelBox, listing.names, listing.descriptions, -1);
        fill(m_controls.readerBox, listing.names, listing.descriptions, -1);
        choosePorts(listing.names, listing.names);
    }
    emit changed();
}

void PortLists::choosePorts(const QStringList& panelPorts, const QStringList& readerPorts) {
    // m_storedCom is set by now. Example: stored 2 with name "COM5", and "COM5" now first in the
    // list, gives index 0.
    const int panelIndex = panelPortIndex(m_storedCom.value_or(0), m_storedComName, panelPorts);
    m_controls.panelBox->setCurrentIndex(panelIndex);
    if (panelIndex >= 0)
        m_ports.usb.choosePort(panelPorts[panelIndex]);
    // The reader takes the last entry. An empty list gives size() - 1 = -1, which clears the
    // selection.
    m_controls.readerBox->setCurrentIndex(readerPorts.size() - 1);
    if (!readerPorts.isEmpty())
        m_ports.keyReader.choosePort(readerPorts.last());
    m_listed = true;
    if (m_watcher)
        m_watcher->start(panelPorts);
    emit ready();
}

PortLists::Choice PortLists::panelChoiceToStore() const {
    // Until the lists are filled, the stored values are returned unchanged, so closing early keeps
    // them. With no stored value at all, the index is -1.
    const int com = m_listed ? m_controls.panelBox->currentIndex() : m_storedCom.value_or(-1);
    const QString comName =
        m_listed ? (com >= 0 ? m_controls.panelBox->itemText(com) : QString()) : m_storedComName;
    return {com, comName};
}

void PortLists::fill(QComboBox* box, const usb::SerialPort& port, const QStringList& names, int selected) {
    QHash<QString, QString> descriptions;
    for (const QString& name : names)
        descriptions.insert(name, port.portDescription(name));
    fill(box, names, descriptions, selected);
}

void PortLists::fill(QComboBox* box, const QStringList& names, const QHash<QString, QString>& descriptions,
                     int selected) {
    FillGuard guard(m_filling);
    box->clear();
    for (const QString& name : names) {
        box->addItem(name);
        const QString device = descriptions.value(name);
        // A port with an empty description gets no tooltip.
        if (!device.isEmpty())
            box->setItemData(box->count() - 1, device, Qt::ToolTipRole);
    }
    box->setCurrentIndex(selected);
}

void PortLists::devicesChanged() {
    const QStringList readerPorts = m_ports.keyReader.devicesChanged();
    // Once a reader port is chosen, it stays selected by name wherever it now sits. indexOf gives
    // -1 when the port has gone.
    fill(m_controls.readerBox, m_ports.readerPort, readerPorts,
         m_ports.keyReader.portChosen() ? int(readerPorts.indexOf(m_ports.readerPort.portName())) : -1);
    panelDevicesChanged();
}

void PortLists::panelDevicesChanged() {
    const std::optional<QStringList> names = m_ports.usb.devicesChanged();
    if (!names) {
        m_panelAgain->start(); // a command holds the port
        return;
    }
    // Same as for the reader: the selected panel port is found again by name, or -1 if it has
    // gone.
    fill(m_controls.panelBox, m_ports.panelPort, *names,
         m_state.portSelected ? int(names->indexOf(m_ports.panelPort.portName())) : -1);
}

} // namespace zorel8z::gui
