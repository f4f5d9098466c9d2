/*
 * Runs a connection check on screen. The dialog owns the check and lists each step it reports with
 * a tick or a cross. The selected or failing step is shown whole below the list, and while the
 * check runs the caption gives the seconds gone, refreshed every 250 ms. The caller builds the
 * dialog and then calls start(). The check's finished signal stops the timer, sets the verdict and
 * passes the outcome on as ended. Destroying the dialog disconnects it from the check, so any
 * later reports are dropped.
 */
#include "CheckDialog.h"

#include "DialogSupport.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zorel8z::gui {

CheckDialog::CheckDialog(std::unique_ptr<check::ConnectionCheck> check, const QString& target,
                         QWidget* parent)
    : QDialog(parent), m_check(std::move(check)) {
    dialogs::setUp(this, QStringLiteral("dlgCheck"), texts::kCheckTitle);
    auto* layout = new QVBoxLayout(this);
    auto* what = new QLabel(target);
    what->setObjectName(QStringLiteral("lblTarget"));
    layout->addWidget(what);
    m_stepList = new QListWidget;
    m_stepList->setObjectName(QStringLiteral("lstSteps"));
    m_stepList->setWordWrap(true);
    layout->addWidget(m_stepList, 1);
    m_detailsView = new QPlainTextEdit;
    m_detailsView->setObjectName(QStringLiteral("edDetails"));
    m_detailsView->setReadOnly(true);
    m_detailsView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A fixed height lets the list, added with stretch 1, take all the spare room when the dialog
    // is resized.
    m_detailsView->setFixedHeight(72);
    // Shown once there is a step to show.
    m_detailsView->hide();
    layout->addWidget(m_detailsView);
    m_verdictLabel = new QLabel(texts::kCheckRunning);
    m_verdictLabel->setObjectName(QStringLiteral("lblVerdict"));
    m_verdictLabel->setWordWrap(true);
    layout->addWidget(m_verdictLabel);
    m_tick = new QTimer(this);
    m_tick->setInterval(250);
    connect(m_tick, &QTimer::timeout, this, &CheckDialog::refreshRunning);
    // Making a step current, by a click or by the failure handler below, shows its full text; a
    // null item comes when the list loses its current item.
    connect(m_stepList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            showDetails(item->text());
    });
    auto* buttons = new QDialogButtonBox;
    dialogs::closeButton(this, buttons)->setDefault(true);
    layout->addWidget(buttons);
    connect(m_check.get(), &check::ConnectionCheck::step, this, [this](bool ok, const QString& text) {
        QString line = text;
        // Windows line ends become plain newlines, so the details view shows one break per line
        // with no stray carriage returns.
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        auto* item = new QListWidgetItem((ok ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + line);
        item->setToolTip(line);
        m_stepList->addItem(item);
        // A failed step becomes current, which opens it in the details view through
        // currentItemChanged. Each later failure overwrites m_stoppedAt, so the verdict names the
        // last failure reported.
        if (!ok) {
            m_stoppedAt = line;
            m_stepList->setCurrentItem(item);
        }
    });
    connect(m_check.get(), &check::ConnectionCheck::finished, this, [this](bool ok) {
        m_tick->stop();
        // The timer is stopped first, so no tick can run after the verdict has replaced the
        // running caption.
        m_verdictLabel->setText(ok ? texts::kCheckPassed : texts::kCheckStopped.arg(m_stoppedAt));
        emit ended(ok);
    });
    resize(560, 320);
}

CheckDialog::~CheckDialog() {
    // A check under way stops with its dialog; what it still reports goes nowhere.
    if (m_check)
        disconnect(m_check.get(), nullptr, this, nullptr);
}

void CheckDialog::start() {
    // The clock starts before the check does, so the seconds shown include any time start() itself
    // takes.
    m_clock.start();
    // A check that could not begin has already said so, and ended.
    if (m_check->start() == Start::Started && m_check->running()) {
        // Refreshed at once, so the caption shows 0 seconds without waiting for the first 250 ms
        // tick.
        refreshRunning();
        m_tick->start();
    }
}

void CheckDialog::refreshRunning() {
    // A tick that finds the check stopped also stops the timer and leaves the caption to the
    // finished handler.
    if (!m_check->running()) {
        m_tick->stop();
        return;
    }
    // Integer division gives whole seconds: after 3400 ms the caption is kCheckRunning followed by
    // "3 с".
    m_verdictLabel->setText(texts::kCheckRunningFor.arg(texts::kCheckRunning).arg(m_clock.elapsed() / 1000));
}

void CheckDialog::showDetails(const QString& text) {
    m_detailsView->setPlainText(text);
    // An empty text hides the view rather than leaving a blank box.
    m_detailsView->setVisible(!text.isEmpty());
}

bool CheckDialog::running() const {
    // This reads the owned check directly, so it needs a dialog built with a non-null check;
    // m_check is never reset here.
    return m_check->running();
}

} // namespace zorel8z::gui

// The texts declared in CheckDialog.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kCheckTitle = QStringLiteral("Перевірка з'єднання");
const QString kCheckRunning = QStringLiteral("Перевірка триває…");
const QString kCheckRunningFor = QStringLiteral("%1 %2 с");
const QString kCheckPassed = QStringLiteral("З'єднання працює.");
const QString kCheckStopped = QStringLiteral("Перевірку зупинено: %1");

} // namespace zorel8z::gui::texts
