#pragma once

#include "common/Outcome.h"
#include "records/Journal.h"

#include <ostream>

// Lets GoogleTest print outcomes and journal lines in failure messages, in words rather than bytes.
namespace zorel8z {
inline void PrintTo(const Outcome& o, std::ostream* os) {
    *os << kindName(o.kind);
    if (o.code)
        *os << " code " << o.code;
    if (o.bytes)
        *os << " bytes " << o.bytes;
    if (!o.serial.isEmpty())
        *os << " serial " << o.serial.toStdString();
}
namespace journal {
inline void PrintTo(const Record& r, std::ostream* os) {
    *os << toLine(r).toStdString();
}
} // namespace journal
} // namespace zorel8z
