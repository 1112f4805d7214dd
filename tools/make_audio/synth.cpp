/*
 * Builds each clip from code: effects as sums of decaying sine modes, jingles and music as note
 * lists played through FluidSynth. MakeClip chooses the path by kind, then brings the result to a
 * loudness target under a peak ceiling. Music takes the longest way: a Piece describes key, chords
 * and accompaniment, RenderPiece turns it into a Score and folds the ringing tail onto the start,
 * and RotateToQuietSeam picks the point where the file begins. Randomness comes from Rng objects
 * seeded from the clip's name, so the number and order of draws are part of the sound: one extra
 * draw changes whatever that generator decides afterwards.
 */
#include "synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

namespace audio {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator: the same build makes the same clips on any machine.
class Rng {
 public:
  // The added 1 keeps the starting state from being zero for seed 0.
  explicit Rng(std::uint64_t seed) : _s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  double Next() {
    _s += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = _s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // Keeps the top 53 bits and divides by 2^53, which a double holds exactly, so the result is at
    // least 0 and below 1.
    return static_cast<double>((z ^ (z >> 31)) >> 11) / 9007199254740992.0;
  }
  double Sym() { return Next() * 2.0 - 1.0; }
  // Gives 0 to n - 1 and needs n of at least 1; the min() guards the upper end against rounding.
  int Pick(int n) { return std::min(n - 1, static_cast<int>(Next() * n)); }
  bool Chance(double p) { return Next() < p; }

 private:
  std::uint64_t _s;
};

// A stable hash of a clip's name: its random choices do not change between builds.
std::uint64_t NameSeed(const std::string& name) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  // Only 32 bits are kept, so the products seed * 31 and seed * 57 in RenderPiece fit in 64 bits.
  return h & 0xffffffffull;
}

// [SECTION] wooden sounds
// One strike on the board: the board's and the piece's modes, each weighted by how much of it
// a contact of the given softness excites.
struct Strike {
  // MakeEffect fills these fields by position, so their order must not change without changing its
  // lists.
  double f0 = 250;         // the board's lowest mode
  double contactMs = 0.8;  // longer is a softer (felt) contact
  double decay = 1.0;      // scales every mode's decay
  double pieceHz = 1900;   // the piece's own body
  double gain = 1.0;
  double thump = 0.5;  // the table under the board
};

// The normalised spectrum of a raised-cosine contact of `width` seconds at `f`.
double ContactWeight(double f, double width) {
  // The weight is 1 at 0 Hz and falls as the frequency nears the inverse of the contact time. A
  // 0.75 ms contact passes 262 Hz at about 0.98 but 1950 Hz at only about 0.19, which is why a
  // longer contact sounds duller.
  const double x = f * width;
  // At x = 1 the formula below is zero divided by zero; its limit there is one half.
  if (std::fabs(x - 1.0) < 1e-6) return 0.5;
  const double sinc = x == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
  return std::fabs(sinc / (1.0 - x * x));
}

struct Mode {
  // `amp` is the level before the contact weighting, and `decayMs` the time in which the mode
  // falls to 1/e.
  double hz, amp, decayMs;
};

void AddModes(Buffer& b, double at, const std::vector<Mode>& modes, double width, double gain,
              Rng& rng) {
  // The start is a frame number used directly as a sample index, so the buffer must be mono and
  // `at` must not be negative.
  const std::size_t start = static_cast<std::size_t>(at * b.rate);
  for (const Mode& m : modes) {
    // Each mode is detuned by up to 1.2 percent and given a small random phase, so repeated
    // strikes within one clip are not exact copies.
    const double hz = m.hz * (1.0 + 0.012 * rng.Sym());
    const double a = m.amp * gain * ContactWeight(hz, width);
    const double tau = m.decayMs / 1000.0;
    const double phase = 0.15 * rng.Sym();
    // After 7 time constants a mode is down by about 61 dB and is cut. The inner min() keeps the
    // subtraction from wrapping round when the start lies past the end; the length is then 0.
    const std::size_t len = std::min(b.Frames() - std::min(b.Frames(), start),
                                     static_cast<std::size_t>(tau * 7.0 * b.rate));
    // The contact takes `width` to build up: the mode rises over it instead of jumping.
    const double rise = std::max(width, 0.0002);
    for (std::size_t i = 0; i < len; ++i) {
      const double t = static_cast<double>(i) / b.rate;
      const double env = std::exp(-t / tau) * (t < rise ? std::sin(0.5 * kPi * t / rise) : 1.0);
      // Adding instead of assigning lets strikes, bars and bells overlap in one buffer.
      b.samples[start + i] += static_cast<float>(a * env * std::sin(2 * kPi * hz * t + phase));
    }
  }
}

void AddStrike(Buffer& b, double at, const Strike& s, Rng& rng) {
  // Ratios of a wooden plate's first modes, with their decays (ms at decay 1).
  static const Mode kBoard[] = {{1.0, 1.0, 55},   {1.71, 0.75, 42}, {2.93, 0.6, 30},
                                {4.27, 0.45, 21}, {6.08, 0.32, 14}, {8.44, 0.22, 9},
                                {11.3, 0.14, 6}};
  std::vector<Mode> modes;
  // The board's modes scale with f0, the piece's modes below follow pieceHz, and the table stays
  // at 96 Hz whatever the strike.
  for (const Mode& m : kBoard) modes.push_back({m.hz * s.f0, m.amp, m.decayMs * s.decay});
  modes.push_back({s.pieceHz, 0.45, 5.0 * s.decay});
  modes.push_back({s.pieceHz * 1.63, 0.25, 3.5 * s.decay});
  modes.push_back({s.pieceHz * 2.41, 0.12, 2.5 * s.decay});
  modes.push_back({96.0, s.thump, 28.0 * s.decay});
  AddModes(b, at, modes, s.contactMs / 1000.0, s.gain, rng);
  // The contact's own grain: a few milliseconds of soft noise.
  const std::size_t start = static_cast<std::size_t>(at * b.rate);
  const std::size_t len = static_cast<std::size_t>(0.004 * b.rate);
  double lp = 0;
  // Coefficient of a one-pole low-pass at 3500 Hz, which takes the hiss off the noise.
  const double k = 1.0 - std::exp(-2 * kPi * 3500.0 / b.rate);
  for (std::size_t i = 0; i < len && start + i < b.Frames(); ++i) {
    lp += k * (rng.Sym() - lp);
    // Half a sine over the 4 ms (192 frames at 48000 Hz): the noise starts from zero and fades out
    // again, so it adds no click.
    const double env = std::sin(kPi * static_cast<double>(i) / static_cast<double>(len));
    b.samples[start + i] += static_cast<float>(0.05 * s.gain * env * lp);
  }
}

