/*
 * Finds a module file by name, loads it through the caller's QLibrary and resolves one entry
 * point, leaving a message in `error` whenever it returns nullptr. The program's folder is
 * searched first, then `otherFolder` under it. All paths in the messages go through printable, so
 * control characters in a file name cannot garble them.
 */
#include "common/Modules.h"

#include "common/Printable.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace zorel8z {

QFunctionPointer loadModule(QLibrary& library, const QString& fileName, const QString& otherFolder,
                            const char* entry, QString& error) {
    const QString dir = platform::executableDir();
    if (dir.isEmpty()) {
        error = QStringLiteral("не вдалося визначити теку програми");
        return nullptr;
    }
    // A relative `otherFolder` is taken under the program's folder, e.g. "plugins" under /opt/z
    // gives /opt/z/plugins.
    QStringList folders{dir};
    if (!otherFolder.isEmpty())
        folders << QDir(dir).filePath(otherFolder);
    QStringList tried;
    for (const QString& folder : folders) {
        const QString path = QDir::cleanPath(QDir(folder).filePath(fileName));
        // Only paths that do not exist are gathered, for the not-found message.
        if (!QFileInfo::exists(path)) {
            tried << path;
            continue;
        }
        // The first folder that holds the file decides: if its entry does not resolve, the later
        // folder is not tried.
        library.setFileName(path);
        const QFunctionPointer found = library.resolve(entry);
        // resolve() loads the library first, so isLoaded() tells a missing entry point from a
        // library that would not load.
        if (!found) {
            // The loader's own words are English; ours say what to look for (ldd names the library).
            error = library.isLoaded()
                        ? QStringLiteral("у модулі %1 немає точки входу %2")
                              .arg(printable(path), QLatin1String(entry))
                        : QStringLiteral("модуль %1 не завантажується: бракує бібліотеки, потрібної йому, "
                                         "або файл пошкоджено")
                              .arg(printable(path));
        }
        return found;
    }
    error = QStringLiteral("модуль не знайдено (%1)").arg(printable(tried.join(QStringLiteral(", "))));
    return nullptr;
}

// Only the library's file name and a fixed phrase go into the text.
QString otherModuleVersion(const QLibrary& library) {
    return QStringLiteral("%1: інша версія модуля").arg(library.fileName());
}

} // namespace zorel8z
