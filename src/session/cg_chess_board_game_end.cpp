// The game end of the session controller: check, mate, stalemate, the draw rules and the end
// sequences of single and tournament games.
#include <spdlog/spdlog.h>

#include <string>
#include <unordered_map>

#include "platform/prefs.h"
#include "session/cg_chess_board_script.h"
#include "session/cg_game_over_script.h"
#include "session/saver_board.h"

// Judges the position for the side to move and ends the game if it is decided. The return value
// says whether a king is in check, not whether the game ended, and `effect` governs only the sound
// and effect of a plain check.
bool cgChessBoardScript::_checkGameOver(bool effect) {
  spdlog::debug("checkGameOver");
  const bool sideWhite = _abstractBoard->whiteTurnToMove();
  const bool whiteInCheck = _abstractBoard->isChecked(true);
  const bool blackInCheck = _abstractBoard->isChecked(false);
  const bool inCheck = whiteInCheck || blackInCheck;
  const bool noLegalMove = _abstractBoard->findStrictLegalMoves(sideWhite).empty();
  if (whiteInCheck)
    _services.records->Count(ISessionRecords::Metric::CheckToPlayer);
  else if (blackInCheck)
    _services.records->Count(ISessionRecords::Metric::CheckToBot);
  // A mate ends the game whatever else holds; only then are the draw rules asked, so one move
  // ends the game once.
  if (noLegalMove && inCheck) {
    _endReason = "checkmate";
    // The side to move is the one that is mated, so the other side wins: with white to move this
    // is EndGame(false, true), a win for black.
    EndGame(!sideWhite, sideWhite);
    return inCheck;
  }
  // Each rule that holds also stores its own draw result and end reason, and the first one to hold
  // stops the chain. The order therefore decides what is reported: bare kings after a hundred
  // quiet moves count as insufficient material, not as the fifty-move rule.
  const bool drawRule = LeftKings() || LeftKingsAndBishop() || LeftKingsAndKnight() ||
                        GetDrawMoves() || GetThreeRepetition();
  if (drawRule) {
    _loop.After(0.5, [this] { ResetThreadMove(); });
    EndGame(false, false);
    spdlog::info("Draw");
    return inCheck;
  }
  // Mate has already returned above, so a check that gets here can still be answered and the game
  // goes on.
  if (effect && inCheck) {
    PlaySound(SoundType::Check);
    if (sideWhite)
      _effects.check.Play();
    else
      _effects.checkOpponent.Play();
  } else if (!inCheck && noLegalMove) {
    // Set before EndGame, because _gameOver passes _drawResult on to the game over screen. A
    // stalemate that also meets a draw rule never gets here and keeps that rule's reason.
    _drawResult = DrawResult::Stalemate();
    _endReason = "stalemate";
    EndGame(false, false);
    ResetThreadMove();
  }
  return inCheck;
}

// Both flags false means a draw. The colours are passed on as they are; whether the player won is
// worked out in the two end sequences.
void cgChessBoardScript::EndGame(bool whiteWins, bool blackWins) {
  if (_services.tournament->IsStarted())
    GameOverTournament(whiteWins, blackWins, false);
  else
    _gameOver(whiteWins, blackWins, false);
}

void cgChessBoardScript::SetInsufficientMaterial() {
  _drawResult = DrawResult::ByInsufficientMaterial();
  _endReason = "insufficient-material";
}

bool cgChessBoardScript::LeftKings() {
  for (cgChessPieceScript* piece : _livePieces)
    if (KindOf(piece->Code()) != kKing) return false;
  spdlog::info("Only kings on the desk");
  SetInsufficientMaterial();
  return true;
}

// Exactly one knight beside the kings is a draw. Two knights, whether on one side or split between
// both, let the game go on.
bool cgChessBoardScript::LeftKingsAndKnight() {
  int others = 0;
  int knights = 0;
  for (cgChessPieceScript* piece : _livePieces) {
    const int kind = KindOf(piece->Code());
    if (kind == kKnight)
      ++knights;
    else if (kind != kKing)
      ++others;
  }
  if (others != 0) return false;
  spdlog::info("Only kings and knight on the desk");
  if (knights != 1) return false;
  SetInsufficientMaterial();
  return true;
}