// A struck bar (marimba-like: its overtones at about 4 and 10 times the note).
void AddBar(Buffer& b, double at, double hz, double gain, double decayS, Rng& rng) {
  // The overtones die away sooner than the note: a decay of 0.32 s gives 320, 96 and about 29 ms.
  AddModes(
      b, at,
      {{hz, 1.0, decayS * 1000}, {hz * 3.93, 0.35, decayS * 300}, {hz * 10.7, 0.1, decayS * 90}},
      0.0006, gain, rng);
}

// A small bell (a promotion's shimmer).
void AddBell(Buffer& b, double at, double hz, double gain, Rng& rng) {
  // The top partial of the highest note used, 2093 * 8.93 or about 18.7 kHz, stays below half the
  // 48000 Hz rate, so it does not fold back.
  AddModes(b, at,
           {{hz, 1.0, 700}, {hz * 2.76, 0.5, 350}, {hz * 5.4, 0.25, 160}, {hz * 8.93, 0.12, 90}},
           0.0003, gain, rng);
}

// Two faint reflections from the table and the room give the knock a body.
void AddRoom(Buffer& b) {
  // The reflections are read from this copy; reading from b while adding to it would make each
  // echo produce echoes of its own.
  const std::vector<float> dry = b.samples;
  for (auto [ms, g] : {std::pair{7.3, 0.16}, std::pair{13.1, 0.09}, std::pair{21.7, 0.05}}) {
    // The delay is counted in samples, which equals frames only in a mono buffer. 7.3 ms is 350
    // samples at 48000 Hz.
    const std::size_t d = static_cast<std::size_t>(ms / 1000.0 * b.rate);
    for (std::size_t i = d; i < b.samples.size(); ++i)
      b.samples[i] += static_cast<float>(g * dry[i - d]);
  }
}

Buffer MakeEffect(const std::string& name) {
  // One generator serves the whole effect, so strikes must keep their order for the clip to stay
  // the same.
  Rng rng(NameSeed(name));
  const Strike self{262, 0.75, 1.0, 1950, 1.0, 0.45};
  const Strike opponent{218, 1.05, 1.15, 1650, 1.0, 0.55};
  // Default length; branches that need another one replace the buffer before they add to it. A
  // name that matches no branch leaves it silent.
  Buffer b = MakeBuffer(1, 0.45);
  if (name == "_moveSelf") {
    AddStrike(b, 0.0, self, rng);
  } else if (name == "_moveOpponent") {
    AddStrike(b, 0.0, opponent, rng);
  } else if (name == "_capture") {
    b = MakeBuffer(1, 0.55);
    // The taking piece knocks the taken one, then lands on its square.
    AddStrike(b, 0.0, {690, 0.35, 0.45, 2600, 0.7, 0.1}, rng);
    // This second, quieter knock comes 12 ms after the first, too close to be heard as a separate
    // strike.
    AddStrike(b, 0.012, {905, 0.4, 0.35, 3100, 0.35, 0.0}, rng);
    AddStrike(b, 0.13, {248, 0.8, 1.0, 1850, 1.0, 0.5}, rng);
  } else if (name == "_castle") {
    b = MakeBuffer(1, 0.65);
    // Two pieces land 0.2 s apart, the second on a slightly lower mode and a little quieter.
    AddStrike(b, 0.0, {258, 0.8, 1.0, 1900, 1.0, 0.45}, rng);
    AddStrike(b, 0.2, {236, 0.85, 1.0, 1750, 0.85, 0.45}, rng);
  } else if (name == "_promote") {
    b = MakeBuffer(1, 1.3);
    // The new piece is set down firmly.
    AddStrike(b, 0.0, {300, 0.6, 0.9, 2250, 1.0, 0.5}, rng);
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    // The bells start at 0.09, 0.155, 0.22 and 0.285 s, a rising run that overlaps the strike and
    // itself.
    for (int i = 0; i < 4; ++i) AddBell(b, 0.09 + 0.065 * i, notes[i], 0.16, rng);
  } else if (name == "_check") {
    b = MakeBuffer(1, 0.9);
    AddStrike(b, 0.0, {290, 0.5, 0.9, 2300, 1.0, 0.4}, rng);
    AddBar(b, 0.05, 880.0, 0.45, 0.32, rng);
    AddBar(b, 0.17, 698.5, 0.5, 0.38, rng);
  } else if (name == "_click") {
    b = MakeBuffer(1, 0.08);
    // A high board mode with its decay cut to 0.22 (55 ms becomes about 12 ms) and no table thump
    // fits the 0.08 s buffer.
    AddStrike(b, 0.0, {1350, 0.5, 0.22, 3400, 1.0, 0.0}, rng);
  }
  // Runs last, once all strikes are in place, so that each of them gets its reflections.
  AddRoom(b);
  return b;
}

// [SECTION] note data on a soundfont
struct Track {
  // MIDI channel counted from 0. The value kDrums makes Render take the program from the
  // percussion bank.
  int channel;
  int program;
  int volume = 100;
  // 0 to 127, where 64 is the centre; volume, reverb and chorus use the same MIDI controller
  // range.
  int pan = 64;
  int reverb = 40;
  int chorus = 0;
};

struct Note {
  // Position in straight beats from the start of the score; Score::Seconds adds the swing later.
  double beat;
  double length;
  int channel;
  int key;
  int velocity;
};

struct Score {
  double bpm = 100;
  // The second eighth of each beat lands this late in the beat (0.5 is straight).
  double swing = 0.5;
  std::vector<Track> tracks;
  std::vector<Note> notes;
  // Stretches the first half of each beat to `swing` and squeezes the second half into the rest;
  // whole beats do not move. At swing 0.64 and 126 bpm, beat 1.5 becomes 1.64 beats, or about 0.78
  // s. floor() keeps this right for slightly negative beats too.
  double Seconds(double beat) const {
    const double whole = std::floor(beat);
    double p = beat - whole;
    if (swing != 0.5) p = p < 0.5 ? p * swing / 0.5 : swing + (p - 0.5) * (1.0 - swing) / 0.5;
    return (whole + p) * 60.0 / bpm;
  }
  void Add(double beat, double length, int channel, int key, int velocity) {
    // The lower bound is 1 because a MIDI note-on with velocity 0 means note-off. Melody notes
    // from Phrase are added without this clamp, so their style must keep them in range.
    notes.push_back({beat, length, channel, key, std::clamp(velocity, 1, 127)});
  }
};

// General MIDI's percussion channel, number 10 when counted from 1.
constexpr int kDrums = 9;
// General MIDI drum keys.
constexpr int kKick = 36, kSideStick = 37, kSnare = 38, kClosedHat = 42, kPedalHat = 44, kRide = 51,
              kCrash = 49, kBrush = 40, kTimpaniLow = 41, kShaker = 70;

