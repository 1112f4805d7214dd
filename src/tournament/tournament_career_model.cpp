/*
 * Runs a tournament career from its first game to its end and keeps the state the tournament
 * screen shows. The optional `tournament` is the centre of it: StartTournament picks an opponent
 * and sets up a game, UpdateTournament records the result, and CheckResults judges the level and
 * moves on through NextLevel or ends the career through LoseTournament. `_opponent` is an index
 * into the current field, so it is reset whenever that field is replaced. A result must arrive
 * after StartTournament has picked an opponent and before the next pick. Fire decides in which
 * order these steps run when a finished game returns.
 */
#include "tournament/tournament_career_model.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/chess_extensions.h"
#include "platform/console.h"
#include "platform/prefs.h"
#include "session/game_session.h"
#include "session/saver_board.h"
#include "tournament/tournament_pairing.h"

namespace pairing = Tournament::Pairing;
using Tournament::Logic::TournamentResult;

namespace {

// CompleteEvent indexes this table with the numeric value of TournamentSize, so the entries must
// stay in the order of that enum.
constexpr std::string_view kCompleteEvents[] = {
    "Local Tournament - Complete", "Regional Tournament - Complete",
    "National Tournament - Complete", "International Tournament - Complete",
    "World Championship - Complete"};

std::string_view CompleteEvent(TournamentSize size) {
  return kCompleteEvents[static_cast<int>(size)];
}

}  // namespace

// [SECTION] Creation

TournamentCareerModel::TournamentCareerModel(PrefsStore& store, std::vector<OpponentData> catalogue,
                               TournamentServices servicesIn, unsigned seed)
    : GameTimer(store),
      Data(std::move(catalogue)),
      services(std::move(servicesIn)),
      _store(store),
      _random(seed) {
  // The callback asks for the label when it is run, so a name changed later is picked up. It
  // captures this controller, which must therefore stay at the same address.
  brackest.playerName = [this] { return PlayerLabel(); };
  tournament = Load();
  // A match decided just before the program ended is judged against the opponent it was played
  // with, before any further game.
  if (tournament && tournament->IsMatchEnded &&
      (tournament->Location == TournamentSize::International ||
       tournament->Location == TournamentSize::WorldChampionship))
    _opponent = pairing::PickOppenent(*tournament);
  // Does nothing when Load returned a career; otherwise a local level is made, so a career exists
  // from here on.
  BeginCareer();
  scroll.Init([this] { OpenBrackets(false); });
  // Stores a career that was just made, so that GetLocation, which reads the store, agrees with
  // memory.
  Save(false);
  if (services.persist && services.console) {
    ConsoleCommands& console = *services.console;
    // The level jumps are test aids: the command table lets them run only in debug mode.
    _consoleCommands.Add(
        console.Register("national", [this](const ConsoleArgs&) { OpenNational(); }));
    _consoleCommands.Add(console.Register("world", [this](const ConsoleArgs&) { OpenWorld(); }));
    _consoleCommands.Add(
        console.Register("international", [this](const ConsoleArgs&) { OpenInternational(); }));
    _consoleCommands.Add(
        console.Register("ClearPrefs", [this](const ConsoleArgs&) { ClearPrefs(); }));
  }
}

// The registered commands capture this controller, so they must not outlive it.
TournamentCareerModel::~TournamentCareerModel() {
  _consoleCommands.Dispose();
}

// [SECTION] Screen

void TournamentCareerModel::Fire(std::function<void()> callback) {
  // Used for a plain opening from a menu, and also for the return from a game when a Swiss level
  // has no rounds left or no career exists; in those cases the callback is not run. BeginCareer
  // comes before CheckResults because the latter returns at once without a career.
  auto showScreen = [this] {
    _shown = true;
    _nameLabel = Game().PlayerName();
    if (services.session) services.session->SetScreenOverBoard(true);
    BeginCareer();
    _startInteractable = true;
    if (services.menu) services.menu->SetStateBackground(true);
    CheckResults();
  };
  if (!callback) {
    showScreen();
    return;
  }
  // The knock-out match is judged first. A lost match clears the career and a won last round moves
  // it to the world level, so the second test starts another game only while the knock-out goes
  // on.
  if (IsInternational()) {
    CheckResults();
    callback();
    if (IsInternational()) StartTournament();
    return;
  }
  if (IsWorldWideChampionship()) {
    // The match is judged before another game is set up: a decided match ends here, and a
    // level score is settled by the colour of the game just drawn.
    callback();
    CheckResults();
    // CheckResults may have ended the career, and StartTournament can end it as well, which is why
    // the career is tested again before the table opens.
    if (IsWorldWideChampionship()) {
      StartTournament();
      if (tournament && tournament->CurrentRound < tournament->Rounds) OpenBrackets(true);
    }
    return;
  }
  // Only the Swiss levels get here with a true answer, since the two match levels have returned
  // above. With rounds left, CheckResults judges nothing and just refreshes the strip.
  if (CheckNextRound()) {
    callback();
    StartTournament();
    CheckResults();
    if (tournament && tournament->CurrentRound < tournament->Rounds) OpenBrackets(true);
    return;
  }
  showScreen();
}

