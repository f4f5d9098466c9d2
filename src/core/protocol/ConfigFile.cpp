/*
 * Turns a panel record into the .c8z file form and back. Saving base64-encodes the write frame
 * built by buildWriteFrame. Loading checks the base64 strictly, decodes the frame text through
 * decodeFileText into a copy, and only then replaces the caller's record.
 */
#include "protocol/ConfigFile.h"

#include "common/Errors.h"
#include "platform/FileAccess.h"
#include "protocol/FrameCodec.h"

namespace zorel8z::model {

QByteArray configFileContent(const controller::TController& ctl, const PanelConfig& cfg) {
    return buildWriteFrame(ctl, cfg).toLatin1().toBase64();
}

bool loadConfigFileContent(const controller::TController& ctl, const QByteArray& content, PanelConfig& cfg,
                           Ui& ui) {
    QByteArray line = content;
    // Only the first line is read; a trailing CR is dropped so that a CRLF line end is accepted
    // too.
    const qsizetype eol = line.indexOf('\n');
    if (eol >= 0)
        line.truncate(eol);
    if (line.endsWith('\r'))
        line.chop(1);

    // Strict: the text must be exactly what encoding its decoded bytes gives back.
    const auto decoded = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64() != line) {
        ui.showMessage(MsgIcon::Error, texts::kBadConfigFile);
        return false;
    }

    // The first two characters of the decoded frame are skipped, and decodeFileText sees the rest.
    const QString text = QString::fromLatin1(decoded.decoded).mid(2);
    PanelConfig next = cfg;
    try {
        // Any Error from decoding lands in the catch below; the copy `next` is then discarded and
        // `cfg` stays unchanged.
        decodeFileText(ctl, text, next, ui);
    } catch (const Error&) {
        ui.showMessage(MsgIcon::Error, texts::kBadConfigFile);
        return false;
    }
    cfg = next;
    return true;
}

bool openConfigFile(const controller::TController& ctl, const QString& path, PanelConfig& cfg, Ui& ui) {
    QByteArray content;
    QString reason;
    if (!readSmallFile(path, content, reason)) {
        ui.showMessage(MsgIcon::Error, texts::kCannotOpenFile + QStringLiteral("\r\n") + reason);
        return false;
    }
    return loadConfigFileContent(ctl, content, cfg, ui);
}

} // namespace zorel8z::model

// The texts declared in ConfigFile.h: defined once here, not in every file that includes it.
namespace zorel8z::model::configfile {

const QString kExtension = QStringLiteral("c8z");
const QString kDefaultName = QStringLiteral("conf");
const QString kFilter = QStringLiteral("Файли конфігурації ППК \"Зорел-8Z\" (*.c8z)");

} // namespace zorel8z::model::configfile
