#pragma once

#include "book/Book.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace zorel8z::gui {

namespace texts {
extern const QString kJobTemplateTitle;
extern const QString kDryRun;
} // namespace texts

// Which of the book's templates goes to the chosen panels ("tvJobTemplates"), and whether only to
// show what it would change ("cbDryRun"). "btnAccept" is offered once a template is chosen.
class JobTemplateDialog : public QDialog {
    Q_OBJECT
  public:
    JobTemplateDialog(const std::vector<book::Template>& templates, int panels, QWidget* parent = nullptr);

    QString chosenName() const;
    bool dryRun() const;

  private:
    void refreshAccept();

    QTreeWidget* m_list = nullptr;
    QCheckBox* m_dryRun = nullptr;
    QPushButton* m_accept = nullptr;
};

} // namespace zorel8z::gui
