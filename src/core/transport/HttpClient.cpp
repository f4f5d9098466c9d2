/*
 * Builds form-urlencoded request bodies. formEncode escapes one string byte by byte from its UTF-8
 * form, and formBody joins the encoded name=value pairs in the order given.
 */
#include "transport/HttpClient.h"

namespace zorel8z::remote {

namespace {

bool keptAsIs(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

} // namespace

QByteArray formEncode(const QString& text) {
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // This is the worst case: every byte becomes three characters.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (c == ' ') {
            out += '+';
        } else if (keptAsIs(c)) {
            out += c;
        } else {
            // The unsigned cast keeps both nibbles in the range 0–15 for bytes of 0x80 and above.
            // For example, "і" (UTF-8 D1 96) becomes "%D1%96".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

QByteArray formBody(const FormFields& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        // An empty field list gives an empty body, and "&" is added only between pairs.
        if (!out.isEmpty())
            out += '&';
        out += formEncode(name);
        out += '=';
        out += formEncode(value);
    }
    return out;
}

} // namespace zorel8z::remote
