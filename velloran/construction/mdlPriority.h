// Process priority classes, mapped onto nice values.
#pragma once

#include <cstdint>

namespace mdlPriority {

constexpr uint32_t NORMAL_PRIORITY_CLASS = 0x20;
constexpr uint32_t IDLE_PRIORITY_CLASS = 0x40;
constexpr uint32_t HIGH_PRIORITY_CLASS = 0x80;
constexpr uint32_t REALTIME_PRIORITY_CLASS = 0x100;
constexpr uint32_t BELOW_NORMAL_PRIORITY_CLASS = 0x4000;
constexpr uint32_t ABOVE_NORMAL_PRIORITY_CLASS = 0x8000;

// Sets the own process's priority; false when the class is unknown or refused.
bool SetProcessPriority(uint32_t priorityClass);

} // namespace mdlPriority