// A draw with a single bishop, or with several that all stand on squares of one colour, whoever
// owns them. Two on black squares give onBlack 2 and onWhite 0, a draw; one on each colour gives 1
// and 1, and play continues.
bool cgChessBoardScript::LeftKingsAndBishop() {
  int others = 0;
  int bishops = 0;
  int onBlack = 0;
  int onWhite = 0;
  for (cgChessPieceScript* piece : _livePieces) {
    const int kind = KindOf(piece->Code());
    if (kind == kBishop) {
      ++bishops;
      if (piece->OnWhiteSquare())
        ++onWhite;
      else if (piece->Square())
        ++onBlack;
    } else if (kind != kKing) {
      ++others;
    }
  }
  if (others > 0) return false;
  spdlog::info("Only kings and bishop on the desk");
  const bool draw =
      bishops == 1 || (onBlack >= 2 && onWhite == 0) || (onBlack == 0 && onWhite >= 2);
  if (!draw) return false;
  SetInsufficientMaterial();
  return true;
}

// Each record is one side's move, so fifty moves by both sides are the last 100 records. With 130
// records, those from index 30 to 129 are examined, and one pawn move, capture or promotion among
// them rules the draw out.
bool cgChessBoardScript::GetDrawMoves() {
  const auto& moves = _abstractBoard->moves;
  if (moves.size() < 100) return false;
  for (std::size_t i = moves.size() - 100; i < moves.size(); ++i) {
    const cgSimpleMove& m = *moves[i];
    if (KindOf(m.MovingPieceType) == kPawn || m.capturedType != 0 || m.queened) return false;
  }
  _drawResult = DrawResult::FiftyMove();
  _endReason = "fifty-move";
  spdlog::info("50 moves without pawn and kills");
  return true;
}

// Three records with the same position text, castling text and moving side make the draw. They
// need not follow one another, since the whole game is counted.
bool cgChessBoardScript::GetThreeRepetition() {
  const auto& moves = _abstractBoard->moves;
  if (moves.size() < 6) return false;
  // Records equal under EqualsForRepetition share one key; a key seen three times is a draw.
  // Counting by key keeps this linear in a long game.
  std::unordered_map<std::string, int> seen;
  seen.reserve(moves.size());
  for (const cgMovePtr& m : moves) {
    // A record without a moving piece stands for no position to compare, just as
    // EqualsForRepetition never finds such a record equal.
    if (m->MovingPieceType == 0) continue;
    std::string key = m->fen;
    key += '|';
    key += m->castling;
    key += m->MovingPieceType > 0 ? 'w' : 'b';
    if (++seen[key] > 2) {
      _drawResult = DrawResult::ThreefoldRepetition();
      _endReason = "threefold-repetition";
      return true;
    }
  }
  return false;
}

// This states the same equality that GetThreeRepetition builds into its key, so a change to one
// must be made in the other.
bool cgChessBoardScript::EqualsForRepetition(const cgSimpleMove& first,
                                             const cgSimpleMove& second) {
  if (first.MovingPieceType == 0 || second.MovingPieceType == 0) return false;
  const bool sameMover = (first.MovingPieceType > 0) == (second.MovingPieceType > 0);
  return sameMover && first.fen == second.fen && first.castling == second.castling;
}

