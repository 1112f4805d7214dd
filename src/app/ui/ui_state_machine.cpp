/*
 * Writes the log lines for the state machine templates, which keeps the logging library out of the
 * header they live in.
 */
#include "app/ui/ui_state_machine.h"

#include <spdlog/spdlog.h>

namespace state_machine_detail {

void LogMissingElement(const platform::SceneObject& child) {
  spdlog::warn("State machine: \"{}\" carries no element and is left out", child.Path());
}

void LogUnknownKind(int kind) {
  spdlog::error("State machine: no element carries kind {}; the current one stays shown", kind);
}

}  // namespace state_machine_detail
