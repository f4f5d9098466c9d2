// Qt's own dialogs speak Ukrainian too: the open dialog as the program shows it through the desktop
// shell. (Ukrainian keeps "OK" on a message box's button.)
#include "gui/GuiSupport.h"

#include "Settings.h"
#include "Shell.h"
#include "common/SystemErrors.h"
#include "platform/FileAccess.h"
#include "rules/RulesSupport.h"
#include "sim/StationSim.h"
#include "support/FakeSerialPort.h"
#include "transport/CurlErrors.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zorel8z;

namespace {

// The system speaks English: the program still speaks Ukrainian. Set before the one application of
// this test program is made, which is when the program reads the system's locale.
gui::Application& englishSystemApp() {
    qputenv("LANG", "en_US.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_TIME");
    qunsetenv("LC_NUMERIC");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    return test::guiApp();
}

// Runs `look` on the modal dialog once it is up, then closes it the way a user cancels.
void whileModal(const std::function<void(QWidget*)>& look) {
    QTimer::singleShot(0, [look] {
        QWidget* dialog = nullptr;
        test::waitFor([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }, 10000);
        ASSERT_NE(dialog, nullptr) << "no dialog appeared";
        look(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
}

QStringList buttonTexts(QWidget* dialog) {
    QStringList texts;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->isVisible())
            texts << b->text().remove(QLatin1Char('&'));
    return texts;
}

} // namespace

TEST(Translations, TheOpenDialogIsInUkrainian) {
    englishSystemApp();
    gui::DesktopShell shell;
    QString lookIn;
    QStringList buttons;
    whileModal([&](QWidget* dialog) {
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
        if (label)
            lookIn = label->text();
        buttons = buttonTexts(dialog);
    });
    EXPECT_TRUE(shell.askOpenPath(QStringLiteral("Файли конфігурації (*.c8z)")).isEmpty());
    EXPECT_EQ(lookIn, QStringLiteral("Перегляд в:"));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Відкрити"))) << buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Скасувати")))
        << buttons.join(QLatin1Char('|')).toStdString();
}

