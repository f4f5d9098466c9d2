/*
 * Defines the default user and key-code tables, the two equality tests of a configuration, and the
 * APN character checks, along with the shared text constants. sameSettings compares every editable
 * field, and operator== adds the identity values on top. So two panels with equal settings but
 * different serial numbers are sameSettings yet not equal. isApnText applies isApnChar to each
 * character in turn.
 */
#include "model/PanelConfig.h"

namespace zorel8z::model {

// Only the first row gets the factory user password; the other rows keep UserEntry's own defaults.
std::array<UserEntry, kUserCount> PanelConfig::defaultUsers() {
    std::array<UserEntry, kUserCount> users{};
    users[0].password = kFactoryUserPassword;
    return users;
}

// Each of the kUserCount key codes starts as kEmptyKeyCode.
std::array<QString, kUserCount> PanelConfig::defaultKeyCodes() {
    std::array<QString, kUserCount> codes;
    codes.fill(kEmptyKeyCode);
    return codes;
}

// Leaves out only serialNumber and firmwareVersion. A field added to PanelConfig but not here
// would let two differing configurations compare as the same.
bool PanelConfig::sameSettings(const PanelConfig& o) const {
    return numPPK == o.numPPK && serverIP == o.serverIP && serverPort == o.serverPort && apn == o.apn &&
           apn2 == o.apn2 && pwd == o.pwd && users == o.users && passwordsHidden == o.passwordsHidden &&
           hiddenPasswords == o.hiddenPasswords && lines == o.lines && PwdLev1 == o.PwdLev1 &&
           PwdLev2 == o.PwdLev2 && LowLevelV == o.LowLevelV && HiLevelV == o.HiLevelV &&
           ppkType == o.ppkType && timeDelay == o.timeDelay && timeDelay2 == o.timeDelay2 &&
           UKworkTime == o.UKworkTime && UKon == o.UKon && UKoff == o.UKoff && UKinvert == o.UKinvert &&
           Set1 == o.Set1 && Set2 == o.Set2 && UVICode == o.UVICode && redIP == o.redIP &&
           redPort == o.redPort;
}

bool PanelConfig::operator==(const PanelConfig& o) const {
    return sameSettings(o) && serialNumber == o.serialNumber && firmwareVersion == o.firmwareVersion;
}

} // namespace zorel8z::model

// The texts declared in PanelConfig.h: defined once here, not in every file that includes it.
namespace zorel8z::model {

const QString kFactoryUserPassword = QStringLiteral("1234");
const QString kFactoryAdminPassword = QStringLiteral("12345");
const QString kFactoryEngineerPassword = QStringLiteral("54321");
const QString kEmptyKeyCode = QStringLiteral("0000000000000000");
const QString kZeroAddress = QStringLiteral("000.000.000.000");
const QString kHiddenPassword = QStringLiteral("****");

// Accepts 0x20 through 0x7E except '"' and '\'; for example a tab (0x09) or 'é' (0xE9) fails.
bool isApnChar(QChar c) {
    return c.unicode() >= 0x20 && c.unicode() <= 0x7E && c != QLatin1Char('"') && c != QLatin1Char('\\');
}

// An empty text passes, since the loop finds no character to refuse.
bool isApnText(const QString& text) {
    for (QChar c : text)
        if (!isApnChar(c))
            return false;
    return true;
}

} // namespace zorel8z::model
