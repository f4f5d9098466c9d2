/*
 * Loads and saves a panel configuration for the simulators, choosing the format by file extension:
 * a .json suffix in any case goes through the JSON conversion, and any other suffix goes through
 * the core's configuration-file routines. Both functions report failure as false plus an error
 * text that starts with the path. The core routines take a Ui object, and a subclass that keeps
 * each showMessage text turns their messages into that one error text.
 */
#include "sim/SimConfigIo.h"

#include "common/Ui.h"
#include "protocol/ConfigFile.h"
#include "protocol/ConfigJson.h"
#include "protocol/ConfigSave.h"
#include "protocol/TController.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace zorel8z::sim {

namespace {

// Collects what the core reports, so the simulator can hand it on as one text.
class CollectingUi : public Ui {
  public:
    // Every message is kept whatever its icon, so no failure reason is lost from the joined text.
    void showMessage(MsgIcon, const QString& text) override { m_texts << text; }
    QString joined() const { return m_texts.join(QStringLiteral("; ")); }

  private:
    QStringList m_texts;
};

// Only the part after the last dot counts: "a.JSON" is JSON, while "a.json.c8z" goes to the
// configuration-file routines.
bool isJson(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool loadPanelConfig(const QString& path, model::PanelConfig& cfg, QString& error) {
    if (!isJson(path)) {
        CollectingUi ui;
        const controller::TController ctl;
        if (!model::openConfigFile(ctl, path, cfg, ui)) {
            error = path + QStringLiteral(": ") + ui.joined();
            return false;
        }
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // Decoding goes into a copy, so a failed parse leaves the caller's configuration untouched.
    model::PanelConfig next = cfg;
    QString why;
    if (!model::configFromJson(file.readAll(), next, why)) {
        error = path + QStringLiteral(": ") + why;
        return false;
    }
    cfg = next;
    return true;
}

bool savePanelConfig(const QString& path, const model::PanelConfig& cfg, QString& error) {
    if (!isJson(path)) {
        CollectingUi ui;
        const controller::TController ctl;
        if (!model::saveConfigFile(ctl, path, cfg, ui)) {
            error = path + QStringLiteral(": ") + ui.joined();
            return false;
        }
        return true;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves any earlier file in place.
    QSaveFile file(path);
    const QByteArray json = model::configToJson(cfg);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace zorel8z::sim
