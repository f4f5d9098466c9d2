#pragma once

#include "PageContext.h"

#include <QObject>

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QWidget;

namespace zorel8z::gui {

class MaskEdit;

// The band above the configuration: the emblem, the access mode (USB/COM port or Internet), the panel
// port or the station's address, and the caption saying which the window works with. Its controls
// are the client area's own children, placed where the band has always had them.
class TopBand : public QObject {
    Q_OBJECT
  public:
    TopBand(const PageContext& context, QWidget* clientArea);

    void connectControls();
    // What differs between the USB mode and the Internet mode.
    void showMode(bool remote);
    bool remoteChecked() const;
    void checkModeButton(bool remote);
    // The station's address as the editor state holds it.
    void fillStationAddress();
    // The address stored from the last run, into the fields and the editor state.
    void restoreStationAddress(const QString& ip, int port);
    QString stationIp() const;
    int stationPort() const;
    // The panel port's list is usable while the port is free and the link not held; its refresh
    // button, which closes the port, while the link is not held.
    void setPanelPortUsable(bool listUsable, bool refreshUsable);

    QComboBox* panelPortBox() const { return m_panelPortBox; }
    QToolButton* panelPortsRefreshButton() const { return m_panelPortsRefreshButton; }

  signals:
    // The user chose a mode with its radio button.
    void localChosen();
    void remoteChosen();

  private:
    PageContext m_context;
    QRadioButton* m_localButton = nullptr;
    QRadioButton* m_remoteButton = nullptr;
    QGroupBox* m_localGroup = nullptr;
    QComboBox* m_panelPortBox = nullptr;
    QToolButton* m_panelPortsRefreshButton = nullptr;
    QGroupBox* m_stationGroup = nullptr;
    MaskEdit* m_stationIpEdit = nullptr;
    QSpinBox* m_stationPortBox = nullptr;
    QLabel* m_modeCaption = nullptr;
};

} // namespace zorel8z::gui
