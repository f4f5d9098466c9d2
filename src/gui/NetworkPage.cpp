/*
 * Builds and runs the communication settings page: the panel's number and remote-configuration
 * password, an editable APN list per SIM, and the main and reserve station addresses and ports.
 * The constructor only lays the controls out. connectControls then ties each control to a field of
 * the shared PanelConfig and to its rules Control, so a user's edit writes the field, runs the
 * rules and emits changed(). fill goes the other way, copying the configuration into the controls
 * with the context's filling flag held set. showMode and showRenumberButton change only what is
 * visible and what the number's caption says.
 */
#include "NetworkPage.h"

#include "MaskEdit.h"
#include "PageSupport.h"
#include "Shell.h"

#include "model/ApnPresets.h"
#include "rules/Grids.h"
#include "rules/RemoteMode.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QValidator>

namespace zorel8z::gui {

using namespace pages;
using rules::Control;

namespace {

// An APN as typed: what the panel's block can carry, up to its width. Refused outright, never
// "intermediate": no character typed later makes a wrong one right.
class ApnValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // Both tests must pass: text longer than model::widths::apn is Invalid whatever it holds, and
    // text within the width is accepted only if model::isApnText also accepts it.
    State validate(QString& input, int&) const override {
        return input.size() <= model::widths::apn && model::isApnText(input) ? Acceptable : Invalid;
    }
};

} // namespace

// Two columns share the page 3:2: on the left the number, the password, the SIM group and the
// hidden renumber button; on the right the station group.
NetworkPage::NetworkPage(const PageContext& context)
    : ConfigPage(context, QStringLiteral("TabSheetNetSettings")) {
    auto* layout = grid(this, 10);

    auto* left = new QWidget;
    auto* leftLayout = grid(left, 0);
    // Starts with the local-mode wording; showMode swaps it for the remote one.
    m_panelNumberCaption = named(caption(remote::msg::kNumConfLocal), QStringLiteral("l_CapPPKnum"));
    leftLayout->addWidget(m_panelNumberCaption, 0, 0);
    m_panelNumberBox =
        spin(QStringLiteral("seNumConfPPK"), model::ranges::numPPK.min, model::ranges::numPPK.max, 100);
    leftLayout->addWidget(m_panelNumberBox, 0, 1);
    m_passwordCaption =
        named(caption(QStringLiteral("Пароль віддаленого конфігурування:")), QStringLiteral("l_password5"));
    leftLayout->addWidget(m_passwordCaption, 1, 0);
    m_passwordEdit = maskEdit(QStringLiteral("edPassword5"), rules::masks::kPassword5, 100);
    leftLayout->addWidget(m_passwordEdit, 1, 1);

    auto* sims = named(new QGroupBox(QStringLiteral("Параметри SIM карт")), QStringLiteral("gbox_SIM"));
    auto* simLayout = grid(sims);
    // Each APN list is an editable combo offering model::apnPresets(). NoInsert keeps typed text
    // out of the preset list. The line edit's maximum length and the validator both hold the text
    // to model::widths::apn. Index -1 with empty edit text leaves the combo blank until fill puts
    // the configured value in.
    auto apnBox = [&](const QString& name) {
        auto* box = list(name, model::apnPresets(), 230);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setMaxLength(model::widths::apn);
        box->lineEdit()->setValidator(new ApnValidator(box));
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        return box;
    };
    m_apnBox = apnBox(QStringLiteral("edAPNname"));
    m_apn2Box = apnBox(QStringLiteral("edAPNname2"));
    m_apn2Box->setMaxVisibleItems(7);
    simLayout->addWidget(caption(QStringLiteral("APN (SIM1):")), 0, 0);
    simLayout->addWidget(m_apnBox, 0, 1);
    simLayout->addWidget(caption(QStringLiteral("APN (SIM2):")), 1, 0);
    simLayout->addWidget(m_apn2Box, 1, 1);
    leftLayout->addWidget(sims, 2, 0, 1, 2);
    m_renumberButton = named(new QPushButton(QStringLiteral("Перепрограмувати номер ППК для ПЦС")),
                             QStringLiteral("btnChangePPKNum"));
    // Stays hidden until showRenumberButton(true) is called.
    m_renumberButton->hide();
    leftLayout->addWidget(m_renumberButton, 3, 0, 1, 2);
    // The stretch row under the button keeps the left column's controls at the top when the page
    // is taller than they need.
    leftLayout->setRowStretch(4, 1);

    auto* servers = named(new QGroupBox(QStringLiteral("Адреса серверу ПЦС")), QStringLiteral("gbox_Server"));
    auto* serverLayout = grid(servers);
    m_serverIpEdit = maskEdit(QStringLiteral("meServerIP"), rules::masks::kServerIP, 150);
    m_serverIpEdit->setAlignment(Qt::AlignCenter);
    m_serverPortBox = spin(QStringLiteral("seServerPort"), model::ranges::port.min, model::ranges::port.max);
    m_reserveIpEdit = maskEdit(QStringLiteral("meRedServerIP"), rules::masks::kRedServerIP, 150);
    m_reserveIpEdit->setAlignment(Qt::AlignCenter);
    m_reservePortBox =
        spin(QStringLiteral("seRedServerPort"), model::ranges::port.min, model::ranges::port.max);
    m_reserveIpCaption = named(caption(QStringLiteral("Резервний IP:")), QStringLiteral("L_RedIP"));
    m_reservePortCaption = named(caption(QStringLiteral("Резервний порт:")), QStringLiteral("L_RedPort"));
    serverLayout->addWidget(caption(QStringLiteral("Основний IP:")), 0, 0);
    serverLayout->addWidget(m_serverIpEdit, 0, 1);
    serverLayout->addWidget(caption(QStringLiteral("Основний порт:")), 1, 0);
    serverLayout->addWidget(m_serverPortBox, 1, 1);
    serverLayout->addWidget(m_reserveIpCaption, 2, 0);
    serverLayout->addWidget(m_reserveIpEdit, 2, 1);
    serverLayout->addWidget(m_reservePortCaption, 3, 0);
    serverLayout->addWidget(m_reservePortBox, 3, 1);
    serverLayout->setRowStretch(4, 1);

    layout->addWidget(left, 0, 0);
    layout->addWidget(servers, 0, 1);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);
}

