#pragma once

#include "PageContext.h"

#include <QObject>

class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

namespace zorel8z::gui {

// The strip above the pages: over USB the panel's serial number and firmware, over the Internet the
// panel's number at the station and the remote password.
class ConfigStrips : public QObject {
    Q_OBJECT
  public:
    // Both strips go into `layout`, the configuration group's, one under the other.
    ConfigStrips(const PageContext& context, QVBoxLayout* layout);

    void connectControls();
    void showMode(bool remote);
    void fillIdentity();
    // A panel's number at the station and its password into the station's fields, as if typed there.
    void takeStation(int panel, const QString& password);

  signals:
    // The user changed the panel's number at the station: the network page shows what follows.
    void panelNumberChanged();

  private:
    PageContext m_context;
    QFrame* m_identityStrip = nullptr;
    QLabel* m_serialNumberLabel = nullptr;
    QLabel* m_firmwareLabel = nullptr;
    QFrame* m_stationStrip = nullptr;
    QLabel* m_stationPanelCaption = nullptr;
    QSpinBox* m_stationPanelBox = nullptr;
    QLabel* m_stationPasswordCaption = nullptr;
    QLineEdit* m_stationPasswordEdit = nullptr;
};

} // namespace zorel8z::gui
