// The configurator's window started as its program starts it, for the start-up bench. Prints "shown"
// once it is ready for the installer: the first paint handled, the port lists filled and the
// single-instance socket listening; with --count it prints the number of widgets of each class
// instead (the plain anchor window is built to match), with --texts the window's fonts and captions
// (which the plain anchor can take on, see plain_window.cpp).
#include "ShownReport.h"

#include "Application.h"
#include "SingleInstance.h"
#include "TfrmMain.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    zorel8z::gui::Application app(argc, argv);
    const bool count = app.arguments().contains(QStringLiteral("--count"));
    const bool texts = app.arguments().contains(QStringLiteral("--texts"));
    zorel8z::gui::SingleInstance guard;
    if (!guard.claim(zorel8z::gui::SingleInstance::Listen::Later))
        return 1;
    zorel8z::gui::Application::useProgramFont();
    zorel8z::gui::TfrmMain window;
    if (texts) {
        bench::printTexts(window);
        return 0;
    }
    auto* ready = new bench::ReadyReport(app, window, 2); // before show(), which may paint at once
    QObject::connect(&window, &zorel8z::gui::TfrmMain::firstPainted, &guard, [&guard, ready] {
        if (guard.listen())
            ready->done();
    });
    QObject::connect(&window, &zorel8z::gui::TfrmMain::portListsReady, ready, [ready, done = false]() mutable {
        if (!done)
            ready->done();
        done = true;
    });
    window.show();
    if (count) {
        bench::printWidgetCounts(window);
        return 0;
    }
    return app.exec();
}
