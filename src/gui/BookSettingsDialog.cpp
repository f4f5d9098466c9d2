/*
 * Builds the book-settings dialog: two line edits prefilled with the current location and operator
 * name, a hint on the forms a location may take, and a notice when the ZOREL8Z_BOOK environment
 * variable is set. Each field's placeholder is the book's default, which an empty field falls back
 * to. Save accepts and Cancel rejects. The caller then reads the trimmed texts through location()
 * and operatorName(). The dialog stores nothing itself.
 */
#include "BookSettingsDialog.h"

#include "DialogSupport.h"
#include "PageChoiceDialog.h"

#include "book/Book.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorel8z::gui {

namespace {

// Each field takes at most 1000 characters and is at least 460 pixels wide, so a long server
// address stays readable; the placeholder shows only while the field is empty, which is when the
// default applies.
QLineEdit* field(const QString& name, const QString& text, const QString& placeholder) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setMaxLength(1000);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumWidth(460);
    return edit;
}

} // namespace

BookSettingsDialog::BookSettingsDialog(const QString& location, const QString& operatorName, QWidget* parent)
    : QDialog(parent) {
    dialogs::setUp(this, QStringLiteral("dlgBookSettings"), texts::kBookSettingsTitle);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The placeholders come from the book's own defaults, so an emptied field shows what will be
    // used in its place.
    m_location = field(QStringLiteral("edBookLocation"), location, book::Book::defaultLocation());
    m_operator = field(QStringLiteral("edBookOperator"), operatorName, book::Book::systemUser());
    form->addRow(QStringLiteral("Книга:"), m_location);
    form->addRow(QStringLiteral("Оператор:"), m_operator);
    layout->addLayout(form);
    auto* hint = new QLabel(QStringLiteral("Файл SQLite або адреса сервера "
                                           "postgresql://користувач[:пароль]@сервер[:порт]/база. "
                                           "Порожнє поле — книга за замовчуванням і користувач системи."));
    hint->setObjectName(QStringLiteral("lblBookHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    // The variable wins over the setting: saying so spares a search for why nothing changed.
    const QString variable = qEnvironmentVariable("ZOREL8Z_BOOK");
    // The variable is read only once, while the dialog is built: setting or clearing it while the
    // dialog is open does not change what it shows.
    if (!variable.isEmpty()) {
        auto* overridden = new QLabel(texts::kBookOverridden.arg(book::Book::shown(variable)));
        overridden->setObjectName(QStringLiteral("lblBookOverridden"));
        overridden->setWordWrap(true);
        layout->addWidget(overridden);
    }
    auto* buttons = new QDialogButtonBox;
    QPushButton* accept = buttons->addButton(texts::kSave, QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("btnAccept"));
    QPushButton* cancel = buttons->addButton(texts::kCancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // The box holds only Save and Cancel, so accepted and rejected map one to one onto the
    // dialog's result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString BookSettingsDialog::location() const {
    // Trimming makes a field of blanks read as empty, that is, the default book; "  /tmp/a.db "
    // gives "/tmp/a.db".
    return m_location->text().trimmed();
}

QString BookSettingsDialog::operatorName() const {
    return m_operator->text().trimmed();
}

} // namespace zorel8z::gui

// The texts declared in BookSettingsDialog.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kBookSettingsTitle = QStringLiteral("Налаштування книги");
const QString kBookOverridden =
    QStringLiteral("Змінна середовища ZOREL8Z_BOOK задає книгу %1: поки вона є, налаштування не діє.");

} // namespace zorel8z::gui::texts
