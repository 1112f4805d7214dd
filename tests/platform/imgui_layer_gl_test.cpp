// The user interface keeps presses over its windows away from the board, and loads the game's
// fonts.
#include <gtest/gtest.h>

#include <imgui.h>

#include "platform/render/imgui_layer.h"
#include "platform/render/window.h"

namespace {

TEST(ImGuiLayerGl, PressesOverAWindowBelongToTheInterface) {
  platform::WindowOptions options;
  options.width = 400;
  options.height = 300;
  options.vsync = false;
  auto made = platform::Window::Create(options);
  ASSERT_TRUE(made) << made.error();
  auto window = std::move(*made);
  platform::ImGuiLayer ui;
  ASSERT_EQ(ui.Init(*window, 1.0f).error(), "");
  EXPECT_EQ(platform::ImGuiLayer::Current(), &ui);
  for (platform::UiFont f :
       {platform::UiFont::Body, platform::UiFont::Title, platform::UiFont::Glyphs})
    EXPECT_NE(ui.Font(f), nullptr);
  for (int frame = 0; frame < 2; ++frame) {
    ui.NewFrame();
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(120, 100));
    ImGui::Begin("panel");
    ImGui::Text("hello");
    ImGui::End();
    // A window that lets the pointer through does not block.
    ImGui::SetNextWindowPos(ImVec2(200, 150));
    ImGui::SetNextWindowSize(ImVec2(100, 100));
    ImGui::Begin("overlay", nullptr,
                 ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoDecoration);
    ImGui::End();
    ui.Render();
    window->Swap();
  }
  EXPECT_TRUE(ui.BlocksPointer({60, 60}));
  EXPECT_FALSE(ui.BlocksPointer({300, 60}));
  EXPECT_FALSE(ui.BlocksPointer({250, 200}));
  // The chess glyphs are in the atlas of the glyph font (built with the first frame).
  EXPECT_NE(ui.Font(platform::UiFont::Glyphs)->FindGlyphNoFallback(0x265A), nullptr);
}

}  // namespace
