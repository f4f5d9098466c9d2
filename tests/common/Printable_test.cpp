// What comes from outside is printed with its control characters visible.
#include "common/Printable.h"
#include "support/Printers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace zorel8z;

namespace {

// Decodes the literals as UTF-8, so Cyrillic letters and "№" compare as the same text that
// printable returns.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

TEST(Printable, ControlCharactersBecomeVisibleEscapes) {
    const struct {
        QString in;
        const char* out;
    } cases[] = {
        {QStringLiteral("/dev/ttyUSB0"), "/dev/ttyUSB0"},
        {U("Порт №1"), "Порт №1"},
        {QStringLiteral("a\nb"), "a\\nb"},
        {QStringLiteral("a\r\nb"), "a\\r\\nb"},
        {QStringLiteral("tab\there"), "tab\\there"},
        {QStringLiteral("\x1b]0;owned\x07"), "\\x1b]0;owned\\x07"},
        {QString(QChar(0)) + QStringLiteral("x"), "\\x00x"},
        {QStringLiteral("del\x7f"), "del\\u007f"},
        {QString(QChar(0x9b)) + QStringLiteral("31m"), "\\u009b31m"},
        {QString(QChar(0x202e)) + QStringLiteral("fdp.exe"), "\\u202efdp.exe"},
        // Backslashes and quotes are text like any other.
        {QStringLiteral("C:\\temp\\\"x\""), "C:\\temp\\\"x\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printable(c.in), U(c.out)) << c.out;
}

// terminalText keeps "\n" and "\r\n" as line breaks but escapes a CR that is not followed by "\n",
// and escapes tabs. For example, "back\rover\n" becomes "back\\rover\n".
TEST(Printable, TheToolsOutputKeepsItsLineBreaksOnly) {
    const struct {
        QString in;
        const char* out;
    } cases[] = {
        {QStringLiteral("one\ntwo\n"), "one\ntwo\n"},
        {U("Не вдалося зберегти файл\r\nпричина\n"), "Не вдалося зберегти файл\r\nпричина\n"},
        {QStringLiteral("lone\r"), "lone\\r"},
        {QStringLiteral("title\x1b]0;x\x07\n"), "title\\x1b]0;x\\x07\n"},
        {QStringLiteral("back\rover\n"), "back\\rover\n"},
        {QStringLiteral("\t\n"), "\\t\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminalText(c.in), U(c.out)) << c.out;
}

TEST(Printable, JsonStaysJson) {
    // The JSON writers escape the C0 controls themselves; what they leave as it is gets JSON's escapes.
    const QString json = QString::fromUtf8("{\"apn\":\"a") + QChar(0x7f) + QChar(0x9b) + QChar(0x202e) +
                         QStringLiteral("b\"}\n");
    const QString shown = terminalText(json);
    EXPECT_EQ(shown, QStringLiteral("{\"apn\":\"a\\u007f\\u009b\\u202eb\"}\n"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(shown.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(doc.object().value(QStringLiteral("apn")).toString(),
              QStringLiteral("a") + QChar(0x7f) + QChar(0x9b) + QChar(0x202e) + QStringLiteral("b"));
}
