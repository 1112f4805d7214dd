/*
 * Loads the player's five persisted toggles on construction and draws them as rows in the
 * settings. A press goes through the toggle's SetIsOn, which notifies and saves; coach and spoken
 * moves also pass the choice on to a second place.
 */
#include "app/ui/player_options.h"

#include "app/keyboard_play.h"
#include "app/ui/ui_services.h"

namespace ui {

// The toggles take the parameter, not _store, which is declared after them and so is not yet bound
// when they are built.
PlayerOptions::PlayerOptions(PrefsStore& store)
    : allowTakeBacks(store, std::string(toggles::kAllowTakeBacks), true),
      naturalThinkingTime(store, std::string(toggles::kNaturalThinkingTime), true),
      speakMoves(store, std::string(toggles::kSpeakMoves), false),
      moveList(store, std::string(toggles::kMoveList), true),
      coach(store, std::string(toggles::kCoach), false),
      _store(store) {
  // Nobody can have subscribed to OnValueChanged this early, so users of these toggles must read
  // isOn() for the loaded value.
  for (UI::ToggleSave* t :
       {&allowTakeBacks, &naturalThinkingTime, &speakMoves, &moveList, &coach})
    t->Load();
}

void PlayerOptions::Draw(UiFrame& ui, UiServices& services) {
  ui.Label("PlayTitle", "PLAY", TextStyle::Dim);
  ui.Toggle("AllowTakeBacks", "Allow take-backs", allowTakeBacks.isOn(),
            [this](bool on) { allowTakeBacks.SetIsOn(on); });
  ui.Toggle("NaturalThinkingTime", "Natural thinking time", naturalThinkingTime.isOn(),
            [this](bool on) { naturalThinkingTime.SetIsOn(on); });
  ui.Toggle("MoveList", "Move list", moveList.isOn(), [this](bool on) { moveList.SetIsOn(on); });
  // Shown as it acts: on for a new player's first game until the player chooses.
  const bool coachShown = services.coachEnabled ? services.coachEnabled() : coach.isOn();
  // The row may show on while coach.isOn() is false. Turning it off then leaves that value as it
  // was, but still records the choice below.
  ui.Toggle("Coach", "Coach: a word before a bad move is answered", coachShown,
            [this](bool on) {
              coach.SetIsOn(on);
              toggles::Set(_store, toggles::kCoach,
                           on);  // chosen: the first game's coach gives way
            });
  // Copied out so that the callback captures the pointer itself rather than the services
  // reference; it may be null.
  KeyboardPlay* keyboard = services.keyboard;
  ui.Toggle("SpeakMoves", "Speak moves", speakMoves.isOn(), [this, keyboard](bool on) {
    speakMoves.SetIsOn(on);
    if (keyboard) keyboard->SetSpeakMoves(on);
  });
  if (speakMoves.isOn() && keyboard && !keyboard->SpeechProblem().empty())
    ui.Label("SpeakMovesProblem", keyboard->SpeechProblem(), TextStyle::Dim);
}

}  // namespace ui