// Ends a game outside a tournament in two stages. The result, records and statistics are settled
// at once, while `finish` opens the game over screen and sets _isGameOver, after 2.5 seconds or
// immediately with skipAnimation. In between, _startGameOver alone marks the game as ending and
// keeps engine moves out.
void cgChessBoardScript::_gameOver(bool whiteWins, bool blackWins, bool skipAnimation) {
  // A piece still picked up is first put back on its own square, which has to happen before
  // _downPiece is cleared below.
  if (_downPiece) {
    TryMoveToSquare(_downPiece->Square());
    Unselect();
  }
  _services.ui->ShowPopup(SessionPopup::None);
  _services.ui->HideDimensionHint();
  _downPiece = nullptr;
  _services.menu->SetAlreadyPlayed(true);
  _startGameOver = true;
  spdlog::info("Game Over");
  ResetThreadMove();
  _services.ui->SetGameButtonsInteractable(false);

  bool playerWin = false;
  bool enemyWin = false;
  // The result text follows the colours, the two flags follow the player. If the player has black
  // and white wins, the text is "1-0" while enemyWin is set and the message reads "You lost!".
  if (whiteWins) {
    playerWin = _humanPlayerIsWhite();
    enemyWin = !playerWin;
    _resultText = "1-0";
  } else if (blackWins) {
    playerWin = !_humanPlayerIsWhite();
    enemyWin = _humanPlayerIsWhite();
    _resultText = "0-1";
  } else {
    _resultText = "1/2-1/2";
  }
  if (!skipAnimation) {
    if (whiteWins || blackWins)
      _effects.gameOver.Play();
    else
      _effects.draw.Play();
  }
  std::string text;
  if (playerWin) {
    _outcome = GameOutcome::Win;
    _services.records->GameComplete(false, "Win");
    _services.records->Count(ISessionRecords::Metric::Win);
    _services.records->RecordOpponentResult(GameOutcome::Win);
    text = "You won!";
    _winOneGame = true;
  } else if (enemyWin) {
    _outcome = GameOutcome::Lose;
    _services.records->GameComplete(false, "Lose");
    _services.records->Count(ISessionRecords::Metric::Lose);
    _services.records->RecordOpponentResult(GameOutcome::Lose);
    text = "You lost!";
  } else {
    _outcome = GameOutcome::Draw;
    _services.records->GameComplete(false, "Draw");
    _services.records->Count(ISessionRecords::Metric::Draw);
    _services.records->RecordOpponentResult(GameOutcome::Draw);
    text = "It's a draw!";
  }
  UpdateStatistic();
  _platform.Prefs().DeleteKey(SaverBoard::Board);
  _movesMadeInLastGame = _movesMade;

  auto finish = [this, text, playerWin, enemyWin, whiteWins, blackWins, skipAnimation,
                 generation = _gameGeneration] {
    // The generation was copied when the game ended. If another game has begun during the wait the
    // numbers differ, and the old ending must not put its screen over the new game.
    if (_isGameOver || generation != _gameGeneration) return;
    if (!skipAnimation) {
      if (playerWin) {
        const std::string gender = _services.records->ActiveOpponent().Gender;
        // The winning sound depends on the opponent's gender, and any value other than "Male", an
        // empty one included, selects the female version.
        PlaySound(gender == "Male" ? SoundType::GameWin : SoundType::GameWinFemale);
      } else if (whiteWins || blackWins) {
        PlaySound(SoundType::GameLoose);
      } else {
        PlaySound(SoundType::GameDraw);
      }
    }
    _services.ui->ShowScreen(SessionScreen::GameOver);
    _startGameOver = false;
    if (_services.gameOver) {
      const OpponentSummary opponent = _services.records->ActiveOpponent();
      _services.gameOver->Initialize(
          text, playerWin, enemyWin,
          [this] {
            // _isGameOver is cleared before the restart, since TryMoveEngine and MakeEngineMove
            // ask for no move while it is set.
            _isGameOver = false;
            _startTime = Now();
            _services.menu->RestartGame(true);
          },
          [this] {
            _services.menu->ResetBoard(false, true);
            _services.menu->OpenMainPanel();
          },
          [this] { ReviewGame(); }, opponent, PlayingTime(), _drawResult);
    }
    _isGameOver = true;
    // Cleared only after Initialize has received it, so that a later decisive game does not show
    // this draw's reason.
    _drawResult.reset();
  };
  if (skipAnimation)
    finish();
  else
    _loop.After(2.5, finish);
}

