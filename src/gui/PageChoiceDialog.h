#pragma once

#include "rules/EditorState.h"

#include <QDialog>
#include <array>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zorel8z::gui {

namespace texts {
extern const QString kRestoreTitle;
extern const QString kRestoreAsk;
extern const QString kRestore;
extern const QString kTemplateSaveTitle;
extern const QString kTemplateName;
extern const QString kTemplatePages;
extern const QString kSave;
} // namespace texts

// One check box per page ("cbPageNetwork" … "cbPageKeys", captioned as the window's tabs), and for
// a template a name ("edTemplateName"). The accepting button ("btnAccept") is offered once a page is
// chosen (and the name is given).
class PageChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    struct Setup {
        QString name;
        QString title;
        QString prompt;
        QString acceptText;
        std::vector<rules::Page> pages; // the pages offered, in the window's order
        bool checked = false;           // whether they start chosen
        bool askName = false;
    };
    explicit PageChoiceDialog(const Setup& setup, QWidget* parent = nullptr);

    // The pages chosen, in the window's order.
    std::vector<rules::Page> chosen() const;
    QString templateName() const;

    static QString boxName(rules::Page page);

  private:
    void refreshAccept();

    std::array<QCheckBox*, model::kPageCount> m_boxes{};
    QLineEdit* m_name = nullptr;
    QPushButton* m_accept = nullptr;
};

} // namespace zorel8z::gui
