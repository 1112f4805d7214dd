/*
 * Deals the player one due position at a time and takes a move for it, clicked on the board or
 * typed. Both ways meet in AnswerMove, which checks the move against the rules and gives it to the
 * trainer in coordinate form. The trainer's verdict arrives later: Update, run by the frame loop,
 * collects it into _verdict, and from then on the position takes no more answers until Next clears
 * the state and fetches another. Draw picks what to show from that state: no position, waiting for
 * a move, checking, or the verdict.
 */
#include "app/ui/screens/training_view.h"

#include <imgui.h>

#include <fmt/format.h>

#include "app/ui/router.h"
#include "app/ui/ui_services.h"
#include "platform/frame_loop.h"
#include "rules/cg_notation.h"

namespace ui {

namespace {

// The board squares of a FEN placement, index 0 = a8 .. 63 = h1; ' ' for an empty square.
std::string Squares(const std::string& fen) {
  // Digits unfold into blanks and slashes are dropped, so the row "4P3" becomes four blanks, P and
  // three blanks. The last resize makes the result exactly 64 long, so that callers can index it
  // by square even if the placement is short.
  std::string squares;
  for (char c : fen.substr(0, fen.find(' '))) {
    if (c == '/') continue;
    if (c >= '1' && c <= '8')
      squares.append(static_cast<size_t>(c - '0'), ' ');
    else
      squares += c;
  }
  squares.resize(64, ' ');
  return squares;
}

// The chess symbol of a piece letter, drawn in the side's colour (the solid shapes for both).
const char* Glyph(char piece) {
  // Setting bit 0x20 turns an ASCII capital into its small letter, so 'N' and 'n' share a case.
  // Pawns take the default.
  switch (piece | 0x20) {
    case 'k':
      return "\u265A";
    case 'q':
      return "\u265B";
    case 'r':
      return "\u265C";
    case 'b':
      return "\u265D";
    case 'n':
      return "\u265E";
    default:
      return "\u265F";
  }
}

// Square 36 is column 4, row 4 from the top: "e4".
std::string SquareName(int square) {
  return {static_cast<char>('a' + square % 8), static_cast<char>('8' - square / 8)};
}

int SquareOf(const std::string& name) { return ('8' - name[1]) * 8 + (name[0] - 'a'); }

}  // namespace

TrainingView::TrainingView(platform::SceneObject& object, UiServices& services)
    : Screen(object, UIViewState::Training, services) {
  // Without a frame loop Update is not subscribed, and it is Update that moves a verdict into this
  // view.
  if (_services.loop) _tick = _services.loop->OnUpdate([this] { Update(); });
}

// The subscribed handler holds `this`, so it must be gone before the view is.
TrainingView::~TrainingView() { _tick.Dispose(); }

bool TrainingView::Animating() const {
  return _services.training && _services.training->Checking();
}

void TrainingView::OnFire() { Next(); }

// Drops all that belongs to the former position before asking for the next, so no old verdict,
// text or selection carries over. The position stays empty without a trainer or when nothing is
// due.
void TrainingView::Next() {
  _verdict.reset();
  _typed.clear();
  _message.clear();
  _selected = -1;
  _position.reset();
  if (_services.training)
    _position = _services.training->Deck().NextDue(_services.training->Now());
}

void TrainingView::Update() {
  if (!IsShown() || !_services.training) return;
  // An empty result means there is no news and must not wipe a verdict already on the screen.
  if (std::optional<TrainingVerdict> v = _services.training->TakeVerdict()) _verdict = v;
}

bool TrainingView::AnswerMove(const std::string& text) {
  // A position takes no answer while a check is running or once its verdict is in. These refusals,
  // and a FEN that cannot be read, return false without a message; only a move that fails both
  // parsers sets one.
  if (!_position || _verdict || !_services.training || _services.training->Checking())
    return false;
  auto board = cgBoard::FromFen(_position->fen);
  if (!board) return false;
  auto move = cgNotation::ParseCoordinateMove(*board.value(), text);
  if (!move) move = cgNotation::ParseSan(*board.value(), text);
  if (!move) {
    _message = "'" + text + "' is not a legal move here";
    return false;
  }
  _message.clear();
  _selected = -1;
  // Typed and clicked moves reach the trainer in the same coordinate form: "Nf3" goes on as "g1f3"
  // if that is the knight's move.
  return _services.training->Answer(*_position,
                                    cgNotation::ToCoordinate(*board.value(), **move));
}

void TrainingView::Click(int square) {
  if (!_position || _verdict) return;
  const std::string squares = Squares(_position->fen);
  const bool whiteToMove = _position->fen.find(" w ") != std::string::npos;
  const char piece = squares[static_cast<size_t>(square)];
  // Capitals are White's pieces in a FEN, so a piece belongs to the player when its case agrees
  // with the side to move.
  const bool own = piece != ' ' && (std::isupper(static_cast<unsigned char>(piece)) != 0) ==
                                       whiteToMove;
  // A press on an own piece selects it, or moves the selection to it. With White to move, e2
  // (square 52) then e4 (36) gives "e2e4".
  if (own) {
    _selected = square;
    return;
  }
  if (_selected < 0) return;
  std::string move = SquareName(_selected) + SquareName(square);
  const char mover = squares[static_cast<size_t>(_selected)];
  // A pawn reaching the last row becomes a queen, as the typed move does without a letter.
  if ((mover | 0x20) == 'p' && (square / 8 == 0 || square / 8 == 7)) move += 'q';
  // If the move is refused the selection stays, so another target can be tried at once; an
  // accepted parse clears it.
  AnswerMove(move);
}

void TrainingView::DrawBoard(UiFrame& ui) {
  if (!ui.Drawing() || !_position) return;
  const Theme& theme = ui.GetTheme();
  const float cell = theme.Px(62);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // Drawing through the draw list does not move ImGui's cursor, so this reserves the board's room
  // for whatever is laid out beside it.
  ImGui::Dummy(ImVec2(cell * 8, cell * 8));
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const std::string squares = Squares(_position->fen);
  // From the side to move, which is the player's.
  const bool flipped = _position->fen.find(" b ") != std::string::npos;
  // The best move is marked only once the verdict is in, so that it does not give the answer away.
  // -1 matches no square, and the length test covers both two-letter parts.
  int from = -1, to = -1;
  if (_verdict && _position->best.size() >= 4) {
    from = SquareOf(_position->best.substr(0, 2));
    to = SquareOf(_position->best.substr(2, 2));
  }
  ImFont* glyphs = theme.GetFont(Font::Glyphs);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::IsWindowHovered();
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      // For Black the board is turned by half: the top left cell becomes 7 * 8 + 7 = 63, h1. The
      // turn keeps the parity of row + col, so the square colours need no second case.
      const int square = flipped ? (7 - row) * 8 + (7 - col) : row * 8 + col;
      const ImVec2 a(origin.x + col * cell, origin.y + row * cell);
      const ImVec2 b(a.x + cell, a.y + cell);
      const bool light = (row + col) % 2 == 0;
      draw->AddRectFilled(a, b, light ? IM_COL32(0xEE, 0xDC, 0xB8, 0xFF)
                                      : IM_COL32(0xA8, 0x7A, 0x52, 0xFF));
      if (square == _selected || square == from || square == to)
        draw->AddRectFilled(a, b, IM_COL32(0xD7, 0xBB, 0x75, 0x90));
      const char piece = squares[static_cast<size_t>(square)];
      if (piece != ' ' && glyphs) {
        const bool white = std::isupper(static_cast<unsigned char>(piece)) != 0;
        const float size = cell * 0.86f;
        const ImVec2 extent = glyphs->CalcTextSizeA(size, FLT_MAX, 0, Glyph(piece));
        const ImVec2 at(a.x + (cell - extent.x) / 2, a.y + (cell - extent.y) / 2);
        // A dark rim round the light pieces and a light one round the dark, so both read on
        // both square colours.
        const ImU32 rim = white ? IM_COL32(0x2A, 0x1E, 0x14, 0xFF) : IM_COL32(0xF4, 0xEC, 0xDC, 0xC0);
        for (const ImVec2 d : {ImVec2(-1, 0), ImVec2(1, 0), ImVec2(0, -1), ImVec2(0, 1)})
          draw->AddText(glyphs, size, ImVec2(at.x + d.x * 1.5f, at.y + d.y * 1.5f), rim,
                        Glyph(piece));
        draw->AddText(glyphs, size, at,
                      white ? IM_COL32(0xFA, 0xF6, 0xEE, 0xFF) : IM_COL32(0x22, 0x1A, 0x14, 0xFF),
                      Glyph(piece));
      }
      // The right and bottom edges are left out, so a click on a shared edge hits one square only.
      // The click goes through Defer because it may change _selected, which this loop is still
      // reading.
      if (clicked && mouse.x >= a.x && mouse.x < b.x && mouse.y >= a.y && mouse.y < b.y)
        ui.Defer([this, square] { Click(square); });
    }
  }
  // File letters and rank numbers along the edges, as the player sees them.
  for (int i = 0; i < 8; ++i) {
    // Seen from Black's side the files run h to a from the left and the ranks 1 to 8 from the top.
    const char file[2] = {static_cast<char>(flipped ? 'h' - i : 'a' + i), 0};
    const char rank[2] = {static_cast<char>(flipped ? '1' + i : '8' - i), 0};
    draw->AddText(ImVec2(origin.x + i * cell + cell - theme.Px(14), origin.y + 8 * cell - theme.Px(22)),
                  IM_COL32(0x44, 0x33, 0x22, 0xC0), file);
    draw->AddText(ImVec2(origin.x + theme.Px(4), origin.y + i * cell + theme.Px(2)),
                  IM_COL32(0x44, 0x33, 0x22, 0xC0), rank);
  }
}

