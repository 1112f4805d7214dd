/*
 * Draws the panel anew each frame and turns button presses into game steps. Draw chooses the
 * content from the live session: an open promotion comes first, otherwise the phase decides
 * between setup, playing and finished. A press calls an action method, which hands its step to
 * Queue for the next loop step; until that has run, _pending disables the buttons and drops
 * further actions. Button draws with the font that ChooseButtonFont picked last, so each group of
 * buttons chooses its font first. Drawing also records the rectangles that PanelRect and
 * ButtonRect return.
 */
#include "app/play_panel.h"

#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "app/game_root.h"
#include "platform/prefs.h"
#include "platform/render/imgui_layer.h"
#include "session/session_hooks.h"

namespace {

const ImVec4 kGold(0.843f, 0.733f, 0.459f, 1.0f);
const ImVec4 kDimText(1, 1, 1, 0.6f);
// The body font's size at a scale of 1 (a 1080-pixel-high window).
constexpr float kBodyFontSize = 20;
// The panel's title is drawn smaller than the screens' titles.
constexpr float kTitleShare = 0.85f;

// Without a current ImGui layer the font in use stands in, so callers can measure and draw with
// the result either way.
ImFont* FontOr(platform::UiFont font) {
  platform::ImGuiLayer* layer = platform::ImGuiLayer::Current();
  return layer ? layer->Font(font) : ImGui::GetFont();
}

void CentredText(const char* text, float width, const ImVec4& colour) {
  const float w = ImGui::CalcTextSize(text).x;
  // Text 100 wide in a width of 250 moves right by 75; text wider than the width starts at the
  // cursor instead of left of it.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - w) / 2));
  // The text goes through "%s" so that a percent sign in it is not read as a format.
  ImGui::TextColored(colour, "%s", text);
}

std::string ReasonWords(const std::string& reason) {
  if (reason == "checkmate") return "Checkmate";
  if (reason == "stalemate") return "Stalemate";
  if (reason == "insufficient-material") return "Insufficient material";
  if (reason == "fifty-move") return "Fifty-move rule";
  if (reason == "threefold-repetition") return "Threefold repetition";
  if (reason == "resignation") return "Resignation";
  if (reason == "debug") return "Ended by the console";
  // An unlisted reason is shown as it is, and an empty one stays empty, which ResultDetail tests
  // for.
  return reason;
}

}  // namespace

PlayPanel::PlayPanel(GameRoot& root) : _root(root) {
  // The stored number is clamped too, since the preference may hold a level outside the range
  // offered.
  _level = std::clamp(Prefs().GetInt(kLevelKey, kDefaultLevel), play::kMinLevel, play::kMaxLevel);
}

void PlayPanel::SetLevel(int level) {
  _level = std::clamp(level, play::kMinLevel, play::kMaxLevel);
  Prefs().SetInt(kLevelKey, _level);
}

PlayPanel::Phase PlayPanel::CurrentPhase() const {
  // A menu that is active because the game is paused does not count as setup. This test comes
  // before the outcome, so a finished game's result does not hide the setup page once the main
  // menu is up.
  if (_root.Menu().flags.ActiveMenu && !_root.Menu().flags.IsPaused) return Phase::Setup;
  if (_root.Board().Outcome()) return Phase::Finished;
  return Phase::Playing;
}

// [SECTION] actions

void PlayPanel::Queue(std::function<void()> action) {
  // One press at a time: a second one before the first has run would act on a stale screen.
  if (_pending) return;
  _pending = true;
  _root.Loop().NextFrame([this, action = std::move(action)] {
    // Cleared before the action runs, so the action itself could queue another. The step holds a
    // pointer to this panel, which therefore has to live until the step has run.
    _pending = false;
    action();
  });
}

void PlayPanel::PlayAs(PieceColor colour) {
  // The level is copied at the press, so a later change of the slider does not alter the game
  // already asked for.
  const int level = _level;
  Queue([this, colour, level] {
    play::NewGameChoice choice;
    choice.colour = colour;
    choice.level = level;
    play::StartGame(_root, choice);
  });
}

void PlayPanel::ContinueStored() {
  const int level = _level;
  Queue([this, level] {
    // The stored game goes on against the level chosen now.
    if (!play::HasStoredGame()) return;
    // Set after the check, so the opponent is unchanged when nothing is stored, and before the
    // game resumes.
    play::SetEngineLevel(_root, level);
    play::ContinueGame(_root);
  });
}