// Ends a tournament game. Unlike _gameOver it sets _isGameOver right away and shows no game over
// screen: the tournament hooks get the result by colour, the records get it from the player's
// side, and DelayGameOverTournament then leads back to the tournament screen.
void cgChessBoardScript::GameOverTournament(bool whiteWins, bool blackWins, bool skipAnimation) {
  if (_downPiece) {
    TryMoveToSquare(_downPiece->Square());
    Unselect();
  }
  _services.ui->ShowPopup(SessionPopup::None);
  _services.ui->HideDimensionHint();
  _services.ui->SetGameButtonsInteractable(false);
  _downPiece = nullptr;
  _startGameOver = true;
  spdlog::info("Game Over");
  ResetThreadMove();
  // The hand-over waits for the length of the game over effect, after a draw as well, although a
  // draw plays a different effect.
  float delay = _effects.gameOver.Duration();
  std::string result;
  ITournamentHooks* tournament = _services.tournament;
  if (whiteWins) {
    if (!skipAnimation) _effects.gameOver.Play();
    if (tournament) tournament->WinPart();
    _winOneGame = true;
    _services.records->Count(ISessionRecords::Metric::Win);
    result = _humanPlayerIsWhite() ? "Win" : "Lose";
    _resultText = "1-0";
  } else if (blackWins) {
    if (!skipAnimation) _effects.gameOver.Play();
    if (tournament) tournament->LosePart();
    _services.records->Count(ISessionRecords::Metric::Lose);
    result = _humanPlayerIsWhite() ? "Lose" : "Win";
    _resultText = "0-1";
  } else {
    if (!skipAnimation) _effects.draw.Play();
    if (tournament) tournament->DrawPart();
    _services.records->Count(ISessionRecords::Metric::Draw);
    result = "Draw";
    _resultText = "1/2-1/2";
  }
  _outcome = result == "Win"    ? GameOutcome::Win
             : result == "Lose" ? GameOutcome::Lose
                                : GameOutcome::Draw;
  _services.records->GameComplete(true, result);
  if (!skipAnimation) {
    if (result == "Win") {
      const std::string gender = _services.records->ActiveOpponent().Gender;
      PlaySound(gender == "Male" ? SoundType::GameWin : SoundType::GameWinFemale);
    } else if (result == "Lose") {
      PlaySound(SoundType::GameLoose);
    } else {
      PlaySound(SoundType::GameDraw);
    }
  }
  UpdateStatistic();
  _platform.Prefs().DeleteKey(SaverBoard::TournamentBoard);
  // The game is left, and its banner chosen, before the hand-over: without the end animation
  // the hand-over sets up the career's next game at once, and that game must stay a
  // tournament game that is not over.
  _isGameOver = true;
  if (tournament) tournament->LeaveBoard();
  if (!skipAnimation && tournament) {
    const int banner = tournament->TieBreakBanner();
    if (banner == 1) _effects.tieBreak.Play();
    if (banner == 2) _effects.armageddon.Play();
  }
  if (skipAnimation)
    DelayGameOverTournament();
  else
    _loop.After(delay, [this, generation = _gameGeneration] {
      // The hand-over resets the tournament board, so a late call must not reach a game that was
      // set up during the wait.
      if (generation == _gameGeneration) DelayGameOverTournament();
    });
}

void cgChessBoardScript::DelayGameOverTournament() {
  _services.menu->ResetTournamentBoard(true);
  _startTime = Now();
  // _startGameOver stays set a tenth of a second longer, and until then TryMoveEngine starts no
  // engine move on the board that was just reset.
  _loop.After(0.1, [this] { _startGameOver = false; });
  ResetThreadMove();
  _services.ui->ShowScreenWith(SessionScreen::Tournament, [this] { _effects.gameOver.Stop(); });
  _effects.gameOver.Stop();
}

// Resigning skips the animation, so no closing sound is played and the game over screen or the
// tournament hand-over is reached before this call returns.
void cgChessBoardScript::Loose() {
  _endReason = "resignation";
  if (_services.tournament->IsStarted())
    GameOverTournament(false, true, true);
  else
    _gameOver(false, true, true);
}

void cgChessBoardScript::Win() {
  _endReason = "debug";
  GameOverTournament(true, false, false);
}

void cgChessBoardScript::Draw() {
  _endReason = "debug";
  GameOverTournament(false, false, false);
}

// Both end sequences call this before _startTime is set anew, so the time added is that of the
// game just finished.
void cgChessBoardScript::UpdateStatistic() {
  _services.records->AddGameplayTime(PlayingTime().count());
}
