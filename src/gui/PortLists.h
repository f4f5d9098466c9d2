#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <future>
#include <memory>
#include <optional>

class QComboBox;
class QTimer;
class QToolButton;

namespace zorel8z::rules {
struct EditorState;
}
namespace zorel8z::usb {
class KeyReader;
class PortWatcher;
class SerialPort;
class UsbCommands;
} // namespace zorel8z::usb

namespace zorel8z::gui {

// The two port lists, the panel's and the key reader's: the names, each with what the system tells of
// its device as its tooltip. They are filled at start (with the choices stored from the last run),
// by their refresh buttons, and as devices are plugged in and pulled out.
class PortLists : public QObject {
    Q_OBJECT
  public:
    struct Ports {
        usb::SerialPort& panelPort;
        usb::SerialPort& readerPort;
        usb::UsbCommands& usb;
        usb::KeyReader& keyReader;
    };
    struct Controls {
        QComboBox* panelBox;
        QToolButton* panelRefreshButton;
        QComboBox* readerBox;
        QToolButton* readerRefreshButton;
    };
    // `systemPorts`: both ports are the system's over the same devices, with `extraPorts` added; the
    // lists are then asked for once, on a thread of their own, and follow the devices.
    PortLists(const Ports& ports, const Controls& controls, const rules::EditorState& state, bool& filling,
              bool systemPorts, const QStringList& extraPorts);
    ~PortLists() override;

    void connectControls();
    // Whether the lists wait for startListing() to ask the system.
    bool listedOnThread() const { return m_systemPorts; }
    // The system's ports, listed on a thread of their own once the window has first been painted:
    // asking the system takes milliseconds, and begun while the window is built it only competed
    // with building and painting it.
    void startListing();
    // The window's first show, with the panel-port choice stored from the last run.
    void firstShown(int storedCom, const QString& storedComName);
    // Whether the lists hold the system's ports yet.
    bool listed() const { return m_listed; }
    // The panel-port choice to store at exit; closed before the system's ports were listed, the
    // stored choice stays as it was.
    struct Choice {
        int index;
        QString name;
    };
    Choice panelChoiceToStore() const;

  signals:
    // The panel port was picked: the commands' state may have changed.
    void changed();
    // The lists hold the system's ports and the stored choices (at start, and after each change).
    void ready();

  private:
    struct Listing {
        QStringList names;
        QHash<QString, QString> descriptions;
    };
    void listingDone();
    void choosePorts(const QStringList& panelPorts, const QStringList& readerPorts);
    void fill(QComboBox* box, const usb::SerialPort& port, const QStringList& names, int selected);
    void fill(QComboBox* box, const QStringList& names, const QHash<QString, QString>& descriptions,
              int selected);
    // Devices were plugged in or pulled out.
    void devicesChanged();
    void panelDevicesChanged();

    Ports m_ports;
    Controls m_controls;
    const rules::EditorState& m_state;
    bool& m_filling;
    const bool m_systemPorts;
    const QStringList m_extraPorts;
    bool m_listed = false;
    // The stored panel-port choice, once the first show has read it.
    std::optional<int> m_storedCom;
    QString m_storedComName;
    std::unique_ptr<usb::PortWatcher> m_watcher;
    std::future<Listing> m_startListing;
    // Asks the panel list again once a command no longer holds the port.
    QTimer* m_panelAgain = nullptr;
};

} // namespace zorel8z::gui
