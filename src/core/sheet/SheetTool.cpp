// zorel8z-sheet: draws the configuration sheet for the command-line tool. The sheet lays out text and
// needs fonts, hence QtGui, which would cost every other command of the tool a start of its own; so
// the tool runs this program for its sheet command alone and hands it the configuration as JSON on
// standard input.
//
//   zorel8z-sheet -o OUT.pdf [--with-secrets] [--changed-only] < configuration.json
//
// Exit 0 once the PDF is written; otherwise the reason, in words, on standard error, and 1.

#include "protocol/ConfigJson.h"
#include "sheet/ConfigSheet.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

// A configuration's JSON is a few kilobytes; anything near this is not one.
constexpr qint64 kMaxInput = 1024 * 1024;

int fail(const QString& reason) {
    const QByteArray text = reason.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
#ifndef Q_OS_WIN
    // Without a display the system's platform would fail; Windows' own needs none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QGuiApplication app(argc, argv);
    zorel8z::sheet::SheetOptions options;
    QString out;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int k = 0; k < args.size(); ++k) {
        if (args[k] == QLatin1String("-o") && k + 1 < args.size())
            out = args[++k];
        else if (args[k] == QLatin1String("--with-secrets"))
            options.withSecrets = true;
        else if (args[k] == QLatin1String("--changed-only"))
            options.changedOnly = true;
        else
            return fail(
                QStringLiteral("Використання: zorel8z-sheet -o OUT.pdf [--with-secrets] [--changed-only]"));
    }
    if (out.isEmpty())
        return fail(
            QStringLiteral("Використання: zorel8z-sheet -o OUT.pdf [--with-secrets] [--changed-only]"));

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return fail(input.errorString());
    const QByteArray json = input.read(kMaxInput + 1);
    if (json.size() > kMaxInput)
        return fail(QStringLiteral("Конфігурація на вході завелика"));
    zorel8z::model::PanelConfig cfg;
    QString error;
    if (!zorel8z::model::configFromJson(json, cfg, error))
        return fail(error);
    try {
        if (!zorel8z::sheet::writeSheetPdf(cfg, options, out, &error))
            return fail(error);
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
