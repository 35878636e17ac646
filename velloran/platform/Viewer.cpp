#include "Viewer.h"

#include <cstdlib>

namespace platform {

std::vector<std::string> viewerCommand(const std::string& file) {
    const char* editor = std::getenv("VELLORAN_EDITOR");
    return {editor && *editor ? editor : "xdg-open", file};
}

} // namespace platform
