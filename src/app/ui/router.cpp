#include "app/ui/router.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <tuple>

#include "app/cg_menu_script.h"
#include "app/keyboard_play.h"
#include "app/session_adapters.h"
#include "app/ui/screens/game_review_view.h"
#include "app/ui/screens/gameplay_view.h"
#include "app/ui/warning.h"
#include "platform/frame_loop.h"
#include "session/game_session.h"
#include "session/review_board_view.h"
#include "session/session_hooks.h"

namespace ui {

namespace {

constexpr double kNoticeSeconds = 4.0;

}  // namespace

// The machines get raw pointers while the two member vectors own the elements. The pointers stay
// valid as the vectors grow, because growth moves the unique_ptrs and not the objects they hold.
Router::Router(platform::SceneObject& uiRoot, UiServices& services) : _services(services) {
  _services.router = this;
  platform::SceneObject& screens = uiRoot.CreateChild("Screens");
  platform::SceneObject& popups = uiRoot.CreateChild("Popups");
  std::vector<IView*> views;
  std::vector<IPopup*> popupList;
  for (const ScreenRow& row : ScreenRegistry()) {
    if (row.isPopup) {
      _popupElements.push_back(
          row.makePopup(popups.CreateChild(PopupTypeName(row.popup)), _services));
      popupList.push_back(_popupElements.back().get());
    } else {
      _screens.push_back(
          row.makeScreen(screens.CreateChild(UIViewStateName(row.screen)), _services));
      views.push_back(_screens.back().get());
    }
  }
  _views = std::make_unique<UIViewStateMachine>(views);
  _popups = std::make_unique<::PopupStateMachine>(popupList);
  platform::SceneObject& question = uiRoot.CreateChild("Warning");
  _warning = &question.AddComponent<::Warning>();
  question.SetActive(false);
  _services.warning = _warning;
}

Router::~Router() = default;

Screen* Router::FindScreen(UIViewState state) const {
  for (const auto& s : _screens)
    if (s->Type() == state) return s.get();
  return nullptr;
}

Popup* Router::FindPopup(PopupType type) const {
  for (const auto& p : _popupElements)
    if (p->Type() == type) return p.get();
  return nullptr;
}

UIViewState Router::CurrentScreen() const {
  const IView* v = _views->CurrentState();
  return v ? v->Type() : UIViewState::None;
}

PopupType Router::CurrentPopup() const {
  const IPopup* p = _popups->CurrentState();
  return p ? p->Type() : PopupType::None;
}

bool Router::QuestionShown() const {
  return _warning && _warning->IsShown();
}

// Declaration order is also layering: screens, popups, the question, then notices. Each scope
// groups its element's widgets under the element's name, which is where ids such as those starting
// with "Warning/" come from.
void Router::Declare(UiFrame& frame) {
  for (const auto& s : _screens)
    if (s->IsShown()) {
      frame.BeginScope(s->Name());
      s->Draw(frame);
      frame.EndScope();
    }
  for (const auto& p : _popupElements)
    if (p->IsShown()) {
      frame.BeginScope(p->Name());
      p->Draw(frame);
      frame.EndScope();
    }
  if (QuestionShown()) {
    frame.BeginScope("Warning");
    DeclareQuestion(frame);
    frame.EndScope();
  }
  DeclareNotices(frame);
  // The foreground draw list is painted after all windows, so the veil covers them too. Headless
  // passes skip it, as they may run without an ImGui context.
  if (_blackOut > 0 && frame.Drawing())
    ImGui::GetForegroundDrawList()->AddRectFilled(
        ImVec2(0, 0), ImGui::GetIO().DisplaySize,
        ImGui::GetColorU32(ImVec4(0, 0, 0, std::min(1.0f, _blackOut))));
}

void Router::DeclareQuestion(UiFrame& frame) {
  ::Warning& w = *_warning;
  frame.Backdrop();
  PanelPlacement placement;
  placement.width = 620;
  frame.BeginPanel("box", placement);
  frame.Label("Title", w.TitleLabel(), TextStyle::Title, Align::Center);
  frame.Separator();
  frame.Label("Text", w.BodyLabel(), TextStyle::Body, Align::Center);
  frame.Spacing(8 + w.SpaceInLayoutGroup());
  static const char* kNames[3] = {"FirstAnswer", "SecondAnswer", "ThirdAnswer"};
  // An answer that only closes the popup ("Cancel", "OK", "KEEP") stands in for its Close.
  bool closingAnswer = false;
  for (std::size_t i = 0; i < 3; ++i) {
    WarningButton& b = w.AnswerButton(i);
    if (!b.IsShown()) continue;
    const std::string& label = b.Label();
    closingAnswer = closingAnswer || label == "Cancel" || label == "OK" || label == "KEEP";
    ButtonOptions options;
    options.style = i == 0 ? ButtonStyle::Primary : ButtonStyle::Secondary;
    // The popup's answers play the click themselves, after their action.
    options.silent = true;
    frame.Button(
        kNames[i], b.Label(), [&b] { b.Press(); }, options);
  }
  ButtonOptions back;
  back.style = ButtonStyle::Quiet;
  back.silent = true;
  // Escape still presses it (Router::Key).
  if (!closingAnswer)
    frame.Button(
        "Back", "Close", [&w] { w.BackButton().Press(); }, back);
  frame.EndPanel();
}

void Router::DeclareNotices(UiFrame& frame) {
  if (_notices.empty()) return;
  PanelPlacement placement;
  placement.y = 0.06f;
  placement.pivotY = 0.0f;
  placement.width = 640;
  frame.BeginScope("Notice");
  frame.BeginPanel("notices", placement);
  int i = 0;
  // A notice longer than a line (one naming a file) wraps, left-aligned, rather than lose its end.
  constexpr std::size_t kOneLine = 56;
  for (const std::string& text : _notices)
    frame.Label("text" + std::to_string(i++), text, TextStyle::Gold,
                text.size() <= kOneLine ? Align::Center : Align::Left);
  frame.EndPanel();
  frame.EndScope();
}

void Router::Frame(bool drawing, IClickSound* sound) {
  if (drawing && ImGui::GetCurrentContext()) {
    ImGuiIO& io = ImGui::GetIO();
#ifdef __EMSCRIPTEN__
    // The page measures in its own pixels, several screen pixels each on a phone.
    _theme.SetWindowSize(io.DisplaySize.x, io.DisplaySize.y, io.DisplayFramebufferScale.y);
#else
    _theme.SetWindowSize(io.DisplaySize.x, io.DisplaySize.y);
#endif
    // The widgets take the keyboard on menus and popups only; a frame left on a button by the
    // last screen does not follow to the next one (it comes back with the next arrow key).
    const bool navigation = KeyboardNavigation();
    if (navigation)
      io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    else
      io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
    const auto shown = std::make_tuple(CurrentScreen(), CurrentPopup(), QuestionShown());
    _navigationChanged = shown != _navigationShown;
    if (!navigation || _navigationChanged) ImGui::GetCurrentContext()->NavDisableHighlight = true;
    _navigationShown = shown;
  }
  UiFrame frame(drawing, _theme, sound);
  Declare(frame);
  if (frame.Drawing() && KeyboardNavigation()) {
    // The keyboard starts in the panel in front (a popup over its screen), and comes back there
    // when what is shown changes or its panel is gone.
    const ImGuiWindow* nav = ImGui::GetCurrentContext()->NavWindow;
    if (_navigationChanged || !nav || !nav->Active) frame.FocusTopPanel();
  }
  _navigationChanged = false;
  _lastWidgets = std::move(frame.Widgets());
  for (auto& action : frame.TakeActions()) action();
}

// A fresh pass leaves _lastWidgets alone, so DrawnRect still answers from the last Frame after a
// script has looked up a widget.
std::vector<Widget> Router::VisibleWidgets(bool fresh) {
  if (!fresh) return _lastWidgets;
  UiFrame frame(false, _theme);
  Declare(frame);
  return std::move(frame.Widgets());
}

Rect Router::DrawnRect(const std::string& id) const {
  for (const Widget& w : _lastWidgets)
    if (w.id == id) return w.rect;
  return {};
}

// Looks in a fresh headless pass, so the state is that of this moment and not of the last frame.
// Moving the widget out is fine because the list is a temporary that lives until the loop ends.
std::optional<Widget> Router::Find(const std::string& id) {
  for (Widget& w : VisibleWidgets())
    if (w.id == id) return std::move(w);
  return std::nullopt;
}

Result<bool> Router::Press(const std::string& id) {
  std::optional<Widget> w = Find(id);
  if (!w) return Result<bool>::Fail("no visible widget " + id);
  if (!w->enabled) return Result<bool>::Fail(id + " is not enabled");
  if (!w->press) return Result<bool>::Fail(id + " cannot be pressed");
  // The question popup's answers play their click themselves, after their action.
  const bool ownSound = id.rfind("Warning/", 0) == 0;
  if (!ownSound && _services.sound) _services.sound->PlaySound(SoundType::Click);
  w->press();
  return Result<bool>::Ok(true);
}

Result<bool> Router::Set(const std::string& id, const std::string& value) {
  std::optional<Widget> w = Find(id);
  if (!w) return Result<bool>::Fail("no visible widget " + id);
  if (!w->enabled) return Result<bool>::Fail(id + " is not enabled");
  if (!w->set) return Result<bool>::Fail(id + " takes no value");
  if (!w->set(value)) return Result<bool>::Fail("\"" + value + "\" does not fit " + id);
  return Result<bool>::Ok(true);
}

bool Router::KeyboardNavigation() const {
  if (QuestionShown()) return true;
  const Popup* popup = FindPopup(CurrentPopup());
  if (popup && popup->IsShown() && CurrentPopup() != PopupType::None) return true;
  const Screen* screen = FindScreen(CurrentScreen());
  return !screen || screen->KeyboardNavigation();
}

bool Router::Key(const std::string& name) {
  const bool handled = Dispatch(name);
  // A key the game used is not a widget key as well: Dear ImGui reads the keys held at the
  // next frame, so it is let go there (the arrows that turn a gallery do not also move the
  // keyboard's frame between the buttons).
  if (handled && ImGui::GetCurrentContext()) {
    static const std::pair<const char*, ImGuiKey_> kKeys[] = {
        {"Left", ImGuiKey_LeftArrow}, {"Right", ImGuiKey_RightArrow}, {"Up", ImGuiKey_UpArrow},
        {"Down", ImGuiKey_DownArrow}, {"Space", ImGuiKey_Space},      {"Return", ImGuiKey_Enter},
        {"Escape", ImGuiKey_Escape}};
    ImGuiIO& io = ImGui::GetIO();
    for (const auto& [key, imguiKey] : kKeys) {
      const int index = io.KeyMap[imguiKey];
      if (name == key && index >= 0 && index < IM_ARRAYSIZE(io.KeysDown))
        io.KeysDown[index] = false;
    }
  }
  return handled;
}

bool Router::Dispatch(const std::string& name) {
  // During a game the keyboard plays first (typed moves, the square cursor, spoken moves);
  // Escape with nothing typed still pauses. The tutorial and the popups take the keys first.
  auto* gameplay = dynamic_cast<GameplayView*>(FindScreen(UIViewState::Gameplay));
  const bool tutorial = gameplay && gameplay->IsShown() && gameplay->IsShowingTutorial();
  const bool popupOpen = CurrentPopup() != PopupType::None && FindPopup(CurrentPopup()) &&
                         FindPopup(CurrentPopup())->IsShown();
  if (!QuestionShown() && !popupOpen && CurrentScreen() == UIViewState::Gameplay) {
    if (tutorial) {
      // The tutorial stands over the board: its button answers Escape, Space and Return.
      if (name != "Escape" && name != "Space" && name != "Return" && name != "Enter") return false;
      gameplay->CloseTutorial();
      return true;
    }
    if (_services.keyboard && _services.keyboard->Key(name)) return true;
  }
  // Arrow keys step through a review.
  if (!QuestionShown() && CurrentScreen() == UIViewState::ReviewBoard && _services.review) {
    _services.review->StateButton();
    if (name == "Left" && _services.review->PreviousEnabled()) {
      _services.review->UndoMove();
      return true;
    }
    if (name == "Right" && _services.review->NextEnabled()) {
      _services.review->NextMove();
      return true;
    }
  }
  if (!QuestionShown() && CurrentScreen() == UIViewState::GameReview) {
    if (auto* review = dynamic_cast<GameReviewView*>(FindScreen(UIViewState::GameReview)))
      if (review->Key(name)) return true;
  }
  if (name == "Escape") {
    if (QuestionShown()) {
      _warning->BackButton().Press();
      return true;
    }
    const PopupType popup = CurrentPopup();
    if (popup != PopupType::None && popup != PopupType::Promotion && FindPopup(popup) &&
        FindPopup(popup)->IsShown()) {
      _popups->Fire(PopupType::None);
      return true;
    }
    if (!_services.menu) return false;
    switch (CurrentScreen()) {
      case UIViewState::Gameplay:
        // Only when PAUSE may be pressed (not while a banner holds the game's buttons).
        if (_services.sessionUi && !_services.sessionUi->buttonsInteractable) return true;
        if (_services.session) _services.session->Pause();
        return true;
      case UIViewState::Pause:
        if (_services.session) _services.session->Resume();
        return true;
      default:
        return false;
    }
  }
  if (name == "Return" || name == "Enter") {
    // Return presses the widget the keyboard's frame is on, as Space does; with none framed,
    // the question popup's first answer.
    if (KeyboardNavigation())
      for (const Widget& w : _lastWidgets)
        if (w.focused && w.enabled && w.press) return Press(w.id).ok();
    if (QuestionShown() && _warning->AnswerButton(0).IsShown()) {
      _warning->AnswerButton(0).Press();
      return true;
    }
    return false;
  }
  if (QuestionShown()) return false;
  for (const auto& p : _popupElements)
    if (p->IsShown() && p->OnKey(name)) return true;
  for (const auto& s : _screens)
    if (s->IsShown() && s->OnKey(name)) return true;
  return false;
}

// Starts the veil at 0.5 and takes off the elapsed seconds each frame, so at 60 frames a second it
// is gone after about 30 frames. Without a loop nothing could fade it, so it is not shown at all.
void Router::PlayBlackOut() {
  if (!_services.loop) return;
  _blackOut = 0.5f;
  // Ends a fade still running; otherwise two callbacks would both subtract and the veil would
  // vanish twice as fast.
  _blackOutFade.Dispose();
  _blackOutFade = _services.loop->EveryFrame([this] {
    _blackOut -= _services.loop->GetTime().unscaledDeltaTime;
    if (_blackOut <= 0) {
      _blackOut = 0;
      _blackOutFade.Dispose();
    }
  });
}

void Router::Notify(const std::string& text) {
  spdlog::info("notice: {}", text);
  // New texts go to the back, and the list is then cut to three from the front: a fourth notice
  // pushes out the oldest.
  _notices.push_back(text);
  while (_notices.size() > 3) _notices.pop_front();
  if (_services.loop)
    _services.loop->After(kNoticeSeconds, [this] {
      if (!_notices.empty()) _notices.pop_front();
    });
}

// Notices and the veil count as well as the elements, as both need further frames to be seen
// disappearing.
bool Router::Animating() const {
  if (!_notices.empty() || _blackOut > 0) return true;
  for (const auto& s : _screens)
    if (s->IsShown() && s->Animating()) return true;
  for (const auto& p : _popupElements)
    if (p->IsShown() && p->Animating()) return true;
  return false;
}

}  // namespace ui
