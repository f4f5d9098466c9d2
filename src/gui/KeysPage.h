#pragma once

#include "ConfigPage.h"

class QComboBox;
class QKeyEvent;
class QPushButton;
class QToolButton;

namespace zorel8z::usb {
class KeyReader;
}

namespace zorel8z::gui {

class GridDelegate;
class StringGrid;

// "Налаштування QKL": the key reader's port, the user a read key goes to, and each user's key code
// in a grid.
class KeysPage : public ConfigPage {
    Q_OBJECT
  public:
    KeysPage(const PageContext& context, usb::KeyReader& reader);

    void connectControls();
    void fill();
    void fillKeyCell(int user);
    // The focus moved from `old` to `now` within the window: leaving the grid brings the codes into shape.
    void focusMoved(const QWidget* old, const QWidget* now);
    // Runs an asked-for normalisation of the key codes now; the commands call it first.
    void settleKeyCodes();
    // No more calls from the grid into the record: the window is going away.
    void detach();

    // The reader's button closes the panel port: it waits while the panel's link is held.
    void setReadButtonEnabled(bool enabled);
    // The reader's button as the reader stands: down and captioned while it reads.
    void showReading();

    QComboBox* readerPortBox() const { return m_readerPortBox; }
    QToolButton* readerPortsRefreshButton() const { return m_readerPortsRefreshButton; }

  private:
    void onCellEdited(int row, const QString& text);
    // A key typed into a cell editor, before the editor sees it; true: the key is discarded.
    bool onKeyTyped(QKeyEvent* key);
    // The key codes' normalisation may show error boxes. A box must not open while a cell editor or
    // the grid is in the middle of handling an event (the box's own event loop may delete the editor
    // under that handler), so it is asked for here and runs from the event loop.
    void requestNormalisation();

    usb::KeyReader& m_reader;
    QComboBox* m_readerPortBox = nullptr;
    QToolButton* m_readerPortsRefreshButton = nullptr;
    QComboBox* m_userBox = nullptr;
    QPushButton* m_readButton = nullptr;
    StringGrid* m_grid = nullptr;
    GridDelegate* m_delegate = nullptr;
    bool m_normalisationAsked = false;
    bool m_normalising = false;
};

} // namespace zorel8z::gui
