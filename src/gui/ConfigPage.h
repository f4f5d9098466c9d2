#pragma once

#include "PageContext.h"

#include <QWidget>

class QSpinBox;

namespace zorel8z::gui {

class MaskEdit;

// One page of the configuration: it builds its controls, shows the record's values in them and hands
// the user's changes to the record and the rules.
class ConfigPage : public QWidget {
    Q_OBJECT
  signals:
    // The user changed something: the window brings its commands, marks and captions up to date.
    void changed();

  protected:
    ConfigPage(const PageContext& context, const QString& name);

    // A spin edit holding `field`: the user's changes (not the window's fills) store it and mark the
    // page; an emptied edit is remembered as empty and keeps the value.
    void bindSpin(QSpinBox* box, rules::Control control, int& field);
    // A mask edit holding `field`, every position as shown, blanks included: the checks read the
    // fields by position.
    void bindMaskEdit(MaskEdit* edit, rules::Control control, QString& field);

    PageContext m_context;

  private:
    void spinEdited(rules::Control control, QSpinBox* box, int& field);
};

} // namespace zorel8z::gui
