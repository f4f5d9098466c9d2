#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>

class QMainWindow;
class QScreen;
class QWidget;

namespace zorel8z::gui {

class PageTabs;

// Small screens. The window keeps its fixed size where the screen has room for it; on a screen too
// low for it the pages area gets lower (its pages scroll) so that the whole window, the menu bar and
// both command buttons included, fits the screen's available area.
class ScreenFitter : public QObject {
    Q_OBJECT
  public:
    // `configGroup` gets lower and the two buttons move up when the client area does.
    ScreenFitter(QMainWindow& window, PageTabs& pageTabs, QWidget* configGroup, QWidget* readButton,
                 QWidget* writeButton);

    // The window is about to be mapped for the first time: it is fitted and placed so that it starts
    // on the screen, and then watches for the frame a window manager puts around it late.
    void firstShown();
    // The window moved: a frame that came or changed since it was fitted asks for a fit with the
    // real frame. A move by the user leaves the frame as it is.
    void windowMoved();

  private:
    void fitToScreen();
    // Puts the whole window, frame included, inside the available area of its screen.
    void placeOnScreen();
    // fitToScreen(), and placeOnScreen() if the window then sticks out of its screen.
    void keepOnScreen();
    void watchScreen(QScreen* screen);
    QMargins frameMargins() const;
    void setClientHeight(int height);

    QMainWindow& m_window;
    PageTabs& m_pageTabs;
    QWidget* m_configGroup;
    QWidget* m_readButton;
    QWidget* m_writeButton;
    // The frame the window was last fitted with, and the screen whose available area it follows.
    QMargins m_fittedFrame;
    QPointer<QScreen> m_watchedScreen;
};

} // namespace zorel8z::gui
