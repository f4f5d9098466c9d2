/*
 * Decides whether an output that is not a configuration may replace a file. A target that is one
 * of the inputs, has a .c8z or .json suffix, or whose content loads as a configuration is refused.
 * Content is tested with the .c8z loader behind a silent Ui first, then with the JSON parser.
 */
#include "protocol/OutputTarget.h"

#include "common/Printable.h"
#include "common/Ui.h"
#include "platform/FileAccess.h"
#include "platform/Platform.h"
#include "protocol/ConfigFile.h"
#include "protocol/ConfigJson.h"
#include "protocol/TController.h"

#include <QDir>
#include <QFileInfo>

namespace zorel8z::model {

namespace {

class SilentUi : public Ui {
  public:
    // Swallows the loader's messages, so probing an arbitrary file shows nothing to the user.
    void showMessage(MsgIcon, const QString&) override {}
};

bool namedAsConfiguration(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("c8z"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool holdsConfiguration(const QString& path) {
    QByteArray content;
    QString unread;
    // A missing, non-regular or unreadable file counts here as holding no configuration.
    if (!QFileInfo(path).isFile() || !readSmallFile(path, content, unread))
        return false;
    PanelConfig cfg;
    SilentUi ui;
    if (loadConfigFileContent(controller::TController(), content, cfg, ui))
        return true;
    QString notJson;
    return configFromJson(content, cfg, notJson);
}

QString configurationTargetRefusal(const QString& target, const QStringList& inputs) {
    const QString shown = printable(QDir::toNativeSeparators(target));
    for (const QString& input : inputs) {
        // Checked before the name test, using platform::sameFile rather than comparing path texts.
        if (platform::sameFile(target, input))
            return files::kTargetIsInput.arg(shown);
    }
    // The suffix test runs first, so a .c8z or .json target is refused without reading it.
    if (namedAsConfiguration(target) || holdsConfiguration(target))
        return files::kTargetHoldsConfiguration.arg(shown);
    return QString();
}

} // namespace zorel8z::model

// The texts declared in OutputTarget.h: defined once here, not in every file that includes it.
namespace zorel8z::model::files {

const QString kTargetIsInput =
    QStringLiteral("%1 — це файл конфігурації, з якого складається документ: його не замінено");
const QString kTargetHoldsConfiguration =
    QStringLiteral("%1 — це файл конфігурації ППК (.c8z або .json): його не замінено");

} // namespace zorel8z::model::files
