#include "PageTabs.h"

#include "Artwork.h"

#include "rules/RemoteMode.h"

#include <QFrame>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>

namespace zorel8z::gui {

PageTabs::PageTabs(const Pages& pages) : m_pages(pages) {
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("pcConf"));
    m_tabs->setAccessibleName(QStringLiteral("pcConf"));
    // Five captions with their marks must fit the page control without scroll buttons.
    QFont tabFont = m_tabs->font();
    tabFont.setPixelSize(14);
    m_tabs->tabBar()->setFont(tabFont);
    for (int i = 0; i < model::kPageCount; ++i) {
        auto* area = new QScrollArea;
        area->setObjectName(pages[i]->objectName() + QStringLiteral("Scroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->viewport()->setAutoFillBackground(false);
        // An area measures its page as soon as it gets it, and every page measured would cost the
        // start a few milliseconds more.
        pages[i]->setParent(area);
        pages[i]->hide();
        m_areas[i] = area;
        m_tabs->addTab(area, art::pageMark(model::PageMark::None), remote::pageCaption(rules::Page(i)));
    }
    attachPage(m_tabs->currentIndex());
    connect(m_tabs, &QTabWidget::currentChanged, this, &PageTabs::attachPage);
}

void PageTabs::settlePageSizes() {
    // Laid out at full size by now: the window's children are shown before the window itself. The
    // stack lays out only its open page; every page gets that same area.
    m_fullPageSize = m_tabs->currentWidget()->size();
    for (int i = 0; i < model::kPageCount; ++i)
        if (m_areas[i]->widget())
            settlePageSize(i);
}

void PageTabs::settlePageSize(int index) {
    QWidget* page = m_pages[index];
    page->setMinimumSize(page->minimumSizeHint().boundedTo(m_fullPageSize));
}

void PageTabs::attachPage(int index) {
    if (index < 0 || m_areas[index]->widget())
        return;
    m_areas[index]->setWidget(m_pages[index]);
    // The area would paint the page's background over the window's.
    m_pages[index]->setAutoFillBackground(false);
    if (m_fullPageSize.isValid())
        settlePageSize(index);
}

void PageTabs::showMarks(const std::array<model::PageMark, model::kPageCount>& marks) {
    for (int i = 0; i < model::kPageCount; ++i)
        m_tabs->setTabIcon(i, art::pageMark(marks[i]));
}

} // namespace zorel8z::gui
