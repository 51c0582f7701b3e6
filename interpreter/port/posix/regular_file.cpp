#include "interpreter/port/regular_file.h"

#include <sys/stat.h>

namespace kestrel {

// A path is bytes: opened as given.
std::FILE* OpenRegularFile(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    return std::fopen(path, "r");
}

}  // namespace kestrel
