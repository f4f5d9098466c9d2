#pragma once

#include "book/Book.h"
#include "common/Ui.h"
#include "model/PanelConfig.h"
#include "rules/EditorState.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace zorel8z::gui {

namespace texts {
extern const QString kBookTitle;
extern const QString kBookAt;
extern const QString kNoGroup;
extern const QString kRemoveSiteAsk;
extern const QString kApproved;
extern const QString kChangedFields;
extern const QString kPasswordKept;
extern const QString kPasswordNotKept;
extern const QString kNoTemplates;
} // namespace texts

// The panel book: the sites by group, found as the installer types; the chosen site's fields, saved
// against the revision they were loaded at (its remote-configuration password kept only when asked);
// its history newest first, and what can be done with an entry's configuration; several sites chosen
// at once, read or given a template through the station. The window does what reaches it (open,
// compare, restore pages, the book's settings, the jobs); the book's own changes are made here. No
// password or key code is ever shown.
class BookDialog : public QDialog {
    Q_OBJECT
  public:
    // What the dialog asks of the window.
    struct Window {
        Ui& ui;
        // The panel number of the window's network page: a new site's number to start from.
        std::function<int()> panelNumber;
        // Whether a configuration may be opened into the window now (over USB only).
        std::function<bool()> filesOffered;
        // Whether the window works through the station: a site may then be taken into its fields.
        std::function<bool()> remoteMode;
    };
    // A job over the chosen sites: a read, or a template written (or only tried).
    struct JobRequest {
        std::vector<int> panels;
        std::optional<book::Template> change;
        bool dryRun = false;
    };
    BookDialog(book::Book& book, Window window, QWidget* parent = nullptr);

    // The book may have changed behind the dialog (an operation was recorded): the sites and the
    // chosen site's history are shown again, the fields being edited are left alone.
    void reload();
    // The window records into another book now: the dialog shows that one.
    void setBook(book::Book& book);
    // The sites chosen in the list, in its order.
    std::vector<int> chosenSites() const;

  signals:
    void openAsked(const zorel8z::book::Entry& entry, const zorel8z::model::PanelConfig& config);
    void compareAsked(const zorel8z::book::Entry& entry, const zorel8z::model::PanelConfig& config);
    void restoreAsked(const zorel8z::book::Entry& entry, const zorel8z::model::PanelConfig& config,
                      const std::vector<zorel8z::rules::Page>& pages);
    void settingsAsked();
    void jobAsked(const zorel8z::gui::BookDialog::JobRequest& request);
    // The site's number and stored password into the window's station fields.
    void takeSiteAsked(int panel);

  private:
    void buildSites(QBoxLayout* layout);
    void buildHistory(QBoxLayout* layout);
    // The sites the search finds, by group; `select` is chosen again when listed.
    void fillSites(std::optional<int> select);
    void siteChosen(QTreeWidgetItem* item);
    // Shows the site as the book has it now (and forgets it when the book no longer has it).
    void loadSite(int panel);
    void clearSite();
    void fillHistory();
    void refreshButtons();
    void onSave();
    void onAdd();
    void onRemove();
    void onApplyTemplateChosen();
    // The password field and its box as the book has them: empty, ticked when one is kept.
    void showPassword(bool kept);
    // The chosen entry, and its configuration (a warning when it does not read).
    const book::Entry* chosenEntry() const;
    bool entryConfig(const book::Entry& entry, model::PanelConfig& config);
    void onOpen();
    void onCompare();
    void onRestore();
    void onApprove();
    void onSaveNote();
    void warn(const QString& text);

    book::Book* m_book;
    Window m_window;
    // The site whose fields are shown, with the revision they were loaded at; none while a new site
    // is being entered (`m_adding`) or nothing is chosen.
    std::optional<int> m_panel;
    int m_revision = 0;
    bool m_adding = false;
    std::vector<book::Entry> m_history;
    bool m_hasPassword = false;

    QLabel* m_location = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QLineEdit* m_search = nullptr;
    QTreeWidget* m_sites = nullptr;
    QSpinBox* m_number = nullptr;
    QLineEdit* m_serial = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_contact = nullptr;
    QLineEdit* m_group = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_keepPassword = nullptr;
    QLabel* m_passwordState = nullptr;
    QPushButton* m_toWindowButton = nullptr;
    QPushButton* m_readChosenButton = nullptr;
    QPushButton* m_templateChosenButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QTreeWidget* m_historyTree = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_compareButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_approveButton = nullptr;
    QLineEdit* m_note = nullptr;
    QPushButton* m_noteButton = nullptr;
};

} // namespace zorel8z::gui
