/*
 * Draws the console from scratch every frame: log lines on the left, the command list on the right
 * and an input line below. A typed line goes through Submit, which records it and runs it. Focus
 * and scrolling are requested through flags that a later step of Draw, in the same or the next
 * frame, acts on and clears.
 */
#include "platform/render/console_window.h"

#include <imgui.h>

#include "platform/chess_extensions.h"
#include "platform/console.h"
#include "platform/log.h"

namespace platform {

void ConsoleWindow::Submit(const std::string& line) {
  if (line.empty()) return;
  // Recorded before it runs, so the history holds the line whatever the command does.
  _history.push_back(line);
  _commands.Run(line);
  _scrollToBottom = true;
}

void ConsoleWindow::Draw() {
  if (!open) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + 20, vp->WorkPos.y + 20), ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(vp->WorkSize.x * 0.6f, vp->WorkSize.y * 0.55f),
                           ImGuiCond_Appearing);
  if (_focusWindow) {
    ImGui::SetNextWindowFocus();
    _focusWindow = false;
  }
  // ImGui requires End even when Begin returns false.
  if (!ImGui::Begin("Console", &open, ImGuiWindowFlags_NoCollapse)) {
    ImGui::End();
    return;
  }
  // The negative table height leaves this much room at the bottom for the separator and the input
  // line.
  const float footer = ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
  if (ImGui::BeginTable("consolesplit", 2, ImGuiTableFlags_Resizable, ImVec2(0, -footer))) {
    ImGui::TableSetupColumn("log", ImGuiTableColumnFlags_WidthStretch, 3);
    ImGui::TableSetupColumn("commands", ImGuiTableColumnFlags_WidthStretch, 1);
    ImGui::TableNextColumn();
    ImGui::BeginChild("log", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    for (const LogLine& line : ConsoleLogLines()) {
      ImVec4 base(1, 1, 1, 0.85f);
      if (line.level >= LogLevel::Error)
        base = ImVec4(1, 0.45f, 0.4f, 1);
      else if (line.level == LogLevel::Warn)
        base = ImVec4(1, 0.85f, 0.4f, 1);
      bool first = true;
      for (const ColoredSpan& span : ChessExtensions::SplitColorMarkup(line.formatted)) {
        if (!first) ImGui::SameLine(0, 0);
        first = false;
        const ImVec4 color =
            span.colored ? ImVec4(span.r / 255.0f, span.g / 255.0f, span.b / 255.0f, 1) : base;
        ImGui::TextColored(color, "%s", span.text.c_str());
      }
    }
    // Follows new lines only when the view is within 4 pixels of the end: with a maximum of 1000,
    // a scroll of 997 follows and 900 stays put. Submit forces the jump.
    if (_scrollToBottom || ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4)
      ImGui::SetScrollHereY(1.0f);
    _scrollToBottom = false;
    ImGui::EndChild();
    ImGui::TableNextColumn();
    ImGui::BeginChild("commands");
    ImGui::TextDisabled("Commands");
    for (const ConsoleCommandInfo& c : _commands.List()) {
      if (ImGui::Selectable(c.name.c_str())) {
        std::snprintf(_input, sizeof _input, "%s ", c.name.c_str());
        _focusInput = true;
      }
      if (ImGui::IsItemHovered() && !c.description.empty())
        ImGui::SetTooltip("%s", c.description.c_str());
    }
    ImGui::EndChild();
    ImGui::EndTable();
  }
  ImGui::Separator();
  // The focus call applies to the next widget, so it must stay ahead of the InputText.
  if (_focusInput) {
    ImGui::SetKeyboardFocusHere();
    _focusInput = false;
  }
  ImGui::SetNextItemWidth(-1);
  if (ImGui::InputText("##command", _input, sizeof _input, ImGuiInputTextFlags_EnterReturnsTrue)) {
    Submit(_input);
    _input[0] = '\0';
    _focusInput = true;
  }
  ImGui::End();
}

}  // namespace platform
