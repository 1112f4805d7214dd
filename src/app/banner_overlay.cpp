/*
 * Draws the board's banners straight into ImGui's foreground list, above the ordinary windows.
 * Nothing is remembered between calls: the active flags of the board view's effects say what
 * shows, and their elapsed time, position or colours say how it looks. Some banners fade by time,
 * some slide by position and some recolour in place, while the thinking pill sits apart near the
 * bottom edge.
 */
#include "app/banner_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "platform/render/imgui_layer.h"

void BannerOverlay::Draw(float w, float h) {
  const BoardView::Effects& fx = _view.GetEffects();
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  // Sizes are given for a window 1080 pixels high: 1440 yields 1.33, while 720 would yield 0.67
  // and is held at 0.7. The fonts keep their own size.
  const float scale = std::clamp(h / 1080.0f, 0.7f, 2.0f);
  auto banner = [&](const char* text, float cx, float cy, float alpha, ImU32 accent, ImFont* font) {
    const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, text);
    const float padX = 60 * scale, padY = 18 * scale;
    const ImVec2 a(cx - size.x / 2 - padX, cy - size.y / 2 - padY);
    const ImVec2 b(cx + size.x / 2 + padX, cy + size.y / 2 + padY);
    // Scales only the top byte, the alpha, and keeps the colour: 225 at alpha 0.5 becomes 112.
    // Alpha has to stay within 0 to 1, or the product could outgrow its byte.
    const auto fade = [&](ImU32 c) {
      return (c & 0x00FFFFFFu) | (static_cast<ImU32>(((c >> 24) & 0xFF) * alpha) << 24);
    };
    dl->AddRectFilled(a, b, fade(IM_COL32(12, 12, 20, 225)), 12 * scale);
    dl->AddRect(a, b, fade(accent), 12 * scale, 0, 2 * scale);
    dl->AddText(font, font->FontSize, ImVec2(cx - size.x / 2, cy - size.y / 2), fade(accent), text);
  };
  ImFont* title = _imgui.Font(platform::UiFont::TitleLarge);
  const ImU32 gold = IM_COL32(0xD7, 0xBB, 0x75, 255);
  const ImU32 red = IM_COL32(235, 120, 90, 255);
  // Rises over the first 0.25 s and falls over the last 0.4 s. With length 3, t = 0.1 gives 0.4
  // and t = 2.8 gives 0.5; past the end the negative value is clamped to 0.
  auto envelope = [](float t, float length) {
    return std::clamp(std::min(t / 0.25f, (length - t) / 0.4f), 0.0f, 1.0f);
  };
  if (fx.check->Owner().ActiveSelf())
    banner("CHECK", w / 2, h * 0.2f, envelope(fx.check->ShownFor(), 3), gold, title);
  if (fx.mate->Owner().ActiveSelf())
    banner("CHECKMATE", w / 2, h * 0.22f, envelope(fx.mate->ShownFor(), 3.8f), red, title);
  // The effect's object carries the banner's centre in pixels, so movement brings it in and the
  // alpha stays at 1.
  if (fx.draw->Owner().ActiveSelf())
    banner("DRAW", fx.draw->Owner().LocalPosition().x, h * 0.4f, 1, gold, title);
  if (fx.win->Owner().ActiveSelf())
    banner("YOU WIN", fx.win->Owner().LocalPosition().x, h * 0.4f, 1, gold, title);
  // The knock-out banners fade their panel and text in place.
  auto stageBanner = [&](const char* text, const Scripts::Tournament::StageBanner& effect) {
    const float t = effect.ShownFor();
    const auto col = [](const Scripts::Tournament::Colour& c) {
      return ImGui::ColorConvertFloat4ToU32(
          ImVec4(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
                 std::clamp(c.a, 0.f, 1.f)));
    };
    const ImVec2 size = title->CalcTextSizeA(title->FontSize, FLT_MAX, 0, text);
    const float cx = w / 2, cy = h * 0.4f;
    const ImVec2 a(cx - size.x / 2 - 60 * scale, cy - size.y / 2 - 18 * scale);
    const ImVec2 b(cx + size.x / 2 + 60 * scale, cy + size.y / 2 + 18 * scale);
    dl->AddRectFilled(a, b, col(effect.PopupColour(t)), 12 * scale);
    dl->AddText(title, title->FontSize, ImVec2(cx - size.x / 2, cy - size.y / 2),
                col(effect.TextColour(t)), text);
  };
  if (fx.tieBreak->Owner().ActiveSelf()) stageBanner("TIE-BREAK", *fx.tieBreak);
  if (fx.armageddon->Owner().ActiveSelf()) stageBanner("ARMAGEDDON", *fx.armageddon);
  if (fx.nextRound->Owner().ActiveSelf())
    banner("NEXT ROUND", fx.nextRound->X(), h * 0.4f, 1, gold, title);
  if (fx.thinking->Owner().ActiveSelf()) {
    ImFont* font = _imgui.Font(platform::UiFont::BodyLarge);
    // Measure with three dots so the pill does not jump as they come and go.
    const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, "THINKING...");
    const float cx = w / 2, cy = h - 60 * scale;
    const ImVec2 a(cx - size.x / 2 - 28 * scale, cy - size.y / 2 - 10 * scale);
    const ImVec2 b(cx + size.x / 2 + 28 * scale, cy + size.y / 2 + 10 * scale);
    // A corner radius of half the height makes the ends of the pill round.
    dl->AddRectFilled(a, b, IM_COL32(12, 12, 20, 200), (b.y - a.y) / 2);
    dl->AddRect(a, b, IM_COL32(0xD7, 0xBB, 0x75, 120), (b.y - a.y) / 2, 0, 1.5f * scale);
    dl->AddText(font, font->FontSize, ImVec2(cx - size.x / 2, cy - size.y / 2), gold,
                fx.thinking->_text.c_str());
  }
}
