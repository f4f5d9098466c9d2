/*
 * Declares the menu captions and a struct of pointers to the main window's menus and actions. The
 * constructor sets every field from the given menu bar. The pointed-to objects belong to the bar's
 * Qt object tree, so the pointers are only valid while the bar lives.
 */
#pragma once

#include <QString>
#include <array>

// Forward declarations are enough because the struct holds only pointers.
class QAction;
class QMenu;
class QMenuBar;

namespace zorel8z::gui {

namespace texts {
// Each caption is defined once, in MainMenus.cpp.
extern const QString kMenuArchive;
extern const QString kMenuCompare;
extern const QString kMenuComparePanel;
extern const QString kMenuCompareFile;
extern const QString kMenuCompareArchive;
extern const QString kMenuVerify;
extern const QString kMenuCheck;
extern const QString kMenuSheet;
extern const QString kMenuJournal;
extern const QString kMenuBook;
extern const QString kMenuTemplates;
extern const QString kMenuBookSettings;
extern const QString kMenuUsersCsvExport;
extern const QString kMenuUsersCsvImport;
extern const QString kMenuKeysCsvExport;
extern const QString kMenuKeysCsvImport;
} // namespace texts

// The main window's menus and their items, built into its menu bar. The window connects them.
struct MainMenus {
    explicit MainMenus(QMenuBar* bar);

    // Fields start null and each one is set by the constructor.
    QMenu* fileMenu = nullptr;
    QAction* openAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* archiveAction = nullptr;
    QAction* bookAction = nullptr;
    QAction* templatesAction = nullptr;
    QAction* bookSettingsAction = nullptr;
    QAction* usersCsvExportAction = nullptr;
    QAction* usersCsvImportAction = nullptr;
    QAction* keysCsvExportAction = nullptr;
    QAction* keysCsvImportAction = nullptr;
    QAction* exitAction = nullptr;

    QMenu* linkMenu = nullptr;
    QAction* usbModeAction = nullptr;
    QAction* internetModeAction = nullptr;
    QAction* readAction = nullptr;
    QAction* writeAction = nullptr;
    QAction* verifyAction = nullptr;
    QAction* checkAction = nullptr;

    QMenu* navigationMenu = nullptr;
    // The first four pages, in the tab order.
    std::array<QAction*, 4> pageActions{};

    QMenu* exportMenu = nullptr;
    QAction* exportConfAction = nullptr;
    QAction* sheetAction = nullptr;

    QMenu* compareMenu = nullptr;
    QAction* comparePanelAction = nullptr;
    QAction* compareFileAction = nullptr;
    QAction* compareArchiveAction = nullptr;

    QMenu* helpMenu = nullptr;
    QAction* manualAction = nullptr;
    QAction* journalAction = nullptr;
};

} // namespace zorel8z::gui