void TournamentCareerModel::Close() {
  _shown = false;
  if (services.session) services.session->SetScreenOverBoard(false);
}

void TournamentCareerModel::PressStart() {
  if (_startInteractable) StartTournament();
}

void TournamentCareerModel::PressLeave() {
  AskRestart();
}

void TournamentCareerModel::PressBack() {
  if (services.ui) services.ui->ShowScreen(TournamentScreen::ChooseLocationTournament);
}

// Confirming ends the career through LoseTournament without a result screen. Without a UI there is
// nobody to ask, so the career stays.
void TournamentCareerModel::AskRestart() {
  if (!services.ui) return;
  services.ui->Ask(
      "Warning", "Are you sure you want to restart the tournament?", "Yes",
      [this] {
        LoseTournament();
        if (services.menu) services.menu->OpenMainPanel();
      },
      "No", [] {});
}

// [SECTION] Career

void TournamentCareerModel::SetLevel(TournamentSkill level) {
  // Kept in any case for the next career; the tests below decide whether the present one takes it
  // too. One recorded point or one finished round is enough to fix the present career's
  // difficulty.
  _skill = level;
  if (!tournament || tournament->Location != TournamentSize::Local ||
      tournament->CurrentRound != 0 || !tournament->Point.empty() || tournament->Skill == level)
    return;
  tournament->Skill = level;
  // One draw is shared by the whole field, as in BeginCareer, instead of a separate draw for each
  // player.
  const int engineLevel = SkillMatrix::GetLevel(TournamentSize::Local, level, _random);
  for (OpponentData& p : tournament->Players) p.Level = engineLevel;
  Save(false);
}

// The new level must be in `tournament` before SetPlayers and RefreshStrip are called, because
// both do nothing without a career. The caller has to save.
void TournamentCareerModel::BeginCareer() {
  if (tournament) return;
  LocalTournament local;
  local.Skill = _skill;
  tournament = std::move(local);
  _opponent = -1;
  SetPlayers(SkillMatrix::GetLevel(TournamentSize::Local, _skill, _random),
             TournamentFieldSize(TournamentSize::Local));
  RefreshStrip();
}

void TournamentCareerModel::StartTournament() {
  if (!tournament) BeginCareer();
  // A finished match game is still waiting to be judged. Judging it can end the career or move it
  // to the world level, and then no game is started here.
  if (IsInternational() && tournament->IsMatchEnded) {
    CheckResults();
    if (!IsInternational()) return;
  }
  // A world match that is already decided gets no further game; it goes to CheckResults instead.
  if (IsWorldWideChampionship() && (WorldWideConditionPlayer() || WorldWideConditionBot() ||
                                    IsWorldTayBreakBlackWin() != TayBreakWinner::None)) {
    CheckResults();
    return;
  }
  PutRoom(tournament->Location);
  // Set before the board is loaded, so IsStarted already answers true during the loading. It is
  // taken back below if the field offers no opponent.
  _isStarted = true;
  // A stored board means an interrupted game is resumed: the game restores it, or the session does
  // when the game answers false. Without one, a colour is chosen and a fresh board is set up.
  if (Store().HasKey(SaverBoard::TournamentBoard)) {
    if (services.menu) services.menu->ResetTournamentBoard(true);
    if (!Game().LoadTournamentBoard() && services.session) services.session->LoadStoredGame(true);
    spdlog::info("Loaded");
  } else {
    if (services.menu) {
      services.menu->SetRandomColorPlayer(true);
      services.menu->ResetTournamentBoard(false);
    }
    spdlog::info("Not Loaded");
  }
  // Continues from the playing time that LeaveBoard saved.
  GameTimer.Load();
  PickOppenent();
  // Points into the field, so it must not be used after the career is replaced or cleared.
  const OpponentData* opponent = Opponent();
  if (!opponent) {
    spdlog::error("Tournament: the {} field has no one to play; no game is started",
                  TournamentSizeName(tournament->Location));
    _isStarted = false;
    return;
  }
  // The strength is drawn anew at each start, so a resumed game may play at another value within
  // the same range. The Level kept with the opponent is not read here.
  Game().SetEngineOptions(SkillMatrix::GetLevel(tournament->Location, tournament->Skill, _random),
                          opponent->Personality, opponent->Book);
  Game().SetOpponent(opponent->Icon, opponent->Name);
  if (services.menu) services.menu->PlayTournament();
  Close();
  if (services.menu) services.menu->SetStateBackground(false);
}

