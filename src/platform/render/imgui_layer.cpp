/*
 * Sets up a Dear ImGui context with its SDL2 and OpenGL backends, theme and fonts, then carries it
 * through each frame. Init has to succeed before the frame calls. After that, events go to
 * ProcessEvent, NewFrame opens the frame, and EndFrame closes it, so that its draw data can be
 * hashed by DrawDataKey or drawn by RenderDrawData. ProcessEvent remembers the pointer position
 * and held buttons, and NewFrame lays them over what the SDL backend reports.
 */
#include "platform/render/imgui_layer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <filesystem>

#include "platform/render/font_raster.h"
#include "platform/render/window.h"

namespace platform {

namespace {
// The layer whose Init last succeeded, not owned.
ImGuiLayer* gCurrent = nullptr;
}

ImGuiLayer* ImGuiLayer::Current() {
  return gCurrent;
}

// The backends go down before the context because their shutdown works through it. The OpenGL one
// deletes GL objects, so the window's GL context must still exist here.
ImGuiLayer::~ImGuiLayer() {
  // Clears only its own entry: a layer initialised later may have taken the place.
  if (gCurrent == this) gCurrent = nullptr;
  // Init sets _ready near its end, so a layer whose Init never ran or failed stops here; a failed
  // Init has already destroyed the context.
  if (!_ready) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

namespace {
void Style(float scale) {
  ImGuiStyle& s = ImGui::GetStyle();
  s.WindowRounding = 10;
  s.ChildRounding = 8;
  s.FrameRounding = 8;
  s.PopupRounding = 8;
  s.GrabRounding = 6;
  s.ScrollbarRounding = 8;
  s.WindowBorderSize = 1;
  s.FrameBorderSize = 1;
  s.WindowPadding = ImVec2(14, 12);
  s.FramePadding = ImVec2(12, 8);
  s.ItemSpacing = ImVec2(10, 8);
  ImVec4* c = s.Colors;
  const ImVec4 gold(0.843f, 0.733f, 0.459f, 1.0f);
  const ImVec4 panel(0.055f, 0.063f, 0.098f, 0.88f);
  c[ImGuiCol_Text] = ImVec4(1, 1, 1, 1);
  c[ImGuiCol_TextDisabled] = ImVec4(1, 1, 1, 0.6f);
  c[ImGuiCol_WindowBg] = panel;
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0.25f);
  c[ImGuiCol_PopupBg] = panel;
  c[ImGuiCol_Border] = ImVec4(gold.x, gold.y, gold.z, 0.35f);
  c[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 0.06f);
  c[ImGuiCol_FrameBgHovered] = ImVec4(gold.x, gold.y, gold.z, 0.18f);
  c[ImGuiCol_FrameBgActive] = ImVec4(gold.x, gold.y, gold.z, 0.3f);
  c[ImGuiCol_TitleBg] = panel;
  c[ImGuiCol_TitleBgActive] = ImVec4(0.1f, 0.09f, 0.08f, 0.95f);
  c[ImGuiCol_Button] = ImVec4(1, 1, 1, 0.06f);
  c[ImGuiCol_ButtonHovered] = ImVec4(gold.x, gold.y, gold.z, 0.25f);
  c[ImGuiCol_ButtonActive] = ImVec4(gold.x, gold.y, gold.z, 0.45f);
  c[ImGuiCol_Header] = ImVec4(gold.x, gold.y, gold.z, 0.2f);
  c[ImGuiCol_HeaderHovered] = ImVec4(gold.x, gold.y, gold.z, 0.3f);
  c[ImGuiCol_HeaderActive] = ImVec4(gold.x, gold.y, gold.z, 0.45f);
  c[ImGuiCol_CheckMark] = gold;
  c[ImGuiCol_SliderGrab] = gold;
  c[ImGuiCol_SliderGrabActive] = ImVec4(1, 0.9f, 0.6f, 1);
  c[ImGuiCol_ScrollbarGrab] = ImVec4(gold.x, gold.y, gold.z, 0.35f);
  c[ImGuiCol_Separator] = ImVec4(gold.x, gold.y, gold.z, 0.3f);
  // Comes last because it multiplies the sizes already set: at scale 1.5 the window rounding of 10
  // becomes 15.
  s.ScaleAllSizes(scale);
}
}  // namespace

Result<Done> ImGuiLayer::Init(Window& window, float uiScale) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // No imgui.ini in the working folder.
  io.IniFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  if (!ImGui_ImplSDL2_InitForOpenGL(window.Handle(), window.GLContext()) ||
#ifdef __EMSCRIPTEN__
      !ImGui_ImplOpenGL3_Init("#version 300 es")) {
#else
      !ImGui_ImplOpenGL3_Init("#version 330 core")) {
#endif
    ImGui::DestroyContext();
    return Result<Done>::Fail("cannot start the user interface");
  }
  Style(uiScale);
#ifdef __EMSCRIPTEN__
  // A page's pixel is several of a phone's screen: the letters are drawn for the screen.
  const float fontScale =
      std::clamp(static_cast<float>(window.DrawableHeight()) / 1080.0f, 0.7f, 2.0f);
#else
  const float fontScale = uiScale;
#endif
  ImFontConfig config;
  config.OversampleH = 2;
  // Gives null for a file that is not there, tested first because ImGui asserts on a font it
  // cannot open. A size of 20 at a fontScale of 1.5 is rasterised at 30 pixels.
  auto load = [&](const std::string& path, float size, const ImWchar* ranges = nullptr) -> ImFont* {
    if (!std::filesystem::exists(path)) return nullptr;
    return io.Fonts->AddFontFromFileTTF(path.c_str(), size * fontScale, &config, ranges);
  };
  // The slots follow the order of UiFont, whose value Font uses as the index; a new font needs its
  // place in both.
  _fonts[0] = load(LatoPath(), 20);
  if (!_fonts[0]) _fonts[0] = io.Fonts->AddFontDefault();
  _fonts[1] = load(LatoPath(true), 28);
  _fonts[2] = load(GaramondPath(), 40);
  _fonts[3] = load(GaramondPath(), 84);
  // Pairs of first and last code point, ended by 0: Latin letters, then the chess pieces. Static
  // because ImGui keeps the pointer and reads it when the atlas is built, after Init has returned.
  static const ImWchar chessRange[] = {0x0020, 0x00FF, 0x2654, 0x265F, 0};
  _fonts[4] = load(DejaVuSansPath(), 40, chessRange);
  _fonts[5] = load("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 16);
  // Slot 0 is filled by now, with ImGui's built-in font at worst, so no slot stays null.
  for (ImFont*& f : _fonts)
    if (!f) f = _fonts[0];
  io.FontDefault = _fonts[0];
  _ready = true;
  gCurrent = this;
  return Result<Done>::Ok({});
}

void ImGuiLayer::ProcessEvent(const SDL_Event& event) {
  if (!_ready) return;
  ImGui_ImplSDL2_ProcessEvent(&event);
  // The pointer as the events give it: the backend asks the desktop for the global pointer
  // position, which does not follow a held button everywhere (a slider dragged on some
  // desktops) nor made-up events.
  if (event.type == SDL_MOUSEMOTION && event.motion.which != SDL_TOUCH_MOUSEID) {
    _eventMouse = Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
    _haveEventMouse = true;
  } else if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
             event.button.which != SDL_TOUCH_MOUSEID) {
    _eventMouse = Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
    _haveEventMouse = true;
    // ImGui's button order: left 0, right 1, middle 2.
    const int index = event.button.button == SDL_BUTTON_LEFT    ? 0
                      : event.button.button == SDL_BUTTON_RIGHT ? 1
                                                                : 2;
    _buttonHeld[index] = event.type == SDL_MOUSEBUTTONDOWN;
  } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE) {
    // NewFrame then leaves the backend's pointer alone until the next mouse motion or button
    // event.
    _haveEventMouse = false;
  }
}

