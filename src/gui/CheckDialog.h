#pragma once

#include "commands/ConnectionCheck.h"

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTimer;

namespace zorel8z::gui {

namespace texts {
extern const QString kCheckTitle;
extern const QString kCheckRunning;
// The check's caption while it runs, with the whole seconds gone: "Перевірка триває… 3 с".
extern const QString kCheckRunningFor;
extern const QString kCheckPassed;
extern const QString kCheckStopped;
} // namespace texts

// A connection check's steps as they come, then where it stopped. The dialog owns the check; closing
// it ends a check under way.
class CheckDialog : public QDialog {
    Q_OBJECT
  public:
    CheckDialog(std::unique_ptr<check::ConnectionCheck> check, const QString& target,
                QWidget* parent = nullptr);
    ~CheckDialog() override;
    void start();
    bool running() const;

  signals:
    void ended(bool ok);

  private:
    void showDetails(const QString& text);
    void refreshRunning();

    std::unique_ptr<check::ConnectionCheck> m_check;
    QListWidget* m_stepList = nullptr;
    QLabel* m_verdictLabel = nullptr;
    // The chosen step, or the one where the check stopped, whole: a long one is cut in the list.
    QPlainTextEdit* m_detailsView = nullptr;
    QString m_stoppedAt;
    // The seconds gone, as the window shows them while it waits.
    QElapsedTimer m_clock;
    QTimer* m_tick = nullptr;
};

} // namespace zorel8z::gui
