#pragma once

#include "rules/ConfigCompare.h"

#include <QDialog>
#include <vector>

class QVBoxLayout;

namespace zorel8z::gui {

namespace texts {
extern const QString kCompareTitle;
extern const QString kCompareSame;
extern const QString kCompareField;
extern const QString kCompareHere;
extern const QString kThereInPanel;
extern const QString kThereInFile;
extern const QString kThereInArchive;
extern const QString kCompareWith;
} // namespace texts

// The fields that differ, grouped by page: caption, the value in the window, the value there.
class CompareDialog : public QDialog {
    Q_OBJECT
  public:
    CompareDialog(const std::vector<compare::PageDiff>& diffs, const QString& source,
                  const QString& thereHead, QWidget* parent = nullptr);

    // The same list as a question about a change to the window: "there" is the window as the change
    // would leave it. `acceptText` ("btnApply") accepts the dialog, "Скасувати" ("btnCancel") rejects it.
    struct Question {
        QString name;
        QString title;
        QString acceptText;
    };
    CompareDialog(const std::vector<compare::PageDiff>& diffs, const QString& source,
                  const QString& thereHead, const Question& question, QWidget* parent = nullptr);

  private:
    // The source, then the list (or the word that there is none); returns the layout for the buttons.
    QVBoxLayout* build(const std::vector<compare::PageDiff>& diffs, const QString& source,
                       const QString& thereHead);
};

} // namespace zorel8z::gui
