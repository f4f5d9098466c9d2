/*
 * Saves a configuration record either as a .c8z file or as JSON. Each path first asks its refusal
 * check whether the content would read back as the same record. If the check refuses, the reason
 * is shown through `ui` and the save stops. Otherwise the bytes go to writeFileSafely. Both paths
 * report a write failure as the cannot-save text, a CR LF and the writer's reason, then return
 * false; true means the file was written.
 */
#include "protocol/ConfigSave.h"

#include "common/Errors.h"
#include "platform/FileAccess.h"
#include "protocol/ConfigFile.h"
#include "protocol/ConfigJson.h"
#include "protocol/SaveCheck.h"

namespace zorel8z::model {

bool saveConfigFile(const controller::TController& ctl, const QString& path, const PanelConfig& cfg, Ui& ui) {
    QByteArray content;
    // The refusal check and the content build share this try, so an Error thrown while packing
    // reaches the user as a message instead of leaving the save.
    try {
        // Nothing is written that would not read back as this configuration.
        const QString refusal = c8zRefusal(ctl, cfg);
        if (!refusal.isEmpty()) {
            ui.showMessage(MsgIcon::Error, refusal);
            return false;
        }
        // Built only after the check passes; c8zRefusal builds this same content itself to read it
        // back.
        content = configFileContent(ctl, cfg);
    } catch (const Error& e) {
        ui.showMessage(MsgIcon::Error, e.text());
        return false;
    }
    QString reason;
    if (!writeFileSafely(path, content, reason)) {
        ui.showMessage(MsgIcon::Error, texts::kCannotSaveFile + QStringLiteral("\r\n") + reason);
        return false;
    }
    return true;
}

bool saveConfigJsonFile(const QString& path, const PanelConfig& cfg, Ui& ui) {
    // The JSON path has no try, so anything jsonRefusal or configToJson throws passes to the
    // caller.
    const QString refusal = jsonRefusal(cfg);
    if (!refusal.isEmpty()) {
        ui.showMessage(MsgIcon::Error, refusal);
        return false;
    }
    QString reason;
    if (!writeFileSafely(path, configToJson(cfg), reason)) {
        ui.showMessage(MsgIcon::Error, texts::kCannotSaveFile + QStringLiteral("\r\n") + reason);
        return false;
    }
    return true;
}

} // namespace zorel8z::model