// Each binding writes straight into the context's configuration, which the window owns; the
// widgets must already exist, so this runs after the constructor.
void NetworkPage::connectControls() {
    model::PanelConfig& config = m_context.config;
    connect(m_renumberButton, &QPushButton::clicked, this, &NetworkPage::onRenumberClicked);
    bindSpin(m_panelNumberBox, Control::seNumConfPPK, config.numPPK);
    bindSpin(m_serverPortBox, Control::seServerPort, config.serverPort);
    bindSpin(m_reservePortBox, Control::seRedServerPort, config.redPort);
    bindMaskEdit(m_serverIpEdit, Control::meServerIP, config.serverIP);
    bindMaskEdit(m_reserveIpEdit, Control::meRedServerIP, config.redIP);
    bindMaskEdit(m_passwordEdit, Control::edPassword5, config.pwd);
    bindApn(m_apnBox, Control::edAPNname, config.apn);
    bindApn(m_apn2Box, Control::edAPNname2, config.apn2);
}

// One handler serves both typing and picking a preset: either way it reads the combo's current
// text into `field`, which it holds by reference, then runs the rules for `control` and emits
// changed().
void NetworkPage::bindApn(QComboBox* box, Control control, QString& field) {
    auto edited = [this, box, control, &field] {
        field = box->currentText();
        rules::onFieldEdited(m_context.state, control);
        emit changed();
    };
    // textEdited and activated come only from the user, not from setEditText, so fill can set the
    // text without writing it back or running the rules.
    connect(box->lineEdit(), &QLineEdit::textEdited, this, edited);
    connect(box, &QComboBox::activated, this, edited);
}

// The filling flag is held for the whole fill so the bound handlers can tell it from the user's
// changes. Each spin gets its value plus the state's text for it, so a spin the user emptied stays
// empty.
void NetworkPage::fill() {
    const model::PanelConfig& config = m_context.config;
    const rules::EditorState& state = m_context.state;
    FillGuard guard(m_context.filling);
    setSpin(m_panelNumberBox, config.numPPK, state.spinText(Control::seNumConfPPK, config.numPPK));
    m_passwordEdit->putText(config.pwd);
    m_serverIpEdit->putText(config.serverIP);
    setSpin(m_serverPortBox, config.serverPort, state.spinText(Control::seServerPort, config.serverPort));
    m_reserveIpEdit->putText(config.redIP);
    setSpin(m_reservePortBox, config.redPort, state.spinText(Control::seRedServerPort, config.redPort));
    m_apnBox->setEditText(config.apn);
    m_apn2Box->setEditText(config.apn2);
}

// In remote mode the password and the reserve address and port, with their captions, are hidden,
// and the number's caption takes its remote wording; local mode shows them all again.
void NetworkPage::showMode(bool remote) {
    m_passwordCaption->setVisible(!remote);
    m_passwordEdit->setVisible(!remote);
    m_panelNumberCaption->setText(remote ? remote::msg::kNumConfRemote : remote::msg::kNumConfLocal);
    for (QWidget* w : std::initializer_list<QWidget*>{m_reserveIpCaption, m_reservePortCaption,
                                                      m_reserveIpEdit, m_reservePortBox})
        w->setVisible(!remote);
}

void NetworkPage::showRenumberButton(bool visible) {
    m_renumberButton->setVisible(visible);
}

// Shows the warning the remote rules build from the editor state, then emits changed().
void NetworkPage::onRenumberClicked() {
    const QString warning = remote::renumberWarning(m_context.state);
    m_context.shell.showMessage(MsgIcon::Warning, warning);
    emit changed();
}

} // namespace zorel8z::gui
