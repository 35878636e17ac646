// Texts of the system that more than one window shows.
#pragma once

namespace platform::text {

constexpr const char* kDone = "Done.";
// Followed by the file that segjoin was to build.
constexpr const char* kSegjoinCouldNotBuild = "segjoin could not build ";

} // namespace platform::text
