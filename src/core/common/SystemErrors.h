#pragma once

#include <QString>

class QFileDevice;

namespace zorel8z {

// The system's error `errnoValue` (an errno) as a Ukrainian sentence, whatever language the system
// speaks: what our messages append after the fixed part. A value we have no words for gives a
// sentence with its number.
QString systemErrorText(int errnoValue);

// The same for a Windows error code (GetLastError). Defined on every system, so it can be tried
// anywhere; only the Windows build meets such codes.
QString windowsErrorText(unsigned long code);

// Why an operation on `file` failed, in Ukrainian. Call it right after the failing call: the errno
// (on Windows also the last error) is used when it is the one the failure was reported with;
// otherwise the file's error kind and what the file system says of the path tell the reason.
QString fileErrorText(const QFileDevice& file);

} // namespace zorel8z