std::optional<Buffer> Render(const Score& score, double seconds,
                             const std::filesystem::path& soundfont, std::string& error) {
  // Declared before the synth so that it is destroyed after it: FluidSynth needs the settings to
  // outlive the synth made from them.
  std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings(new_fluid_settings(),
                                                                          delete_fluid_settings);
  // Must equal kSampleRate, since the event positions below are counted in frames of that rate.
  fluid_settings_setnum(settings.get(), "synth.sample-rate", kSampleRate);
  fluid_settings_setnum(settings.get(), "synth.gain", 0.4);
  fluid_settings_setint(settings.get(), "synth.polyphony", 128);
  fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
  std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> synth(new_fluid_synth(settings.get()),
                                                                 delete_fluid_synth);
  if (!synth) {
    error = "FluidSynth could not start";
    return std::nullopt;
  }
  const int font = fluid_synth_sfload(synth.get(), soundfont.c_str(), 1);
  if (font == FLUID_FAILED) {
    error = "cannot load the soundfont " + soundfont.string();
    return std::nullopt;
  }
  fluid_synth_set_reverb_group_roomsize(synth.get(), -1, 0.62);
  fluid_synth_set_reverb_group_damp(synth.get(), -1, 0.35);
  fluid_synth_set_reverb_group_level(synth.get(), -1, 0.7);
  for (const Track& t : score.tracks) {
    // Bank 128 holds the percussion kits in a soundfont, bank 0 the General MIDI instruments.
    fluid_synth_program_select(synth.get(), t.channel, font, t.channel == kDrums ? 128 : 0,
                               t.program);
    // Controllers 7, 10, 91 and 93 are the standard MIDI numbers for volume, pan, reverb send and
    // chorus send.
    fluid_synth_cc(synth.get(), t.channel, 7, t.volume);
    fluid_synth_cc(synth.get(), t.channel, 10, t.pan);
    fluid_synth_cc(synth.get(), t.channel, 91, t.reverb);
    fluid_synth_cc(synth.get(), t.channel, 93, t.chorus);
  }
  struct Event {
    std::size_t frame;
    bool on;
    int channel, key, velocity;
  };
  std::vector<Event> events;
  for (const Note& n : score.notes) {
    // The timing jitter in RenderPiece can push a note on beat 0 just before the start, and a
    // negative time must not be cast to an unsigned frame.
    const double start = std::max(0.0, score.Seconds(n.beat));
    // Every note lasts at least 20 ms (960 frames), so its off event always follows its on event.
    const double end = std::max(start + 0.02, score.Seconds(n.beat + n.length));
    events.push_back(
        {static_cast<std::size_t>(start * kSampleRate), true, n.channel, n.key, n.velocity});
    events.push_back({static_cast<std::size_t>(end * kSampleRate), false, n.channel, n.key, 0});
  }
  // On the same frame note-offs go first. Otherwise a key that is repeated without a gap would be
  // started and at once silenced by the end of its previous note.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
  });
  Buffer out = MakeBuffer(2, seconds);
  const std::size_t frames = out.Frames();
  std::vector<float> left(frames), right(frames);
  std::size_t done = 0;
  // Renders up to the given frame in pieces of at most 4096. It stops at the buffer's end and does
  // nothing for a frame already reached, so several events can share one position.
  auto renderTo = [&](std::size_t frame) {
    while (done < std::min(frame, frames)) {
      const int n = static_cast<int>(std::min<std::size_t>(std::min(frame, frames) - done, 4096));
      fluid_synth_write_float(synth.get(), n, left.data() + done, 0, 1, right.data() + done, 0, 1);
      done += static_cast<std::size_t>(n);
    }
  };
  // The synth only knows the present, so audio up to an event must be rendered before the event is
  // sent.
  for (const Event& e : events) {
    renderTo(e.frame);
    if (e.on)
      fluid_synth_noteon(synth.get(), e.channel, e.key, e.velocity);
    else
      fluid_synth_noteoff(synth.get(), e.channel, e.key);
  }
  // Renders what is left after the last event, where released notes and reverb die away.
  renderTo(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    out.samples[2 * i] = left[i];
    out.samples[2 * i + 1] = right[i];
  }
  return out;
}

