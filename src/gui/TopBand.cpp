/*
 * Builds the band's widgets straight onto the given central widget at fixed coordinates, relays
 * the two mode radio buttons as the localChosen and remoteChosen signals, and copies the station
 * address fields into m_context.state.station. The panel-port group and the station group occupy
 * the same rectangle, and showMode makes one of them visible at a time. Edits reach the state only
 * after connectControls has been called. fillStationAddress holds a FillGuard on
 * m_context.filling, and the port handler checks that flag before it writes back.
 */
#include "TopBand.h"

#include "Artwork.h"
#include "MaskEdit.h"
#include "PageSupport.h"

#include "rules/Grids.h"
#include "rules/RemoteMode.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace zorel8z::gui {

using namespace pages;

TopBand::TopBand(const PageContext& context, QWidget* central) : m_context(context) {
    auto* emblem = named(new QLabel(central), QStringLiteral("Image1"));
    emblem->setGeometry(8, 4, 128, 100);
    emblem->setPixmap(art::emblem(QSize(128, 100)));

    auto* access =
        named(new QGroupBox(QStringLiteral("Тип доступу до ППК"), central), QStringLiteral("gbox_Access"));
    access->setGeometry(146, 6, 196, 94);
    auto* accessLayout = new QVBoxLayout(access);
    m_localButton = named(new QRadioButton(QStringLiteral("USB/COM порт")), QStringLiteral("rbtn_Local"));
    m_remoteButton = named(new QRadioButton(QStringLiteral("Internet")), QStringLiteral("rbtn_Remote"));
    // Local mode is the starting choice, which agrees with the station group being hidden below
    // and with the caption starting as kLocalCaption.
    m_localButton->setChecked(true);
    accessLayout->addWidget(m_localButton);
    accessLayout->addWidget(m_remoteButton);

    m_localGroup = named(new QGroupBox(QStringLiteral("Налаштування доступу до ППК"), central),
                         QStringLiteral("gbox_Local"));
    m_localGroup->setGeometry(352, 6, 434, 94);
    auto* localLayout = grid(m_localGroup);
    localLayout->addWidget(caption(QStringLiteral("COM порт драйверу ППК:")), 0, 0);
    m_panelPortBox = named(new QComboBox, QStringLiteral("ComComboBox1"));
    m_panelPortBox->setMinimumWidth(150);
    localLayout->addWidget(m_panelPortBox, 0, 1);
    m_panelPortsRefreshButton = named(new QToolButton, QStringLiteral("SpeedButton1"));
    m_panelPortsRefreshButton->setIcon(art::glyph(art::Glyph::Refresh));
    m_panelPortsRefreshButton->setToolTip(texts::kRefreshHint);
    localLayout->addWidget(m_panelPortsRefreshButton, 0, 2);
    localLayout->setColumnStretch(1, 1);

    m_stationGroup = named(new QGroupBox(QStringLiteral("TCP/IP адреса серверу ПЦС"), central),
                           QStringLiteral("gbox_Remote"));
    // This is the same rectangle as m_localGroup, so the two groups overlap, and only the
    // visibility set in showMode decides which one is seen.
    m_stationGroup->setGeometry(352, 6, 434, 94);
    auto* remoteLayout = grid(m_stationGroup);
    remoteLayout->addWidget(caption(QStringLiteral("IP адреса:")), 0, 0);
    m_stationIpEdit = maskEdit(QStringLiteral("meRemoteServerIP"), rules::masks::kRemoteServerIP, 150);
    m_stationIpEdit->setAlignment(Qt::AlignCenter);
    remoteLayout->addWidget(m_stationIpEdit, 0, 1);
    remoteLayout->addWidget(caption(QStringLiteral("Порт:")), 0, 2);
    m_stationPortBox = spin(QStringLiteral("seRemoteServerPort"), 0, 65536, 90);
    remoteLayout->addWidget(m_stationPortBox, 0, 3);
    remoteLayout->setColumnStretch(4, 1);
    m_stationGroup->hide();

    auto* line = named(new QFrame(central), QStringLiteral("Bevel1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, 112, 778, 4);
    m_modeCaption = named(new QLabel(remote::msg::kLocalCaption, central), QStringLiteral("stextConfInfo"));
    m_modeCaption->setAlignment(Qt::AlignCenter);
    m_modeCaption->setAutoFillBackground(true);
    QFont bold = m_modeCaption->font();
    bold.setBold(true);
    m_modeCaption->setFont(bold);
    // The caption spans y 103 to 125, so it sits across the sunken line at y 112 and covers part
    // of it with its filled background.
    m_modeCaption->setGeometry(267, 103, 260, 22);
}

void TopBand::connectControls() {
    connect(m_localButton, &QRadioButton::clicked, this, &TopBand::localChosen);
    connect(m_remoteButton, &QRadioButton::clicked, this, &TopBand::remoteChosen);
    connect(m_stationIpEdit, &QLineEdit::textEdited, this,
            [this] { m_context.state.station.serverIP = m_stationIpEdit->fieldText(); });
    // QSpinBox emits valueChanged on programmatic setValue as well as on user input, so the
    // filling check keeps fillStationAddress from writing the value back into the state it was
    // read from.
    connect(m_stationPortBox, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_context.filling)
            m_context.state.station.serverPort = value;
    });
}

void TopBand::showMode(bool remote) {
    m_localGroup->setVisible(!remote);
    m_stationGroup->setVisible(remote);
    m_modeCaption->setText(remote ? remote::msg::kRemoteCaption : remote::msg::kLocalCaption);
}

bool TopBand::remoteChecked() const {
    return m_remoteButton->isChecked();
}

// Both buttons share one group box and are auto-exclusive, so checking one unchecks the other;
// setChecked does not emit clicked, so neither localChosen nor remoteChosen fires.
void TopBand::checkModeButton(bool remote) {
    (remote ? m_remoteButton : m_localButton)->setChecked(true);
}

void TopBand::fillStationAddress() {
    FillGuard guard(m_context.filling);
    m_stationIpEdit->putText(m_context.state.station.serverIP);
    m_stationPortBox->setValue(m_context.state.station.serverPort);
}

// Each value is read back from its widget after it is set, so the state holds what the fields
// show. For example, port 70000 is clamped by the spin box to its maximum of 65536, and 65536 is
// what gets stored.
void TopBand::restoreStationAddress(const QString& ip, int port) {
    m_stationIpEdit->putText(ip);
    m_context.state.station.serverIP = m_stationIpEdit->fieldText();
    m_stationPortBox->setValue(port);
    m_context.state.station.serverPort = m_stationPortBox->value();
}

QString TopBand::stationIp() const {
    return m_stationIpEdit->fieldText();
}

int TopBand::stationPort() const {
    return m_stationPortBox->value();
}

void TopBand::setPanelPortUsable(bool listUsable, bool refreshUsable) {
    m_panelPortBox->setEnabled(listUsable);
    m_panelPortsRefreshButton->setEnabled(refreshUsable);
}

} // namespace zorel8z::gui
