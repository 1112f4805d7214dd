/*
 * Forwards log lines to one replaceable, process-wide sink.
 */
#include "rules/rules_log.h"

#include <utility>

namespace {
// Constructed on first use, whatever the static initialisation order.
RulesLogSink& Sink() {
  static RulesLogSink sink;
  return sink;
}
}  // namespace

void SetRulesLogSink(RulesLogSink sink) {
  Sink() = std::move(sink);
}

void RulesLog(RulesLogLevel level, RulesLogColor color, const std::string& text) {
  if (Sink()) Sink()(level, color, text);
}
