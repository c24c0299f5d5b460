#pragma once
#include <string>

// Which start of the system this process runs in.
namespace platform {

// A name the system gives its current start: the same for every process
// until the next boot, another after it. Empty where the system does not
// tell; then no two starts can be told apart.
const std::string& BootId();

}  // namespace platform