// Needs the opponent picked for the game just played; without one the result is logged and
// dropped, and nothing is changed or saved.
void TournamentCareerModel::UpdateTournament(float points) {
  OpponentData* opponent = MutableOpponent();
  if (!tournament || !opponent) {
    spdlog::error("Tournament: a result ({}) came with no tournament game under way", points);
    return;
  }
  tournament->IsMatchEnded = true;
  // The two scores of a game add up to one: a win gives 1 and |1 - 1| = 0, a draw 0.5 and 0.5, a
  // loss 0 and |0 - 1| = 1.
  opponent->TournamentPoints.push_back(std::fabs(points - 1.0f));
  tournament->Point.push_back(points);
  // A knock-out round is a match of several games, so its round advances in CheckResults once the
  // match is won. On the other levels each game is a round, and the rest of the field gets its
  // points right away.
  if (tournament->Location != TournamentSize::International) {
    tournament->CurrentPlayer += 1;
    tournament->CurrentRound += 1;
    SetOpponentPoints();
  }
  RefreshStrip();
  Save(false);
}

// Leaves the career as it is and only stops counting a game as under way; StartTournament can
// resume it.
void TournamentCareerModel::LeaveBoard() {
  _isStarted = false;
  GameTimer.Save();
}

// Judges the current level from the recorded points. Each branch that ends the career returns at
// once, because LoseTournament destroys the object `t` refers to. Results are shown before that
// call, with texts copied beforehand.
void TournamentCareerModel::CheckResults() {
  if (!tournament) return;
  BaseTournament& t = *tournament;
  const std::string skill = TournamentSkillName(t.Skill);
  switch (t.Location) {
    case TournamentSize::Local:
    case TournamentSize::Regional:
    case TournamentSize::National: {
      if (t.CurrentRound < t.Rounds) break;
      // Copied because NextLevel assigns the new level into the same object, after which
      // `t.Location` would name the next level in the title and the event.
      const TournamentSize done = t.Location;
      const std::string title = TournamentTitle(done);
      if (!CheckPoints()) {
        ShowResult(Tournament::Logic::Lose(title, skill));
        LoseTournament();
        return;
      }
      if (done == TournamentSize::National)
        if (OpponentData* o = MutableOpponent()) o->TournamentPoints.clear();
      // The career is already on the next level when the result screen appears, for example from
      // value 2 (National) to 3 (International).
      NextLevel(static_cast<TournamentSize>(static_cast<int>(done) + 1));
      ShowResult(Tournament::Logic::Win(title, skill));
      LogEvent(CompleteEvent(done));
      Save(false);
      break;
    }
    case TournamentSize::International: {
      const bool opponent = Opponent() != nullptr;
      // A level score settled by colour is judged without looking at IsMatchEnded, unlike the two
      // ordinary conditions.
      const TayBreakWinner colour = IsTayBreakBlackWin();
      if ((opponent && WinInternationalCondition() && t.IsMatchEnded) ||
          colour == TayBreakWinner::Black) {
        // The match is won. The other pairs are settled while `_opponent` and CurrentRound still
        // describe this round; only then does the round advance. Clearing the player's points lets
        // the next match start from zero.
        t.IsMatchEnded = false;
        SetInternationalOpponentPoints();
        t.CurrentPlayer += 1;
        t.CurrentRound += 1;
        spdlog::info("Next Round {}", t.CurrentRound);
        t.Point.clear();
        // Opened after the round was advanced, so the tree is drawn for the coming round. After
        // the last round the level change below takes over instead.
        if (t.CurrentRound < t.Rounds) OpenBrackets(false);
        Save(false);
      } else if ((opponent && LooseInternationalCondition() && t.IsMatchEnded) ||
                 colour == TayBreakWinner::White) {
        ShowResult(Tournament::Logic::Lose(TournamentTitle(TournamentSize::International), skill));
        LoseTournament();
        return;
      }
      // Cleared for an undecided match too: at 1 to 0 nothing is settled, and the next recorded
      // game sets the flag again. This keeps the same score from being judged twice.
      tournament->IsMatchEnded = false;
      if (tournament->CurrentRound >= tournament->Rounds) {
        NextLevel(TournamentSize::WorldChampionship);
        LogEvent(CompleteEvent(TournamentSize::International));
        ShowResult(Tournament::Logic::Win(TournamentTitle(TournamentSize::International), skill));
        Save(false);
        visualBrackest.Unselect();
      } else {
        Save(false);
      }
      break;
    }
    case TournamentSize::WorldChampionship: {
      if (WorldWideConditionPlayer() || IsWorldTayBreakBlackWin() == TayBreakWinner::White) {
        // The time must be read here, because LoseTournament clears the timer.
        champion = ChampionTexts{
            Tournament::Logic::NameLabel(Game().PlayerName()),
            Tournament::Logic::DifficultyLabel([&] {
              std::string s = skill;
              // Taking the byte as unsigned keeps the argument valid for toupper, which is
              // undefined for negative values other than EOF.
              std::transform(s.begin(), s.end(), s.begin(),
                             [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
              return s;
            }()),
            [&] {
              std::string s = "Total time: <color=#D7BB75>" + GameTimer.GetTime() + "</color>";
              std::transform(s.begin(), s.end(), s.begin(),
                             [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
              return s;
            }()};
        // Set directly instead of through ShowResult, because the champion gets a popup and not
        // the ordinary result screen.
        lastResult = Tournament::Logic::WinAll(skill);
        championShown = true;
        if (services.ui) services.ui->ShowPopup(TournamentPopup::ResultWorldTournament);
        LogEvent(CompleteEvent(TournamentSize::WorldChampionship));
        // Ends a won career as well: despite its name the method only clears the state and shows
        // no loss.
        LoseTournament();
        return;
      }
      if (WorldWideConditionBot() || IsWorldTayBreakBlackWin() == TayBreakWinner::Black) {
        ShowResult(
            Tournament::Logic::Lose(TournamentTitle(TournamentSize::WorldChampionship), skill));
        LoseTournament();
        return;
      }
      break;
    }
  }
  RefreshStrip();
}

// Clears the career whatever its outcome. The stored board goes too, otherwise the next
// StartTournament would resume the old game. Afterwards `tournament` stays empty until BeginCareer
// runs. The return value is always true.
bool TournamentCareerModel::LoseTournament() {
  visualBrackest.Unselect();
  spdlog::info("{}", ChessExtensions::Color("TOURNAMENT ENDED!", LogColor::Red()));
  tournament.reset();
  _opponent = -1;
  _isStarted = false;
  Store().DeleteKey(SaverBoard::TournamentBoard);
  if (services.menu) services.menu->ResetTournamentBoard(true);
  scroll.ResetView();
  GameTimer.Clear();
  // With the career empty, only `letReset` makes Save write, and that overwrites the finished
  // career in the store.
  Save(true);
  return true;
}

// Without a career nothing is written unless `letReset` is true, so an ordinary save cannot wipe a
// stored career by accident.
void TournamentCareerModel::Save(bool letReset) {
  if (!services.persist) return;
  if (tournament || letReset) Store().SetString(TournamentProgress, TournamentToText(tournament));
}

// Returns the stored career and leaves `tournament` untouched; the caller decides whether to adopt
// it. With persistence off, a copy of the career in memory is returned.
std::optional<BaseTournament> TournamentCareerModel::Load() {
  if (!services.persist) return tournament;
  TournamentLoad loaded = LoadStoredTournament(Store(), TournamentProgress, Data);
  if (loaded.tournament) {
    for (OpponentData& p : loaded.tournament->Players) {
      // Pictures follow the catalogue, matched by name, and not the stored text. A character no
      // longer in the catalogue loses both, and PortraitOf then falls back to the name.
      auto it = std::find_if(Data.begin(), Data.end(),
                             [&](const OpponentData& d) { return d.Name == p.Name; });
      if (it != Data.end()) {
        p.Icon = it->Icon;
        p.Country = it->Country;
      } else {
        p.Icon.clear();
        p.Country.clear();
      }
    }
  }
  // The explicit move matters: returning a member of a local object would otherwise copy the whole
  // field.
  return std::move(loaded.tournament);
}

// Reads and parses the store on each call when persistence is on, so it reports the last saved
// level and not an unsaved change.
TournamentSize TournamentCareerModel::GetLocation() {
  const auto stored = Load();
  return stored ? stored->Location : TournamentSize::Local;
}

void TournamentCareerModel::OpenBrackets(bool isContinue) {
  if (IsInternational())
    OpenKnockOutBrackets(isContinue);
  else
    OpenSwissBrackets(isContinue);
}

void TournamentCareerModel::OpenSwissBrackets(bool isContinue) {
  if (!tournament) return;
  // The table is filled before the popup shows it.
  const bool world = IsWorldWideChampionship();
  std::vector<Tournament::Brackest::BrackestPlayerData> rows;
  // The player always has the first row. Flags are passed at the world level only; elsewhere the
  // picture is empty.
  rows.emplace_back(PlayerLabel(), tournament->Point,
                    world ? services.playerFlag : OpponentPicture());
  for (const OpponentData& p : tournament->Players)
    rows.emplace_back(p.Name, p.TournamentPoints, world ? p.Country : OpponentPicture());
  brackest.Init(rows, tournament->Rounds);
  brackest.SetButtonBack(isContinue ? Tournament::Brackest::BrackestModel::BackButton::Continue
                                    : Tournament::Brackest::BrackestModel::BackButton::Back);
  if (services.ui) services.ui->ShowPopup(TournamentPopup::Brackest);
  // Keeps the board covered while the table is open; BreakBrackets lifts this again.
  if (services.session) services.session->SetScreenOverBoard(true);
}

void TournamentCareerModel::OpenKnockOutBrackets(bool isContinue) {
  if (!tournament) return;
  knockOutContinue = isContinue;
  // A member's total is cut to a whole number for the tree, so 2.5 would be passed as 2.
  std::vector<Tournament::Brackest::Visual::BrackestEntry> list;
  // A place shows a portrait; a character without one is shown by its name.
  list.push_back({1, services.playerPhoto.empty() ? PlayerLabel() : services.playerPhoto,
                  services.playerFlag});
  // The field's order is the order of the first round's pairs (the player against the first
  // member, then the others two by two), and the tree's neighbouring places are those pairs.
  for (const OpponentData& p : tournament->Players)
    list.push_back({static_cast<int>(Total(p.InternationalPoint)), PortraitOf(p), p.Country});
  visualBrackest.Init(list, tournament->CurrentRound);
  if (services.ui) services.ui->ShowPopup(TournamentPopup::VisualBrackest);
}

void TournamentCareerModel::BreakBrackets() {
  // The board is uncovered only when the gameplay screen is behind the popup. A table opened from
  // another screen leaves it covered.
  if (services.ui && services.ui->IsScreenShown(TournamentScreen::Gameplay) && services.session)
    services.session->SetScreenOverBoard(false);
  if (services.ui) services.ui->ShowPopup(TournamentPopup::None);
}

void TournamentCareerModel::ContinueBrackets() {
  // The popup must be gone and the board uncovered before the game is allowed to move.
  BreakBrackets();
  if (services.session) services.session->LetMoveAfterBrackets();
}

OpponentPicture TournamentCareerModel::PortraitOf(const OpponentData& member) const {
  if (!member.Icon.empty()) return member.Icon;
  // A career stored before its characters had portraits takes them from the catalogue.
  for (const OpponentData& c : Data)
    if (c.Name == member.Name && !c.Icon.empty()) return c.Icon;
  return member.Name;
}

std::string TournamentCareerModel::PlayerLabel() const {
  const std::string name = Game().PlayerName();
  return name.empty() ? std::string("YOU") : name;
}

// [SECTION] Pairing

void TournamentCareerModel::SetPlayers(int level, int count) {
  if (tournament) pairing::SetPlayers(*tournament, Data, level, count, _random);
}

// Replaces the index on each call; -1 means there is no one to play, and Opponent then returns
// null.
void TournamentCareerModel::PickOppenent() {
  _opponent = tournament ? pairing::PickOppenent(*tournament) : -1;
}

int TournamentCareerModel::FindPotentialOpponent() const {
  return tournament ? pairing::FindPotentialOpponent(*tournament) : -1;
}

void TournamentCareerModel::SetOpponentPoints() {
  if (tournament) pairing::SetOpponentPoints(*tournament, _opponent, _random);
}

void TournamentCareerModel::SetInternationalOpponentPoints() {
  if (tournament) pairing::SetInternationalOpponentPoints(*tournament, _opponent, _random);
}

// [SECTION] Queries

const OpponentData* TournamentCareerModel::Opponent() const {
  // The range test turns a missing or outdated index into null, which callers use as the sign that
  // no game can be judged.
  if (!tournament || _opponent < 0 || _opponent >= static_cast<int>(tournament->Players.size()))
    return nullptr;
  return &tournament->Players[static_cast<std::size_t>(_opponent)];
}

// Reuses the checks of the const version. Casting const away is valid here because this method
// runs on a non-const controller.
OpponentData* TournamentCareerModel::MutableOpponent() {
  return const_cast<OpponentData*>(std::as_const(*this).Opponent());
}

float TournamentCareerModel::PlayerTotal() const {
  return tournament ? Total(tournament->Point) : 0.0f;
}

float TournamentCareerModel::OpponentTotal() const {
  const OpponentData* o = Opponent();
  return o ? Total(o->TournamentPoints) : 0.0f;
}

// The world level answers true even when its rounds are used up, since a match there ends by
// score; the knock-out answers false. Only the Swiss levels compare rounds.
bool TournamentCareerModel::CheckNextRound() const {
  if (!tournament) return false;
  if (tournament->Location == TournamentSize::WorldChampionship) return true;
  if (tournament->Location == TournamentSize::International) return false;
  return tournament->CurrentRound < tournament->Rounds;
}

bool TournamentCareerModel::CheckPoints() const {
  if (!tournament) return false;
  std::vector<float> totals;
  for (const OpponentData& p : tournament->Players) totals.push_back(Total(p.TournamentPoints));
  // With fewer than two computer players the player is always among the best two.
  if (totals.size() < 2) return true;
  std::sort(totals.begin(), totals.end());
  // The list is ascending and leaves the player out, so this is the second best computer total.
  // With 1, 2.5 and 3 the bar is 2.5: a player on 2.5 passes and one on 2 fails. A tie counts for
  // the player, so at most one opponent may be ahead.
  return PlayerTotal() >= totals[totals.size() - 2];
}

// Two points are enough only with a lead: 2 to 1 wins, while 1.5 to 1.5 goes on and a further win
// makes it 2.5 to 1.5.
bool TournamentCareerModel::WinInternationalCondition() const {
  return Opponent() && PlayerTotal() > OpponentTotal() && PlayerTotal() >= 2.0f;
}

bool TournamentCareerModel::LooseInternationalCondition() const {
  return Opponent() && OpponentTotal() > PlayerTotal() && OpponentTotal() >= 2.0f;
}

// After 3.5 to 3.5 one more draw gives 4 to 4, and the answer is then the colour the player has.
// Below four points, or with unequal scores, it is None.
TayBreakWinner TournamentCareerModel::IsTayBreakBlackWin() const {
  if (Opponent() && OpponentTotal() >= 4.0f && PlayerTotal() == OpponentTotal())
    return PlayerColor() == PieceColor::Black ? TayBreakWinner::Black : TayBreakWinner::White;
  return TayBreakWinner::None;
}

// The same rule as in the knock-out with a longer match: 3 to 2 wins, 2.5 to 2.5 goes on.
bool TournamentCareerModel::WorldWideConditionPlayer() const {
  return Opponent() && tournament && PlayerTotal() > OpponentTotal() && PlayerTotal() >= 3.0f;
}

bool TournamentCareerModel::WorldWideConditionBot() const {
  return Opponent() && tournament && OpponentTotal() > PlayerTotal() && OpponentTotal() >= 3.0f;
}

// The longer match moves the limit to five points, reached from 4.5 to 4.5 by another draw.
TayBreakWinner TournamentCareerModel::IsWorldTayBreakBlackWin() const {
  if (Opponent() && OpponentTotal() >= 5.0f && PlayerTotal() == OpponentTotal())
    return PlayerColor() == PieceColor::Black ? TayBreakWinner::Black : TayBreakWinner::White;
  return TayBreakWinner::None;
}

// Exact comparison works because scores are built from 0, 0.5 and 1, which floats hold and add
// without rounding at these sizes.
bool TournamentCareerModel::LevelScore(float value) const {
  return Opponent() && PlayerTotal() == value && OpponentTotal() == value;
}

// Gives 1 at the first level score (1.5 each in the knock-out, 2.5 each at the world level), 2 at
// the last one before colour decides (3.5 and 4.5), and 0 otherwise.
int TournamentCareerModel::TieBreakBanner() const {
  if (IsInternational()) {
    if (IsTayBreak()) return 1;
    if (IsAemageddon()) return 2;
  }
  if (IsWorldWideChampionship()) {
    if (IsWorldTayBreak()) return 1;
    if (IsWorldAemageddon()) return 2;
  }
  return 0;
}

// The game's own answer comes first, then the board's colour from the session; White is the
// fallback when neither is there.
PieceColor TournamentCareerModel::PlayerColor() const {
  if (std::optional<PieceColor> colour = Game().PlayerColor()) return *colour;
  if (services.session) return services.session->TournamentColor();
  return PieceColor::White;
}

// [SECTION] Results and helpers

void TournamentCareerModel::OpenWin() {
  ShowResult(Tournament::Logic::Win(TournamentTitle(TournamentSize::International),
                                    TournamentSkillName(tournament ? tournament->Skill : _skill)));
}

void TournamentCareerModel::OpenLose() {
  ShowResult(Tournament::Logic::Lose(TournamentTitle(TournamentSize::WorldChampionship),
                                     TournamentSkillName(tournament ? tournament->Skill : _skill)));
}

void TournamentCareerModel::TotalWin() {
  ShowResult(
      Tournament::Logic::WinAll(TournamentSkillName(tournament ? tournament->Skill : _skill)));
}

// The result is recorded before the UI is called, so it is kept even when the controller runs
// without a UI or a result model.
void TournamentCareerModel::ShowResult(const TournamentResult& result) {
  lastResult = result;
  if (services.ui) services.ui->ShowScreen(TournamentScreen::ResultTournament);
  if (services.result) services.result->Manage(result);
}

// Requires a career under way. The difficulty is read first because the assignment replaces the
// whole level, its points and field included. Saving and refreshing the strip are left to the
// caller.
void TournamentCareerModel::NextLevel(TournamentSize size) {
  const TournamentSkill skill = tournament->Skill;
  tournament = MakeTournament(size, skill);
  _opponent = -1;
  PutRoom(size);
  SetPlayers(SkillMatrix::GetLevel(size, skill, _random), TournamentFieldSize(size));
}

void TournamentCareerModel::OpenLevel(TournamentSize size) {
  if (!tournament) return;
  NextLevel(size);
  RefreshStrip();
  Save(false);
}

// Empties the whole store, not just the career. The career in memory stays, so the next Save
// writes it back.
void TournamentCareerModel::ClearPrefs() {
  Store().DeleteAll();
  spdlog::info("DELETED ALL PREFS");
}

void TournamentCareerModel::PutRoom(TournamentSize size) {
  Game().PutRoom(size);
}

void TournamentCareerModel::RefreshStrip() {
  if (!tournament) return;
  const int index = static_cast<int>(tournament->Location);
  scroll.SelectLocation(
      index, Scripts::Locations::LocationData(tournament->CurrentRound, tournament->Rounds));
  light.SelectIcon(index);
}

void TournamentCareerModel::LogEvent(std::string_view event) {
  Game().LogEvent(event);
}

// The fallback is one static object shared by all controllers, which works because the base class
// holds no state. Callers therefore never need a null test.
ITournamentGame& TournamentCareerModel::Game() const {
  static ITournamentGame none;
  return services.game ? *services.game : none;
}
