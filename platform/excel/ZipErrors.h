// What went wrong in a ZIP archive, in the user's words: libzip's error codes told in Russian, with the system's
// reason where the system failed.
#pragma once

#include <zip.h>

#include <string>

namespace platform::excel {

std::string zipErrorReason(int zipCode);
std::string zipErrorReason(const zip_error_t* error);

} // namespace platform::excel
