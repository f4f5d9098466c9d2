#include "WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace zorel8z::gui {

namespace {

bool isValueControl(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w));
}

// The value control that `w` is or belongs to (a spin box's line edit, for one), within its window.
QWidget* valueControlOf(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (isValueControl(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// The scroll area whose page holds `w`, within its window.
QAbstractScrollArea* scrollAreaAround(QWidget* w) {
    for (QWidget* up = w->parentWidget(); up && !w->isWindow(); w = up, up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up); area && w == area->viewport())
            return area;
    }
    return nullptr;
}

bool hasKeyboardFocus(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

} // namespace

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish:
        // Qt gives a wheel-focus control the focus before anyone sees the wheel event; the wheel
        // must not pick the control it happens to pass over.
        if (auto* w = qobject_cast<QWidget*>(watched);
            w && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        break;
    case QEvent::Wheel:
        if (QWidget* control = valueControlOf(qobject_cast<QWidget*>(watched));
            control && !hasKeyboardFocus(control)) {
            // The control does not see it; the scroll area that holds it scrolls instead.
            if (QAbstractScrollArea* area = scrollAreaAround(control)) {
                const auto* wheel = static_cast<QWheelEvent*>(event);
                QWidget* viewport = area->viewport();
                const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
                QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                                   wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                                   wheel->source(), wheel->pointingDevice());
                QCoreApplication::sendEvent(viewport, &passed);
            }
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zorel8z::gui