// The backends fill the input state first, the remembered pointer then overrides it, and
// ImGui::NewFrame reads the result; an override made after that call would miss this frame.
void ImGuiLayer::NewFrame() {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  if (_haveEventMouse) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(_eventMouse.x, _eventMouse.y);
    // The backend's press latch is kept (a click within one frame still counts); a button
    // held by the events stays held even if the desktop's state says otherwise.
    for (int i = 0; i < 3; ++i) io.MouseDown[i] = io.MouseDown[i] || _buttonHeld[i];
  }
  ImGui::NewFrame();
}

void ImGuiLayer::EndFrame() {
  ImGui::Render();
}

void ImGuiLayer::RenderDrawData() {
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void ImGuiLayer::Render() {
  EndFrame();
  RenderDrawData();
}

// Draw data is valid from EndFrame until the next NewFrame; outside that span the key is 0.
std::uint64_t ImGuiLayer::DrawDataKey() const {
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data || !data->Valid) return 0;
  // FNV-1a over the vertices, indices and commands of every list.
  std::uint64_t key = 1469598103934665603ull;
  auto mix = [&key](const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) key = (key ^ p[i]) * 1099511628211ull;
  };
  // A resize changes the key even when the lists come out the same.
  mix(&data->DisplaySize, sizeof(data->DisplaySize));
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    mix(list->VtxBuffer.Data, static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    mix(list->IdxBuffer.Data, static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      // Field by field, so that padding bytes in the command struct cannot alter the key.
      mix(&cmd.ClipRect, sizeof(cmd.ClipRect));
      mix(&cmd.TextureId, sizeof(cmd.TextureId));
      mix(&cmd.ElemCount, sizeof(cmd.ElemCount));
      mix(&cmd.IdxOffset, sizeof(cmd.IdxOffset));
      mix(&cmd.VtxOffset, sizeof(cmd.VtxOffset));
    }
  }
  return key;
}

ImFont* ImGuiLayer::Font(UiFont font) const {
  return _fonts[static_cast<int>(font)];
}

bool ImGuiLayer::BlocksPointer(const Vec2& point) const {
  if (!_ready) return false;
  ImGuiContext& g = *GImGui;
  // The windows of the last frame, tested at the event's own position (the cursor ImGui saw
  // may lag behind an injected event).
  for (ImGuiWindow* w : g.Windows) {
    // Windows that take no mouse input let the press through to what lies behind them.
    if (!w->WasActive || w->Hidden || (w->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
    // A child window is clipped to its parent, which has its own turn in this loop.
    if (w->Flags & ImGuiWindowFlags_ChildWindow) continue;
    if (w->Rect().Contains(ImVec2(point.x, point.y))) return true;
  }
  // Covers a drag that has left its window, such as a slider still held with the pointer beyond
  // the edge.
  return ImGui::GetIO().WantCaptureMouse && ImGui::IsAnyItemActive();
}

bool ImGuiLayer::WantsTextInput() const {
  // _ready is tested first because GetIO needs a context.
  return _ready && ImGui::GetIO().WantTextInput;
}

}  // namespace platform
