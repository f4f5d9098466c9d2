#pragma once

#include "common/Ui.h"
#include "model/PanelConfig.h"
#include "protocol/TController.h"

#include <QString>

// Saving a record in either form, behind the refusals of SaveCheck.h.
namespace zorel8z::model {

// Writes the record to `path` through a temporary file renamed over the target, so a failure never
// destroys an earlier file; a new file is its owner's only. A record that would not read back the
// same is refused before anything is written. On failure reports through `ui` and returns false.
bool saveConfigFile(const controller::TController& ctl, const QString& path, const PanelConfig& cfg, Ui& ui);

// Writes the JSON form as the .c8z file is written (temporary file, rename, owner only when new);
// a record that would not read back the same is refused before anything is written.
bool saveConfigJsonFile(const QString& path, const PanelConfig& cfg, Ui& ui);

} // namespace zorel8z::model
