/*
 * Draws the profile's state with ImGui and turns presses into actions that are handed to Later.
 * Draw submits the photo scene, the question and the alert in that order, while DrawLogin fills a
 * window its caller has opened. The photo scene shows the chooser while the picker is open and the
 * camera otherwise. Pictures are uploaded through ProfileTexture members kept between frames, so
 * an unchanged picture is not sent to the GPU again. The name field passes what is typed through
 * the name filter before the text reaches the TextField.
 */
#include "app/profile_screens.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "app/player_profile.h"
#include "platform/render/imgui_layer.h"
#include "profile/name_filter.h"

namespace {

const ImVec4 kGold(0.843f, 0.733f, 0.459f, 1.0f);
const ImVec4 kDim(1, 1, 1, 0.6f);
const ImVec4 kPanel(0.05f, 0.07f, 0.13f, 0.9f);

// Without a current layer this gives ImGui's current font, so Title still has a font to push.
ImFont* FontOr(platform::UiFont font) {
  platform::ImGuiLayer* layer = platform::ImGuiLayer::Current();
  return layer ? layer->Font(font) : ImGui::GetFont();
}

void Title(const char* text) {
  ImGui::PushFont(FontOr(platform::UiFont::Title));
  const float w = ImGui::CalcTextSize(text).x;
  // A title of 200 in a window of 600 starts at 200. One wider than the window would get a
  // negative offset, so it starts at the left edge instead.
  ImGui::SetCursorPosX(std::max(0.0f, (ImGui::GetWindowWidth() - w) / 2));
  ImGui::TextColored(kGold, "%s", text);
  ImGui::PopFont();
}

ImTextureID TextureId(const ProfileTexture& t) {
  return reinterpret_cast<ImTextureID>(t.Id());
}

// Opens a centred, undecorated panel; returns false when it is not drawn.
bool BeginPanel(const char* id, float width, float height) {
  // The pivot of 0.5 puts the panel's middle, not its corner, on the viewport's centre. A height
  // of 0 lets ImGui fit the panel to its content.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({vp->Pos.x + vp->Size.x / 2, vp->Pos.y + vp->Size.y / 2},
                          ImGuiCond_Always, {0.5f, 0.5f});
  ImGui::SetNextWindowSize({width, height});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, kPanel);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10.0f);
  const bool open = ImGui::Begin(
      id, nullptr,
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  // Begin has read the style by now, so it is restored before the contents are drawn. The caller
  // has to call ImGui::End whatever this function returns.
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  return open;
}

// Carries the field and the selection from one callback event to the next, because ImGui's
// character filter event does not report the selection.
struct FieldState {
  TextField* field = nullptr;
  int selectionLength = 0;
  int textLength = 0;
};

int FieldCallback(ImGuiInputTextCallbackData* data) {
  auto* state = static_cast<FieldState*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways) {
    // The selection's end may lie before its start, so the length is the absolute difference.
    state->selectionLength = std::abs(data->SelectionEnd - data->SelectionStart);
    state->textLength = data->BufTextLen;
    return 0;
  }
  if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
    // The rule needs the length the text will have before this character: what is selected
    // is replaced by it.
    const std::string& text = state->field->Text();
    const int keep = std::max(0, static_cast<int>(CountCharacters(text)) - state->selectionLength);
    const std::string base = text.substr(0, static_cast<std::size_t>(keep));
    const char32_t ch = ValidateInput(base, keep, static_cast<char32_t>(data->EventChar));
    // Returning 1 makes ImGui drop the character, while 0 lets it in.
    if (ch == U'\0') return 1;
  }
  return 0;
}

}  // namespace

// With a queue the action runs after the drawing code has returned, so what it captures must
// outlive the frame. The callers capture the profile, its parts, an index or a copy of a path.
void ProfileScreens::Later(std::function<void()> action) {
  if (queue)
    queue(std::move(action));
  else
    action();
}

void ProfileScreens::NameField(const char* id, TextField& field, float width) {
  // One state serves all name fields. This works because the field is set anew before InputText,
  // and the callback runs inside that call.
  static FieldState state;
  state.field = &field;
  char buffer[64];
  // The buffer holds 63 bytes and the terminator, so a longer text is cut here, and InputText
  // cannot grow it further.
  std::snprintf(buffer, sizeof buffer, "%s", field.Text().c_str());
  ImGui::SetNextItemWidth(width);
  ImGui::PushID(id);
  const bool changed =
      ImGui::InputText("##name", buffer, sizeof buffer,
                       ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_CallbackCharFilter |
                           ImGuiInputTextFlags_CallbackAlways,
                       FieldCallback, &state);
  // The text goes back before the edit ends, so that EndEdit sees the last change.
  // IsItemDeactivated asks about the item submitted last, so no widget may come between it and
  // InputText.
  if (changed) field.SetText(buffer);
  if (ImGui::IsItemDeactivated()) field.EndEdit();
  ImGui::PopID();
}

