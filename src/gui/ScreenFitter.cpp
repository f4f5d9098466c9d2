#include "ScreenFitter.h"

#include "PageTabs.h"
#include "WindowGeometry.h"

#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace zorel8z::gui {

using namespace geometry;

namespace {

// How often, and how many times, the window looks for the frame a window manager puts around it.
constexpr int kFrameWatchMs = 100;
constexpr int kFrameWatchLooks = 30;

} // namespace

ScreenFitter::ScreenFitter(QMainWindow& window, PageTabs& pageTabs, QWidget* configGroup, QWidget* readButton,
                           QWidget* writeButton)
    : m_window(window), m_pageTabs(pageTabs), m_configGroup(configGroup), m_readButton(readButton),
      m_writeButton(writeButton) {}

void ScreenFitter::firstShown() {
    if (QWindow* handle = m_window.windowHandle())
        connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) {
            watchScreen(screen);
            fitToScreen();
        });
    watchScreen(m_window.screen());
    m_pageTabs.settlePageSizes();
    fitToScreen();
    placeOnScreen();
    // On X11 the window manager frames the window only after it is mapped, and nothing tells
    // the window when: look for the frame for a while after the first show.
    auto* frameWatch = new QTimer(this);
    frameWatch->setInterval(kFrameWatchMs);
    connect(frameWatch, &QTimer::timeout, this, [this, frameWatch, looks = 0]() mutable {
        if (frameMargins() != m_fittedFrame)
            keepOnScreen();
        if (++looks >= kFrameWatchLooks) {
            frameWatch->stop();
            frameWatch->deleteLater();
        }
    });
    frameWatch->start();
}

void ScreenFitter::windowMoved() {
    if (frameMargins() != m_fittedFrame)
        keepOnScreen();
}

QMargins ScreenFitter::frameMargins() const {
    const QWindow* handle = m_window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void ScreenFitter::watchScreen(QScreen* screen) {
    if (m_watchedScreen == screen)
        return;
    if (m_watchedScreen)
        disconnect(m_watchedScreen, nullptr, this, nullptr);
    m_watchedScreen = screen;
    // A panel that appears or grows, or another resolution, changes the room the window has.
    if (screen)
        connect(screen, &QScreen::availableGeometryChanged, this, &ScreenFitter::keepOnScreen);
}

void ScreenFitter::fitToScreen() {
    const QScreen* where = m_window.screen();
    if (!where)
        return;
    const QRect available = where->availableGeometry();
    const QMargins frame = frameMargins();
    m_fittedFrame = frame;
    const QWidget* bar = m_window.menuWidget();
    const int barHeight = bar ? bar->sizeHint().height() : 0;
    const int room = available.height() - frame.top() - frame.bottom() - barHeight;
    setClientHeight(std::clamp(room, kClientHeight - kMaxShrink, kClientHeight));
}

void ScreenFitter::setClientHeight(int height) {
    QWidget* central = m_window.centralWidget();
    if (central->height() == height && central->minimumHeight() == height)
        return;
    const int shrink = kClientHeight - height;
    central->setFixedSize(kClientWidth, height);
    m_configGroup->setGeometry(8, kConfTop, 778, kConfHeight - shrink);
    m_readButton->move(m_readButton->x(), kButtonsTop - shrink);
    m_writeButton->move(m_writeButton->x(), kButtonsTop - shrink);
    // The window takes its new fixed size now, before it is placed.
    m_window.layout()->activate();
}

void ScreenFitter::placeOnScreen() {
    const QScreen* where = m_window.screen();
    if (!where)
        return;
    const QRect available = where->availableGeometry();
    const QMargins frame = frameMargins();
    const QSize outer = m_window.size().grownBy(frame);
    // Centred where it fits; where it does not, its top left corner (the menu bar) stays in sight.
    const int x = available.x() + std::max(0, (available.width() - outer.width()) / 2);
    const int y = available.y() + std::max(0, (available.height() - outer.height()) / 2);
    m_window.move(x, y);
}

void ScreenFitter::keepOnScreen() {
    fitToScreen();
    const QScreen* where = m_window.screen();
    if (where && !where->availableGeometry().contains(m_window.frameGeometry()))
        placeOnScreen();
}

} // namespace zorel8z::gui