void TrainingView::Draw(UiFrame& ui) {
  ui.Backdrop();
  PanelPlacement place;
  place.width = 1120;
  ui.BeginPanel("training", place);
  ui.Label("Title", "TRAINING", TextStyle::Title, Align::Center);
  Trainer* training = _services.training;
  if (training) {
    const TrainingCounts n = training->Deck().Counts(training->Now());
    ui.Label("Counts",
             fmt::format("Due today <color=#D7BB75>{}</color>    Learned <color=#D7BB75>{}</color>"
                         "    In all <color=#D7BB75>{}</color>",
                         n.due, n.learned, n.total),
             TextStyle::Body, Align::Center);
  }
  ui.Separator();
  if (!_position) {
    ui.Label("Empty",
             "Nothing is due today. Every mistake and blunder of yours that a review marks comes "
             "back here to be solved again, a day, then three, seven, 21 and 60 days later.",
             TextStyle::Dim);
  } else {
    const bool drawing = ui.Drawing();
    // The board is one group and the text column another, set side by side by SameLine. Each group
    // begun and the wrap position pushed here have to be closed under the same `drawing` test
    // below.
    if (drawing) ImGui::BeginGroup();
    DrawBoard(ui);
    if (drawing) {
      ImGui::EndGroup();
      ImGui::SameLine(0, ui.GetTheme().Px(28));
      ImGui::BeginGroup();
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ui.GetTheme().Px(520));
    }
    ui.Label("Prompt", _position->Prompt(), TextStyle::Large);
    ui.Label("Side", _position->fen.find(" w ") != std::string::npos ? "White to move"
                                                                      : "Black to move",
             TextStyle::Dim);
    ui.Spacing(8);
    if (_verdict) {
      ui.Label("Verdict",
               (_verdict->right ? "<color=#D7BB75>Right.</color> " : "Not this time. ") +
                   _verdict->text,
               TextStyle::Body);
      ui.Label("Schedule",
               _verdict->right ? "It comes back later, to be sure it stays."
                               : "It comes back tomorrow.",
               TextStyle::Dim);
      ButtonOptions primary;
      primary.style = ButtonStyle::Primary;
      primary.width = 520;
      ui.Button(
          "Next", "NEXT POSITION", [this] { Next(); }, primary);
    } else if (training && training->Checking()) {
      ui.Label("Checking", "The engine is looking at your move...", TextStyle::Dim);
    } else {
      ui.Label("Hint", "Play the move on the board, or type it:", TextStyle::Dim);
      // The filter refuses spaces, and the field's text is kept in _typed, which also decides
      // whether the answer button is enabled.
      ui.TextField(
          "Move", _typed, "Nf3 or g1f3", 8, [](int, char c) { return c != ' '; },
          [this](const std::string& text) { _typed = text; });
      ButtonOptions primary;
      primary.style = ButtonStyle::Primary;
      primary.width = 520;
      primary.enabled = !_typed.empty();
      ui.Button(
          "Answer", "ANSWER", [this] { AnswerMove(_typed); }, primary);
      // The refusal stays up until a legal move is answered or Next runs.
      if (!_message.empty()) ui.Label("Message", _message, TextStyle::Dim);
    }
    if (drawing) {
      ImGui::PopTextWrapPos();
      ImGui::EndGroup();
    }
  }
  ui.Spacing(6);
  ButtonOptions back;
  back.style = ButtonStyle::Quiet;
  ui.Button("Back", "BACK", [this] { _services.router->Views().Fire(UIViewState::Menu); }, back);
  ui.EndPanel();
}

}  // namespace ui
