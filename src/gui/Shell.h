#pragma once

#include "common/Ui.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

class QWidget;

namespace zorel8z::gui {

// Everything the window asks of the desktop: modal message boxes, the file dialogs and opening a
// document with its associated program. The window takes it as a parameter so that tests can answer
// the dialogs and record the messages instead of blocking on them.
class Shell : public Ui {
  public:
    // Empty text: the user cancelled.
    virtual QString askOpenPath(const QString& filter) = 0;
    virtual QString askSavePath(const QString& filter, const QString& defaultName,
                                const QString& defaultSuffix) = 0;
    virtual QString askExportPath(const QString& filter) = 0;
    // Opens `path` with the program the system associates with it; false and `error` set on failure.
    virtual bool openDocument(const QString& path, QString& error) = 0;
    // A word that must not stop the installer's work (the record of operations cannot be kept): said
    // without waiting for anyone.
    virtual void notify(const QString& text) = 0;
};

// Copies every message into the lists of the operations listening, then hands it on: each operation
// keeps what it was told while it was under way, and nothing is kept once it has ended.
class Listeners {
  public:
    void listen(QStringList& list) { m_lists.push_back(&list); }
    void stopListening(const QStringList& list) {
        m_lists.erase(std::remove(m_lists.begin(), m_lists.end(), &list), m_lists.end());
    }

  protected:
    void copy(const QString& text) {
        for (QStringList* list : m_lists)
            list->append(text);
    }

  private:
    std::vector<QStringList*> m_lists;
};

// The messages of one kind of command (USB, station, watchdog) on their way to the shell.
class MessageTap : public Ui, public Listeners {
  public:
    explicit MessageTap(Ui& inner) : m_inner(inner) {}
    void showMessage(MsgIcon icon, const QString& text) override {
        copy(text);
        m_inner.showMessage(icon, text);
    }

  private:
    Ui& m_inner;
};

// Hands everything on to another shell; the messages also to the operations listening.
class TappedShell : public Shell, public Listeners {
  public:
    explicit TappedShell(Shell& inner) : m_inner(inner) {}

    void showMessage(MsgIcon icon, const QString& text) override {
        copy(text);
        m_inner.showMessage(icon, text);
    }
    QString askOpenPath(const QString& filter) override { return m_inner.askOpenPath(filter); }
    QString askSavePath(const QString& filter, const QString& defaultName,
                        const QString& defaultSuffix) override {
        return m_inner.askSavePath(filter, defaultName, defaultSuffix);
    }
    QString askExportPath(const QString& filter) override { return m_inner.askExportPath(filter); }
    bool openDocument(const QString& path, QString& error) override {
        return m_inner.openDocument(path, error);
    }
    void notify(const QString& text) override { m_inner.notify(text); }

  private:
    Shell& m_inner;
};

// Listens on `listeners` for as long as it lives: the messages of one operation.
class Heard {
  public:
    explicit Heard(Listeners& listeners) : m_listeners(listeners) { m_listeners.listen(m_messages); }
    ~Heard() { m_listeners.stopListening(m_messages); }
    Heard(const Heard&) = delete;
    Heard& operator=(const Heard&) = delete;
    QString text() const { return m_messages.join(QLatin1Char('\n')); }

  private:
    Listeners& m_listeners;
    QStringList m_messages;
};

// The real desktop: QMessageBox, QFileDialog, QDesktopServices.
class DesktopShell : public Shell {
  public:
    explicit DesktopShell(QWidget* parent = nullptr) : m_parent(parent) {}

    void showMessage(MsgIcon icon, const QString& text) override;
    QString askOpenPath(const QString& filter) override;
    QString askSavePath(const QString& filter, const QString& defaultName,
                        const QString& defaultSuffix) override;
    QString askExportPath(const QString& filter) override;
    bool openDocument(const QString& path, QString& error) override;
    void notify(const QString& text) override;

  private:
    QWidget* m_parent;
};

} // namespace zorel8z::gui
