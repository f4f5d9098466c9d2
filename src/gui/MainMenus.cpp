/*
 * Builds the main window's six menus into the given menu bar, storing each menu and action in the
 * struct's fields. Each item gets an icon where one is set and an object name, and some get a
 * keyboard shortcut. No action is connected here; the window wires their signals. Save As starts
 * disabled, the two link modes and the verify item are checkable, and a fixed set of actions gets
 * window-wide shortcuts.
 */
#include "MainMenus.h"

#include "Artwork.h"
#include "PageSupport.h"

#include "rules/RemoteMode.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace zorel8z::gui {

using pages::named;
using rules::Page;

// `bar` must be non-null. Each menu is created by bar->addMenu, and each action by its menu's
// addAction, so Qt's parent tree owns them and the fields only point at them.
MainMenus::MainMenus(QMenuBar* bar) {
    fileMenu = named(bar->addMenu(QStringLiteral("Файл")), QStringLiteral("N1"));
    openAction = fileMenu->addAction(art::glyph(art::Glyph::Open), QStringLiteral("Відкрити"));
    openAction->setObjectName(QStringLiteral("miOpen"));
    openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    saveAsAction = fileMenu->addAction(art::glyph(art::Glyph::Save), QStringLiteral("Зберегти як..."));
    saveAsAction->setObjectName(QStringLiteral("miSaveAs"));
    saveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Save As starts disabled; nothing in this constructor enables it.
    saveAsAction->setEnabled(false);
    archiveAction = fileMenu->addAction(art::glyph(art::Glyph::Open), texts::kMenuArchive);
    archiveAction->setObjectName(QStringLiteral("miArchive"));
    // The separators get object names as well, so they can be found by name like the items.
    fileMenu->addSeparator()->setObjectName(QStringLiteral("miBookSeparator"));
    bookAction = fileMenu->addAction(texts::kMenuBook);
    bookAction->setObjectName(QStringLiteral("miBook"));
    templatesAction = fileMenu->addAction(texts::kMenuTemplates);
    templatesAction->setObjectName(QStringLiteral("miTemplates"));
    bookSettingsAction = fileMenu->addAction(texts::kMenuBookSettings);
    bookSettingsAction->setObjectName(QStringLiteral("miBookSettings"));
    fileMenu->addSeparator()->setObjectName(QStringLiteral("miCsvSeparator"));
    usersCsvExportAction = fileMenu->addAction(art::glyph(art::Glyph::Export), texts::kMenuUsersCsvExport);
    usersCsvExportAction->setObjectName(QStringLiteral("miUsersCsvExport"));
    usersCsvImportAction = fileMenu->addAction(art::glyph(art::Glyph::Open), texts::kMenuUsersCsvImport);
    usersCsvImportAction->setObjectName(QStringLiteral("miUsersCsvImport"));
    keysCsvExportAction = fileMenu->addAction(art::glyph(art::Glyph::Export), texts::kMenuKeysCsvExport);
    keysCsvExportAction->setObjectName(QStringLiteral("miKeysCsvExport"));
    keysCsvImportAction = fileMenu->addAction(art::glyph(art::Glyph::Open), texts::kMenuKeysCsvImport);
    keysCsvImportAction->setObjectName(QStringLiteral("miKeysCsvImport"));
    fileMenu->addSeparator()->setObjectName(QStringLiteral("N6"));
    exitAction = fileMenu->addAction(art::glyph(art::Glyph::Exit), QStringLiteral("Вихід"));
    exitAction->setObjectName(QStringLiteral("N2"));

    linkMenu = named(bar->addMenu(QStringLiteral("Зв'язок")), QStringLiteral("N9"));
    usbModeAction = linkMenu->addAction(art::glyph(art::Glyph::Usb), QStringLiteral("USB/COM порт"));
    usbModeAction->setObjectName(QStringLiteral("USBCOM1"));
    // Both link modes are checkable, but no QActionGroup is made here, so this code does not make
    // them exclusive.
    usbModeAction->setCheckable(true);
    internetModeAction = linkMenu->addAction(art::glyph(art::Glyph::Internet), QStringLiteral("Internet"));
    internetModeAction->setObjectName(QStringLiteral("Internet1"));
    internetModeAction->setCheckable(true);
    linkMenu->addSeparator()->setObjectName(QStringLiteral("N3"));
    readAction = linkMenu->addAction(art::glyph(art::Glyph::Read), QStringLiteral("Читати конфігурацію"));
    readAction->setObjectName(QStringLiteral("N4"));
    readAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    writeAction = linkMenu->addAction(art::glyph(art::Glyph::Write), QStringLiteral("Записати конфігурацію"));
    writeAction->setObjectName(QStringLiteral("N5"));
    writeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    linkMenu->addSeparator();
    verifyAction = linkMenu->addAction(texts::kMenuVerify);
    verifyAction->setObjectName(QStringLiteral("miVerify"));
    // Checkable: its checked state is the setting itself, not a command.
    verifyAction->setCheckable(true);
    checkAction = linkMenu->addAction(texts::kMenuCheck);
    checkAction->setObjectName(QStringLiteral("miCheck"));

    navigationMenu = named(bar->addMenu(QStringLiteral("Навігація")), QStringLiteral("N10"));
    // The page loop pairs i with Page(i), the key keys[i] and the object name "N1" followed by
    // i+1. For example, i=0 gives Page(0)'s caption, F1 and "N11".
    const Qt::Key keys[4] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4};
    for (int i = 0; i < 4; ++i) {
        pageActions[i] =
            navigationMenu->addAction(art::glyph(art::Glyph::Page), remote::pageCaption(Page(i)));
        pageActions[i]->setObjectName(QStringLiteral("N1%1").arg(i + 1));
        pageActions[i]->setShortcut(QKeySequence(keys[i]));
    }

    exportMenu = named(bar->addMenu(QStringLiteral("Експорт")), QStringLiteral("N15"));
    // Both Export items use the same Export glyph.
    exportConfAction =
        exportMenu->addAction(art::glyph(art::Glyph::Export), QStringLiteral("Експортувати в *.conf"));
    exportConfAction->setObjectName(QStringLiteral("conf1"));
    sheetAction = exportMenu->addAction(art::glyph(art::Glyph::Export), texts::kMenuSheet);
    sheetAction->setObjectName(QStringLiteral("miSheet"));

    // The Compare menu's caption comes from the shared texts; the three items compare against a
    // panel, a file and an archive.
    compareMenu = named(bar->addMenu(texts::kMenuCompare), QStringLiteral("miCompare"));
    comparePanelAction = compareMenu->addAction(art::glyph(art::Glyph::Read), texts::kMenuComparePanel);
    comparePanelAction->setObjectName(QStringLiteral("miComparePanel"));
    compareFileAction = compareMenu->addAction(art::glyph(art::Glyph::Open), texts::kMenuCompareFile);
    compareFileAction->setObjectName(QStringLiteral("miCompareFile"));
    compareArchiveAction = compareMenu->addAction(art::glyph(art::Glyph::Open), texts::kMenuCompareArchive);
    compareArchiveAction->setObjectName(QStringLiteral("miCompareArchive"));

    helpMenu = named(bar->addMenu(QStringLiteral("Допомога")), QStringLiteral("N7"));
    manualAction = helpMenu->addAction(art::glyph(art::Glyph::Help), QStringLiteral("Файл справки"));
    manualAction->setObjectName(QStringLiteral("N8"));
    manualAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    journalAction = helpMenu->addAction(texts::kMenuJournal);
    journalAction->setObjectName(QStringLiteral("miJournal"));

    // The shortcuts work wherever the focus is in the window, also while the buttons are disabled.
    for (QAction* a : {openAction, saveAsAction, readAction, writeAction, pageActions[0], pageActions[1],
                       pageActions[2], pageActions[3], manualAction})
        a->setShortcutContext(Qt::WindowShortcut);
}

} // namespace zorel8z::gui

