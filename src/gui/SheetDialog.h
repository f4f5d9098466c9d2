/*
 * Declares the options dialog and the texts shared with its callers; they are extern here so that
 * each has one definition.
 */
#pragma once

#include <QDialog>

class QCheckBox;

namespace zorel8z::gui {

namespace texts {
extern const QString kSheetTitle;
extern const QString kSheetSecrets;
extern const QString kSheetChanged;
extern const QString kSheetSave;
extern const QString kSheetFilter;
extern const QString kSheetDefaultName;
extern const QString kSheetFailed;
} // namespace texts

// The sheet's two options; "Зберегти…" accepts.
class SheetDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SheetDialog(QWidget* parent = nullptr);
    bool withSecrets() const;
    bool changedOnly() const;

  private:
    // Created in the constructor and owned by the dialog through its layout, so the getters never
    // read null.
    QCheckBox* m_secretsBox = nullptr;
    QCheckBox* m_changedOnlyBox = nullptr;
};

} // namespace zorel8z::gui
