#include "book/BookTexts.h"

// The texts declared in BookTexts.h: defined once here.
namespace zorel8z::book::texts {

const QString kConflict = QStringLiteral("Об'єкт № %1 щойно змінив інший користувач. Ваші зміни не "
                                         "збережено: відкрийте об'єкт знову і повторіть їх.");
const QString kNoSite = QStringLiteral("Об'єкта № %1 немає в книзі.");
const QString kSiteExists = QStringLiteral("Об'єкт № %1 уже є в книзі.");
const QString kNoEntry = QStringLiteral("Запису історії %1 немає в книзі.");
const QString kNoEntryOfSite = QStringLiteral("Запис історії %1 не належить об'єкту № %2.");
const QString kNoTemplate = QStringLiteral("Шаблону \"%1\" немає в книзі.");
const QString kNoTemplateName = QStringLiteral("Вкажіть назву шаблону.");
const QString kNoRead = QStringLiteral("В історії об'єкта № %1 немає успішного зчитування.");
const QString kNoConfig = QStringLiteral("Запис історії %1 не містить конфігурації.");
const QString kUnreachable = QStringLiteral("Книга об'єктів недоступна (%1): %2");
const QString kNewerSchema = QStringLiteral(
    "Книгу об'єктів створила новіша версія програми (схема %1, ця версія знає до %2). Оновіть програму.");
const QString kMigrationFailed = QStringLiteral("Не вдалося оновити будову книги об'єктів: %1");
const QString kNoKey = QStringLiteral("Немає ключа, яким зашифровано паролі спільної книги: %1. Скопіюйте "
                                      "файл ключа з комп'ютера, де його створено.");
const QString kBadKey =
    QStringLiteral("Ключ паролів спільної книги %1 пошкоджений або не той, яким їх зашифровано.");
const QString kBadAddress =
    QStringLiteral("адреса має вигляд postgresql://користувач[:пароль]@сервер[:порт]/база");
const QString kNotAFile = QStringLiteral("це не звичайний файл");
const QString kNoDriver = QStringLiteral("немає драйвера бази даних %1; встановіть його");
const QString kDatabaseError = QStringLiteral("Помилка книги об'єктів: %1");
const QString kBadPanel = QStringLiteral("Номер ППК в ПЦС має бути від 1 до 65536, а не %1.");

} // namespace zorel8z::book::texts