// The texts declared in MainMenus.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

// The menu captions that MainMenus.h declares extern, for use by the menus above and by other code
// that includes the header.
const QString kMenuArchive = QStringLiteral("Відкрити з архіву…");
const QString kMenuCompare = QStringLiteral("Порівняти…");
const QString kMenuComparePanel = QStringLiteral("З ППК");
const QString kMenuCompareFile = QStringLiteral("З файлом…");
const QString kMenuCompareArchive = QStringLiteral("З архівом…");
const QString kMenuVerify = QStringLiteral("Перевіряти після запису");
const QString kMenuCheck = QStringLiteral("Перевірити з'єднання");
const QString kMenuSheet = QStringLiteral("Паспорт конфігурації (PDF)…");
const QString kMenuJournal = QStringLiteral("Журнал");
const QString kMenuBook = QStringLiteral("Книга об'єктів…");
const QString kMenuBookSettings = QStringLiteral("Налаштування книги…");
const QString kMenuTemplates = QStringLiteral("Шаблони…");
const QString kMenuUsersCsvExport = QStringLiteral("Користувачі в CSV…");
const QString kMenuUsersCsvImport = QStringLiteral("Користувачі з CSV…");
const QString kMenuKeysCsvExport = QStringLiteral("Коди ключів у CSV…");
const QString kMenuKeysCsvImport = QStringLiteral("Коди ключів з CSV…");

} // namespace zorel8z::gui::texts
