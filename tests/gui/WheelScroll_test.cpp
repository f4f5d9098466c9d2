// The wheel scrolls, it does not edit. On a screen where the pages scroll (1366 × 768 at 150 %) the
// wheel turned over any drop-down or spin box that the installer has not clicked or tabbed into
// scrolls the page and changes nothing; once the control has the focus, the wheel changes it.
//
// The offscreen platform takes its screen at start-up only, so the test runs itself again in a
// process of its own with that screen. The wheel comes as the window system delivers it: to the
// window, at a point, and Qt finds the control under it.
#include "gui/GuiSupport.h"

#include "Application.h"
#include "TfrmMain.h"
#include "support/FakeSerialPort.h"

#include <QAbstractSpinBox>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

using namespace zorel8z;

namespace {

const char* const kRunVariable = "ZOREL_TEST_WHEEL_RUN";

// One notch of the wheel towards the user, over the middle of `over`.
void wheel(QWidget* over) {
    QWidget* top = over->window();
    const QPoint at = over->rect().center();
    QWheelEvent event(QPointF(over->mapTo(top, at)), QPointF(over->mapToGlobal(at)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered as the window system delivers it (sendEvent would make it a program's own event,
    // which Qt hands to the control under the point and no further).
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(top->windowHandle(), &event);
    QApplication::processEvents();
}

QString valueOf(const QWidget* control) {
    if (const auto* box = qobject_cast<const QComboBox*>(control))
        return QString::number(box->currentIndex()) + QLatin1Char('|') + box->currentText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->text();
    return QString();
}

std::vector<QWidget*> valueControls(QWidget* within) {
    std::vector<QWidget*> out;
    for (QWidget* w : within->findChildren<QWidget*>())
        if (w->isVisible() && (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)))
            out.push_back(w);
    return out;
}

int innerPageOf(QTabWidget* tabs, QWidget* control) {
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(control))
            return i;
    ADD_FAILURE() << control->objectName().toStdString() << " is on no page of "
                  << tabs->objectName().toStdString();
    return 0;
}

struct Values {
    explicit Values(QWidget& window) {
        for (QWidget* w : valueControls(&window))
            texts << w->objectName() + QLatin1Char('=') + valueOf(w);
    }
    QStringList texts;
};

void checkWheelOnThisScreen() {
    static QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    static int argc = 1;
    static char name[] = "wheel";
    static char* argv[] = {name, nullptr};
    gui::Application app(argc, argv);
    gui::Application::useProgramFont();

    test::TestShell shell;
    gui::WindowOptions options;
    options.shell = &shell;
    auto panel = std::make_unique<test::FakeSerialPort>();
    panel->ports = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")};
    auto reader = std::make_unique<test::FakeSerialPort>();
    reader->ports = panel->ports;
    options.panelPort = std::move(panel);
    options.readerPort = std::move(reader);
    gui::TfrmMain window(std::move(options));
    ASSERT_TRUE(test::showAndWaitForPorts(window));
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    auto* pages = test::find<QTabWidget>(window, "pcConf");

    int scrolled = 0;
    for (const bool remoteMode : {false, true}) {
        if (remoteMode) {
            auto* remote = test::find<QRadioButton>(window, "rbtn_Remote");
            QTest::mouseClick(remote, Qt::LeftButton, {}, QPoint(8, remote->height() / 2));
            ASSERT_EQ(window.state().mode, rules::Mode::Remote);
        }
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i))
                continue;
            test::clickTab(pages, i);
            auto* area = qobject_cast<QScrollArea*>(pages->currentWidget());
            ASSERT_NE(area, nullptr);
            // Every inner page of the page (the parameters have some), each chosen by its tab.
            auto* inner = area->widget()->findChild<QTabWidget*>();
            for (int j = 0; j < (inner ? inner->count() : 1); ++j) {
                if (inner) {
                    area->ensureWidgetVisible(inner->tabBar(), 0, 0);
                    test::clickTab(inner, j);
                }
                // The page's controls and those around the pages: the port list, the station's address.
                std::vector<QWidget*> controls = valueControls(area->widget());
                for (QWidget* w : valueControls(window.centralWidget()))
                    if (!area->isAncestorOf(w))
                        controls.push_back(w);
                for (QWidget* control : controls) {
                    SCOPED_TRACE(control->objectName().toStdString() +
                                 (remoteMode ? " (Internet)" : " (USB)"));
                    // Nothing has the focus that the wheel could act on.
                    window.setFocus();
                    area->verticalScrollBar()->setValue(0);
                    if (area->isAncestorOf(control))
                        area->ensureWidgetVisible(control, 0, 0);
                    QApplication::processEvents();
                    const Values before(window);
                    const model::PanelConfig cfg = window.config();
                    const int top = area->verticalScrollBar()->value();
                    wheel(control);
                    EXPECT_EQ(Values(window).texts, before.texts);
                    EXPECT_TRUE(window.config() == cfg);
                    EXPECT_FALSE(control->hasFocus());
                    EXPECT_TRUE(shell.messages.empty()) << shell.texts().join(QLatin1Char('|')).toStdString();
                    // Over a page that can scroll further, the page scrolls.
                    if (area->isAncestorOf(control) && top < area->verticalScrollBar()->maximum()) {
                        EXPECT_GT(area->verticalScrollBar()->value(), top);
                        ++scrolled;
                    }
                }
            }
        }
    }
    // The screen is low enough for the zones page to scroll: the check above was not empty.
    EXPECT_GT(scrolled, 0);

    // Once the installer has clicked into a control, the wheel changes it.
    auto* local = test::find<QRadioButton>(window, "rbtn_Local");
    QTest::mouseClick(local, Qt::LeftButton, {}, QPoint(8, local->height() / 2));
    test::clickTab(pages, int(rules::Page::Params));
    auto* area = qobject_cast<QScrollArea*>(pages->currentWidget());
    auto* inner = test::find<QTabWidget>(window, "pcParams");
    auto* delay = test::find<QSpinBox>(window, "sePPKDelayTime");
    area->ensureWidgetVisible(inner->tabBar(), 0, 0);
    test::clickTab(inner, innerPageOf(inner, delay));
    ASSERT_TRUE(delay->isVisible());
    area->ensureWidgetVisible(delay, 0, 0);
    QApplication::processEvents();
    QTest::mouseClick(delay, Qt::LeftButton, {}, QPoint(6, delay->height() / 2));
    ASSERT_TRUE(delay->hasFocus());
    const int delayBefore = window.config().timeDelay;
    wheel(delay);
    EXPECT_NE(window.config().timeDelay, delayBefore);
    EXPECT_EQ(delay->value(), window.config().timeDelay);

    // A drop-down reached with Tab from a field beside it: the wheel picks the next item.
    auto* invert = test::find<QComboBox>(window, "cbUKinvert");
    auto* workTime = test::find<QSpinBox>(window, "seUKworkTime");
    area->ensureWidgetVisible(inner->tabBar(), 0, 0);
    test::clickTab(inner, innerPageOf(inner, invert));
    ASSERT_TRUE(invert->isVisible());
    area->ensureWidgetVisible(workTime, 0, 0);
    QApplication::processEvents();
    QTest::mouseClick(workTime, Qt::LeftButton, {}, QPoint(6, workTime->height() / 2));
    for (int presses = 0; presses < 10 && !invert->hasFocus(); ++presses)
        test::pressKey(Qt::Key_Tab);
    ASSERT_TRUE(invert->hasFocus());
    const int invertBefore = window.config().UKinvert;
    wheel(invert);
    EXPECT_NE(window.config().UKinvert, invertBefore);
    EXPECT_EQ(invert->currentIndex(), window.config().UKinvert);
    window.close();
}

} // namespace

TEST(WheelRun, OnTheLowScreen) {
    if (qgetenv(kRunVariable).isEmpty())
        GTEST_SKIP() << "run by Wheel.ScrollsThePageAndEditsOnlyAFocusedControl in a process of its own";
    checkWheelOnThisScreen();
}

TEST(Wheel, ScrollsThePageAndEditsOnlyAFocusedControl) {
    test::guiApp();
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kRunVariable), QStringLiteral("1"));
    const test::ScreenRun run =
        test::runOnScreen(1366, 768, QStringLiteral("1.5"), QStringLiteral("WheelRun.*"), env);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
}
