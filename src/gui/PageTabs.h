#pragma once

#include "model/PanelConfig.h"

#include <QObject>
#include <QSize>
#include <array>

class QScrollArea;
class QTabWidget;
class QWidget;

namespace zorel8z::gui {

// The page control of the five configuration pages ("pcConf"). Each page scrolls when a low screen
// leaves the pages area less than the page needs; where there is room it fills the area as it always
// has, and looks as it always has.
class PageTabs : public QObject {
    Q_OBJECT
  public:
    using Pages = std::array<QWidget*, model::kPageCount>;
    // The pages in the tab order.
    explicit PageTabs(const Pages& pages);

    QTabWidget* widget() const { return m_tabs; }
    // Each page keeps, as its least size, the size it has in the window at full size: there it
    // looks as it always has, and it scrolls only when the window is lower than that. Called once
    // the window has been laid out at full size.
    void settlePageSizes();
    void showMarks(const std::array<model::PageMark, model::kPageCount>& marks);

  private:
    void settlePageSize(int index);
    // A page goes into its area when it is first opened.
    void attachPage(int index);

    QTabWidget* m_tabs = nullptr;
    // Each page's scroll area, in the tab order.
    std::array<QScrollArea*, model::kPageCount> m_areas{};
    // Each page, in its area once it has been opened.
    Pages m_pages{};
    // What a page gets at the window's full height; a lower window scrolls it.
    QSize m_fullPageSize;
};

} // namespace zorel8z::gui