// [SECTION] harmony and melody
struct Key {
  int tonic;               // MIDI note of the scale's first degree
  std::vector<int> scale;  // semitones of the seven degrees
  int Note(int degree) const {
    // Rounds down for negative degrees as well, so d stays within 0 to 6. In C major (tonic 60),
    // degree 9 gives octave 1, d = 2 and note 76; degree -1 gives octave -1, d = 6 and note 59.
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int d = degree - octave * 7;
    return tonic + 12 * octave + scale[static_cast<std::size_t>(d)];
  }
};
const std::vector<int> kMajor{0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kMinor{0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kDorian{0, 2, 3, 5, 7, 9, 10};

// The chord built in thirds on a degree: `count` notes from `octave` octaves above the tonic.
std::vector<int> Chord(const Key& key, int degree, int count, int octave = 0) {
  std::vector<int> notes;
  // Every second scale degree is taken, so the key decides the chord's quality. Four notes on
  // degree 4 of D major (tonic 62) give 69, 73, 76, 79, a dominant seventh.
  for (int i = 0; i < count; ++i) notes.push_back(key.Note(degree + 2 * i) + 12 * octave);
  return notes;
}

bool IsChordTone(int degree, int root) {
  // The second % 7 after adding 7 brings negative differences into 0 to 6. Only root, third and
  // fifth count; a seventh does not, though Chord may add one.
  const int d = ((degree - root) % 7 + 7) % 7;
  return d == 0 || d == 2 || d == 4;
}

struct MelodyStyle {
  int low;  // lowest and highest degree
  int high;
  // Each list must rise and stay below the bar's length. The first list has a second role: its
  // first two onsets form the last bar of every phrase.
  std::vector<std::vector<double>> rhythms;  // onsets within a bar, in beats
  int velocity = 80;
};

// One phrase over `roots` (a chord root per bar): a walk through the scale that lands on chord
// tones on the strong beats and closes on a long note.
std::vector<Note> Phrase(const Key& key, const std::vector<int>& roots, double beatsPerBar,
                         const MelodyStyle& style, int channel, Rng& rng, int start) {
  std::vector<Note> notes;
  // Carried from note to note and bar to bar, which keeps the line moving in small steps. `start`
  // should lie within the style's range.
  int degree = start;
  for (std::size_t bar = 0; bar < roots.size(); ++bar) {
    const bool last = bar + 1 == roots.size();
    // The last bar takes the first rhythm without a draw, so every phrase of a style closes with
    // the same figure.
    const std::vector<double>& rhythm = last ? style.rhythms.front()
                                             : style.rhythms[static_cast<std::size_t>(rng.Pick(
                                                   static_cast<int>(style.rhythms.size())))];
    // With the rhythm {0, 1.5, 2, 3} the closing bar keeps 0 and 1.5, and the final note fills the
    // remaining 2.5 beats.
    const std::size_t count = last ? std::min<std::size_t>(rhythm.size(), 2) : rhythm.size();
    for (std::size_t i = 0; i < count; ++i) {
      const double on = rhythm[i];
      const double next = i + 1 < count ? rhythm[i + 1] : beatsPerBar;
      // Strong means a whole, even beat of the bar: 0 and 2 count, 1 and 1.5 do not.
      const bool strong = std::fabs(on - std::round(on)) < 1e-9 && static_cast<int>(on) % 2 == 0;
      // Seven moves in ten go to a neighbouring degree, the others skip one. Both branches draw
      // exactly twice, so the draws stay in step whichever is taken.
      int step = rng.Chance(0.7) ? (rng.Chance(0.5) ? 1 : -1) : (rng.Chance(0.5) ? 2 : -2);
      // A step that would leave the range is turned back inside it.
      if (degree + step > style.high || degree + step < style.low) step = -step;
      degree += step;
      // Moves one degree at a time towards the middle of the range, so it cannot leave it. The
      // limit of three ends the search when the degree would swing between two neighbours at the
      // middle that both miss the chord.
      if (strong || (last && i + 1 == count))
        for (int tries = 0; tries < 3 && !IsChordTone(degree, roots[bar]); ++tries)
          degree += degree > (style.low + style.high) / 2 ? -1 : 1;
      // The small gap separates the notes; the closing one is held almost to the end of the bar.
      const double length = (next - on) * (last && i + 1 == count ? 0.98 : 0.92);
      // Beats count from the start of the phrase; RenderPiece moves them to the phrase's place in
      // the piece.
      notes.push_back({static_cast<double>(bar) * beatsPerBar + on, length, channel,
                       key.Note(degree),
                       style.velocity + static_cast<int>(8 * rng.Sym()) + (strong ? 6 : 0)});
    }
  }
  return notes;
}

// A piece: a chord progression repeated in sections, a melody in phrases (A A' B A), and an
// accompaniment drawn bar by bar.
struct Piece {
  Key key;
  double bpm;
  double beatsPerBar = 4;
  double swing = 0.5;
  // Read with a wrap-around, so it may be shorter than a section, but it must not be empty.
  std::vector<int> progression;  // chord roots (degrees), one per bar
  std::vector<Track> tracks;
  MelodyStyle melody;
  int melodyChannel = 0;
  // Draws the accompaniment of one bar: (score, bar start beat, chord root, bar index, rng).
  std::function<void(Score&, double, int, int, Rng&)> accompany;
  // Sections in which the melody rests (the accompaniment carries them).
  std::vector<int> quietSections;
};

struct Rendered {
  Buffer audio;
  // Length of the loop in frames, which is also the length of `audio` once the tail has been
  // folded in.
  std::size_t loopFrames;
};

std::optional<Rendered> RenderPiece(const Piece& p, std::uint64_t seed,
                                    const std::filesystem::path& soundfont, std::string& error) {
  Rng rng(seed);
  const double barSeconds = p.beatsPerBar * 60.0 / p.bpm;
  const int sectionBars = 16;
  // Enough whole sections for at least 125 s. At 84 bpm a bar of four beats lasts 2.86 s and a
  // section 45.7 s, so 3 sections make about 137 s.
  const int sections = static_cast<int>(std::ceil(125.0 / (sectionBars * barSeconds)));
  const int bars = sections * sectionBars;
  Score score;
  score.bpm = p.bpm;
  score.swing = p.swing;
  score.tracks = p.tracks;
  // The chord roots of the four bars from `bar` on, which is the length of one phrase.
  auto rootsFrom = [&](int bar) {
    std::vector<int> roots;
    for (int i = 0; i < 4; ++i)
      roots.push_back(p.progression[static_cast<std::size_t>(bar + i) % p.progression.size()]);
    return roots;
  };
  for (int s = 0; s < sections; ++s) {
    const int first = s * sectionBars;
    if (std::find(p.quietSections.begin(), p.quietSections.end(), s) == p.quietSections.end()) {
      // Seeded by s % 2, so even sections share one main phrase and odd sections another. Phrases
      // have their own generators, so the accompaniment's draws on `rng` cannot alter them.
      Rng a(seed * 31 + static_cast<std::uint64_t>(s % 2));
      Rng b(seed * 57 + static_cast<std::uint64_t>(s));
      const int home = (p.melody.low + p.melody.high) / 2;
      const std::vector<Note> phraseA =
          Phrase(p.key, rootsFrom(first), p.beatsPerBar, p.melody, p.melodyChannel, a, home);
      // The same seed as `a`, used over the next four chords: the phrase returns with the same
      // rhythm, while its pitches bend to the other harmony.
      Rng a2(seed * 31 + static_cast<std::uint64_t>(s % 2));
      std::vector<Note> phraseA2 =
          Phrase(p.key, rootsFrom(first + 4), p.beatsPerBar, p.melody, p.melodyChannel, a2, home);
      // Seeded by the section itself and started two degrees higher, so it contrasts with the main
      // phrase and differs from section to section.
      const std::vector<Note> phraseB = Phrase(p.key, rootsFrom(first + 8), p.beatsPerBar, p.melody,
                                               p.melodyChannel, b, home + 2);
      const std::vector<Note>* order[] = {&phraseA, &phraseA2, &phraseB, &phraseA};
      for (int ph = 0; ph < 4; ++ph)
        for (Note n : *order[ph]) {
          n.beat += (first + 4 * ph) * p.beatsPerBar;
          // Up to a hundredth of a beat early or late, about 7 ms at 84 bpm, so the melody is not
          // mechanically exact.
          n.beat += 0.01 * rng.Sym();
          score.notes.push_back(n);
        }
    }
    // Runs in quiet sections too, so the harmony and the bass never stop.
    for (int bar = first; bar < first + sectionBars; ++bar)
      p.accompany(score, bar * p.beatsPerBar,
                  p.progression[static_cast<std::size_t>(bar) % p.progression.size()], bar, rng);
  }
  const double loopSeconds = bars * barSeconds;
  // Extra time for notes and reverb to ring out. It is far shorter than the loop's minimum of 125
  // s, so folding it back needs only one pass.
  const double tail = 5.0;
  auto rendered = Render(score, loopSeconds + tail, soundfont, error);
  if (!rendered) return std::nullopt;
  // What rings past the loop's end continues over its start: the loop has no seam.
  Buffer& r = *rendered;
  const std::size_t loop = static_cast<std::size_t>(std::lround(loopSeconds * kSampleRate));
  // The factor 2 turns frames into interleaved stereo samples and keeps left on left and right on
  // right.
  for (std::size_t i = loop * 2; i < r.samples.size(); ++i) r.samples[i - loop * 2] += r.samples[i];
  r.samples.resize(loop * 2);
  return Rendered{std::move(r), loop};
}

// The loop is a circle: start it where the level hardly changes, so the last and the first
// moments of the file sound alike.
void RotateToQuietSeam(Buffer& b) {
  const std::size_t frames = b.Frames();
  // 50 ms is 2400 frames at 48000 Hz; candidates are tried every 480 frames, within the first 8 s.
  const std::size_t window = static_cast<std::size_t>(0.05 * b.rate);
  auto level = [&](std::size_t from) {
    double sum = 0;
    for (std::size_t i = 0; i < window; ++i) {
      const std::size_t f = (from + i) % frames;
      sum += double(b.samples[2 * f]) * b.samples[2 * f] +
             double(b.samples[2 * f + 1]) * b.samples[2 * f + 1];
    }
    // The tiny added term keeps the logarithm finite: a silent window reads as -200 dB.
    return 10.0 * std::log10(sum / (2.0 * window) + 1e-20);
  };
  std::size_t best = 0;
  double bestScore = 1e9;
  for (std::size_t at = window; at < std::min(frames, static_cast<std::size_t>(8 * b.rate));
       at += window / 5) {
    // Compares the 50 ms before a candidate with the 50 ms after it. These become the end and the
    // start of the file; on a tie the earliest candidate stays.
    const double score = std::fabs(level(at - window) - level(at));
    if (score < bestScore) {
      bestScore = score;
      best = at;
    }
  }
  // Moves whole stereo frames and keeps the length, so loopFrames remains valid.
  std::rotate(b.samples.begin(), b.samples.begin() + static_cast<std::ptrdiff_t>(best * 2),
              b.samples.end());
}

// [SECTION] the rooms' music
// General MIDI programs.
constexpr int kPiano = 0, kEPiano = 4, kEPiano2 = 5, kVibes = 11, kMarimba = 12, kNylonGuitar = 24,
              kAcousticBass = 32, kFingerBass = 33, kCello = 42, kPizzicato = 45, kHarp = 46,
              kStrings = 48, kSlowStrings = 49, kViolin = 40, kTrumpet = 56, kHorn = 60,
              kBrass = 61, kFlute = 73, kClarinet = 71, kWarmPad = 89, kTimpani = 47, kCelesta = 8,
              kGlock = 9, kOboe = 68;

void ArpeggioBar(Score& s, double at, const std::vector<int>& chord, int channel, double step,
                 double beats, int velocity, Rng& rng, double hold = 1.6) {
  int i = 0;
  // The small margin keeps rounding in the repeated additions from letting an extra note in at the
  // end of the bar.
  for (double b = 0; b < beats - 1e-9; b += step, ++i) {
    const std::size_t n = chord.size();
    // Walks up the chord and back without repeating its ends: four notes give the cycle 0, 1, 2,
    // 3, 2, 1. The fallback to 1 covers a single-note chord, where the cycle length would be 0;
    // the chord must not be empty.
    const std::size_t idx = static_cast<std::size_t>(i) % (2 * n - 2 > 0 ? 2 * n - 2 : 1);
    const int key = chord[idx < n ? idx : 2 * n - 2 - idx];
    // A `hold` above 1 makes notes overlap: a step of 0.5 with 1.6 sounds for 0.8 beats.
    s.Add(at + b, step * hold, channel, key, velocity + static_cast<int>(6 * rng.Sym()));
  }
}

Piece Office() {
  Piece p;
  p.key = {62, kMajor};  // D major
  p.bpm = 84;
  p.progression = {0, 5, 3, 4, 0, 5, 1, 4};
  p.tracks = {{0, kEPiano, 92, 50, 50, 20},
              {1, kWarmPad, 58, 78, 70, 30},
              {2, kFingerBass, 86, 64, 20},
              {3, kVibes, 80, 74, 60, 10}};
  p.melodyChannel = 3;
  p.melody = {7, 16, {{0, 1.5, 2, 3}, {0, 2, 3}, {0, 1, 1.5, 2, 3}, {0.5, 1, 2}}, 72};
  p.quietSections = {1};
  // The key is copied into the function because it is still called after this local Piece is gone;
  // the other pieces do the same.
  p.accompany = [k = p.key](Score& s, double at, int root, int bar, Rng& rng) {
    ArpeggioBar(s, at, Chord(k, root, 4, 0), 0, 0.5, 4, 58, rng);
    s.Add(at, 3.95, 1, Chord(k, root, 3, -1)[0], 50);
    // Held just short of the 4-beat bar, so that a tone shared with the next chord is released
    // before it is struck again.
    for (int n : Chord(k, root, 3, 0)) s.Add(at, 3.95, 1, n, 44);
    // The bass keeps to the chord: its root, fifth and octave in the key (scale degrees).
    auto bass = [&](int step) { return k.Note(root + step) - 24; };
    s.Add(at, 1.4, 2, bass(0), 74);
    // Odd bars move to the fifth on the third beat, even bars stay on the root.
    s.Add(at + 2, 1.0, 2, bar % 2 ? bass(4) : bass(0), 66);
    s.Add(at + 3.5, 0.4, 2, bass(7), 52);
  };
  return p;
}

Piece GeneralLibrary() {
  Piece p;
  p.key = {65, kMajor};  // F major
  p.bpm = 66;
  p.progression = {0, 2, 3, 0, 5, 1, 4, 0};
  // Two channels with the same piano, so that a melody note ending on a key does not cut off the
  // accompaniment on that key.
  p.tracks = {{0, kPiano, 104, 60, 55}, {1, kPiano, 110, 68, 55}};
  p.melodyChannel = 1;
  p.melody = {7, 14, {{0, 2}, {0, 1, 2}, {0, 1.5, 2, 3}, {0, 3}}, 70};
  p.quietSections = {};
  p.accompany = [k = p.key](Score& s, double at, int root, int, Rng& rng) {
    const std::vector<int> c = Chord(k, root, 3, -1);
    // A broken chord over a low root. In F major on degree 0, c is 53, 57, 60 and the pattern runs
    // 41, 48, 57, 60, 53, 60, 57, 60; the first note is held for nearly the whole bar.
    const std::vector<int> pattern{c[0] - 12, c[2] - 12, c[1], c[2], c[0], c[2], c[1], c[2]};
    for (int i = 0; i < 8; ++i)
      s.Add(at + 0.5 * i, i == 0 ? 3.9 : 1.2, 0, pattern[static_cast<std::size_t>(i)],
            (i == 0 ? 62 : 46) + static_cast<int>(5 * rng.Sym()));
  };
  return p;
}

Piece SecondLibrary() {
  Piece p;
  p.key = {57, kMinor};  // A minor, in three
  p.bpm = 76;
  // The melody rhythms and the accompaniment below must all stay within these three beats.
  p.beatsPerBar = 3;
  p.progression = {0, 5, 3, 4, 0, 3, 6, 4};
  p.tracks = {{0, kPiano, 104, 56, 60}, {1, kPiano, 112, 70, 60}, {2, kSlowStrings, 40, 64, 80}};
  p.melodyChannel = 1;
  p.melody = {9, 16, {{0, 1}, {0, 2}, {0, 1, 2}, {1, 2}}, 66};
  p.accompany = [k = p.key](Score& s, double at, int root, int, Rng& rng) {
    const std::vector<int> c = Chord(k, root, 4, 0);
    // The low root falls on the first beat and the upper chord notes answer on the second, ringing
    // to the bar's end.
    s.Add(at, 2.9, 0, k.Note(root) - 12, 60 + static_cast<int>(4 * rng.Sym()));
    for (std::size_t i = 1; i < c.size(); ++i) s.Add(at + 1, 1.9, 0, c[i], 42);
    s.Add(at, 2.95, 2, c[0], 40);
    s.Add(at, 2.95, 2, c[2], 36);
  };
  return p;
}

void DrumGroove(Score& s, double at, Rng& rng, bool full) {
  for (int e = 0; e < 8; ++e) {
    const double b = at + 0.5 * e;
    // Hi-hat on every eighth, louder on the beats than between them. Times are written straight;
    // the score's swing delays the off-beats.
    s.Add(b, 0.2, kDrums, kClosedHat, (e % 2 ? 40 : 56) + static_cast<int>(6 * rng.Sym()));
  }
  s.Add(at, 0.3, kDrums, kKick, 80);
  s.Add(at + 2.5, 0.3, kDrums, kKick, 64);
  if (full) s.Add(at + 1.75, 0.3, kDrums, kKick, 50);
  // The side stick marks the second and fourth beats against the kick on the first.
  s.Add(at + 1, 0.3, kDrums, kSideStick, 70);
  s.Add(at + 3, 0.3, kDrums, kSideStick, 72);
}

Piece LoftOffice() {
  Piece p;
  p.key = {64, kDorian};  // E dorian
  p.bpm = 86;
  p.swing = 0.56;
  p.progression = {1, 4, 0, 5, 1, 4, 2, 5};
  p.tracks = {{0, kEPiano2, 90, 56, 45, 30},
              {1, kFingerBass, 92, 64, 15},
              {kDrums, 0, 76, 64, 25},
              {3, kEPiano, 82, 76, 55}};
  p.melodyChannel = 3;
  p.melody = {7, 14, {{0, 0.5, 1.5, 3}, {0.5, 1, 2.5}, {0, 1.5, 2, 2.5, 3.5}, {1, 2, 3}}, 70};
  // The first section has no melody, so the piece is introduced by its accompaniment for 16 bars.
  p.quietSections = {0};
  p.accompany = [k = p.key](Score& s, double at, int root, int bar, Rng& rng) {
    const std::vector<int> c = Chord(k, root, 4, 0);
    for (double off : {0.0, 1.5, 2.5})
      for (int n : c)
        s.Add(at + off, off == 0.0 ? 1.3 : 0.8, 0, n, 50 + static_cast<int>(5 * rng.Sym()));
    auto bass = [&](int step) { return k.Note(root + step) - 24; };
    s.Add(at, 0.9, 1, bass(0), 82);
    s.Add(at + 1.5, 0.4, 1, bass(0), 64);
    s.Add(at + 2, 0.9, 1, bass(4), 72);
    // The last eighth leads on from the octave in even bars and from the seventh in odd ones.
    s.Add(at + 3.5, 0.4, 1, bar % 2 ? bass(6) : bass(7), 60);
    // Every fourth bar gets the additional kick.
    DrumGroove(s, at, rng, bar % 4 == 3);
  };
  return p;
}

Piece CoffeeShop() {
  Piece p;
  p.key = {58, kMajor};  // B-flat major
  p.bpm = 126;
  p.swing = 0.64;
  p.progression = {1, 4, 0, 5, 1, 4, 2, 5};  // ii V I vi ii V iii vi
  p.tracks = {{0, kPiano, 88, 52, 40},
              {1, kAcousticBass, 104, 66, 20},
              {kDrums, 0, 70, 64, 30},
              {3, kVibes, 92, 80, 50}};
  p.melodyChannel = 3;
  p.melody = {
      7, 15, {{0, 0.5, 1, 2, 2.5}, {0.5, 1.5, 2, 3}, {0, 1, 1.5, 2.5, 3, 3.5}, {0, 2.5, 3}}, 76};
  p.quietSections = {2};
  p.accompany = [k = p.key](Score& s, double at, int root, int, Rng& rng) {
    // Shell voicings on the off-beats, Charleston-like.
    const std::vector<int> c = Chord(k, root, 4, -1);
    const double hits[] = {0.0, 1.5};
    for (double off : hits)
      for (std::size_t i : {std::size_t{1}, std::size_t{3}})
        s.Add(at + off, 0.6, 0, c[i] + 12, 56 + static_cast<int>(6 * rng.Sym()));
    // A walking bass in the key: root, third, fifth, and a sixth or fourth leading on.
    const int walk[] = {0, 2, 4, rng.Chance(0.5) ? 5 : 3};
    for (int b = 0; b < 4; ++b)
      s.Add(at + b, 0.9, 1, k.Note(root + walk[b]) - 24, 78 + static_cast<int>(6 * rng.Sym()));
    for (int b = 0; b < 4; ++b) {
      s.Add(at + b, 0.4, kDrums, kRide, 58 + static_cast<int>(5 * rng.Sym()));
      if (b % 2) {
        // On the second and fourth beats an extra ride stroke follows; written at the half beat,
        // it sounds at 0.64 of it through the swing.
        s.Add(at + b + 0.5, 0.3, kDrums, kRide, 44);
        s.Add(at + b, 0.2, kDrums, kPedalHat, 50);
      }
    }
    s.Add(at + 3.5, 0.2, kDrums, kBrush, 30);
  };
  return p;
}

Piece ConcertHall() {
  Piece p;
  p.key = {67, kMajor};  // G major
  p.bpm = 72;
  p.progression = {0, 3, 1, 4, 5, 3, 4, 0};
  p.tracks = {{0, kStrings, 88, 60, 90},
              {1, kCello, 92, 44, 80},
              {2, kHarp, 78, 84, 80},
              {3, kViolin, 96, 70, 85}};
  p.melodyChannel = 3;
  p.melody = {7, 15, {{0, 2}, {0, 1, 2}, {0, 3}, {0, 1.5, 2}}, 74};
  p.quietSections = {};
  p.accompany = [k = p.key](Score& s, double at, int root, int, Rng& rng) {
    for (int n : Chord(k, root, 3, -1)) s.Add(at, 3.98, 0, n, 60);
    s.Add(at, 1.95, 1, k.Note(root) - 24, 70);
    s.Add(at + 2, 1.95, 1, k.Note(root + 4) - 24, 62);
    // With a hold of 3 each harp note rings for 1.5 beats, over the next two.
    ArpeggioBar(s, at, Chord(k, root, 4, 0), 2, 0.5, 4, 52, rng, 3.0);
  };
  return p;
}

Piece ClassRoom() {
  Piece p;
  p.key = {60, kMajor};  // C major
  p.bpm = 104;
  p.progression = {0, 4, 5, 3, 0, 4, 3, 4};
  p.tracks = {{0, kMarimba, 84, 44, 35},
              {1, kNylonGuitar, 88, 84, 40},
              {2, kPizzicato, 92, 64, 30},
              {3, kFlute, 90, 66, 55},
              {kDrums, 0, 54, 64, 20}};
  p.melodyChannel = 3;
  p.melody = {7, 14, {{0, 1, 1.5, 2, 3}, {0, 0.5, 1, 2}, {0, 2, 3}, {0, 1, 2, 2.5, 3}}, 78};
  p.quietSections = {1};
  p.accompany = [k = p.key](Score& s, double at, int root, int, Rng& rng) {
    const std::vector<int> c = Chord(k, root, 3, 0);
    // In C major on degree 0 this is 60, 67, 76, 67: the third is lifted an octave above its place
    // in the chord.
    const std::vector<int> ostinato{c[0], c[2], c[1] + 12, c[2]};
    for (int e = 0; e < 8; ++e)
      s.Add(at + 0.5 * e, 0.45, 0, ostinato[static_cast<std::size_t>(e % 4)],
            54 + static_cast<int>(5 * rng.Sym()));
    for (double off : {0.0, 1.0, 2.0, 3.0})
      for (std::size_t i = 0; i < 3; ++i)
        s.Add(at + off + 0.02 * static_cast<double>(i), 0.8, 1, Chord(k, root, 3, -1)[i],
              off == 0.0 ? 60 : 46);
    s.Add(at, 0.5, 2, k.Note(root) - 24, 76);
    s.Add(at + 2, 0.5, 2, k.Note(root + 4) - 24, 68);
    for (int e = 0; e < 8; ++e) s.Add(at + 0.5 * e, 0.2, kDrums, kShaker, e % 2 ? 36 : 48);
  };
  return p;
}

// [SECTION] jingles
Score Jingle(const std::string& name) {
  // A name that matches no branch returns a score without tracks or notes.
  Score s;
  s.bpm = 120;
  const Key c{60, kMajor};
  if (name == "_gameWin") {
    s.tracks = {{0, kTrumpet, 110, 54, 60}, {1, kBrass, 96, 74, 60}, {kDrums, 0, 90, 64, 50}};
    const int line[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) s.Add(0.5 * i, i == 3 ? 2.5 : 0.45, 0, line[i], 100);
    for (int n : {60, 64, 67, 72}) s.Add(1.5, 2.5, 1, n, 90);
    s.Add(1.5, 0.5, kDrums, kCrash, 80);
    s.Add(0, 0.3, kDrums, kTimpaniLow, 90);
  } else if (name == "_gameWinFemale") {
    s.tracks = {{0, kStrings, 104, 64, 80}, {1, kHarp, 100, 44, 70}, {2, kCelesta, 92, 84, 70}};
    // Climbs in thirds through two octaves: 60, 64, 67, 71, 74, 77, 81. The modulo then brings the
    // eighth note back to 60.
    for (int i = 0; i < 8; ++i) s.Add(0.25 * i, 1.5, 1, c.Note(i * 2 % 14), 86);
    for (int n : {60, 64, 67, 72}) s.Add(1.0, 3.0, 0, n, 84);
    for (int i = 0; i < 4; ++i)
      s.Add(1.0 + 0.25 * i, 1.0, 2, 84 + std::array{0, 4, 7, 12}[static_cast<std::size_t>(i)], 80);
  } else if (name == "_gameLoose") {
    s.bpm = 84;
    s.tracks = {{0, kHorn, 104, 56, 70}, {1, kSlowStrings, 92, 72, 80}};
    const int line[] = {67, 65, 63, 62};
    for (int i = 0; i < 4; ++i) s.Add(0.75 * i, i == 3 ? 2.5 : 0.7, 0, line[i], 84);
    for (int n : {48, 55, 63}) s.Add(0, 4.5, 1, n, 70);
  } else if (name == "_gameDraw") {
    s.bpm = 96;
    s.tracks = {{0, kVibes, 104, 58, 70}, {1, kEPiano, 90, 70, 70}};
    // The 65 in this chord falls to 64 in the next one, a suspension that resolves on beat 2.
    for (int n : {60, 65, 67}) s.Add(0, 1.8, 1, n, 72);
    for (int n : {60, 64, 67}) s.Add(2, 2.4, 1, n, 68);
    s.Add(0, 1.0, 0, 72, 84);
    s.Add(1, 1.0, 0, 74, 80);
    s.Add(2, 2.4, 0, 72, 82);
  } else if (name == "_newTournament") {
    s.bpm = 112;
    s.tracks = {{0, kBrass, 104, 60, 60}, {1, kTrumpet, 104, 70, 60}, {kDrums, 0, 96, 64, 40}};
    // A snare roll that grows from velocity 40 to 96 over two beats and leads into the trumpet
    // line.
    for (int i = 0; i < 8; ++i) s.Add(0.25 * i, 0.2, kDrums, kSnare, 40 + 8 * i);
    const int line[] = {62, 67, 71, 74};
    for (int i = 0; i < 4; ++i) s.Add(2 + 0.5 * i, i == 3 ? 2.0 : 0.45, 1, line[i], 100);
    // Beat 3.5 is where the trumpet reaches its last, long note, so the brass and the crash land
    // together with it.
    for (int n : {55, 62, 67, 71}) s.Add(3.5, 2.0, 0, n, 90);
    s.Add(3.5, 0.5, kDrums, kCrash, 90);
  } else if (name == "_worldChampion") {
    s.bpm = 100;
    s.tracks = {{0, kTrumpet, 112, 56, 60},
                {1, kBrass, 100, 72, 60},
                {2, kStrings, 96, 64, 80},
                {3, kTimpani, 100, 64, 50},
                {kDrums, 0, 100, 64, 50}};
    const int fanfare[] = {60, 60, 60, 67, 64, 67, 72};
    const double at[] = {0, 0.33, 0.66, 1, 2, 2.5, 3};
    for (int i = 0; i < 7; ++i) s.Add(at[i], i == 6 ? 3.5 : 0.3, 0, fanfare[i], 108);
    for (int n : {48, 55, 60, 64}) s.Add(3, 3.5, 1, n, 96);
    for (int n : {60, 64, 67, 72, 76}) s.Add(3, 4.0, 2, n, 88);
    // Twelve strokes 0.083 beats apart fill the beat before the final chord, rising from velocity
    // 60 to 104.
    for (int i = 0; i < 12; ++i) s.Add(2 + 0.083 * i, 0.1, 3, 43, 60 + 4 * i);
    s.Add(3, 1.0, 3, 36, 112);
    s.Add(3, 1.0, kDrums, kCrash, 110);
  } else if (name == "_gameStart") {
    s.bpm = 90;
    s.tracks = {{0, kHarp, 104, 56, 80}, {1, kSlowStrings, 80, 72, 80}};
    const int arp[] = {55, 60, 64, 67, 72, 76};
    for (int i = 0; i < 6; ++i) s.Add(0.25 * i, 2.0, 0, arp[i], 80);
    for (int n : {48, 55, 64}) s.Add(0, 3.0, 1, n, 64);
  } else if (name == "_gameEnd") {
    s.bpm = 80;
    s.tracks = {{0, kPiano, 110, 60, 70}, {1, kSlowStrings, 72, 70, 80}};
    s.Add(0, 1.0, 0, 67, 70);
    s.Add(1, 1.0, 0, 65, 66);
    for (int n : {48, 60, 64, 67}) s.Add(2, 2.5, 0, n, 64);
    for (int n : {48, 55, 64}) s.Add(0, 4.5, 1, n, 56);
  }
  return s;
}

double JingleSeconds(const Score& s) {
  double end = 0;
  for (const Note& n : s.notes) end = std::max(end, s.Seconds(n.beat + n.length));
  // 1.4 s remain after the last note for its release and reverb. _gameWin ends at beat 4, 2 s at
  // 120 bpm, so it is rendered for 3.4 s.
  return end + 1.4;
}

// Brings a clip to its loudness target, never above the peak ceiling.
void Normalize(Buffer& b, double current, double target) {
  // `current` must be finite, so the clip must not be silent.
  double gain = DbToGain(target - current);
  // The peak as it would be after the gain. Going from -20 to -14 LUFS adds 6 dB, so a peak of -3
  // dBFS would reach +3; if that is above the ceiling, the gain drops until the peak just meets it
  // and the clip stays quieter than its target.
  const double peak = PeakDb(b) + (target - current);
  if (peak > kPeakCeilingDb) gain *= DbToGain(kPeakCeilingDb - peak);
  Scale(b, gain);
}

void FadeEdges(Buffer& b, double inSeconds, double outSeconds) {
  const std::size_t frames = b.Frames();
  const std::size_t in = std::min(frames, static_cast<std::size_t>(inSeconds * b.rate));
  const std::size_t out = std::min(frames, static_cast<std::size_t>(outSeconds * b.rate));
  for (std::size_t f = 0; f < frames; ++f) {
    double g = 1;
    // The first frame is fully muted. With a fade of no length this branch is not reached, so
    // nothing is divided by zero.
    if (f < in) g = static_cast<double>(f) / static_cast<double>(in);
    // Where both fades overlap in a short clip, the lower gain wins. The last frame keeps 1/out of
    // its level.
    if (f + out > frames)
      g = std::min(g, static_cast<double>(frames - f) / static_cast<double>(out));
    for (int c = 0; c < b.channels; ++c)
      b.samples[f * static_cast<std::size_t>(b.channels) + static_cast<std::size_t>(c)] *=
          static_cast<float>(g);
  }
}

std::optional<Piece> MusicFor(const std::string& name) {
  if (name == "_office") return Office();
  if (name == "_generalLibrary") return GeneralLibrary();
  if (name == "_library") return SecondLibrary();
  if (name == "_loftOffice") return LoftOffice();
  if (name == "_coffeeShop") return CoffeeShop();
  if (name == "_concertHall") return ConcertHall();
  if (name == "_classRoom") return ClassRoom();
  // MakeClip turns this into its "no recipe" error.
  return std::nullopt;
}

}  // namespace

const std::vector<ClipSpec>& AllClips() {
  // Built once and kept for the whole run, so the pointers FindClip hands out stay valid. A new
  // name here also needs its branch in MakeEffect, Jingle or MusicFor.
  static const std::vector<ClipSpec> clips{
      {"_check", ClipKind::Effect},         {"_moveSelf", ClipKind::Effect},
      {"_moveOpponent", ClipKind::Effect},  {"_capture", ClipKind::Effect},
      {"_castle", ClipKind::Effect},        {"_promote", ClipKind::Effect},
      {"_click", ClipKind::Effect},         {"_gameWin", ClipKind::Jingle},
      {"_gameWinFemale", ClipKind::Jingle}, {"_gameLoose", ClipKind::Jingle},
      {"_gameDraw", ClipKind::Jingle},      {"_newTournament", ClipKind::Jingle},
      {"_worldChampion", ClipKind::Jingle}, {"_gameStart", ClipKind::Jingle},
      {"_gameEnd", ClipKind::Jingle},       {"_office", ClipKind::Music},
      {"_generalLibrary", ClipKind::Music}, {"_library", ClipKind::Music},
      {"_loftOffice", ClipKind::Music},     {"_coffeeShop", ClipKind::Music},
      {"_concertHall", ClipKind::Music},    {"_classRoom", ClipKind::Music},
  };
  return clips;
}

const ClipSpec* FindClip(const std::string& name) {
  for (const ClipSpec& c : AllClips())
    if (c.name == name) return &c;
  return nullptr;
}

std::optional<MadeClip> MakeClip(const ClipSpec& clip, const std::filesystem::path& soundfont,
                                 std::string& error) {
  MadeClip made;
  switch (clip.kind) {
    case ClipKind::Effect: {
      made.audio = MakeEffect(clip.name);
      // The click is a quiet detail under everything else.
      const double target = clip.name == "_click" ? kEffectLufs - 8.0 : kEffectLufs;
      // Effects and jingles are short, so their loudest 400 ms set the level; music uses the gated
      // average over the whole loop.
      Normalize(made.audio, MomentaryMaxLufs(made.audio), target);
      return made;
    }
    case ClipKind::Jingle: {
      const Score score = Jingle(clip.name);
      auto audio = Render(score, JingleSeconds(score), soundfont, error);
      if (!audio) return std::nullopt;
      made.audio = std::move(*audio);
      // Comes before the measurement, so that the loudness is that of the faded clip. The 0.5 s
      // fade lies within the 1.4 s added after the last note.
      FadeEdges(made.audio, 0.002, 0.5);
      Normalize(made.audio, MomentaryMaxLufs(made.audio), kJingleLufs);
      return made;
    }
    case ClipKind::Music: {
      std::optional<Piece> piece = MusicFor(clip.name);
      if (!piece) break;
      auto rendered = RenderPiece(*piece, NameSeed(clip.name), soundfont, error);
      if (!rendered) return std::nullopt;
      made.audio = std::move(rendered->audio);
      RotateToQuietSeam(made.audio);
      Normalize(made.audio, IntegratedLufs(made.audio), kMusicLufs);
      // The whole file is the loop, so it starts at 0 and its length is given in frames. Moving
      // the audio out above left loopFrames untouched.
      made.tags = {"LOOPSTART=0", "LOOPLENGTH=" + std::to_string(rendered->loopFrames)};
      return made;
    }
  }
  error = "no recipe for " + clip.name;
  return std::nullopt;
}

}  // namespace audio
