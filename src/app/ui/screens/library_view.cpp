/*
 * Lists the stored games and runs the review, delete, export and import operations on them.
 * Refresh is the centre: the filter setters, a deletion and an import all end in it, and it
 * rebuilds the filter choices, the shown games and the selection from the library. An import runs
 * on its own thread and shares one ImportJob with the main loop, which polls it each frame, shows
 * its count and joins the thread at the end. The worker never touches the view, so the list and
 * the status line belong to the main loop alone.
 */
#include "app/ui/screens/library_view.h"

#include <imgui.h>

#include <fmt/format.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "app/library_recorder.h"
#include "app/ui/popups/file_chooser_view.h"
#include "app/ui/router.h"
#include "app/ui/screens/game_review_view.h"
#include "app/ui/ui_services.h"
#include "app/ui/warning.h"
#include "opponents/opponents_scroller.h"
#include "platform/frame_loop.h"
#include "platform/paths.h"

namespace ui {

namespace {

const std::vector<std::string> kResults = {"All results", "Won", "Lost", "Drawn"};
// Parallel to kResults: the same index picks the label shown and the value the library filters by,
// so both must keep the same order and length. The empty string stands for no filter.
const char* kResultFilters[] = {"", "win", "loss", "draw"};

// Makes a text usable within a file name by turning each byte that is not a letter or digit into a
// dash: "Level 3 (easy)" becomes "Level-3--easy-". The cast matters because isalnum is undefined
// for negative char values.
std::string FileSafe(std::string text) {
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  return text;
}

}  // namespace

// An import on its worker: what the worker has done so far, read by the main loop.
struct LibraryView::ImportJob {
  // Must be joined before the job is destroyed: destroying a joinable std::thread terminates the
  // program.
  std::thread worker;
  // Set by the main loop and handed to the importer by address, so the job must outlive the
  // import; the worker's own shared pointer sees to that.
  std::atomic<bool> cancel{false};
  // Set after the report is stored, so a reader that sees true can join the worker without waiting
  // for the import.
  std::atomic<bool> done{false};
  std::mutex mutex;
  PgnImportProgress progress;  // under mutex
  PgnImportReport report;      // under mutex, once done
  std::string name;            // the file's name, for the status line
  // The main loop's: the count the list last showed, and when.
  int shownImported = 0;
  // Starts at the clock's epoch rather than at the import's start, so the first batch need not
  // wait out the one-second limit.
  std::chrono::steady_clock::time_point shownAt;
};

LibraryView::LibraryView(platform::SceneObject& object, UiServices& services)
    : Screen(object, UIViewState::Library, services) {}

// The poll goes first because it captures this view. Cancelling before the join shortens the wait,
// and the join ensures that the worker no longer uses the library once the view is gone.
LibraryView::~LibraryView() {
  _importPoll.Dispose();
  if (_import) {
    _import->cancel = true;
    if (_import->worker.joinable()) _import->worker.join();
  }
}

std::filesystem::path LibraryView::DocumentsFolder() const {
  // Only an absolute path is accepted, and it is not checked for existence, unlike ~/Documents
  // below.
  if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg && xdg[0] == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) {
    std::filesystem::path documents = std::filesystem::path(home) / "Documents";
    std::error_code ec;
    // The error_code overload returns false instead of throwing when the folder cannot be
    // examined, and the data folder is used.
    if (std::filesystem::is_directory(documents, ec)) return documents;
  }
  const std::filesystem::path& data = Platform(_services).DataDir();
  return data.empty() ? DefaultDataDir() : data;
}

// Missing parts do not break the row: an empty colour shows as "-", an empty reason drops its
// brackets, and the opening is added only when there is one. One move reads "1 move", any other
// count "moves".
std::string LibraryView::RowText(const LibraryGame& g) {
  const std::string date = g.ShownDate();
  const std::string colour = g.playerColor.empty() ? "-" : g.playerColor;
  std::string row = fmt::format("{}  {}  {}  {} {}  {} {}", date, g.opponent, colour, g.result,
                                g.reason.empty() ? "" : "(" + g.reason + ")", g.moves,
                                g.moves == 1 ? "move" : "moves");
  if (!g.opening.empty()) row += "  " + OpeningFamily(g.opening);
  return row;
}

// Cuts after the first space, then before the first colon. For "C50 Italian Game: Giuoco Piano"
// the space is at 3, leaving "Italian Game: Giuoco Piano", and the colon at 12 leaves "Italian
// Game". A label without a space or a colon skips that cut.
std::string LibraryView::OpeningFamily(const std::string& opening) {
  const std::size_t space = opening.find(' ');
  const std::string name = space == std::string::npos ? opening : opening.substr(space + 1);
  return name.substr(0, name.find(':'));
}

