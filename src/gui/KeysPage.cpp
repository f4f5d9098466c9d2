/*
 * Builds the key page and links it to the editor's record. On the left are a port picker with a
 * refresh button, a user combo and a checkable read button. On the right is a grid of kUserCount
 * rows, each holding a fixed user number and an editable code. Typed keys and finished edits come
 * in through the grid delegate's hooks, update config.UVICode and the editor state, and emit
 * changed. Normalising the codes is only ever asked for through requestNormalisation;
 * settleKeyCodes runs it later from the event loop, and two flags fold repeated requests into one
 * run. Widget writes made while filling happen under FillGuard on the context's filling flag.
 */
#include "KeysPage.h"

#include "Artwork.h"
#include "GridDelegate.h"
#include "PageSupport.h"
#include "Shell.h"
#include "StringGrid.h"

#include "commands/KeyReader.h"
#include "rules/Grids.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zorel8z::gui {

using namespace pages;
using rules::Page;

// `reader` is held by reference, so the reader must outlive the page.
KeysPage::KeysPage(const PageContext& context, usb::KeyReader& reader)
    : ConfigPage(context, QStringLiteral("TabSheetUVIRead")), m_reader(reader) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* left = new QVBoxLayout;
    auto* portBox =
        named(new QGroupBox(QStringLiteral("COM порт Зорел УВИ чи QKL:")), QStringLiteral("gbox_UVIPort"));
    auto* portLayout = new QHBoxLayout(portBox);
    m_readerPortBox = named(new QComboBox, QStringLiteral("ComComboBox2"));
    m_readerPortBox->setMinimumWidth(120);
    m_readerPortsRefreshButton = named(new QToolButton, QStringLiteral("SpeedButton2"));
    m_readerPortsRefreshButton->setIcon(art::glyph(art::Glyph::Refresh));
    m_readerPortsRefreshButton->setToolTip(texts::kRefreshHint);
    portLayout->addWidget(m_readerPortBox, 1);
    portLayout->addWidget(m_readerPortsRefreshButton);
    left->addWidget(portBox);
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(caption(QStringLiteral("Користувач № : ")));
    QStringList users;
    // The combo lists users 1..kUserCount, so combo index i stands for user i+1; fill and the
    // handlers rely on that.
    for (int u = 1; u <= model::kUserCount; ++u)
        users << QString::number(u);
    m_userBox = list(QStringLiteral("cbUVIUser"), users, 70);
    userRow->addWidget(m_userBox);
    userRow->addStretch(1);
    left->addLayout(userRow);
    m_readButton = named(new QPushButton(usb::msg::kStartReading), QStringLiteral("sbUVIRead"));
    m_readButton->setCheckable(true);
    m_readButton->setIcon(art::glyph(art::Glyph::Key));
    left->addWidget(m_readButton);
    left->addStretch(1);
    auto* leftBox = new QWidget;
    leftBox->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    leftBox->setFixedWidth(250);
    layout->addWidget(leftBox);
    layout->addSpacing(8);

    // Row r holds user r+1, whose code lives in config.UVICode[r].
    m_grid = named(new StringGrid(model::kUserCount, 2), QStringLiteral("sgSmartButton"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("№ користувача"), QStringLiteral("Ідентифікатори iButton/RFID/Код клавіатури")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setColumnWidth(0, 130);
    m_grid->setColumnWidth(1, 320);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid is fixed to the two columns' widths plus 24, with horizontal scrolling turned off.
    m_grid->setFixedWidth(130 + 320 + 24);
    smallHeader(m_grid);
    for (int row = 0; row < model::kUserCount; ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        // With only ItemIsEnabled set, the number column can be neither selected nor edited.
        number->setFlags(Qt::ItemIsEnabled);
        number->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(row, 0, number);
        auto* cell = new QTableWidgetItem;
        cell->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(row, 1, cell);
    }
    GridDelegate::Hooks hooks;
    hooks.maskOf = [](int column) { return rules::keyCodesEditMask(column); };
    // Text passes only if every character is a space or one that keyCodeCharKept keeps, so a
    // single rejected character refuses the whole text. Empty text passes.
    hooks.accepts = [](int, const QString& text) {
        for (QChar c : text)
            if (c != QLatin1Char(' ') && !rules::keyCodeCharKept(c))
                return false;
        return true;
    };
    // Only column 1 edits reach the record; column 0's items are not editable.
    hooks.edited = [this](int row, int column, const QString& text) {
        if (column == 1)
            onCellEdited(row, text);
    };
    // A true result from onKeyTyped means the editor never sees the key.
    hooks.keyTyped = [this](QKeyEvent* key) { return onKeyTyped(key); };
    // Upper case as typed: the codes are upper-case hexadecimal.
    m_delegate = new GridDelegate(std::move(hooks), true, m_grid);
    m_grid->setItemDelegate(m_delegate);
    layout->addWidget(m_grid);
    layout->addStretch(1);
}

void KeysPage::connectControls() {
    // A new cell chosen brings the codes into shape, and its user becomes the reader's.
    m_grid->onCellChosen([this](const QModelIndex& current, const QModelIndex&) {
        requestNormalisation();
        m_context.state.readerUser = current.row() + 1;
        FillGuard guard(m_context.filling);
        m_userBox->setCurrentIndex(current.row());
    });
    // `activated` fires only on a user's choice, not on setCurrentIndex, so fill's own combo moves
    // do not come through here.
    connect(m_userBox, &QComboBox::activated, this,
            [this](int index) { m_context.state.readerUser = index + 1; });
    // `down` is the button's checked state after the click; the reader starts or stops reading to
    // match.
    connect(m_readButton, &QPushButton::clicked, this, [this](bool down) {
        m_reader.setReading(down);
        emit changed();
    });
}

void KeysPage::detach() {
    // The delegate's hooks and the cell-chosen callback both capture `this` and reach m_context.
    m_delegate->detach();
    m_grid->onCellChosen(nullptr);
}

void KeysPage::fill() {
    // Every cell is refilled from config. readerUser is 1-based: user 1 selects combo index 0.
    for (int user = 1; user <= model::kUserCount; ++user)
        fillKeyCell(user);
    FillGuard guard(m_context.filling);
    m_userBox->setCurrentIndex(m_context.state.readerUser - 1);
}

// `user` is 1-based. onCellEdited calls this so the cell shows the text as stored.
void KeysPage::fillKeyCell(int user) {
    FillGuard guard(m_context.filling);
    m_grid->item(user - 1, 1)->setText(m_context.config.UVICode[user - 1]);
}

void KeysPage::setReadButtonEnabled(bool enabled) {
    m_readButton->setEnabled(enabled);
}

void KeysPage::showReading() {
    // The button's checked state and caption come from the reader, not from the button.
    const bool reading = m_reader.reading();
    m_readButton->setChecked(reading);
    m_readButton->setText(m_reader.toggleCaption());
}

void KeysPage::focusMoved(const QWidget* old, const QWidget* now) {
    // Moves between widgets inside the grid, editors included, ask for nothing; only leaving it
    // does.
    if (within(old, m_grid) && !within(now, m_grid))
        requestNormalisation();
}

void KeysPage::onCellEdited(int row, const QString& text) {
    // Rows outside 0..kUserCount-1 are ignored rather than indexed into UVICode.
    if (row < 0 || row >= model::kUserCount)
        return;
    // The raw text is stored as entered; it is brought into shape only when settleKeyCodes later
    // runs.
    m_context.config.UVICode[row] = text;
    m_context.state.markEdited(Page::Keys);
    fillKeyCell(row + 1);
    emit changed();
}

bool KeysPage::onKeyTyped(QKeyEvent* key) {
    rules::EditorState& state = m_context.state;
    // A paste would bring in characters no key typed; like every discarded key it marks the page.
    if (key->matches(QKeySequence::Paste)) {
        state.markEdited(Page::Keys);
        emit changed();
        return true;
    }
    // typedChar gives nothing for keys that carry no character, such as arrows; those reach the
    // editor without marking the page.
    const std::optional<QChar> c = typedChar(key);
    if (!c)
        return false;
    // Enter and Escape end the edit: the editor must see them. Enter also brings the codes into
    // shape, once its key has been handled.
    if (*c == kEnter || key->key() == Qt::Key_Escape) {
        state.markEdited(Page::Keys);
        if (*c == kEnter)
            requestNormalisation();
        emit changed();
        return false;
    }
    // Editing shortcuts (select all, copy, undo) stay the editor's own.
    if (key->modifiers() & Qt::ControlModifier) {
        state.markEdited(Page::Keys);
        emit changed();
        return false;
    }
    // Lower-case letters count as the upper-case ones the editor turns them into.
    const bool kept = rules::onKeyCodesKeyPress(m_context.config, state, c->toUpper(), m_context.shell);
    emit changed();
    return !kept;
}

void KeysPage::requestNormalisation() {
    // While one request is pending, further requests are dropped, so many triggers in one event
    // give one run. Once the context is dying, nothing is queued.
    if (m_context.dying || m_normalisationAsked)
        return;
    m_normalisationAsked = true;
    // Queued, so the run starts only after the current cell-editor or grid handler has returned.
    QMetaObject::invokeMethod(this, &KeysPage::settleKeyCodes, Qt::QueuedConnection);
}

void KeysPage::settleKeyCodes() {
    // A run under way (its box open) finishes first; whatever was asked meanwhile runs after it.
    if (!m_normalisationAsked || m_normalising || m_context.dying)
        return;
    // The flag is cleared before the visibility check, so a request made while the window is
    // hidden is dropped rather than kept for later.
    m_normalisationAsked = false;
    // A closed window shows no boxes: its record is about to go.
    if (!window()->isVisible())
        return;
    // m_normalising stays set during NormalizeKeyCodes. A request arriving from events handled
    // inside a box's loop sets m_normalisationAsked, and its queued call returns early; the check
    // below then re-asks for it.
    m_normalising = true;
    rules::NormalizeKeyCodes(m_context.config, m_context.shell);
    m_normalising = false;
    // Refilled so the grid shows the normalised codes.
    fill();
    emit changed();
    if (m_normalisationAsked) {
        // The flag is cleared first because requestNormalisation returns at once while it is set.
        m_normalisationAsked = false;
        requestNormalisation();
    }
}

} // namespace zorel8z::gui