void ProfileScreens::DrawLogin() {
  // A reference, so the lambdas that capture p refer to the profile itself and not to a local that
  // ends with this method.
  PlayerProfile& p = _profile;
  const float width = ImGui::GetContentRegionAvail().x;
  Title("PROFILE");
  ImGui::Spacing();
  if (const auto& sprite = p.Photos().UserSprite(); sprite && sprite->texture) {
    _portrait.Show(*sprite->texture, sprite->version);
    const float side = std::min(width * 0.45f, 220.0f);
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - side) / 2);
    ImGui::PushID("Login/_iconButton");
    if (ImGui::ImageButton(TextureId(_portrait), {side, side}))
      Later([&p] { p.Photos().ChooseVartiantPhoto(); });
    ImGui::PopID();
  }
  ImGui::Spacing();
  // Two buttons and one gap fill the row: a width of 408 with a spacing of 8 gives 200 each. ImGui
  // does not show the part of a label after ##; it goes into the widget's id.
  const float half = (width - ImGui::GetStyle().ItemSpacing.x) / 2;
  if (ImGui::Button("TAKE A PHOTO##Login/_takePhoto", {half, 48}))
    Later([&p] { p.Photos().TakePhoto(); });
  ImGui::SameLine();
  if (ImGui::Button("UPLOAD IMAGE##Login/_pickGallery", {half, 48}))
    Later([&p] { p.Photos().LoadFromGallery(); });
  ImGui::Spacing();
  ImGui::TextColored(kDim, "Your name");
  NameField("Login/_inputName", p.LoginNameField(), width);
  ImGui::Spacing();
  if (ImGui::Button("PLAY##Login/_play", {width, 52})) Later([&p] { p.Play(); });
}

void ProfileScreens::DrawAlert() {
  const auto& alert = _profile.Alert();
  if (!alert) return;
  if (BeginPanel("Alert", 560, 0)) {
    ImGui::PushTextWrapPos(ImGui::GetContentRegionAvail().x);
    ImGui::TextColored(kGold, "%s", alert->title.c_str());
    ImGui::Spacing();
    ImGui::TextWrapped("%s", alert->message.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    if (ImGui::Button("OK##Alert/_ok", {ImGui::GetContentRegionAvail().x, 48}))
      Later([this] { _profile.DismissAlert(); });
  }
  // End pairs with Begin even when the panel is not drawn, so it stands outside the condition.
  ImGui::End();
}

void ProfileScreens::DrawQuestion() {
  const auto& q = _profile.Question();
  if (!q) return;
  if (BeginPanel("Question", 560, 0)) {
    Title(q->title.c_str());
    ImGui::TextWrapped("%s", q->text.c_str());
    ImGui::Spacing();
    for (std::size_t i = 0; i < q->answers.size(); ++i) {
      // The index keeps the buttons' ids apart when two answers have the same text.
      const std::string label = fmt::format("{}##Question/_answer{}", q->answers[i].text, i);
      if (ImGui::Button(label.c_str(), {ImGui::GetContentRegionAvail().x, 48}))
        Later([this, i] { _profile.AnswerQuestion(i); });
    }
    if (ImGui::Button("BACK##Question/_back", {ImGui::GetContentRegionAvail().x, 40}))
      Later([this] { _profile.DismissQuestion(); });
  }
  ImGui::End();
}

void ProfileScreens::DrawPhotoScene() {
  if (_profile.ActiveScene() != GameScene::Photo) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(vp->Size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.03f, 0.04f, 0.08f, 1.0f));
  // NoBringToFrontOnFocus keeps a click on this full-size window from raising it over the question
  // and the alert.
  if (ImGui::Begin("PhotoScene", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus)) {
    if (_profile.PickerOpen())
      DrawChooser();
    else
      DrawCamera();
  }
  ImGui::End();
  ImGui::PopStyleColor();
}

