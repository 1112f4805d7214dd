// The finished games, newest first: date, opponent with portrait, colour, result, reason and
// moves; filters
// by opponent and result; open a game's review, delete it (asked first), export it or all of
// them to a PGN file in the Documents folder, copy its PGN, and import a PGN file.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/screen.h"
#include "platform/timers.h"
#include "session/game_library.h"

namespace ui {

class LibraryView : public Screen {
 public:
  LibraryView(platform::SceneObject& object, UiServices& services);
  ~LibraryView() override;
  void Draw(UiFrame& ui) override;
  bool Animating() const override { return ImportRunning(); }

  // [SECTION] The operations behind the buttons (tests call them too)
  void Refresh();
  const std::vector<LibraryGame>& Games() const { return _games; }
  // The selection follows the game, not the row, when the list changes under it.
  void Choose(int index);
  int Selected() const { return _selected; }
  void SetOpponentFilter(int index);
  // Shows only the games of one opening family ("Sicilian Defense"); 0 shows all.
  void SetOpeningFilter(int index);
  void SetResultFilter(int index);
  bool OpenSelected();
  // Asks with the question popup, then deletes.
  void AskDeleteSelected();
  // Into `folder` (the Documents folder when empty); the file written, or the error, is shown.
  void ExportSelected(const std::filesystem::path& folder = {});
  void ExportAll(const std::filesystem::path& folder = {});
  void CopySelected();
  // Reads the file on a worker: the list shows the games as each batch is stored, a bar the
  // part of the file read; CancelImport keeps what is stored. Without a frame loop it runs
  // at once.
  void Import(const std::string& file);
  void CancelImport();
  bool ImportRunning() const { return _import != nullptr; }
  // Waits for a running import and shows its result (tests and scripts).
  void WaitForImport();
  // The part of the file read, 0..1.
  float ImportProgress() const;
  // Through the file chooser, opened in the Documents folder: the folder to export the chosen
  // game (or all of them) into, the .pgn file to import.
  void ChooseExportFolder(bool all);
  void ChooseImportFile();
  const std::string& Status() const { return _status; }
  // The user's Documents folder ($XDG_DOCUMENTS_DIR, else ~/Documents, else the data folder).
  std::filesystem::path DocumentsFolder() const;
  // One row of the list.
  static std::string RowText(const LibraryGame& game);
  // The family of an opening label ("C50 Italian Game: Giuoco Piano" -> "Italian Game").
  static std::string OpeningFamily(const std::string& opening);
  // The catalogue's portrait of an opponent (an assets path), as the gallery shows it; empty
  // for anyone else (a second player, the players of an imported game).
  std::string PortraitOf(const std::string& opponent) const;

 private:
  struct ImportJob;
  void OnFire() override { Refresh(); }
  const LibraryGame* SelectedGame() const;
  // Each frame of an import: new batches into the list, the result when it is done.
  void PollImport();
  void FinishImport();
  // The file chooser for .pgn files, opened in the Documents folder.
  void AskChooser(const std::string& title, bool chooseFolder,
                  std::function<void(const std::filesystem::path&)> chosen);

  std::vector<LibraryGame> _games;
  std::vector<std::string> _opponents;  // "All" first
  int _opponentFilter = 0;
  std::vector<std::string> _openings;  // "All openings" first, then the families stored
  int _openingFilter = 0;
  int _resultFilter = 0;
  int _selected = -1;
  std::int64_t _selectedId = 0;
  std::string _importPath;
  std::string _status;
  std::shared_ptr<ImportJob> _import;
  platform::Disposable _importPoll;
};

}  // namespace ui
