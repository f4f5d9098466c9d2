#pragma once

#include "records/Journal.h"

#include <QDialog>
#include <vector>

namespace zorel8z::gui {

namespace texts {
extern const QString kJournalTitle;
extern const QString kJournalEmpty;
} // namespace texts

// The journal as a table of `records`, given newest first.
class JournalDialog : public QDialog {
    Q_OBJECT
  public:
    // The newest lines shown: enough for any day's work, and a table that opens at once.
    static constexpr size_t kShown = 2000;
    explicit JournalDialog(const std::vector<journal::Record>& records, QWidget* parent = nullptr);
};

} // namespace zorel8z::gui