void PlayPanel::Hint() {
  Queue([this] {
    // Asked again when the step runs, because the game may have moved on since the button was
    // drawn.
    if (play::HintAvailable(_root)) play::AskHint(_root);
  });
}

void PlayPanel::TakeBack() {
  Queue([this] {
    if (play::TakeBackAvailable(_root)) play::TakeBack(_root);
  });
}

void PlayPanel::Resign() {
  Queue([this] { play::Resign(_root); });
}

void PlayPanel::NewGame() {
  Queue([this] {
    // While the end is still playing out this takes the first branch, where LeaveFinishedGame
    // refuses and the game is left alone.
    if (play::GameFinished(_root))
      play::LeaveFinishedGame(_root);
    else
      play::OpenMainMenu(_root);
  });
}

void PlayPanel::Promote(char piece) {
  Queue([this, piece] { play::Promote(_root, piece); });
}

std::string PlayPanel::ResultHeadline(const play::GameResult& result) {
  if (!result.outcome) return {};
  switch (*result.outcome) {
    case GameOutcome::Win:
      return "You won!";
    case GameOutcome::Lose:
      return "You lost!";
    case GameOutcome::Draw:
      return "It's a draw!";
  }
  return {};
}

std::string PlayPanel::ResultDetail(const play::GameResult& result) {
  if (!result.outcome) return {};
  const std::string reason = ReasonWords(result.reason);
  if (reason.empty()) return result.score;
  if (result.score.empty()) return reason;
  // The escaped bytes are a middle dot in UTF-8. It appears only when both parts exist; otherwise
  // the part that is there stands alone.
  return reason + " \xC2\xB7 " + result.score;
}

std::optional<PlayPanel::Rect> PlayPanel::ButtonRect(std::string_view label) const {
  // The map's transparent comparison lets a string_view be looked up without building a string. A
  // label not drawn in the last frame is not found.
  auto it = _buttons.find(label);
  if (it == _buttons.end()) return std::nullopt;
  return it->second;
}

// [SECTION] drawing

void PlayPanel::ChooseButtonFont(std::initializer_list<const char*> labels, float width) {
  // One face for a group of buttons: the large one when every label fits, else the body face.
  _buttonFont = FontOr(platform::UiFont::BodyLarge);
  // Pushed so that CalcTextSize measures with the face under test. With 12 of padding on each
  // side, a label 180 wide needs 204 and does not fit 200, so the whole group takes the body face.
  ImGui::PushFont(_buttonFont);
  bool fits = true;
  for (const char* label : labels)
    fits = fits && ImGui::CalcTextSize(label).x + 2 * ImGui::GetStyle().FramePadding.x <= width;
  ImGui::PopFont();
  if (!fits) _buttonFont = FontOr(platform::UiFont::Body);
}

bool PlayPanel::Button(const char* label, float width, float height, bool enabled) {
  ImGui::PushFont(_buttonFont ? _buttonFont : FontOr(platform::UiFont::BodyLarge));
  // The button is greyed out as well while another action waits, so the player sees that a press
  // would have no effect.
  ImGui::BeginDisabled(!enabled || _pending);
  const bool pressed = ImGui::Button(label, ImVec2(width, height));
  ImGui::EndDisabled();
  ImGui::PopFont();
  // These calls refer to the item submitted last, so they have to follow the button directly.
  const ImVec2 a = ImGui::GetItemRectMin();
  const ImVec2 b = ImGui::GetItemRectMax();
  // Recorded for disabled buttons too; a rectangle tells where a button is, not that it can be
  // pressed.
  _buttons[label] = {a.x, a.y, b.x - a.x, b.y - a.y};
  if (enabled && ImGui::IsItemHovered()) {
    const float thickness = ImGui::IsItemActive() ? 2.5f : 1.5f;
    ImGui::GetWindowDrawList()->AddRect(a, b, ImGui::GetColorU32(kGold),
                                        ImGui::GetStyle().FrameRounding, 0, thickness);
  }
  return pressed && enabled;
}

