#pragma once

#include <QString>

namespace zorel8z {

// `text` with every control character made visible: "\n", "\r" and "\t", "\x1b" for the other C0
// controls, "\u007f" and "\u009b" for DEL and the C1 controls, and the same for the controls of
// bidirectional text. For what comes from outside (file and port names, station replies, journal
// lines) before it is printed on a terminal or shown on one line: a line break there would forge a
// line of ours, an escape sequence would drive the terminal.
QString printable(const QString& text);

// A whole output of the command-line tool: our own line breaks stay (LF, and the CR LF that ends a
// line of a message), every other control character is made visible as by printable(). The escapes
// for DEL, C1 and bidirectional controls are JSON's own, so JSON output stays JSON. What comes from
// outside is to go through printable() where it enters the text: a line break in it cannot be told
// from ours here.
QString terminalText(const QString& text);

} // namespace zorel8z