// Needs an exact name match and takes the first card that fits; without a gallery nobody has a
// portrait.
std::string LibraryView::PortraitOf(const std::string& opponent) const {
  if (!_services.gallery) return {};
  for (const OpponentView& card : _services.gallery->Cards())
    if (card.Data && card.Data->Name == opponent) return card.Data->Icon;
  return {};
}

void LibraryView::Refresh() {
  if (!_services.library) return;
  std::set<std::string> names;
  std::set<std::string> families;
  // The choices come from the unfiltered list, so an active filter does not remove the other
  // opponents and openings from the selectors. The sets drop duplicates and sort the names.
  for (const LibraryGame& g : _services.library->List()) {
    names.insert(g.opponent);
    if (!g.opening.empty()) families.insert(OpeningFamily(g.opening));
  }
  // The chosen name is saved before the vector is rebuilt, because a new family can shift the
  // indices. If "B" was at 2 and "A" arrives, "B" is found again at its new place; if it is gone,
  // the filter falls back to 0, which means all.
  const std::string keepOpening =
      _openingFilter > 0 && _openingFilter < static_cast<int>(_openings.size())
          ? _openings[static_cast<size_t>(_openingFilter)]
          : "";
  _openings = {"All openings"};
  _openings.insert(_openings.end(), families.begin(), families.end());
  auto found = std::find(_openings.begin(), _openings.end(), keepOpening);
  _openingFilter = keepOpening.empty() || found == _openings.end()
                       ? 0
                       : static_cast<int>(found - _openings.begin());
  // The opponent filter is carried over by name in the same way.
  const std::string keep =
      _opponentFilter > 0 && _opponentFilter < static_cast<int>(_opponents.size())
          ? _opponents[static_cast<size_t>(_opponentFilter)]
          : "";
  _opponents = {"All opponents"};
  _opponents.insert(_opponents.end(), names.begin(), names.end());
  auto it = std::find(_opponents.begin(), _opponents.end(), keep);
  _opponentFilter =
      keep.empty() || it == _opponents.end() ? 0 : static_cast<int>(it - _opponents.begin());
  // Built after both indices are settled, since it reads the names from the new vectors. Index 0
  // leaves a field at its default.
  LibraryFilter filter;
  if (_opponentFilter > 0) filter.opponent = _opponents[static_cast<size_t>(_opponentFilter)];
  filter.result = kResultFilters[_resultFilter];
  if (_openingFilter > 0) filter.opening = _openings[static_cast<size_t>(_openingFilter)];
  _games = _services.library->List(filter);
  // The selected game keeps the selection wherever the list moved it; a game that left the
  // list takes it away.
  _selected = -1;
  for (size_t i = 0; i < _games.size() && _selectedId != 0; ++i)
    if (_games[i].id == _selectedId) _selected = static_cast<int>(i);
  if (_selected < 0) _selectedId = 0;
}

// Keeps the row and the game's id in step: an index outside the list clears both, and id 0 means
// nothing is selected.
void LibraryView::Choose(int index) {
  _selected = index >= 0 && index < static_cast<int>(_games.size()) ? index : -1;
  _selectedId = _selected >= 0 ? _games[static_cast<size_t>(_selected)].id : 0;
}

void LibraryView::SetOpponentFilter(int index) {
  const int n = static_cast<int>(_opponents.size());
  // Wraps at both ends, so the arrows can pass index - 1 or + 1 unchecked. With 5 entries, -1
  // gives (-1 + 5) % 5 = 4 and 5 gives 0; the added n is needed because % keeps the sign of a
  // negative index. An empty list, as before the first Refresh, gives 0 instead of dividing by
  // zero.
  _opponentFilter = n ? ((index % n) + n) % n : 0;
  // Clears the id as well as the row, so Refresh cannot bring the selection back under the new
  // filter.
  Choose(-1);
  Refresh();
}

void LibraryView::SetOpeningFilter(int index) {
  const int n = static_cast<int>(_openings.size());
  _openingFilter = n ? ((index % n) + n) % n : 0;
  _selected = -1;
  Refresh();
}

void LibraryView::SetResultFilter(int index) {
  // The 4 is the number of entries in kResults and kResultFilters and must change with them.
  _resultFilter = ((index % 4) + 4) % 4;
  Choose(-1);
  Refresh();
}

