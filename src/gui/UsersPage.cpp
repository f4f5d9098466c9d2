/*
 * Shows one grid row per user, numbered from 1, with editable group and password cells that mirror
 * m_context.config.users. Keys reach rules::onUsersKeyPress through the delegate's hooks before
 * the editor sees them, and a finished edit is written back by onCellEdited. Choosing another cell
 * or moving the focus out of the grid runs normalise, which lets the rules reshape every cell. The
 * first key of an edit saves the users and the page's mark in m_beforeEdit, so that restoreMark
 * can set the mark back to Synced when the users end up as they were. fill holds a FillGuard on
 * m_context.filling, and normalise does nothing while that flag or m_context.dying is set.
 */
#include "UsersPage.h"

#include "GridDelegate.h"
#include "PageSupport.h"
#include "StringGrid.h"

#include "rules/Grids.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorel8z::gui {

using namespace pages;
using model::PageMark;
using rules::Page;

UsersPage::UsersPage(const PageContext& context) : ConfigPage(context, QStringLiteral("TabSheetUsers")) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* rules = new QVBoxLayout;
    for (const char* text : {"0000 - неактивний пароль.", "паролі не починаються з 0",
                             "максимальний пароль - 9998", "пароль з примусу - ****+1"})
        rules->addWidget(caption(QString::fromUtf8(text)));
    rules->addStretch(1);
    layout->addLayout(rules);
    layout->addSpacing(20);

    m_grid = named(new StringGrid(model::kUserCount, 3), QStringLiteral("sgUsers"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("№ п/п"), QStringLiteral("Група(1-8)"), QStringLiteral("Пароль")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setColumnWidth(0, 55);
    m_grid->setColumnWidth(1, 85);
    m_grid->setColumnWidth(2, 75);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The fixed width is the three column widths plus 24: 55 + 85 + 75 + 24 = 239. Any change to a
    // column width must change this sum too.
    m_grid->setFixedWidth(55 + 85 + 75 + 24);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    smallHeader(m_grid);
    for (int row = 0; row < model::kUserCount; ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        // With only ItemIsEnabled, the number cell can be neither selected nor edited; row 0 shows
        // "1".
        number->setFlags(Qt::ItemIsEnabled);
        number->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(row, 0, number);
        for (int column = 1; column <= 2; ++column) {
            auto* cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(row, column, cell);
        }
    }
    GridDelegate::Hooks hooks;
    hooks.maskOf = [](int column) { return rules::usersEditMask(column); };
    hooks.started = [this](int, int, const QString& text) { rules::onUsersEditStart(m_context.state, text); };
    hooks.edited = [this](int row, int column, const QString& text) { onCellEdited(row, column, text); };
    hooks.keyTyped = [this](QKeyEvent* key) { return onKeyTyped(key); };
    // The grid is the delegate's parent, so the grid deletes it.
    m_delegate = new GridDelegate(std::move(hooks), false, m_grid);
    m_grid->setItemDelegate(m_delegate);
    layout->addWidget(m_grid);
    layout->addStretch(1);
}

void UsersPage::connectControls() {
    // A new cell chosen brings the cells into shape before the chosen cell's editor opens.
    m_grid->onCellChosen([this](const QModelIndex&, const QModelIndex&) { normalise(); });
}

void UsersPage::detach() {
    // Both links from the grid into this page are cut, so that no hook or cell choice reaches
    // m_context while the window is going away.
    m_delegate->detach();
    m_grid->onCellChosen(nullptr);
}

void UsersPage::forgetEditStart() {
    m_beforeEdit.reset();
}

void UsersPage::fill() {
    FillGuard guard(m_context.filling);
    for (int row = 0; row < model::kUserCount; ++row) {
        m_grid->item(row, 1)->setText(m_context.config.users[row].group);
        m_grid->item(row, 2)->setText(m_context.config.users[row].password);
    }
}

void UsersPage::focusMoved(const QWidget* old, const QWidget* now) {
    if (within(old, m_grid) && !within(now, m_grid))
        normalise();
}

void UsersPage::onCellEdited(int row, int column, const QString& text) {
    if (row < 0 || row >= model::kUserCount)
        return;
    model::UserEntry& user = m_context.config.users[row];
    // Column 0, or any column other than 1 or 2, gives nullptr, and the edit is dropped.
    QString* cell = column == 1 ? &user.group : column == 2 ? &user.password : nullptr;
    // An editor handing back what the cell holds (closed after the grid shaped the cell) changes nothing.
    if (!cell || *cell == text)
        return;
    *cell = text;
    // The page is marked first, then fill redraws every row from the config, and only then do
    // listeners hear of the change.
    m_context.state.markEdited(Page::Users);
    fill();
    emit changed();
}

bool UsersPage::onKeyTyped(QKeyEvent* key) {
    const std::optional<QChar> c = typedChar(key);
    if (!c)
        return false;
    // Only the first typed character saves the users and the mark; later keys keep that first copy
    // until restoreMark or forgetEditStart clears it.
    if (!m_beforeEdit)
        m_beforeEdit = BeforeEdit{m_context.config.users, m_context.state.mark(Page::Users)};
    // Every character marks the page, Backspace too; Enter also brings the cells into shape.
    rules::onUsersKeyPress(m_context.config, m_context.state, *c);
    // Enter runs restoreMark after the rules have acted on the key. If the rules undid the entry,
    // the users equal the saved copy and the mark can go back.
    if (*c == kEnter)
        restoreMark();
    if (*c == kEnter)
        fill();
    emit changed();
    // The key always goes on to the editor.
    return false;
}

void UsersPage::normalise() {
    if (m_context.filling || m_context.dying)
        return;
    rules::NormalizeUserCells(m_context.config, m_context.state);
    fill();
    // restoreMark runs after the rules have shaped the cells, so an entry the rules reverted
    // counts as no change.
    restoreMark();
}

void UsersPage::restoreMark() {
    if (!m_beforeEdit)
        return;
    const BeforeEdit before = *m_beforeEdit;
    // The saved copy is used up here even when the mark is not restored, so the next edit takes a
    // fresh copy.
    m_beforeEdit.reset();
    // Only the mark that the keys changed goes back; a read or a write since has set its own.
    if (m_context.config.users == before.users && before.mark == PageMark::Synced &&
        m_context.state.mark(Page::Users) == PageMark::Edited) {
        m_context.state.setMark(Page::Users, PageMark::Synced);
        // Listeners hear of it only when the mark actually went back.
        emit changed();
    }
}

} // namespace zorel8z::gui
