// The failures the player must see as a notice, not only in the log: games that cannot be
// saved, a second game on the same data folder, a saved game restored only in part.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/player_notices.h"
#include "saved_game_test_games.h"
#include "session/saved_game.h"
#include "session/saver_board.h"
#include "session_harness.h"

namespace session_test {
namespace {

// A data folder of its own for one test. The process id and the test's name keep parallel runs
// apart, and the folder is emptied first in case an earlier run left one under the same name.
// Declare it before whatever opens the store: locals are destroyed in reverse order, so the store
// is closed before the folder is deleted.
class TempStore {
 public:
  explicit TempStore(const std::string& name)
      : dir(std::filesystem::temp_directory_path() /
            ("velmora-notices-" + std::to_string(::getpid()) + "-" + name)) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~TempStore() { std::filesystem::remove_all(dir); }
  std::filesystem::path File() const { return dir / "prefs.sqlite3"; }

  std::filesystem::path dir;
};

// Since moves the reader's cursor forward. Taking the cursor by value lets that happen on a copy,
// so the tests can keep theirs const.
std::vector<PlayerNotice> NoticesSince(const PlayerNotices& notices, std::uint64_t cursor) {
  return notices.Since(cursor);
}

TEST(PlayerNotices, EachReaderGetsEveryNoticeOnceAndOnceOnlyNoticesAreNotRepeated) {
  PlayerNotices notices;
  // Each reader owns its cursor, and 0 reads from the first notice. One reader catching up must
  // not use up notices for the other.
  std::uint64_t toast = 0;
  std::uint64_t script = 0;
  notices.Post(NoticeKind::EngineFailed, "a");
  notices.PostOnce(NoticeKind::SavingFailed, "b");
  notices.PostOnce(NoticeKind::SavingFailed, "b");
  ASSERT_EQ(notices.Since(toast).size(), 2u);
  // The first call moved the cursor past both notices, so nothing is left for this reader.
  EXPECT_TRUE(notices.Since(toast).empty());
  notices.Post(NoticeKind::EngineFailed, "a");
  std::vector<PlayerNotice> seen = notices.Since(script);
  // The late reader gets a, b, a: the second PostOnce added nothing, while the repeated Post did.
  // The first reader then receives only the last of them.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].text, "b");
  EXPECT_EQ(notices.Since(toast).size(), 1u);
}

TEST(PlayerNotices, AStoreThatRefusesWritesSaysOnceThatGamesCannotBeSaved) {
  TempStore temp("locked");
  SessionHarness h(false);
  // The store is given the harness's own notices, so a failed write shows up in the list this test
  // reads.
  h.platform.UsePrefs(PrefsStore::Open(temp.File(), &h.platform.Notices()));
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  // Another connection holds the file locked, as a store that cannot be written does.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(temp.File().c_str(), &other), SQLITE_OK);
  // EXCLUSIVE takes the lock at once instead of at the first write, so both saves below meet a
  // locked file.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Taken after the set-up, so that only notices caused by the two saves are counted.
  const std::uint64_t cursor = h.platform.Notices().LastId();
  SaverBoard::SaveBoard(*h.board, false);
  SaverBoard::SaveBoard(*h.board, false);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  std::vector<PlayerNotice> seen = NoticesSince(h.platform.Notices(), cursor);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, NoticeKind::SavingFailed);
  // rfind with position 0 can match only at the start, so this tests a prefix; the reason that
  // follows it is left open.
  EXPECT_EQ(seen[0].text.rfind("Your games cannot be saved: ", 0), 0u) << seen[0].text;
}

TEST(PlayerNotices, ASecondGameOnTheSameDataFolderIsNoticed) {
  TempStore temp("second");
  // The child writes a byte once it has opened the store, and the parent's read blocks until then.
  // Without this the parent could open the folder first and see no conflict.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t first = fork();
  if (first == 0) {
    // The first game: holds the store open until it is ended.
    std::unique_ptr<PrefsStore> store = PrefsStore::Open(temp.File());
    char byte = 1;
    // _exit ends the forked copy without running the exit handlers or flushing the output buffers
    // it inherited from the test process.
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  PlayerNotices notices;
  const std::uint64_t cursor = notices.LastId();
  std::unique_ptr<PrefsStore> second = PrefsStore::Open(temp.File(), &notices);
  kill(first, SIGKILL);
  // Waiting makes sure the first process is really gone, and its locks with it, before the store
  // is opened a third time.
  waitpid(first, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  std::vector<PlayerNotice> seen = NoticesSince(notices, cursor);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, NoticeKind::DataFolderInUse);
  EXPECT_EQ(seen[0].text, "Another Velmora is using this data folder");

  // Once the first game has ended, the folder is free again.
  const std::uint64_t later = notices.LastId();
  // This process's own handle is closed too, so that nothing holds the folder when the third store
  // opens.
  second.reset();
  std::unique_ptr<PrefsStore> third = PrefsStore::Open(temp.File(), &notices);
  EXPECT_TRUE(NoticesSince(notices, later).empty());
}

TEST(PlayerNotices, ASavedGameRestoredInPartSaysUpToWhichMove) {
  SessionHarness h(false);
  auto board = saved_game_test::Play(saved_game_test::kShortAndLong);
  std::string text = WriteSavedGame(
      MakeSaveData(board->moves, static_cast<int>(BoardMode::PlayerVsPlayer),
                   board->whiteTurnToMove(), {}, false, SaverBoard::TimeSpan::zero()));
  // Cut inside the fourth move record: three moves are complete.
  size_t cut = 0;
  // Each search starts one character past the previous hit, so after four rounds cut is at the key
  // in the fourth record. Keeping five more characters ends the text at "Kill, in the middle of
  // that key.
  for (int i = 0; i < 4; ++i) cut = text.find("\"KilledPiece\"", cut + 1);
  h.platform.Prefs().SetString(SaverBoard::Board, text.substr(0, cut + 5));
  const std::uint64_t cursor = h.platform.Notices().LastId();
  SaverBoard::LoadBoard(*h.board, false);
  std::vector<PlayerNotice> seen = NoticesSince(h.platform.Notices(), cursor);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, NoticeKind::SavedGameDamaged);
  EXPECT_EQ(seen[0].text, "The saved game was damaged; restored up to move 3");
  EXPECT_EQ(h.board->MovesMade(), 3);

  // A sound saved game says nothing.
  h.platform.Prefs().SetString(SaverBoard::Board, text);
  const std::uint64_t later = h.platform.Notices().LastId();
  SaverBoard::LoadBoard(*h.board, false);
  EXPECT_TRUE(NoticesSince(h.platform.Notices(), later).empty());
}

}  // namespace
}  // namespace session_test