void PlayPanel::Draw() {
  // Forgets the last frame's buttons, so ButtonRect does not find those of a page that is no
  // longer shown.
  _buttons.clear();
  const ImGuiIO& io = ImGui::GetIO();
  // A height of 1440 gives 1.33; a height of 720 would give 0.67 and is held at 0.7.
  const float scale = std::clamp(io.DisplaySize.y / 1080.0f, 0.7f, 2.0f);
  const float fontScale = FontOr(platform::UiFont::Body)->FontSize / kBodyFontSize;
  // Fonts loaded at 30 have a fontScale of 1.5; in a window 1080 high the text is then drawn at
  // 0.67, which is 20 pixels. The limit of 1 keeps glyphs from being stretched beyond their loaded
  // size.
  const float textScale = std::min(1.0f, scale / std::max(0.1f, fontScale));
  ImFont* title = FontOr(platform::UiFont::Title);
  const float titleScale = textScale * kTitleShare;
  // Measured at the size it will be drawn, because the width is needed before the window exists.
  const float titleWidth =
      title->CalcTextSizeA(title->FontSize * titleScale, FLT_MAX, 0, "VELMORA CHESS").x;
  // As narrow as the title allows: the board's near corner comes close to the panel in small
  // windows.
  const float width = std::max(250.0f * scale, titleWidth);

  const float margin = 12 * scale;
  ImGui::SetNextWindowPos(ImVec2(margin, margin));
  ImGui::SetNextWindowSizeConstraints(
      ImVec2(0, 0), ImVec2(FLT_MAX, std::max(1.0f, io.DisplaySize.y - 2 * margin)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18 * scale, 16 * scale));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12 * scale);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10 * scale, 10 * scale));
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  if (ImGui::Begin("##play-panel", nullptr, flags)) {
    // The fonts were made for the window's first size; a smaller window shrinks the text too.
    ImGui::SetWindowFontScale(textScale);
    ImGui::PushFont(title);
    // The font scale belongs to the window and not to the pushed font, so it is set for the title
    // and put back afterwards.
    ImGui::SetWindowFontScale(titleScale);
    CentredText("VELMORA CHESS", width, kGold);
    ImGui::SetWindowFontScale(textScale);
    ImGui::PopFont();
    ImGui::Separator();
    // An item of the full width keeps the self-sizing window at least this wide, whatever the page
    // below contains.
    ImGui::Dummy(ImVec2(width, 2 * scale));
    if (_root.Promotion().IsOpen()) {
      DrawPromotion(width, scale);
    } else {
      const Phase phase = CurrentPhase();
      // A resign question left open is dropped here, so it does not reappear in the next game.
      if (phase != Phase::Playing) _confirmResign = false;
      switch (phase) {
        case Phase::Setup:
          DrawSetup(width, scale);
          break;
        case Phase::Playing:
          DrawPlaying(width, scale);
          break;
        case Phase::Finished:
          DrawFinished(width, scale);
          break;
      }
    }
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    _panelRect = Rect{pos.x, pos.y, size.x, size.y};
  }
  // ImGui requires End even when Begin returned false; the three window styles are popped after
  // it.
  ImGui::End();
  ImGui::PopStyleVar(3);
}

void PlayPanel::DrawSetup(float width, float scale) {
  const float tall = 52 * scale;
  // "Continue" is measured even when it is not shown, so the face does not change once a game is
  // stored.
  ChooseButtonFont({"Play as White", "Play as Black", "Continue"}, width);
  if (Button("Play as White", width, tall, true)) PlayAs(PieceColor::White);
  if (Button("Play as Black", width, tall, true)) PlayAs(PieceColor::Black);

  ImGui::Dummy(ImVec2(width, 2 * scale));
  // Each bound belongs to the lower name: 3 is "Gentle", 4 and 10 are "Club player", 11 is
  // "Strong" and 19 is "Master".
  const char* strength = _level <= 3    ? "Gentle"
                         : _level <= 10 ? "Club player"
                         : _level <= 18 ? "Strong"
                                        : "Master";
  ImGui::TextColored(kDimText, "Engine level \xC2\xB7 %s", strength);
  const std::string value = std::to_string(_level);
  // The offset counts from the window's left edge. With padding 18, width 250 and a number 20 wide
  // it is 248, so the number ends flush with the buttons.
  ImGui::SameLine(ImGui::GetStyle().WindowPadding.x + width - ImGui::CalcTextSize(value.c_str()).x);
  ImGui::TextColored(kGold, "%s", value.c_str());
  int level = _level;
  ImGui::SetNextItemWidth(width);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12 * scale, 8 * scale));
  ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, 22 * scale);
  // The empty format hides the slider's own number, which is already drawn above it.
  const bool changed = ImGui::SliderInt("##level", &level, play::kMinLevel, play::kMaxLevel, "",
                                        ImGuiSliderFlags_AlwaysClamp);
  ImGui::PopStyleVar(2);
  // Taken over during the drag, so the name and number follow the handle and a game started next
  // uses this level.
  if (changed) _level = level;
  // Stored once the handle is let go, not on every frame of the drag.
  if (ImGui::IsItemDeactivatedAfterEdit()) SetLevel(_level);

  if (play::HasStoredGame()) {
    ImGui::Dummy(ImVec2(width, 2 * scale));
    if (Button("Continue", width, tall, true)) ContinueStored();
  }
}

