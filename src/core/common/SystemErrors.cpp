/*
 * Turns system error codes and Qt file failures into fixed Ukrainian sentences, so messages read
 * the same whatever language the system uses. Two lookup tables, one of errno values and one of
 * Windows codes, are searched by find(). systemErrorText() and windowsErrorText() fall back to a
 * sentence carrying the number when a code is not listed. fileErrorText() must run right after the
 * failing call: it captures errno (and on Windows the last error) first, and trusts that code only
 * when Qt's own error string matches its wording. Otherwise it works from the file's error kind
 * and, for an open failure, from the state of the path on disk.
 */
#include "common/SystemErrors.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <iterator>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace zorel8z {

namespace {

// One row of a lookup table: a system code and the sentence shown for it. Rows are plain
// aggregates, so both tables are constant arrays searched front to back.
struct Known {
    // Holds either an errno value or a Windows code; every number in both tables fits an int.
    int code;
    // Kept as UTF-8 bytes and turned into a QString with QString::fromUtf8 only when the row is
    // found.
    const char* text; // UTF-8
};

// The errno values a file, a device, a port or a connection meets in practice. A table, not a
// switch: some systems give two names one value (EAGAIN and EWOULDBLOCK), and some lack a name,
// hence each behind its own #ifdef.
const Known kErrno[] = {
#ifdef EPERM
    {EPERM, "Операцію не дозволено"},
#endif
#ifdef ENOENT
    {ENOENT, "Файл або теку не знайдено"},
#endif
#ifdef EINTR
    {EINTR, "Операцію перервано"},
#endif
#ifdef EIO
    {EIO, "Помилка введення-виведення на пристрої"},
#endif
#ifdef ENXIO
    {ENXIO, "Пристрій не знайдено або він не готовий"},
#endif
#ifdef EBADF
    {EBADF, "Недійсний дескриптор файлу"},
#endif
#ifdef EAGAIN
    {EAGAIN, "Ресурс тимчасово недоступний, повторіть спробу"},
#endif
#ifdef ENOMEM
    {ENOMEM, "Бракує пам'яті"},
#endif
#ifdef EACCES
    {EACCES, "Немає дозволу на доступ"},
#endif
#ifdef EBUSY
    {EBUSY, "Пристрій або ресурс зайнятий"},
#endif
#ifdef EEXIST
    {EEXIST, "Файл уже існує"},
#endif
#ifdef EXDEV
    {EXDEV, "Файл не можна перемістити на інший диск"},
#endif
#ifdef ENODEV
    {ENODEV, "Пристрій не знайдено"},
#endif
#ifdef ENOTDIR
    {ENOTDIR, "Частина шляху не є текою"},
#endif
#ifdef EISDIR
    {EISDIR, "Це тека, а не файл"},
#endif
#ifdef EINVAL
    {EINVAL, "Недопустимий аргумент"},
#endif
#ifdef ENFILE
    {ENFILE, "У системі відкрито забагато файлів"},
#endif
#ifdef EMFILE
    {EMFILE, "Програма відкрила забагато файлів"},
#endif
#ifdef ENOTTY
    {ENOTTY, "Пристрій не підтримує цю операцію"},
#endif
#ifdef ETXTBSY
    {ETXTBSY, "Файл зайнятий: його виконує система"},
#endif
#ifdef EFBIG
    {EFBIG, "Файл завеликий"},
#endif
#ifdef ENOSPC
    {ENOSPC, "На диску не залишилося вільного місця"},
#endif
#ifdef ESPIPE
    {ESPIPE, "Цей файл не підтримує переміщення позиції"},
#endif
#ifdef EROFS
    {EROFS, "Файлова система доступна лише для читання"},
#endif
#ifdef EMLINK
    {EMLINK, "Забагато посилань на файл"},
#endif
#ifdef EPIPE
    {EPIPE, "Канал або з'єднання розірвано"},
#endif
#ifdef EDEADLK
    {EDEADLK, "Файл заблоковано іншою операцією"},
#endif
#ifdef ENAMETOOLONG
    {ENAMETOOLONG, "Задовга назва файлу"},
#endif
#ifdef ENOLCK
    {ENOLCK, "Не вдалося заблокувати файл"},
#endif
#ifdef ENOSYS
    {ENOSYS, "Система не підтримує цю операцію"},
#endif
#ifdef ENOTEMPTY
    {ENOTEMPTY, "Тека не порожня"},
#endif
#ifdef ELOOP
    {ELOOP, "Забагато символічних посилань у шляху"},
#endif
#ifdef EWOULDBLOCK
    {EWOULDBLOCK, "Ресурс тимчасово недоступний, повторіть спробу"},
#endif
#ifdef EOVERFLOW
    {EOVERFLOW, "Значення завелике для цієї операції"},
#endif
#ifdef EILSEQ
    {EILSEQ, "Недопустима послідовність байтів"},
#endif
#ifdef ENOTSUP
    {ENOTSUP, "Операція не підтримується"},
#endif
#ifdef EOPNOTSUPP
    {EOPNOTSUPP, "Операція не підтримується"},
#endif
#ifdef EADDRINUSE
    {EADDRINUSE, "Адреса вже використовується"},
#endif
#ifdef EADDRNOTAVAIL
    {EADDRNOTAVAIL, "Адреса недоступна на цьому комп'ютері"},
#endif
#ifdef ENETDOWN
    {ENETDOWN, "Мережа не працює"},
#endif
#ifdef ENETUNREACH
    {ENETUNREACH, "Мережа недосяжна"},
#endif
#ifdef ECONNABORTED
    {ECONNABORTED, "З'єднання перервано"},
#endif
#ifdef ECONNRESET
    {ECONNRESET, "З'єднання розірвано іншою стороною"},
#endif
#ifdef ENOBUFS
    {ENOBUFS, "Бракує пам'яті для мережевих буферів"},
#endif
#ifdef ENOTCONN
    {ENOTCONN, "З'єднання не встановлено"},
#endif
#ifdef ETIMEDOUT
    {ETIMEDOUT, "Час очікування минув"},
#endif
#ifdef ECONNREFUSED
    {ECONNREFUSED, "У з'єднанні відмовлено"},
#endif
#ifdef EHOSTDOWN
    {EHOSTDOWN, "Вузол не працює"},
#endif
#ifdef EHOSTUNREACH
    {EHOSTUNREACH, "Вузол недосяжний"},
#endif
#ifdef ESTALE
    {ESTALE, "Мережевий файл більше не доступний"},
#endif
#ifdef EDQUOT
    {EDQUOT, "Вичерпано дискову квоту користувача"},
#endif
#ifdef ENOMEDIUM
    {ENOMEDIUM, "У пристрої немає носія"},
#endif
};

// Windows' codes (winerror.h) by number, so that no Windows header is needed to name them.
const Known kWindows[] = {
    {1, "Недопустима функція"},                               // ERROR_INVALID_FUNCTION
    {2, "Файл не знайдено"},                                  // ERROR_FILE_NOT_FOUND
    {3, "Шлях не знайдено"},                                  // ERROR_PATH_NOT_FOUND
    {4, "Програма відкрила забагато файлів"},                 // ERROR_TOO_MANY_OPEN_FILES
    {5, "Немає дозволу на доступ"},                           // ERROR_ACCESS_DENIED
    {6, "Недійсний дескриптор"},                              // ERROR_INVALID_HANDLE
    {8, "Бракує пам'яті"},                                    // ERROR_NOT_ENOUGH_MEMORY
    {14, "Бракує пам'яті"},                                   // ERROR_OUTOFMEMORY
    {15, "Диск не знайдено"},                                 // ERROR_INVALID_DRIVE
    {17, "Файл не можна перемістити на інший диск"},          // ERROR_NOT_SAME_DEVICE
    {19, "Носій захищено від запису"},                        // ERROR_WRITE_PROTECT
    {21, "Пристрій не готовий"},                              // ERROR_NOT_READY
    {23, "Помилка даних на носії (CRC)"},                     // ERROR_CRC
    {29, "Помилка запису на пристрій"},                       // ERROR_WRITE_FAULT
    {30, "Помилка читання з пристрою"},                       // ERROR_READ_FAULT
    {31, "Пристрій не працює належно"},                       // ERROR_GEN_FAILURE
    {32, "Файл використовує інша програма"},                  // ERROR_SHARING_VIOLATION
    {33, "Частину файлу заблокувала інша програма"},          // ERROR_LOCK_VIOLATION
    {39, "На диску не залишилося вільного місця"},            // ERROR_HANDLE_DISK_FULL
    {53, "Мережевий шлях не знайдено"},                       // ERROR_BAD_NETPATH
    {55, "Пристрій більше не доступний"},                     // ERROR_DEV_NOT_EXIST
    {64, "Мережеве ім'я більше не доступне"},                 // ERROR_NETNAME_DELETED
    {65, "Немає дозволу на доступ через мережу"},             // ERROR_NETWORK_ACCESS_DENIED
    {80, "Файл уже існує"},                                   // ERROR_FILE_EXISTS
    {87, "Недопустимий параметр"},                            // ERROR_INVALID_PARAMETER
    {109, "Канал розірвано"},                                 // ERROR_BROKEN_PIPE
    {112, "На диску не залишилося вільного місця"},           // ERROR_DISK_FULL
    {121, "Час очікування пристрою минув"},                   // ERROR_SEM_TIMEOUT
    {123, "Недопустима назва файлу, теки чи пристрою"},       // ERROR_INVALID_NAME
    {145, "Тека не порожня"},                                 // ERROR_DIR_NOT_EMPTY
    {161, "Недопустимий шлях"},                               // ERROR_BAD_PATHNAME
    {170, "Ресурс зайнятий"},                                 // ERROR_BUSY
    {183, "Файл уже існує"},                                  // ERROR_ALREADY_EXISTS
    {206, "Задовга назва файлу або шлях"},                    // ERROR_FILENAME_EXCED_RANGE
    {231, "Усі екземпляри каналу зайняті"},                   // ERROR_PIPE_BUSY
    {267, "Це не тека"},                                      // ERROR_DIRECTORY
    {433, "Пристрій не під'єднано"},                          // ERROR_NO_SUCH_DEVICE
    {995, "Операцію перервано"},                              // ERROR_OPERATION_ABORTED
    {1117, "Помилка введення-виведення на пристрої"},         // ERROR_IO_DEVICE
    {1167, "Пристрій не під'єднано"},                         // ERROR_DEVICE_NOT_CONNECTED
    {1224, "Файл відкрито як розділ пам'яті іншої програми"}, // ERROR_USER_MAPPED_FILE
    {1450, "Бракує системних ресурсів"},                      // ERROR_NO_SYSTEM_RESOURCES
    {1460, "Час очікування минув"},                           // ERROR_TIMEOUT
    {10050, "Мережа не працює"},                              // WSAENETDOWN
    {10051, "Мережа недосяжна"},                              // WSAENETUNREACH
    {10053, "З'єднання перервано"},                           // WSAECONNABORTED
    {10054, "З'єднання розірвано іншою стороною"},            // WSAECONNRESET
    {10060, "Час очікування минув"},                          // WSAETIMEDOUT
    {10061, "У з'єднанні відмовлено"},                        // WSAECONNREFUSED
    {10064, "Вузол не працює"},                               // WSAEHOSTDOWN
    {10065, "Вузол недосяжний"},                              // WSAEHOSTUNREACH
};

// Linear search that returns the first row whose code matches, or nullptr when none does. The key
// is long long, so an int errno and an unsigned long Windows code both compare without narrowing.
// Where two macros share a value (EAGAIN and EWOULDBLOCK, ENOTSUP and EOPNOTSUPP on many systems),
// the first row wins; each pair carries the same sentence, so the result does not depend on which
// row matches.
template <size_t N> const char* find(const Known (&table)[N], long long code) {
    for (const Known& k : table)
        if (k.code == code)
            return k.text;
    // nullptr tells the caller to build the numbered fallback sentence.
    return nullptr;
}

// The file error's kind in words, where no system code can be trusted to say more.
QString kindText(QFileDevice::FileError kind) {
    // Each enumerator has its own case and there is no default, so the switch covers the whole
    // enum; NoError and UnspecifiedError break out to the generic sentence below.
    switch (kind) {
    case QFileDevice::NoError:
        break;
    case QFileDevice::ReadError:
        return QStringLiteral("Помилка читання файлу");
    case QFileDevice::WriteError:
        return QStringLiteral("Помилка запису у файл");
    case QFileDevice::FatalError:
        return QStringLiteral("Критична помилка файлової системи");
    case QFileDevice::ResourceError:
        return QStringLiteral("Бракує системних ресурсів (місця на диску, пам'яті чи дескрипторів файлів)");
    case QFileDevice::OpenError:
        return QStringLiteral("Файл не вдалося відкрити");
    case QFileDevice::AbortError:
        return QStringLiteral("Операцію перервано");
    case QFileDevice::TimeOutError:
        return QStringLiteral("Час очікування минув");
    case QFileDevice::UnspecifiedError:
        break;
    case QFileDevice::RemoveError:
        return QStringLiteral("Файл не вдалося видалити");
    case QFileDevice::RenameError:
        return QStringLiteral("Файл не вдалося перейменувати");
    case QFileDevice::PositionError:
        return QStringLiteral("Не вдалося перейти до потрібного місця у файлі");
    case QFileDevice::ResizeError:
        return QStringLiteral("Не вдалося змінити розмір файлу");
    case QFileDevice::PermissionsError:
        return QStringLiteral("Не вдалося змінити права доступу до файлу");
    case QFileDevice::CopyError:
        return QStringLiteral("Файл не вдалося скопіювати");
    }
    // Reached for NoError, UnspecifiedError and any value outside the enumerators.
    return QStringLiteral("Невідома помилка файлу");
}

// What the path itself tells of a file that would not open.
QString openFailure(const QString& path) {
    // Checks run from the most specific reason to the least: an empty name, a directory in the
    // file's place, a missing or non-directory parent folder, missing permissions, and finally the
    // plain open-error sentence.
    if (path.isEmpty())
        return QStringLiteral("Не вказано назву файлу");
    const QFileInfo info(path);
    // A directory at the path is reported with the EISDIR sentence from the errno table rather
    // than with a separate text.
    if (info.isDir())
        return systemErrorText(EISDIR);
    // absolutePath() is the folder that holds the file: for "logs/out.txt" it is the absolute form
    // of "logs". When that folder is missing, its own path goes into the sentence.
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return QStringLiteral("Теки %1 не існує").arg(folder.filePath());
    if (!folder.isDir())
        return systemErrorText(ENOTDIR);
    // For a file that exists, the code requires both read and write permission. For a file not yet
    // there, only the folder's write permission is checked, because creating the file writes to
    // the folder. Example: an existing read-only file gives the EACCES sentence even when its
    // folder is writable.
    if (info.exists() ? !info.isWritable() || !info.isReadable() : !folder.isWritable())
        return systemErrorText(EACCES);
    // Nothing on disk explains the failure, so the generic open-error sentence is used.
    return kindText(QFileDevice::OpenError);
}

} // namespace

