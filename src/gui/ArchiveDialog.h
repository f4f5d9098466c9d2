#pragma once

#include "records/Archive.h"

#include <QDialog>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace zorel8z::gui {

namespace texts {
extern const QString kArchiveTitle;
extern const QString kArchiveEmpty;
extern const QString kArchiveHead;
} // namespace texts

// The archive by panel (the panel with the newest read first), each panel's reads newest first.
// "Відкрити" (or a double click on a read) hands the chosen read over and closes the dialog.
class ArchiveDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ArchiveDialog(const archive::Archive& store, QWidget* parent = nullptr);

  signals:
    void chosen(const zorel8z::archive::Entry& entry);

  private:
    void choose();

    QTreeWidget* m_tree = nullptr;
    QPushButton* m_openButton = nullptr;
    std::vector<archive::Entry> m_entries;
};

} // namespace zorel8z::gui
