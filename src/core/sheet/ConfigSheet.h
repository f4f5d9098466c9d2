#pragma once

#include "model/PanelConfig.h"

#include <QDateTime>
#include <QString>

// The configuration sheet ("Паспорт конфігурації"): a printable A4 record of a panel's settings to
// hand over with the site.
namespace zorel8z::sheet {

struct SheetOptions {
    // "з паролями": users' passwords, key codes, the remote, administrator and engineer passwords.
    // Without it the sheet holds none of them.
    bool withSecrets = false;
    // "лише змінені від заводських": only the values that differ from the factory settings.
    bool changedOnly = false;
    // The time printed on the sheet; invalid (the default): the moment it is written.
    QDateTime made;
};

// The sheet as the HTML that the PDF is made from: panel number, serial number and firmware (when
// known), station addresses and ports, APNs, the zones with their groups, types and modifiers in
// words, the users with their groups and whether each is active, and the parameters. The tables'
// heads repeat on every page. A user's password is what a write would send (the hidden one while the
// window shows "****"); one the configuration does not hold is said to be unknown.
QString sheetHtml(const model::PanelConfig& cfg, const SheetOptions& options);

// Renders the sheet as an A4 PDF into `path`, through a temporary file renamed over it, stamped with
// the time of writing unless `options.made` says otherwise. Only a regular file is replaced: a FIFO,
// a device or a folder is refused and left as it is. A sheet with secrets is its owner's only. Needs
// a QGuiApplication (fonts). False with `error` set (in Ukrainian) when it cannot be written.
bool writeSheetPdf(const model::PanelConfig& cfg, const SheetOptions& options, const QString& path,
                   QString* error = nullptr);

} // namespace zorel8z::sheet
