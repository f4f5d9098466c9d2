/*
 * Builds and drives the two strips above the configuration pages. One shows the panel's serial
 * number and firmware from the configuration; the other holds the panel's number at the station
 * and the remote-configuration password. Both go into the given layout, and showMode shows exactly
 * one of them; the station strip starts hidden. connectControls must be called once after
 * construction to route the user's edits into the shared PageContext state. panelNumberChanged
 * then reports a typed number, so the network page can follow.
 */
#include "ConfigStrips.h"

#include "rules/RemoteMode.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zorel8z::gui {

ConfigStrips::ConfigStrips(const PageContext& context, QVBoxLayout* configLayout) : m_context(context) {
    m_identityStrip = new QFrame;
    m_identityStrip->setObjectName(QStringLiteral("pSerialNum"));
    auto* serialLayout = new QHBoxLayout(m_identityStrip);
    serialLayout->setContentsMargins(0, 0, 0, 0);
    // The identity labels are fixed 110 by 24 sunken boxes whose text can be selected with the
    // mouse, so a serial number can be copied but not edited.
    auto identity = [](const QString& name) {
        auto* label = new QLabel;
        label->setObjectName(name);
        label->setAccessibleName(name);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(110, 24);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    m_serialNumberLabel = identity(QStringLiteral("edSerialNum"));
    m_firmwareLabel = identity(QStringLiteral("edFirmware"));
    serialLayout->addStretch(1);
    serialLayout->addWidget(new QLabel(QStringLiteral("Серійний номер ППК: ")));
    serialLayout->addWidget(m_serialNumberLabel);
    serialLayout->addSpacing(40);
    serialLayout->addWidget(new QLabel(QStringLiteral("Прошивка ППК: ")));
    serialLayout->addWidget(m_firmwareLabel);
    serialLayout->addStretch(1);
    m_identityStrip->setFixedHeight(28);
    configLayout->addWidget(m_identityStrip);

    m_stationStrip = new QFrame;
    m_stationStrip->setObjectName(QStringLiteral("pInternet"));
    auto* internetLayout = new QHBoxLayout(m_stationStrip);
    internetLayout->setContentsMargins(0, 0, 0, 0);
    m_stationPanelCaption = new QLabel(QStringLiteral("Номер ППК в ПЦС:"));
    m_stationPanelCaption->setObjectName(QStringLiteral("l_PPKnum"));
    m_stationPanelBox = new QSpinBox;
    m_stationPanelBox->setObjectName(QStringLiteral("seNumPPK"));
    m_stationPanelBox->setAccessibleName(QStringLiteral("seNumPPK"));
    // 999999999 is the largest nine-digit number and stays within int range.
    m_stationPanelBox->setRange(0, 999999999);
    m_stationPanelBox->setFixedWidth(120);
    m_stationPanelBox->setAlignment(Qt::AlignRight);
    m_stationPasswordCaption = new QLabel(QStringLiteral("Пароль віддаленого конфігурування:"));
    m_stationPasswordCaption->setObjectName(QStringLiteral("l_Pwd"));
    m_stationPasswordEdit = new QLineEdit;
    m_stationPasswordEdit->setObjectName(QStringLiteral("edPwd"));
    m_stationPasswordEdit->setAccessibleName(QStringLiteral("edPwd"));
    // The edit takes at most model::widths::pwd characters and masks what is typed.
    m_stationPasswordEdit->setMaxLength(model::widths::pwd);
    m_stationPasswordEdit->setEchoMode(QLineEdit::Password);
    m_stationPasswordEdit->setFixedWidth(100);
    internetLayout->addStretch(1);
    internetLayout->addWidget(m_stationPanelCaption);
    internetLayout->addWidget(m_stationPanelBox);
    internetLayout->addSpacing(30);
    internetLayout->addWidget(m_stationPasswordCaption);
    internetLayout->addWidget(m_stationPasswordEdit);
    internetLayout->addStretch(1);
    m_stationStrip->setFixedHeight(28);
    // Hidden until showMode(true), so a new window starts on the identity strip.
    m_stationStrip->hide();
    configLayout->addWidget(m_stationStrip);
}

void ConfigStrips::connectControls() {
    // The window's fills are skipped through m_context.filling. A user's change stores the number,
    // lets the remote-mode rules update the configuration and state, then tells the window.
    connect(m_stationPanelBox, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_context.filling)
            return;
        m_context.state.station.panel = value;
        remote::onNumPPKChanged(m_context.config, m_context.state, value);
        emit panelNumberChanged();
    });
    // The password is stored on every keystroke; textEdited does not fire for setText, which is
    // why takeStation stores it itself.
    connect(m_stationPasswordEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_context.state.station.password = text; });
}

void ConfigStrips::showMode(bool remote) {
    m_identityStrip->setVisible(!remote);
    m_stationStrip->setVisible(remote);
}

void ConfigStrips::takeStation(int panel, const QString& password) {
    // The number's own rules run as for a typed one (the network page follows).
    m_stationPanelBox->setValue(panel);
    // The state takes the box's value rather than `panel`, so an out-of-range number is stored as
    // the box clamps it: -5 becomes 0.
    m_context.state.station.panel = m_stationPanelBox->value();
    m_stationPasswordEdit->setText(password);
    m_context.state.station.password = password;
}

void ConfigStrips::fillIdentity() {
    // The configuration's strings are shown as they are, with no formatting.
    m_serialNumberLabel->setText(m_context.config.serialNumber);
    m_firmwareLabel->setText(m_context.config.firmwareVersion);
}

} // namespace zorel8z::gui
