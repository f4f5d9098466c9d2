#pragma once

#include <curl/curl.h>

namespace zorel8z::remote {

// libcurl's one global initialisation, made before the first handle (thread-safe; later calls do
// nothing). Throws zorel8z::Error when libcurl cannot initialise.
void initCurl();

} // namespace zorel8z::remote
