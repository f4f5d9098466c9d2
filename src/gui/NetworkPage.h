#pragma once

#include "ConfigPage.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace zorel8z::gui {

class MaskEdit;

// "Налаштування зв'язку": the panel's number and remote password, the SIM cards' APNs and the
// station's addresses.
class NetworkPage : public ConfigPage {
    Q_OBJECT
  public:
    explicit NetworkPage(const PageContext& context);

    void connectControls();
    void fill();
    // What differs between the USB mode and the Internet mode.
    void showMode(bool remote);
    void showRenumberButton(bool visible);

  private:
    // An APN list bound to `field`: typed or picked.
    void bindApn(QComboBox* box, rules::Control control, QString& field);
    void onRenumberClicked();

    QLabel* m_panelNumberCaption = nullptr;
    QSpinBox* m_panelNumberBox = nullptr;
    QLabel* m_passwordCaption = nullptr;
    MaskEdit* m_passwordEdit = nullptr;
    QComboBox* m_apnBox = nullptr;
    QComboBox* m_apn2Box = nullptr;
    QPushButton* m_renumberButton = nullptr;
    MaskEdit* m_serverIpEdit = nullptr;
    QSpinBox* m_serverPortBox = nullptr;
    QLabel* m_reserveIpCaption = nullptr;
    MaskEdit* m_reserveIpEdit = nullptr;
    QLabel* m_reservePortCaption = nullptr;
    QSpinBox* m_reservePortBox = nullptr;
};

} // namespace zorel8z::gui
