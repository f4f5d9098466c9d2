#pragma once

#include "book/Book.h"
#include "common/Ui.h"
#include "model/PanelConfig.h"
#include "rules/EditorState.h"

#include <QDialog>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace zorel8z::gui {

namespace texts {
extern const QString kTemplatesTitle;
extern const QString kTemplateReplaceAsk;
extern const QString kTemplateRemoveAsk;
extern const QString kTemplatePreviewTitle;
extern const QString kTemplateSource;
extern const QString kTemplateAfter;
extern const QString kApply;
} // namespace texts

// The company's templates: the window saved as one (the pages chosen), one applied to the window
// after the installer has seen what it would change, one removed. The window applies; the book's
// own changes are made here.
class TemplatesDialog : public QDialog {
    Q_OBJECT
  public:
    // `window` and `state` are the window's, read when a template is saved or previewed.
    TemplatesDialog(book::Book& book, Ui& ui, const model::PanelConfig& window,
                    const rules::EditorState& state, QWidget* parent = nullptr);

  signals:
    // The installer has seen the change and confirmed it.
    void applyAsked(const zorel8z::book::Template& chosen);

  private:
    void fill(const QString& select);
    QString chosenName() const;
    void refreshButtons();
    void onSave();
    void saveAs(const QString& name, const std::vector<rules::Page>& pages);
    void onApply();
    void onRemove();

    book::Book& m_book;
    Ui& m_ui;
    const model::PanelConfig& m_window;
    const rules::EditorState& m_state;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_removeButton = nullptr;
};

} // namespace zorel8z::gui
