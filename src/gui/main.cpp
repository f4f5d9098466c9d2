// zorel8z-configurator: the installer's window.
#include "Application.h"
#include "SingleInstance.h"
#include "TfrmMain.h"
#include "book/Book.h"
#include "common/Logging.h"
#include "platform/DataFolder.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    zorel8z::useMessagePattern();
    zorel8z::gui::Application app(argc, argv);
    // The same name as the tool's: both keep the archive and the journal in one data folder.
    QApplication::setApplicationName(zorel8z::kDataAppName);
    zorel8z::book::loadDriversEarly();
    QApplication::setApplicationDisplayName(zorel8z::gui::texts::kCaption);

    QCommandLineParser parser;
    parser.setApplicationDescription(zorel8z::gui::texts::kCaption);
    parser.addHelpOption();
    const QCommandLineOption extraPort(
        QStringLiteral("extra-port"),
        QStringLiteral("Додати шлях пристрою до обох списків портів (можна повторювати)."),
        QStringLiteral("PATH"));
    parser.addOption(extraPort);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Файл конфігурації (*.c8z), який відкрити."),
                                 QStringLiteral("[FILE]"));
    parser.process(app);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        parser.showHelp(2);
    const QString file = files.isEmpty() ? QString() : zorel8z::gui::localFileArgument(files.first());

    // A second copy only brings the first to the front, and hands it the file it was given.
    zorel8z::gui::SingleInstance guard;
    if (!guard.claim(zorel8z::gui::SingleInstance::Listen::Later, file))
        return 0;

    zorel8z::gui::Application::useProgramFont();

    zorel8z::gui::WindowOptions options;
    options.extraPorts = parser.values(extraPort);
    zorel8z::gui::TfrmMain window(std::move(options));
    QObject::connect(&guard, &zorel8z::gui::SingleInstance::activationRequested, &window, [&window] {
        if (window.isMinimized())
            window.showNormal();
        window.raise();
        window.activateWindow();
    });
    QObject::connect(&guard, &zorel8z::gui::SingleInstance::openRequested, &window,
                     &zorel8z::gui::TfrmMain::openFromDesktop);
    // Other copies knock once the window is up; until then they wait. The file the program was
    // started with opens then too, so that its messages come over a window the user can see.
    QObject::connect(&window, &zorel8z::gui::TfrmMain::firstPainted, &guard, [&guard, &window, file] {
        guard.listen();
        if (!file.isEmpty())
            window.openFromDesktop(file);
    });
    // The window fits itself to its screen and places itself inside it as it is first shown.
    window.show();
    return app.exec();
}
