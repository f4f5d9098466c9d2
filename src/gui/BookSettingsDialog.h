#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zorel8z::gui {

namespace texts {
extern const QString kBookSettingsTitle;
extern const QString kBookOverridden;
} // namespace texts

// Which book the window records into and whom its history names: a file path or a server's address
// ("edBookLocation", shown as typed, password and all: it is the installer's own entry) and the
// operator's name ("edBookOperator"). The window tries the book before it keeps the choice.
class BookSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    BookSettingsDialog(const QString& location, const QString& operatorName, QWidget* parent = nullptr);

    // As typed, without the blanks around them; empty: the default book, the system user.
    QString location() const;
    QString operatorName() const;

  private:
    QLineEdit* m_location = nullptr;
    QLineEdit* m_operator = nullptr;
};

} // namespace zorel8z::gui
