/*
 * Base of the configuration pages: it names the page and wires spin boxes and mask edits to the
 * record. A user edit writes the bound field, tells the rules which control changed and emits
 * changed(). Edits while the context is filling are not passed on.
 */
#include "ConfigPage.h"

#include "MaskEdit.h"

#include <QSpinBox>

namespace zorel8z::gui {

ConfigPage::ConfigPage(const PageContext& context, const QString& name) : m_context(context) {
    setObjectName(name);
    setAccessibleName(name);
}

void ConfigPage::bindSpin(QSpinBox* box, rules::Control control, int& field) {
    // The lambda keeps a reference to `field`, so the bound record field must stay at the same
    // address for as long as the box exists.
    connect(box, &QSpinBox::textChanged, this, [this, box, control, &field] {
        if (m_context.filling)
            return;
        spinEdited(control, box, field);
    });
}

void ConfigPage::spinEdited(rules::Control control, QSpinBox* box, int& field) {
    // An emptied box keeps its last value in `field` and is only listed in blankSpinEdits; typing
    // a digit again takes it off the list and stores the value.
    if (box->cleanText().isEmpty()) {
        m_context.state.blankSpinEdits.insert(control);
    } else {
        m_context.state.blankSpinEdits.erase(control);
        field = box->value();
    }
    rules::onFieldEdited(m_context.state, control);
    emit changed();
}

void ConfigPage::bindMaskEdit(MaskEdit* edit, rules::Control control, QString& field) {
    // textEdited fires only for the user's typing, never for setText, so the window's fills cannot
    // reach this handler and no filling check is needed.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, control, &field] {
        field = edit->fieldText();
        rules::onFieldEdited(m_context.state, control);
        emit changed();
    });
}

} // namespace zorel8z::gui
