/*
 * Manages the templates the book keeps: saves the window's configuration as a named template,
 * previews one before applying it, and removes one. fill() rebuilds the list from the book after
 * every change and reselects a row by name. refreshButtons() enables Apply and Remove only while a
 * row is current. Saving and removing change the book here and report failures through the Ui.
 * Applying only emits applyAsked after the installer accepts the comparison, and leaves the change
 * to the receiver. Child dialogs open with open(), so each next step runs in a connected lambda.
 */
#include "TemplatesDialog.h"

#include "CompareDialog.h"
#include "DialogSupport.h"
#include "PageChoiceDialog.h"

#include "rules/ConfigCompare.h"
#include "rules/RemoteMode.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zorel8z::gui {

// Keeps references, not copies: book, ui, window and state must outlive the dialog, and saves and
// previews see the window as it is at that moment.
TemplatesDialog::TemplatesDialog(book::Book& book, Ui& ui, const model::PanelConfig& window,
                                 const rules::EditorState& state, QWidget* parent)
    : QDialog(parent), m_book(book), m_ui(ui), m_window(window), m_state(state) {
    dialogs::setUp(this, QStringLiteral("dlgTemplates"), texts::kTemplatesTitle);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("tvTemplates"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Назва"), QStringLiteral("Сторінки"), QStringLiteral("Змінено")});
    layout->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    m_saveButton =
        dialogs::button(QStringLiteral("btnTemplateSave"), QStringLiteral("Зберегти вікно як шаблон…"));
    m_applyButton = dialogs::button(QStringLiteral("btnTemplateApply"), texts::kApply + QStringLiteral("…"));
    m_removeButton = dialogs::button(QStringLiteral("btnTemplateRemove"), texts::kRemove);
    row->addWidget(m_saveButton);
    row->addWidget(m_applyButton);
    row->addWidget(m_removeButton);
    row->addStretch(1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox;
    // Turning off auto-default keeps the close button from becoming the default button when it
    // takes focus.
    dialogs::closeButton(this, buttons)->setAutoDefault(false);
    layout->addWidget(buttons);

    connect(m_list, &QTreeWidget::currentItemChanged, this, &TemplatesDialog::refreshButtons);
    connect(m_saveButton, &QPushButton::clicked, this, &TemplatesDialog::onSave);
    connect(m_applyButton, &QPushButton::clicked, this, &TemplatesDialog::onApply);
    connect(m_removeButton, &QPushButton::clicked, this, &TemplatesDialog::onRemove);
    // An empty name selects no row, so Apply and Remove start disabled.
    fill(QString());
    resize(620, 380);
}

void TemplatesDialog::fill(const QString& select) {
    // Blocking signals keeps clear() and setCurrentItem() from calling refreshButtons() on a
    // half-built list; the call at the end runs it once.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    QTreeWidgetItem* chosen = nullptr;
    for (const book::Template& t : m_book.templates()) {
        QStringList pages;
        for (rules::Page page : t.pages)
            pages << remote::pageCaption(page);
        // Column 0 holds the name that chosenName() reads back. Pages show as captions joined by
        // commas, so two pages read "A, B".
        auto* item = new QTreeWidgetItem(m_list, {t.name, pages.join(QStringLiteral(", ")),
                                                  t.updated.toLocalTime().toString(dialogs::kTimeFormat)});
        // If two entries shared a name, the last match would be the one selected.
        if (t.name == select)
            chosen = item;
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (chosen)
        m_list->setCurrentItem(chosen);
    refreshButtons();
}

QString TemplatesDialog::chosenName() const {
    const QTreeWidgetItem* item = m_list->currentItem();
    return item ? item->text(0) : QString();
}

void TemplatesDialog::refreshButtons() {
    // An empty name counts as nothing chosen.
    const bool chosen = !chosenName().isEmpty();
    m_applyButton->setEnabled(chosen);
    m_removeButton->setEnabled(chosen);
}

void TemplatesDialog::onSave() {
    PageChoiceDialog::Setup setup;
    setup.name = QStringLiteral("dlgTemplateSave");
    setup.title = texts::kTemplateSaveTitle;
    setup.prompt = texts::kTemplatePages;
    setup.acceptText = texts::kSave;
    setup.pages = book::allPages();
    // Every page starts ticked, and the dialog also asks for a name.
    setup.checked = true;
    setup.askName = true;
    auto* dialog = new PageChoiceDialog(setup, this);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QString name = dialog->templateName();
        const std::vector<rules::Page> pages = dialog->chosen();
        // A new name saves at once; an existing one saves only after the installer confirms the
        // replacement.
        if (!m_book.templateNamed(name)) {
            saveAs(name, pages);
            return;
        }
        dialogs::ask(this, texts::kTemplateReplaceAsk.arg(name), texts::kSave,
                     [this, name, pages] { saveAs(name, pages); });
    });
    dialog->open();
}

void TemplatesDialog::saveAs(const QString& name, const std::vector<rules::Page>& pages) {
    // Saves the window's configuration as it is now. On failure a warning is shown, but the list
    // is still rebuilt with that name selected.
    const book::Result result = m_book.saveTemplate(name, pages, m_window);
    if (!result.ok())
        m_ui.showMessage(MsgIcon::Warning, result.message);
    fill(name);
}

void TemplatesDialog::onApply() {
    // The chosen name is looked up again in the book. If the template is gone by now, the
    // installer is warned and the list is refilled without it.
    const std::optional<book::Template> chosen = m_book.templateNamed(chosenName());
    if (!chosen) {
        m_ui.showMessage(MsgIcon::Warning, book::texts::kNoTemplate.arg(chosenName()));
        fill(QString());
        return;
    }
    // The window as the template would leave it, compared with the window as it is.
    model::PanelConfig after = m_window;
    // Applies to the copy only; m_window is read, never changed here.
    book::applyTemplate(after, chosen->config, chosen->pages);
    const CompareDialog::Question question{QStringLiteral("dlgTemplatePreview"), texts::kTemplatePreviewTitle,
                                           texts::kApply};
    auto* preview =
        new CompareDialog(compare::compareConfigs(m_window, after, m_state.mode),
                          texts::kTemplateSource.arg(chosen->name), texts::kTemplateAfter, question, this);
    // The handler gets its own copy, so the template emitted is the one that was previewed.
    const book::Template t = *chosen;
    connect(preview, &QDialog::accepted, this, [this, t] { emit applyAsked(t); });
    preview->open();
}

void TemplatesDialog::onRemove() {
    const QString name = chosenName();
    if (name.isEmpty())
        return;
    // The name is captured at the click, and the template is removed only after the installer
    // confirms.
    dialogs::ask(this, texts::kTemplateRemoveAsk.arg(name), texts::kRemove, [this, name] {
        const book::Result result = m_book.removeTemplate(name);
        if (!result.ok())
            m_ui.showMessage(MsgIcon::Warning, result.message);
        fill(QString());
    });
}

} // namespace zorel8z::gui

// The texts declared in TemplatesDialog.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kTemplatesTitle = QStringLiteral("Шаблони");
// %1 takes the template name through arg().
const QString kTemplateReplaceAsk = QStringLiteral("Шаблон «%1» уже є. Замінити його вікном?");
const QString kTemplateRemoveAsk = QStringLiteral("Видалити шаблон «%1»?");
const QString kTemplatePreviewTitle = QStringLiteral("Застосування шаблону");
const QString kTemplateSource = QStringLiteral("шаблон «%1»");
const QString kTemplateAfter = QStringLiteral("Після застосування");
// The apply button shows this text followed by an ellipsis, and the preview's confirm button shows
// it alone.
const QString kApply = QStringLiteral("Застосувати");

} // namespace zorel8z::gui::texts