// The pointer goes into _games and is good only until the next Refresh replaces that vector.
const LibraryGame* LibraryView::SelectedGame() const {
  if (_selected < 0 || _selected >= static_cast<int>(_games.size())) return nullptr;
  return &_games[static_cast<size_t>(_selected)];
}

// False when nothing is selected, when there is no router or review screen, or when the review
// refuses the game.
bool LibraryView::OpenSelected() {
  const LibraryGame* g = SelectedGame();
  if (!g || !_services.router) return false;
  auto* review = _services.router->ScreenAs<GameReviewView>(UIViewState::GameReview);
  return review && review->OpenLibraryGame(g->id, UIViewState::Library);
}

void LibraryView::AskDeleteSelected() {
  const LibraryGame* g = SelectedGame();
  if (!g || !_services.warning) return;
  // The id is copied because the answer comes later, when a Refresh may have replaced the game
  // that g points to.
  const std::int64_t id = g->id;
  Warning& question = *_services.warning;
  question.SetData("DELETE GAME",
                   "Delete the game against " + g->opponent + " of " + g->playedAt + "?",
                   Answer(
                       [this, id] {
                         if (_services.library) _services.library->Delete(id);
                         _status = "The game was deleted";
                         Refresh();
                       },
                       "DELETE"),
                   Answer([] {}, "KEEP"));
  question.ClearBackListener();
  question.Fire();
}

void LibraryView::ExportSelected(const std::filesystem::path& folder) {
  const LibraryGame* g = SelectedGame();
  if (!g || !_services.library) return;
  // At most the first ten characters of playedAt go into the name, and a shorter text is taken
  // whole.
  const std::filesystem::path file =
      (folder.empty() ? DocumentsFolder() : folder) /
      ("velmora-" + FileSafe(g->playedAt.substr(0, 10)) + "-" + FileSafe(g->opponent) + ".pgn");
  auto written = _services.library->ExportPgnFile(file, {g->id});
  _status = written ? "Saved to " + file.string() : written.error();
}

// No ids and no filter are passed on, so the filters set on this screen do not narrow what is
// exported.
void LibraryView::ExportAll(const std::filesystem::path& folder) {
  if (!_services.library) return;
  const std::filesystem::path file =
      (folder.empty() ? DocumentsFolder() : folder) / "velmora-games.pgn";
  auto written = _services.library->ExportPgnFile(file);
  _status = written ? fmt::format("{} games saved to {}", written.value(), file.string())
                    : written.error();
}

void LibraryView::CopySelected() {
  const LibraryGame* g = SelectedGame();
  if (!g) return;
  // ImGui's clipboard needs a context, so the copy is skipped when the view runs without one.
  if (ImGui::GetCurrentContext()) ImGui::SetClipboardText(g->pgn.c_str());
  _status = "The game's PGN is on the clipboard";
}

namespace {

// With 12 games imported and 3 skipped, 2 of them duplicates, the text is "12 games imported, 3
// skipped (2 already in the library)", then the first error in brackets. A failure is added at the
// end even when nothing was skipped.
std::string ImportStatus(const PgnImportReport& report) {
  std::string status = report.cancelled
                           ? fmt::format("Import cancelled: {} games imported", report.imported)
                           : fmt::format("{} games imported", report.imported);
  if (report.Skipped() > 0) {
    status += fmt::format(", {} skipped", report.Skipped());
    if (report.duplicates > 0)
      status += fmt::format(" ({} already in the library)", report.duplicates);
    if (!report.errors.empty()) status += " (" + report.errors.front() + ")";
  }
  if (!report.failure.empty()) status += "; " + report.failure;
  return status;
}

}  // namespace

void LibraryView::Import(const std::string& file) {
  // One import at a time: _import stays set until FinishImport, and a second request before that
  // is ignored.
  if (!_services.library || file.empty() || _import) return;
  if (!_services.loop) {
    _status = ImportStatus(
        _services.library->ImportPgnFile(file, LibraryPlayerName(Platform(_services).Prefs())));
    Refresh();
    return;
  }
  auto job = std::make_shared<ImportJob>();
  _import = job;
  job->name = std::filesystem::path(file).filename().string();
  _status = "Importing " + job->name + "...";
  GameLibrary* library = _services.library;
  // Read here, on the main loop, so the worker uses no preferences. It captures copies and the
  // library pointer but not the view.
  const std::string player = LibraryPlayerName(Platform(_services).Prefs());
  job->worker = std::thread([job, library, file, player] {
    PgnImportOptions options;
    options.cancel = &job->cancel;
    options.progress = [&job](const PgnImportProgress& p) {
      std::lock_guard<std::mutex> lock(job->mutex);
      job->progress = p;
    };
    PgnImportReport report = library->ImportPgnFile(file, player, options);
    // The import itself runs without the lock, which its progress callback takes for each update;
    // holding it around the call would deadlock.
    std::lock_guard<std::mutex> lock(job->mutex);
    job->report = std::move(report);
    job->done = true;
  });
  _importPoll = _services.loop->EveryFrame([this] { PollImport(); });
}

