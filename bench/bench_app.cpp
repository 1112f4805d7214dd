// The screens' work per frame at 1920x1080: the router declares and lays out the shown screen
// with Dear ImGui and builds its draw lists (everything but the GL submission, which the
// renderer's own benchmark measures). Goal: at most 1 ms of main-thread CPU for the busiest.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/game_root.h"
#include "opponents/statistic_data.h"
#include "platform/prefs.h"

namespace {

struct UiBench {
  UiBench() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1920, 1080);
    io.IniFilename = nullptr;
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    GameRootOptions options;
    options.startEngine = false;
    root = std::make_unique<GameRoot>(platform, options);
    root->Loop().RunFrames(3);
  }
  ~UiBench() {
    root.reset();
    ImGui::DestroyContext();
  }
  void Frame() {
    ImGui::GetIO().DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    root->DrawScreens();
    ImGui::Render();
  }
  PlatformContext platform;
  std::unique_ptr<GameRoot> root;
};

void Run(benchmark::State& state, const std::function<void(GameRoot&)>& show) {
  UiBench bench;
  show(*bench.root);
  bench.root->Loop().RunFrames(2);
  for (int i = 0; i < 3; ++i) bench.Frame();
  for (auto _ : state) bench.Frame();
}

void BM_UiMainMenu(benchmark::State& state) {
  Run(state, [](GameRoot&) {});
}
BENCHMARK(BM_UiMainMenu);

void BM_UiSettingsOverMenu(benchmark::State& state) {
  Run(state, [](GameRoot& root) { root.Menu().OpenSettingPanel(); });
}
BENCHMARK(BM_UiSettingsOverMenu);

void BM_UiGameplayWithTutorial(benchmark::State& state) {
  Run(state, [](GameRoot& root) {
    root.Menu().SetWhiteColorPlayer(false, false, true);
    root.Menu().Play(false);
  });
}
BENCHMARK(BM_UiGameplayWithTutorial);

void BM_UiStatisticsPopup(benchmark::State& state) {
  Run(state, [](GameRoot& root) {
    PrefsStore& store = root.Platform().Prefs();
    StatisticData::Load(store).Update(StatisticMetrics::Win, {}, store);
    root.Router().Popups().Fire(PopupType::Profile);
  });
}
BENCHMARK(BM_UiStatisticsPopup);

}  // namespace
