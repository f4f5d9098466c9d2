/*
 * Makes text safe to show by writing control characters and bidirectional formatting marks as
 * visible escapes. printable escapes every such character, line breaks included, for one-line text
 * such as paths; terminalText keeps LF, and CR followed by LF, so messages still break into lines.
 * Both spell their escapes through appendVisible.
 */
#include "common/Printable.h"

namespace zorel8z {

namespace {

// ALM, LRM, RLM, the embeddings and overrides, and the isolates: left in, they can reorder the
// text shown around them.
bool bidiControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

void appendVisible(QString& out, char16_t c) {
    switch (c) {
    case u'\n':
        out += QLatin1String("\\n");
        return;
    case u'\r':
        out += QLatin1String("\\r");
        return;
    case u'\t':
        out += QLatin1String("\\t");
        return;
    default:
        break;
    }
    if (c < 0x20)
        out += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
    else if (c == 0x7F || (c >= 0x80 && c < 0xA0) || bidiControl(c))
        out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
    else
        out += QChar(c);
}

bool needsEscape(char16_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || bidiControl(c);
}

} // namespace

QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Works per UTF-16 unit; surrogate halves lie above 0xA0 and pass through unchanged, so
    // characters outside the BMP survive.
    for (const QChar c : text)
        appendVisible(out, c.unicode());
    return out;
}

QString terminalText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        // Our messages end their lines with CR LF, as the window shows them: the pair stays.
        const bool lineEnd =
            c == u'\n' || (c == u'\r' && k + 1 < text.size() && text[k + 1] == QLatin1Char('\n'));
        // A lone CR, as in "a\rb", becomes \r, so it cannot send the cursor back over the line.
        if (lineEnd || !needsEscape(c))
            out += QChar(c);
        else
            appendVisible(out, c);
    }
    return out;
}

} // namespace zorel8z
