#include "Shell.h"
#include "Settings.h"
#include "common/SystemErrors.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>

namespace zorel8z::gui {

void DesktopShell::showMessage(MsgIcon icon, const QString& text) {
    QMessageBox::Icon boxIcon = QMessageBox::Critical;
    QString title = QApplication::applicationDisplayName();
    switch (icon) {
    case MsgIcon::Error:
        boxIcon = QMessageBox::Critical;
        break;
    case MsgIcon::Warning:
        boxIcon = QMessageBox::Warning;
        break;
    case MsgIcon::Information:
        boxIcon = QMessageBox::Information;
        break;
    }
    QMessageBox box(boxIcon, title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

namespace {

// The kind of file a filter asks for, by the extension of its first pattern: configurations
// ("c8z"), exports ("conf") and sheets ("pdf") each keep the folder they were last taken from.
QString folderKey(const QString& filter) {
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    QString extension;
    for (qsizetype k = star < 0 ? filter.size() : star + 2; k < filter.size() && filter[k].isLetterOrNumber(); ++k)
        extension += filter[k].toLower();
    return QStringLiteral("LastFolder/") + (extension.isEmpty() ? QStringLiteral("other") : extension);
}

// Where a dialog for this kind of file opens: the folder last used for it while it is still there,
// else the user's documents (or home) folder, never the folder the program happened to start in.
QString startFolder(const QString& filter) {
    const QSettings store(settings::kOrganisation, settings::kApplication);
    const QString last = store.value(folderKey(filter)).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString remembered(const QString& filter, const QString& path) {
    if (!path.isEmpty()) {
        QSettings store(settings::kOrganisation, settings::kApplication);
        store.setValue(folderKey(filter), QFileInfo(path).absolutePath());
    }
    return path;
}

} // namespace

QString DesktopShell::askOpenPath(const QString& filter) {
    return remembered(filter, QFileDialog::getOpenFileName(m_parent, QString(), startFolder(filter), filter));
}

QString DesktopShell::askSavePath(const QString& filter, const QString& defaultName, const QString& defaultSuffix) {
    QFileDialog dialog(m_parent, QString(), startFolder(filter), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(defaultName);
    // Saving over an earlier file is the point of "Зберегти як...": no question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return remembered(filter, dialog.selectedFiles().constFirst());
}

QString DesktopShell::askExportPath(const QString& filter) {
    // No default extension: a name typed without one is used as typed.
    return remembered(filter, QFileDialog::getSaveFileName(m_parent, QString(), startFolder(filter), filter,
                                                           nullptr, QFileDialog::DontConfirmOverwrite));
}

void DesktopShell::notify(const QString& text) {
    // Up until the installer closes it; the window goes on meanwhile.
    auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                                QMessageBox::Ok, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool DesktopShell::openDocument(const QString& path, QString& error) {
    // The desktop's opener reports a missing file only in its own window, if at all.
    if (!QFileInfo::exists(path)) {
        error = systemErrorText(ENOENT);
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        error = QStringLiteral("Немає програми для перегляду цього файла");
        return false;
    }
    return true;
}

} // namespace zorel8z::gui