void PlayPanel::DrawPlaying(float width, float scale) {
  cgChessBoardScript& board = _root.Board();
  const bool black = board.FirstMoveInCurrentGame() == PieceColor::Black;
  ImGui::TextColored(kDimText, "%s",
                     fmt::format("You play {} \xC2\xB7 Level {}", black ? "Black" : "White",
                                 _root.Menu().activeOpponent.Level)
                         .c_str());
  // The player must be allowed to move and no engine request may be outstanding; otherwise the
  // line names the engine.
  const bool yourMove = board.playerCanMove() && !board.EngineRequestPending();
  ImGui::TextColored(yourMove ? kGold : kDimText, "%s", yourMove ? "Your move" : "Engine's move");
  ImGui::Dummy(ImVec2(width, 2 * scale));

  const float tall = 52 * scale;
  // Two buttons and the gap between them fill the width: 250 with a gap of 10 gives 120 each.
  const float half = (width - ImGui::GetStyle().ItemSpacing.x) / 2;
  // The labels of the resign question are measured as well, so the face stays the same when they
  // replace the usual row.
  ChooseButtonFont({"Hint", "Take back", "Resign", "New game", "Yes, resign", "Keep playing"},
                   half);
  if (Button("Hint", half, tall, play::HintAvailable(_root))) Hint();
  ImGui::SameLine();
  if (Button("Take back", half, tall, play::TakeBackAvailable(_root))) TakeBack();
  if (_confirmResign) {
    ImGui::TextColored(kGold, "Resign this game?");
    if (Button("Yes, resign", half, tall, !play::GameFinished(_root))) {
      // The question closes at once, although the resignation itself waits for the next loop step.
      _confirmResign = false;
      Resign();
    }
    ImGui::SameLine();
    if (Button("Keep playing", half, tall, true)) _confirmResign = false;
  } else {
    // A stray click must not end the game: resigning asks once more.
    if (Button("Resign", half, tall, !play::GameFinished(_root))) _confirmResign = true;
    ImGui::SameLine();
    if (Button("New game", half, tall, true)) NewGame();
  }
}

void PlayPanel::DrawFinished(float width, float scale) {
  const play::GameResult result = play::CurrentResult(_root);
  ImGui::PushFont(FontOr(platform::UiFont::Title));
  CentredText(ResultHeadline(result).c_str(), width, kGold);
  ImGui::PopFont();
  CentredText(ResultDetail(result).c_str(), width, kDimText);
  ImGui::Dummy(ImVec2(width, 2 * scale));
  // Chosen again for this page, since _buttonFont still holds the face of the group drawn before.
  ChooseButtonFont({"New game"}, width);
  // The end screen comes up once the end effects have played; leaving before would skip it.
  if (Button("New game", width, 52 * scale, _root.Board()._isGameOver)) NewGame();
}

void PlayPanel::DrawPromotion(float width, float scale) {
  ImGui::TextColored(kGold, "Promote the pawn to");
  const float tall = 52 * scale;
  const float half = (width - ImGui::GetStyle().ItemSpacing.x) / 2;
  // One face for all four pieces; the letters passed below are those play::Promote accepts. The
  // popup closes only after the queued step, and until then the buttons are disabled.
  ChooseButtonFont({"Queen", "Rook", "Bishop", "Knight"}, half);
  if (Button("Queen", half, tall, true)) Promote('q');
  ImGui::SameLine();
  if (Button("Rook", half, tall, true)) Promote('r');
  if (Button("Bishop", half, tall, true)) Promote('b');
  ImGui::SameLine();
  if (Button("Knight", half, tall, true)) Promote('n');
}
