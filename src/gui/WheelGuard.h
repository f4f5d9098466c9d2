#pragma once

#include <QObject>

namespace zorel8z::gui {

// The wheel scrolls, it does not edit. A drop-down, spin box or slider takes the wheel only while it
// has the keyboard focus (a click or Tab gave it); otherwise the wheel goes on to what holds it, and
// a page that scrolls scrolls. Nor does the wheel give any control the focus. Filters the events of
// the whole application, so every page and every dialog behaves alike.
class WheelGuard : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zorel8z::gui
