#pragma once

#include <QString>

namespace zorel8z::model {

// Which panel at which station a remote command or check talks to, and the password it gives.
// Plain data: the window fills it from its fields, the command-line tool from its options.
struct StationTarget {
    QString serverIP; // as the field holds it ("127.000.000.001") or plain dotted decimal
    int serverPort = 0;
    int panel = 0; // 0 in the check: only the TCP and HTTP steps
    QString password;
};

} // namespace zorel8z::model