void LibraryView::PollImport() {
  if (!_import) return;
  // Checked first, so the final report replaces the running count instead of being overwritten by
  // it.
  if (_import->done) {
    FinishImport();
    return;
  }
  int imported;
  {
    // Only the count is copied under the lock; formatting and Refresh then run without holding up
    // the worker.
    std::lock_guard<std::mutex> lock(_import->mutex);
    imported = _import->progress.imported;
  }
  if (imported > 0) _status = fmt::format("Importing {}: {} games so far", _import->name, imported);
  // The list is read again at most once a second: a large library takes a while to list.
  const auto now = std::chrono::steady_clock::now();
  // A new count that comes too soon is not recorded as shown, so a later frame still picks it up.
  // Without a new count the list is not read again.
  if (imported != _import->shownImported && now - _import->shownAt >= std::chrono::seconds(1)) {
    _import->shownImported = imported;
    _import->shownAt = now;
    Refresh();
  }
}

void LibraryView::FinishImport() {
  _importPoll.Dispose();
  // Emptying _import ends the running state, which lets a new import start; the local pointer
  // keeps the job alive until its report is used.
  std::shared_ptr<ImportJob> job = std::move(_import);
  // After the join no other thread can write the report, so it is read below without the mutex.
  if (job->worker.joinable()) job->worker.join();
  _status = ImportStatus(job->report);
  Refresh();
}

// Only raises the flag; the import counts as running until the worker stops and PollImport or
// WaitForImport collects the result.
void LibraryView::CancelImport() {
  if (_import) _import->cancel = true;
}

// Blocks the calling thread, then finishes at once instead of waiting for the next frame's poll.
void LibraryView::WaitForImport() {
  if (!_import) return;
  if (_import->worker.joinable()) _import->worker.join();
  FinishImport();
}

float LibraryView::ImportProgress() const {
  if (!_import) return 0;
  std::lock_guard<std::mutex> lock(_import->mutex);
  const PgnImportProgress& p = _import->progress;
  // 250 of 1000 bytes give 0.25. The total is 0 until the first report comes in, and that gives 0
  // instead of a division by zero.
  return p.bytesTotal ? static_cast<float>(static_cast<double>(p.bytesRead) /
                                           static_cast<double>(p.bytesTotal))
                      : 0.0f;
}

void LibraryView::AskChooser(const std::string& title, bool chooseFolder,
                             std::function<void(const std::filesystem::path&)> chosen) {
  auto* chooser = _services.router
                      ? _services.router->PopupAs<FileChooserView>(PopupType::FileChooser)
                      : nullptr;
  if (!chooser) return;
  FileChooserView::Request request;
  request.title = title;
  // Documents first, then home and the root.
  request.places = {{DocumentsFolder(), "Documents", true}};
  const char* home = std::getenv("HOME");
  // Home is left out when it is not an absolute path, or when the Documents folder is the home
  // folder itself, which would list it twice.
  if (home && home[0] == '/' && std::filesystem::path(home) != request.places.front().path)
    request.places.push_back({home, "Home", true});
  request.places.push_back({"/", "Computer", true});
  request.extension = ".pgn";
  request.chooseFolder = chooseFolder;
  // A chooser closed without a choice passes no path, and nothing happens.
  request.done = [chosen](std::optional<std::filesystem::path> path) {
    if (path) chosen(*path);
  };
  chooser->Ask(std::move(request));
}

// The selection is checked now so the chooser does not open in vain, and ExportSelected looks it
// up again when the folder arrives.
void LibraryView::ChooseExportFolder(bool all) {
  if (!all && !SelectedGame()) return;
  AskChooser(all ? "EXPORT ALL GAMES" : "EXPORT GAME", true,
             [this, all](const std::filesystem::path& folder) {
               if (all)
                 ExportAll(folder);
               else
                 ExportSelected(folder);
             });
}

void LibraryView::ChooseImportFile() {
  AskChooser("IMPORT GAMES", false,
             [this](const std::filesystem::path& file) { Import(file.string()); });
}

