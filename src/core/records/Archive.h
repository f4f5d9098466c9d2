#pragma once

#include "common/Ui.h"
#include "model/PanelConfig.h"
#include "rules/EditorState.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The archive of reads: every configuration read from a panel, kept as a .c8z file.
namespace zorel8z::archive {

// Copies the values of `page` from `from` into `to`, and nothing else.
void takePage(model::PanelConfig& to, const model::PanelConfig& from, rules::Page page);

// The panel a stored read came from, as the window shows it; empty where the entry does not know.
struct Identity {
    QString serialNumber;
    QString firmwareVersion;
};

// One stored read.
struct Entry {
    QString panel;  // the panel's folder name ("serial-0001234", "station-1201")
    QDateTime time; // when it was read (with the local UTC offset of that moment)
    QString path;   // the .c8z file
    // A station's block read on its own: only this page came from the panel, and only this page is
    // ever taken from the entry. None for a whole configuration.
    std::optional<rules::Page> page;
};

// Reads are kept per panel, in a folder named after the panel's serial number (USB) or its number at
// the monitoring station (remote), in files named after the date and time of the read
// ("2025-03-01_14-30-05+0200.c8z"; a block read alone is marked by its number, "….block3.c8z"). Each
// panel keeps its newest `keepPerPanel` reads; older ones are removed when a new one is stored, never
// the one just stored. Files and folders are readable by their owner only.
class Archive {
  public:
    static constexpr int kKeepPerPanel = 200;

    // `folder` is the archive's root (the data folder's "archive" by default).
    explicit Archive(QString folder = defaultFolder(), int keepPerPanel = kKeepPerPanel);

    static QString defaultFolder();
    const QString& folder() const { return m_folder; }

    // Folder names of a panel read over USB (by the serial number as the window shows it, "0001234")
    // and of a panel read through the station (by its number there).
    static QString usbPanel(const QString& serialNumber);
    static QString stationPanel(int panelNumber);
    // How the window names a panel's folder in its list: "Серійний номер ППК: 0001234" or
    // "№ ППК в ПЦС: 1201"; a folder of another form by its name.
    static QString panelTitle(const QString& panel);

    // Stores `cfg` as a read of `panel` made at `when`; with `onlyPage`, only that page of it (a
    // station's block). Returns the entry, or nothing with `error` set (a configuration that cannot
    // be packed, a folder or file that cannot be written, a full disk). The entry gets a name no other
    // store has taken, even within the same second.
    std::optional<Entry> store(const QString& panel, const model::PanelConfig& cfg,
                               const QDateTime& when = QDateTime::currentDateTime(), QString* error = nullptr,
                               std::optional<rules::Page> onlyPage = std::nullopt);

    // The panels that have reads, by folder name.
    QStringList panels() const;
    // The reads of one panel, or of every panel when `panel` is empty, newest first.
    std::vector<Entry> entries(const QString& panel = QString()) const;
    std::optional<Entry> latest(const QString& panel) const;

    // Opens an entry as the window opens a file: all or nothing, problems told through `ui`. A page's
    // entry changes that page of `cfg` only.
    static bool open(const Entry& entry, model::PanelConfig& cfg, Ui& ui);
    // The pages an entry holds values of: its page, or all five.
    static std::vector<rules::Page> pagesOf(const Entry& entry);
    // The serial number and firmware of the panel the entry was read from. A .c8z file holds neither,
    // so the store keeps them in a small file beside it; an entry stored without one knows the serial
    // number of a USB read from its folder's name, and no firmware.
    static Identity identity(const Entry& entry);

  private:
    void prune(const QString& panel, const QString& justStored) const;
    // The identity file beside an entry, and what it holds for a configuration (empty: nothing known).
    static QString identityPath(const QString& entryPath);
    static QByteArray identityContent(const model::PanelConfig& cfg);

    QString m_folder;
    int m_keep;
};

} // namespace zorel8z::archive
