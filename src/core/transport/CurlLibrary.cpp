#include "transport/CurlLibrary.h"

#include "common/Errors.h"
#include "transport/CurlErrors.h"

namespace zorel8z::remote {

namespace {

bool initialise() {
    // Never undone: another part of the program may still hold a handle at exit.
    const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK)
        throw Error(msg::kCurlInit.arg(int(result)));
    return true;
}

} // namespace

void initCurl() {
    // A failed initialisation throws out of the initialiser, so the next call tries again.
    static const bool done = initialise();
    (void)done;
}

} // namespace zorel8z::remote
