#pragma once

#include "rules/ConfigCompare.h"

#include <QDialog>
#include <vector>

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
};

} // namespace zorel8z::gui
