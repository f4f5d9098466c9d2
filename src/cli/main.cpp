// zorel8z: the configurator's command-line tool, for tooling, scripts and tests.

#include "book/Book.h"
#include "cli/Commands.h"
#include "cli/Shared.h"
#include "common/Logging.h"
#include "platform/DataFolder.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv) {
    zorel8z::useMessagePattern();
    QCoreApplication app(argc, argv);
    // The window's name: both keep their archive and journal in the same data folder.
    QCoreApplication::setApplicationName(zorel8z::kDataAppName);
    zorel8z::book::loadDriversEarly();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const int code = zorel8z::cli::run(args);
    // The book's connection goes while Qt's SQL drivers are still there.
    zorel8z::cli::bookRecorder().close();
    return code;
}