void LibraryView::Draw(UiFrame& ui) {
  PanelPlacement place;
  place.width = 980;
  ui.BeginPanel("library", place);
  ui.Label("Title", "YOUR GAMES", TextStyle::Title, Align::Center);
  ui.Separator();
  ui.Selector(
      "OpponentFilter", "Opponent", _opponents, _opponentFilter,
      [this] { SetOpponentFilter(_opponentFilter - 1); },
      [this] { SetOpponentFilter(_opponentFilter + 1); }, [this](int i) { SetOpponentFilter(i); });
  ui.Selector(
      "ResultFilter", "Result", kResults, _resultFilter,
      [this] { SetResultFilter(_resultFilter - 1); },
      [this] { SetResultFilter(_resultFilter + 1); }, [this](int i) { SetResultFilter(i); });
  if (_openings.size() > 1)
    ui.Selector(
        "OpeningFilter", "Opening", _openings, _openingFilter,
        [this] { SetOpeningFilter(_openingFilter - 1); },
        [this] { SetOpeningFilter(_openingFilter + 1); }, [this](int i) { SetOpeningFilter(i); });
  std::vector<std::string> rows;
  std::vector<std::uintptr_t> portraits;
  for (const LibraryGame& g : _games) {
    rows.push_back(RowText(g));
    // Portraits are looked up only when the frame is really drawn. Each row still gets an entry, 0
    // for no picture, because the list matches rows and portraits by index.
    const std::string icon = ui.Drawing() ? PortraitOf(g.opponent) : std::string();
    auto file = icon.empty() ? std::nullopt : FindAsset(icon);
    portraits.push_back(file ? _services.scene->Texture(file->string()) : 0);
  }
  if (rows.empty()) {
    ui.Label("Empty", "No games yet: every finished game is kept here.", TextStyle::Dim);
  } else {
    // The opening filter's row comes out of the list, so BACK stays where it was.
    const float listHeight = _openings.size() > 1 ? 240 : 300;
    ui.List(
        "Games", rows, _selected, [this](int i) { Choose(i); }, listHeight, portraits);
  }
  const bool chosen = SelectedGame() != nullptr;
  ButtonOptions b;
  b.width = 214;
  b.enabled = chosen;
  ui.Button(
      "Open", "REVIEW", [this] { OpenSelected(); }, b);
  ui.SameLine();
  ui.Button(
      "Copy", "COPY PGN", [this] { CopySelected(); }, b);
  ui.SameLine();
  ui.Button(
      "Export", "EXPORT GAME", [this] { ChooseExportFolder(false); }, b);
  ui.SameLine();
  ButtonOptions danger = b;
  danger.style = ButtonStyle::Danger;
  ui.Button(
      "Delete", "DELETE", [this] { AskDeleteSelected(); }, danger);
  ButtonOptions all;
  all.width = 214;
  // Depends on the games shown: filters that match nothing disable the button even if the library
  // holds games.
  all.enabled = !_games.empty();
  ui.Button(
      "ExportAll", "EXPORT ALL", [this] { ChooseExportFolder(true); }, all);
  ui.SameLine();
  ButtonOptions choose;
  choose.width = 214;
  choose.enabled = !ImportRunning();
  ui.Button(
      "ChooseImport", "IMPORT FILE", [this] { ChooseImportFile(); }, choose);
  ui.TextField(
      "ImportPath", _importPath, "or type the path of a .pgn file to import", 400,
      [](int, char) { return true; }, [this](const std::string& t) { _importPath = t; });
  ButtonOptions import;
  import.width = 214;
  import.enabled = !_importPath.empty();
  // The path field stays editable during an import, but only CANCEL is offered until the result is
  // in.
  if (ImportRunning()) {
    // In the import button's place, so that the panel keeps its height: stop, and how far.
    ButtonOptions cancel;
    cancel.width = import.width;
    ui.Button(
        "CancelImport", "CANCEL", [this] { CancelImport(); }, cancel);
    ui.SameLine();
    ui.Progress("ImportProgress", ImportProgress());
  } else {
    ui.Button(
        "Import", "IMPORT", [this] { Import(_importPath); }, import);
  }
  // Beside IMPORT: a status line that comes and goes does not move BACK.
  if (!_status.empty()) {
    ui.SameLine();
    ui.Label("Status", _status, TextStyle::Dim);
  }
  ui.Spacing(6);
  ButtonOptions back;
  back.style = ButtonStyle::Primary;
  ui.Button(
      "Back", "BACK",
      [this] {
        if (_services.router) _services.router->Views().Fire(UIViewState::Menu);
      },
      back);
  ui.EndPanel();
}

}  // namespace ui