// Zero means no error was recorded; it gets its own sentence instead of a lookup.
QString systemErrorText(int errnoValue) {
    if (errnoValue == 0)
        return QStringLiteral("Невідома системна помилка");
    if (const char* text = find(kErrno, errnoValue))
        return QString::fromUtf8(text);
    // Any errno missing from kErrno on this build still gives a sentence, with the raw number in
    // it.
    return QStringLiteral("Системна помилка з кодом %1").arg(errnoValue);
}

// Same three-way result as systemErrorText: zero, a listed code, or the numbered fallback. The
// code is widened to long long only for the table search.
QString windowsErrorText(unsigned long code) {
    if (code == 0)
        return QStringLiteral("Невідома системна помилка");
    if (const char* text = find(kWindows, static_cast<long long>(code)))
        return QString::fromUtf8(text);
    return QStringLiteral("Системна помилка Windows з кодом %1").arg(code);
}

// The result is chosen in a fixed order: the saved errno if Qt's text matches its wording, then
// the saved Windows code, then the path's state for an open failure, then the error kind. An errno
// left over from an earlier, unrelated call fails the comparison unless Qt reported exactly its
// text, so it is not blamed for this failure.
QString fileErrorText(const QFileDevice& file) {
    // Taken before anything else can overwrite them.
    const int savedErrno = errno;
#ifdef Q_OS_WIN
    const unsigned long savedLastError = ::GetLastError();
#endif
    // Read only after both codes are saved; it is the text the file object recorded for its last
    // failure.
    const QString reported = file.errorString();
    // Qt words a system failure as the system's text of that very code: when the code still at hand
    // words it the same, it is the failure's own.
    if (savedErrno != 0 && reported == qt_error_string(savedErrno))
        return systemErrorText(savedErrno);
#ifdef Q_OS_WIN
    // The same test against the saved Windows code, for a failure whose text matches that code
    // rather than errno.
    if (savedLastError != 0 && reported == qt_error_string(int(savedLastError)))
        return windowsErrorText(savedLastError);
#endif
    // An open failure without a matching code is explained from the path on disk.
    if (file.error() == QFileDevice::OpenError)
        return openFailure(file.fileName());
    // Other kinds get their fixed sentence; NoError and UnspecifiedError get the
    // unknown-file-error sentence.
    return kindText(file.error());
}

} // namespace zorel8z
