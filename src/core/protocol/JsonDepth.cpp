/*
 * Scans raw JSON bytes once, counting open brackets outside string literals, and stops at the
 * first one past `maxDepth`. Strings are tracked so brackets inside them never count.
 */
#include "protocol/JsonDepth.h"

namespace zorel8z::controller {

bool jsonDepthWithin(const char* data, std::size_t size, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t k = 0; k < size; ++k) {
        const char c = data[k];
        if (inString) {
            if (c == '\\')
                ++k; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Unmatched closers are ignored so the depth never goes negative: "]]{" ends at depth
            // 1.
            --depth;
        }
    }
    return true;
}

} // namespace zorel8z::controller
