#include "platform/DataFolder.h"

#include "common/Logging.h"
#include "common/Printable.h"
#include "common/SystemErrors.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtGlobal>

#include <cerrno>

namespace zorel8z {

namespace {

// Said once per folder and run, however often the folder is used.
void warnIfOthersCanWrite(const QString& path) {
    if (!platform::othersCanWrite(path))
        return;
    static QMutex guard;
    static QSet<QString> told;
    const QMutexLocker lock(&guard);
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (told.contains(folder))
        return;
    told.insert(folder);
    qCWarning(lcPlatform, "%s", qUtf8Printable(texts::kOthersCanWrite.arg(printable(folder))));
}

} // namespace

QString dataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool makePrivateFolder(const QString& path, QString* error) {
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (path.isEmpty())
        return fail(texts::kNoDataFolder);
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo info(folder);
    if (info.isDir()) {
        warnIfOthersCanWrite(folder);
        return true;
    }
    if (info.exists())
        return fail(texts::kNotAFolder.arg(printable(folder)));
    // Each missing folder on the way is made open to its owner only by the call that makes it: reads
    // may hold passwords, and a folder made open and closed later was open meanwhile.
    QStringList missing;
    for (QString at = folder; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString up = QFileInfo(at).absolutePath();
        if (up == at)
            break;
        at = up;
    }
    for (const QString& step : missing) {
        QString why;
        if (!platform::makeOwnFolder(step, why))
            return fail(texts::kCannotMakeFolder.arg(printable(step), why));
    }
    return true;
}

bool writePrivateFile(const QString& path, const QByteArray& content, QString* error) {
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return fail(printable(QDir::toNativeSeparators(path)) + QStringLiteral(": ") +
                    systemErrorText(EEXIST));
    // A temporary file is made readable and writable by its owner only when it is created; once
    // every byte is on the disk it takes the entry's name, which never replaces anything.
    QTemporaryFile file(QFileInfo(path).absolutePath() + QStringLiteral("/.entry-XXXXXX"));
    if (!file.open())
        return fail(fileErrorText(file));
    if (file.write(content) != content.size() || !file.flush())
        return fail(fileErrorText(file));
    QString why;
    if (!platform::syncToDisk(file.handle(), why))
        return fail(why);
    if (!file.rename(path))
        return fail(fileErrorText(file));
    file.setAutoRemove(false);
    return true;
}

} // namespace zorel8z

// The texts declared in DataFolder.h: defined once here, not in every file that includes it.
namespace zorel8z {

const QString kDataAppName = QStringLiteral("zorel8z-configurator");

namespace texts {
const QString kNoDataFolder = QStringLiteral("Система не вказала теку для даних програми");
const QString kNotAFolder = QStringLiteral("%1 — це не тека");
const QString kCannotMakeFolder = QStringLiteral("Не вдалося створити теку %1: %2");
const QString kOthersCanWrite =
    QStringLiteral("Увага: до теки %1 можуть записувати інші користувачі комп'ютера, тож вони можуть "
                   "підмінити чи видалити архів зчитувань і журнал. Залиште право запису лише собі "
                   "(chmod go-w).");
} // namespace texts

} // namespace zorel8z
