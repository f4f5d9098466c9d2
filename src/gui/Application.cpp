#include "Application.h"
#include "WheelGuard.h"

#include "common/Errors.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <clocale>
#include <exception>
#include <vector>

Q_LOGGING_CATEGORY(lcGui, "zorel8z.gui", QtWarningMsg)

namespace zorel8z::gui {

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// The variables from which Qt takes the system's locale on this kind of system.
constexpr const char* kLocaleVariables[] = {"LC_ALL",      "LC_NUMERIC", "LC_TIME", "LC_MONETARY",
                                            "LC_MESSAGES", "LANG",       "LANGUAGE"};

struct SavedVariable {
    const char* name;
    bool set;
    QByteArray value;
};

std::vector<SavedVariable>& savedLocaleVariables() {
    static std::vector<SavedVariable> saved;
    return saved;
}
#endif

// Before Qt reads the system's locale: Ukrainian. Qt's file dialogs format sizes and dates by the
// system's locale, not by the program's, and read it once, from the environment, as they start.
int& withUkrainianSystemLocale(int& argc) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    auto& saved = savedLocaleVariables();
    saved.clear();
    for (const char* name : kLocaleVariables)
        saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv("LC_ALL", "uk_UA.UTF-8");
    qunsetenv("LANGUAGE");
#endif
    return argc;
}

// Once Qt has read it: the environment as it was, for the C library and the programs started from
// here (the manual's viewer keeps the user's language).
void restoreLocaleEnvironment() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    (void)QLocale::system();
    for (const SavedVariable& v : savedLocaleVariables()) {
        if (v.set)
            qputenv(v.name, v.value);
        else
            qunsetenv(v.name);
    }
    savedLocaleVariables().clear();
    std::setlocale(LC_ALL, "");
#endif
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(withUkrainianSystemLocale(argc), argv) {
    restoreLocaleEnvironment();
    // The program speaks Ukrainian whatever the system's language: numbers, dates and sizes too.
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    loadUkrainianTranslations();
    installEventFilter(new WheelGuard(this));
}

bool Application::loadUkrainianTranslations() {
    // The program speaks Ukrainian whatever the system's language: Qt's own dialogs and buttons too.
    auto* translator = new QTranslator(this);
    if (!translator->load(QStringLiteral("qtbase_uk"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installTranslator(translator);
    return true;
}

void Application::useProgramFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(15);
    setFont(font);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error& e) {
        report(e.text());
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void Application::report(const QString& text) {
    qCDebug(lcGui) << "an error no command caught:" << text;
    if (m_reporter) {
        m_reporter->showMessage(MsgIcon::Error, text);
        return;
    }
    QMessageBox::critical(activeWindow(), applicationDisplayName(), text);
}

} // namespace zorel8z::gui
