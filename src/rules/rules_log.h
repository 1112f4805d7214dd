#pragma once

#include <functional>
#include <string>

// The rules core logs through one sink that the platform installs at start-up; without a sink
// lines are dropped. Colour is the tone of the line (the platform decides how to show it).
enum class RulesLogLevel { Info, Warning, Error };
enum class RulesLogColor { None, Red, Yellow };

using RulesLogSink = std::function<void(RulesLogLevel, RulesLogColor, const std::string&)>;

// Installs the sink (an empty function removes it). Call before any board is used.
void SetRulesLogSink(RulesLogSink sink);

// Writes one line to the installed sink, if any.
void RulesLog(RulesLogLevel level, RulesLogColor color, const std::string& text);