// Sizes, types and dates of the files in Qt's own dialog, as the program's locale gives them.
TEST(Translations, TheFilesInTheDialogAreDescribedInUkrainian) {
    englishSystemApp();
    // The system's environment is left as it was, for the programs started from the window.
    EXPECT_EQ(qgetenv("LANG"), QByteArray("en_US.UTF-8"));
    EXPECT_TRUE(qgetenv("LC_ALL").isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("об'єкт.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1500, 'a'));
    file.close();
    {
        QSettings store(gui::settings::kOrganisation, gui::settings::kApplication);
        store.setValue(QStringLiteral("LastFolder/txt"), dir.path());
    }
    const QLocale ukrainian(QLocale::Ukrainian, QLocale::Ukraine);
    QStringList row;
    whileModal([&](QWidget* dialog) {
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        test::waitFor(
            [&] {
                return model->index(path).isValid() &&
                       !model->data(model->index(path, 3)).toString().isEmpty();
            },
            10000);
        for (int column = 0; column < 4; ++column)
            row << model->data(model->index(path, column)).toString();
    });
    gui::DesktopShell shell;
    EXPECT_TRUE(shell.askOpenPath(QStringLiteral("Текст (*.txt)")).isEmpty());
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[1], ukrainian.formattedDataSize(1500)) << row[1].toStdString();
    EXPECT_TRUE(row[1].contains(QLatin1Char(','))) << row[1].toStdString();
    EXPECT_EQ(row[2], QStringLiteral("звичайний текстовий документ")) << row[2].toStdString();
    EXPECT_EQ(row[3], ukrainian.toString(QFileInfo(path).lastModified(), QLocale::ShortFormat))
        << row[3].toStdString();
}

// Each kind of file opens where the installer last took one of its kind from, also after a restart;
// never in whatever folder the program was started from.
TEST(Translations, EachKindOfFileOpensWhereItWasLastTaken) {
    englishSystemApp();
    {
        QSettings store(gui::settings::kOrganisation, gui::settings::kApplication);
        store.remove(QStringLiteral("LastFolder"));
    }
    QTemporaryDir started;
    QTemporaryDir chosen;
    ASSERT_TRUE(started.isValid() && chosen.isValid());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(started.path());
    const QString config = chosen.filePath(QStringLiteral("site.c8z"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString configs = QStringLiteral("Файли конфігурації ППК \"Зорел-8Z\" (*.c8z)");
    const QString exports = QStringLiteral("conf (*.conf)");

    // Where a dialog opens, and what the installer does there.
    auto openedIn = [](const std::function<QString()>& ask, const QString& type) {
        QString folder;
        QTimer::singleShot(0, [&folder, type] {
            QFileDialog* dialog = nullptr;
            test::waitFor(
                [&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); },
                10000);
            ASSERT_NE(dialog, nullptr);
            folder = QDir(dialog->directory()).canonicalPath();
            if (type.isEmpty()) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // The path pasted in whole: typed, it would bring up the dialog's completion list.
            name->setFocus();
            name->setText(type);
            QTest::keyClick(name, Qt::Key_Return);
        });
        const QString answer = ask();
        return std::make_pair(folder, answer);
    };
    {
        gui::DesktopShell shell;
        const auto first = openedIn([&] { return shell.askOpenPath(configs); }, config);
        EXPECT_NE(first.first, QDir(started.path()).canonicalPath());
        EXPECT_EQ(first.second, config);
        const auto again = openedIn([&] { return shell.askOpenPath(configs); }, QString());
        EXPECT_EQ(again.first, QDir(chosen.path()).canonicalPath());
        // Another kind keeps its own folder.
        const auto other = openedIn([&] { return shell.askExportPath(exports); }, QString());
        EXPECT_NE(other.first, QDir(chosen.path()).canonicalPath());
        EXPECT_NE(other.first, QDir(started.path()).canonicalPath());
    }
    gui::DesktopShell restarted;
    const auto save = openedIn(
        [&] { return restarted.askSavePath(configs, QStringLiteral("conf"), QStringLiteral("c8z")); },
        QString());
    EXPECT_EQ(save.first, QDir(chosen.path()).canonicalPath());
    QDir::setCurrent(previous);
}

// Where a station cannot be reached, or a file cannot be saved, the window says why in its own
// Ukrainian words, though the system speaks English: the connection check's failing step and the
// save's message.
TEST(Translations, LinkAndFileFailuresAreToldInUkrainian) {
    englishSystemApp();
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    // A port nobody listens on.
    int closedPort = 0;
    {
        sim::StationSim gone;
        ASSERT_TRUE(gone.start()) << gone.errorString().toStdString();
        closedPort = gone.port();
    }
    sim::StationFaults dropping;
    dropping.closeConnection = true;
    sim::StationSim dropper;
    dropper.setFaults(dropping);
    ASSERT_TRUE(dropper.start()) << dropper.errorString().toStdString();
    sim::StationFaults slow;
    slow.slowMs = 15000;
    sim::StationSim sleeper;
    sleeper.setFaults(slow);
    ASSERT_TRUE(sleeper.start()) << sleeper.errorString().toStdString();
    const auto address = [](int port) { return QStringLiteral("127.0.0.1:%1").arg(port); };
    const struct {
        const char* name;
        int port;
        QString says;
    } stations[] = {
        {"refused", closedPort, remote::msg::kConnectRefused.arg(address(closedPort))},
        {"dropped", dropper.port(), remote::msg::kGotNothing.arg(address(dropper.port()))},
        {"silent", sleeper.port(),
         remote::msg::kRequestTimedOut.arg(address(sleeper.port()), QStringLiteral("10"))},
    };

    test::TestShell shell;
    gui::WindowOptions options;
    options.shell = &shell;
    options.panelPort = std::make_unique<test::FakeSerialPort>();
    options.readerPort = std::make_unique<test::FakeSerialPort>();
    gui::TfrmMain window(std::move(options));
    ASSERT_TRUE(test::showAndWaitForPorts(window));
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    auto* remote = test::find<QRadioButton>(window, "rbtn_Remote");
    QTest::mouseClick(remote, Qt::LeftButton, {}, QPoint(8, remote->height() / 2));
    test::typeInto(test::find<QLineEdit>(window, "meRemoteServerIP"), QStringLiteral("127000000001"));
    for (const auto& station : stations) {
        SCOPED_TRACE(station.name);
        test::typeInto(test::find<QSpinBox>(window, "seRemoteServerPort"), QString::number(station.port));
        QMenu* links = test::find<QMenu>(window, "N9");
        QTest::mouseClick(window.menuBar(), Qt::LeftButton, {},
                          window.menuBar()->actionGeometry(links->menuAction()).center());
        ASSERT_TRUE(test::waitFor([links] { return links->isVisible(); }, 5000));
        QTest::mouseClick(
            links, Qt::LeftButton, {},
            links->actionGeometry(window.findChild<QAction*>(QStringLiteral("miCheck"))).center());
        QDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitFor([&] {
            dialog = window.findChild<QDialog*>(QStringLiteral("dlgCheck"));
            return dialog && dialog->isVisible();
        }));
        auto* verdict = test::find<QLabel>(*dialog, "lblVerdict");
        ASSERT_TRUE(
            test::waitFor([&] { return !verdict->text().startsWith(QStringLiteral("Перевірка триває…")); }));
        auto* details = test::find<QPlainTextEdit>(*dialog, "edDetails");
        // The failing step, whole, where it can be read and copied.
        EXPECT_TRUE(details->toPlainText().contains(station.says)) << details->toPlainText().toStdString();
        EXPECT_TRUE(verdict->text().contains(station.says)) << verdict->text().toStdString();
        QPointer<QDialog> alive(dialog);
        QTest::mouseClick(test::find<QPushButton>(*dialog, "btnClose"), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return !alive; }));
    }

    // A save into a folder that is a file, and over a folder.
    auto* local = test::find<QRadioButton>(window, "rbtn_Local");
    QTest::mouseClick(local, Qt::LeftButton, {}, QPoint(8, local->height() / 2));
    window.config() = test::rules::validConfig();
    window.fillAll();
    QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("file"));
    QFile made(plainFile);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    const struct {
        QString path;
        QString says;
    } saves[] = {
        {plainFile + QStringLiteral("/conf.c8z"), systemErrorText(ENOTDIR)},
        {dir.path(), model::files::kNotRegularFile},
    };
    for (const auto& save : saves) {
        shell.messages.clear();
        shell.savePath = save.path;
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        test::pressKey(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(test::waitFor([&] { return !shell.messages.empty(); }, 5000)) << save.path.toStdString();
        EXPECT_EQ(shell.texts(), QStringList{QStringLiteral("Не вдалося зберегти файл\r\n") + save.says})
            << save.path.toStdString();
    }
}