void ProfileScreens::DrawCamera() {
  PhotoScene& scene = _profile.Scene();
  // The scene can be active in another state, and then the window stays empty.
  if (scene.GetState() != PhotoScene::State::CameraPreview) return;
  Title("TAKE A PHOTO");
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  if (const RgbaImage* frame = scene.Preview()) {
    _preview.Show(*frame, scene.PreviewVersion());
    // The 80 are left for the buttons. The width is limited to the window and the height follows
    // from it, which keeps the proportions: a 640x480 frame in 500x680 has h = 600 and w =
    // min(500, 800) = 500, and is drawn 500x375. The max with 1 avoids a division by zero.
    const float h = avail.y - 80;
    const float w = std::min(avail.x, h * frame->width / std::max(1, frame->height));
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - w) / 2);
    ImGui::Image(TextureId(_preview), {w, w * frame->height / std::max(1, frame->width)});
  } else {
    ImGui::TextColored(kDim, "Waiting for %s ...", scene.CameraName().c_str());
  }
  const float half = (avail.x - ImGui::GetStyle().ItemSpacing.x) / 2;
  if (ImGui::Button("BACK##PhotoScene/_back", {half, 56}))
    Later([&scene] { scene.CancelCamera(); });
  ImGui::SameLine();
  if (ImGui::Button("CAPTURE##PhotoScene/_capture", {half, 56}))
    Later([&scene] { scene.Capture(); });
}

void ProfileScreens::DrawChooser() {
  FileChooser& chooser = _profile.Chooser();
  // A change of folder releases the old textures, so the map holds thumbnails of one folder at a
  // time.
  if (_thumbnailFolder != chooser.Folder().string()) {
    _thumbnails.clear();
    _thumbnailFolder = chooser.Folder().string();
  }
  Title("UPLOAD IMAGE");
  ImGui::TextColored(kDim, "%s", chooser.Folder().string().c_str());
  for (const ChooserEntry& place : FileChooser::Places()) {
    if (ImGui::Button(fmt::format("{}##Chooser/place/{}", place.name, place.path.string()).c_str()))
      Later([&chooser, path = place.path] { chooser.Open(path); });
    ImGui::SameLine();
  }
  if (ImGui::Button("UP##Chooser/_up")) Later([&chooser] { chooser.Up(); });
  ImGui::SameLine();
  // A default result is the answer for a cancelled choice; a chosen file is sent as a list with
  // one path.
  if (ImGui::Button("CANCEL##Chooser/_cancel")) Later([this] { _profile.AnswerPicker({}); });

  const float cell = 150;
  ImGui::BeginChild("Chooser/_list", {0, 0}, false);
  // A width of 700 gives 700 / 162, so 4 columns. At least one column is kept, because the row
  // count divides by it. Rows are rounded up: 10 entries in 4 columns need (10 + 3) / 4 = 3.
  const int columns = std::max(1, static_cast<int>(ImGui::GetContentRegionAvail().x / (cell + 12)));
  const auto& entries = chooser.Entries();
  const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
  // Only the rows on screen are laid out (and ask for thumbnails): large folders stay quick.
  ImGuiListClipper clipper;
  // The clipper works with one fixed row height, the cell plus 40 for the label and gaps.
  clipper.Begin(rows, cell + 40);
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      for (int c = 0; c < columns; ++c) {
        const std::size_t i = static_cast<std::size_t>(row * columns + c);
        if (i >= entries.size()) break;
        const ChooserEntry& e = entries[i];
        if (c) ImGui::SameLine();
        ImGui::BeginGroup();
        // Folder buttons share one label, as do the waiting ones, so the entry's index tells their
        // ids apart.
        ImGui::PushID(static_cast<int>(i));
        bool pressed = false;
        if (e.folder) {
          pressed = ImGui::Button("[ ]", {cell, cell});
        } else if (const RgbaImage* thumb = chooser.Thumbnail(e.path)) {
          ProfileTexture& t = _thumbnails[e.path.string()];
          // The version is constant, so a thumbnail is uploaded once and then reused until the
          // folder changes.
          t.Show(*thumb, 1);
          pressed = ImGui::ImageButton(TextureId(t), {cell - 8, cell - 8});
        } else {
          pressed = ImGui::Button("...", {cell, cell});
        }
        // A longer name is cut to 17 and a tilde, so a label is at most 18 long.
        std::string label = e.name.size() > 18 ? e.name.substr(0, 17) + "~" : e.name;
        ImGui::TextColored(e.folder ? kGold : kDim, "%s", label.c_str());
        ImGui::PopID();
        ImGui::EndGroup();
        if (pressed) {
          if (e.folder)
            Later([&chooser, path = e.path] { chooser.Open(path); });
          else
            Later([this, path = e.path] { _profile.AnswerPicker({"", {path}}); });
        }
      }
    }
  }
  ImGui::EndChild();
}

void ProfileScreens::Draw() {
  DrawPhotoScene();
  DrawQuestion();
  DrawAlert();
}
