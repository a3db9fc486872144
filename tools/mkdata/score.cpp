// The score format and its compiler.
//
// A score is a text file of statements, one a line; a line that starts with a blank continues
// the statement above it, and a word that starts with '#' starts a comment.
//
//   title  STEEL RAIN          shown on the settings page: capitals, digits, blanks, at most 18
//   group  7 1                 the music group and the piece within it that this piece is
//   speed  6                   ticks of the 50 Hz timer per row
//   swing  7 5                 instead of speed: even rows last 7 ticks, odd rows 5
//   beat   4                   rows per beat (only for the tempo the listening notes give)
//   instrument bass  mod mult 1 tl 22 ar 15 dr 4 sl 5 rr 6 sus  car mult 1 ar 15 dr 2 sl 3
//                    rr 7 sus  fb 5 vol 56
//       an AdLib instrument: after `mod` or `car` the operator's fields (mult 0..15, tl 0..63,
//       ksl 0..3, ar dr sl rr 0..15, wave 0..3, flags sus vib am ksr), then the channel's
//       feedback fb 0..7, `add` for two sounding operators, and the default volume vol 0..63
//   voice  bass bass           the next channel (0, 1, ...) by name, with its first instrument
//   phrase riff  C2 . C2 . G1 .*3 hook+5*2
//       a run of rows: `.` nothing, a note C4 / C#4 / Db4, `^` silence (volume 0), and on a
//       note or alone `:V` volume 0..63, `!Dxy` a command (A D E F G H K L and SDx), `@name`
//       the instrument from here on; `/N` makes an item last N rows, `*N` repeats it; a
//       phrase name, shifted by +N or -N semitones, plays that phrase
//   pattern verse [rows N]     then one line per voice: the voice's name and its items, which
//                              fill the pattern (a line that starts with an item goes on with
//                              the voice above); a pattern of fewer than 64 rows ends with a
//                              break
//   order  intro | verse verse chorus
//       the patterns in play order; after the last the piece goes on at `|` (the start if
//       there is none), so the piece loops for ever in the game and once round in a tracker
//
// Volumes stop at 63 and every note carries its volume (AdPlug scales by 63 and takes no
// default volume from the instrument); commands never carry info 0, since the game's
// player reuses a channel's last non-zero info for any command given 0. A note never ends
// with the format's note-off, which the game's player ignores; `^` silences the voice instead.
#include "tools/mkdata/score.h"

#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

namespace mkdata {
namespace {

// Every piece starts a little under full volume, so that the battle's effects stand over
// the music at the default volumes.
constexpr int kGlobalVolume = 52;

struct Line {
  int number;
  std::vector<std::string> words;
};

// A statement: its first line and the lines that continue it.
struct Statement {
  std::vector<Line> lines;
  std::vector<std::string> Words() const {
    std::vector<std::string> all;
    for (const Line& l : lines) all.insert(all.end(), l.words.begin(), l.words.end());
    return all;
  }
};

// One row of a voice before it is laid into a pattern.
struct Step {
  int note = 255;
  int volume = 255;
  int command = 0, info = 0;
  std::string instrument;  // switched at this row
  bool rowless = false;    // an instrument switch that takes no row
};

constexpr int kMaxPatterns = 30;  // the game's player loads no more
constexpr int kMaxOrders = 99;    // and keeps 100 orders, the end marker among them
constexpr int kMaxInstruments = 99;
constexpr int kMaxSpeed = 31;  // a row's plan holds 32 ticks

class Compiler {
 public:
  Compiler(const std::string& file) { score_.file = file; }

  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw ScoreError(score_.file + ":" + std::to_string(line) + ": " + what);
  }

  int Number(int line, const std::string& w, int lo, int hi, const char* what) const {
    char* end = nullptr;
    long v = std::strtol(w.c_str(), &end, 10);
    if (w.empty() || *end || v < lo || v > hi)
      Fail(line, std::string(what) + " must be " + std::to_string(lo) + ".." + std::to_string(hi) +
                     ", not '" + w + "'");
    return static_cast<int>(v);
  }

  void Read(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
      ++number;
      // A comment starts with a '#' at the start of a word; C#4 is a note.
      std::string s = raw;
      for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(s[i - 1])))) {
          s.resize(i);
          break;
        }
      std::istringstream ws(s);
      Line line{number, {}};
      for (std::string w; ws >> w;) line.words.push_back(w);
      if (line.words.empty()) continue;
      bool continues = std::isspace(static_cast<unsigned char>(s[0]));
      if (continues) {
        if (statements_.empty()) Fail(number, "a continued line with nothing before it");
        statements_.back().lines.push_back(line);
      } else {
        statements_.push_back({{line}});
      }
    }
  }

  Score Compile() {
    bool haveTitle = false, haveGroup = false, haveOrder = false;
    // Instruments, voices and phrases first, so the patterns may come in any order.
    for (const Statement& st : statements_) {
      const Line& head = st.lines[0];
      const std::string& kw = head.words[0];
      if (kw == "title") {
        haveTitle = true;
        Title(st);
      } else if (kw == "group") {
        std::vector<std::string> w = st.Words();
        if (w.size() != 3) Fail(head.number, "group takes a group and a piece");
        score_.group = Number(head.number, w[1], 1, 8, "the group");
        score_.piece = Number(head.number, w[2], 1, 5, "the piece");
        haveGroup = true;
      } else if (kw == "swing") {
        std::vector<std::string> w = st.Words();
        if (w.size() != 3) Fail(head.number, "swing takes the even and the odd rows' ticks");
        score_.speed = Number(head.number, w[1], 1, kMaxSpeed, "swing");
        score_.swing = Number(head.number, w[2], 1, kMaxSpeed, "swing");
      } else if (kw == "speed" || kw == "beat") {
        std::vector<std::string> w = st.Words();
        if (w.size() != 2) Fail(head.number, kw + " takes one number");
        (kw == "speed" ? score_.speed : score_.beat) =
            Number(head.number, w[1], 1, kw == "speed" ? kMaxSpeed : 64, kw.c_str());
      } else if (kw == "instrument") {
        Instrument(st);
      } else if (kw == "voice") {
        std::vector<std::string> w = st.Words();
        if (w.size() != 3) Fail(head.number, "voice takes a name and an instrument");
        if (voices_.size() == 9) Fail(head.number, "at most nine voices");
        if (VoiceIndex(w[1]) >= 0) Fail(head.number, "voice '" + w[1] + "' given twice");
        InstrumentIndex(head.number, w[2]);
        voices_.push_back({w[1], w[2]});
      } else if (kw == "phrase") {
        std::vector<std::string> w = st.Words();
        if (w.size() < 2 || !IsName(w[1])) Fail(head.number, "a phrase needs a name");
        if (phrases_.count(w[1])) Fail(head.number, "phrase '" + w[1] + "' given twice");
        phrases_[w[1]] = {head.number, std::vector<std::string>(w.begin() + 2, w.end())};
      } else if (kw != "pattern" && kw != "order") {
        Fail(head.number, "unknown statement '" + kw + "'");
      }
    }
    if (!haveTitle) Fail(1, "the score has no title");
    if (!haveGroup) Fail(1, "the score has no group");
    if (voices_.empty()) Fail(1, "the score has no voice");
    score_.channels = static_cast<int>(voices_.size());
    std::map<std::string, int> patternIndex;
    for (const Statement& st : statements_) {
      const std::string& kw = st.lines[0].words[0];
      if (kw == "pattern") {
        std::string name = PatternDef(st);
        if (patternIndex.count(name)) Fail(st.lines[0].number, "pattern '" + name + "' twice");
        patternIndex[name] = static_cast<int>(score_.patterns.size()) - 1;
      }
    }
    for (const Statement& st : statements_) {
      if (st.lines[0].words[0] != "order") continue;
      if (haveOrder) Fail(st.lines[0].number, "a second order");
      haveOrder = true;
      Order(st, patternIndex);
    }
    if (!haveOrder) Fail(1, "the score has no order");
    return score_;
  }

 private:
  struct Voice {
    std::string name, instrument;
  };
  struct PhraseDef {
    int line;
    std::vector<std::string> items;
  };

  static bool IsName(const std::string& w) {
    if (w.empty() || !std::islower(static_cast<unsigned char>(w[0]))) return false;
    for (char c : w)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
  }

  int VoiceIndex(const std::string& name) const {
    for (size_t i = 0; i < voices_.size(); ++i)
      if (voices_[i].name == name) return static_cast<int>(i);
    return -1;
  }

  int InstrumentIndex(int line, const std::string& name) const {
    for (size_t i = 0; i < score_.instruments.size(); ++i)
      if (score_.instruments[i].name == name) return static_cast<int>(i);
    Fail(line, "no instrument '" + name + "'");
  }

  void Title(const Statement& st) {
    std::vector<std::string> w = st.Words();
    std::string t;
    for (size_t i = 1; i < w.size(); ++i) t += (i > 1 ? " " : "") + w[i];
    // The settings page shows 18 characters, and only digits and capitals as themselves.
    if (t.empty() || t.size() > 18) Fail(st.lines[0].number, "a title has 1..18 characters");
    for (char c : t)
      if (!(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z') || c == ' '))
        Fail(st.lines[0].number, "a title holds only capitals, digits and blanks");
    score_.title = t;
  }

  void Instrument(const Statement& st) {
    std::vector<std::string> w = st.Words();
    int line = st.lines[0].number;
    if (w.size() < 2 || !IsName(w[1])) Fail(line, "an instrument needs a name");
    for (const FmInstrument& i : score_.instruments)
      if (i.name == w[1]) Fail(line, "instrument '" + w[1] + "' given twice");
    if (score_.instruments.size() == kMaxInstruments) Fail(line, "too many instruments");
    FmInstrument ins;
    ins.name = w[1];
    FmOperator* op = nullptr;
    for (size_t i = 2; i < w.size(); ++i) {
      const std::string& k = w[i];
      auto value = [&](int lo, int hi) {
        if (i + 1 >= w.size()) Fail(line, "'" + k + "' needs a value");
        return Number(line, w[++i], lo, hi, k.c_str());
      };
      if (k == "mod" || k == "car") {
        op = k == "mod" ? &ins.mod : &ins.car;
      } else if (k == "fb") {
        ins.fb = value(0, 7);
      } else if (k == "add") {
        ins.additive = true;
      } else if (k == "vol") {
        ins.volume = value(0, 63);
      } else if (!op) {
        Fail(line, "'" + k + "' before mod or car");
      } else if (k == "mult") {
        op->mult = value(0, 15);
      } else if (k == "tl") {
        op->tl = value(0, 63);
      } else if (k == "ksl") {
        op->ksl = value(0, 3);
      } else if (k == "ar" || k == "dr" || k == "sl" || k == "rr") {
        int v = value(0, 15);
        (k == "ar" ? op->ar : k == "dr" ? op->dr : k == "sl" ? op->sl : op->rr) = v;
      } else if (k == "wave") {
        op->wave = value(0, 3);  // the OPL2's four; the others sound only on an OPL3
      } else if (k == "sus" || k == "vib" || k == "am" || k == "ksr") {
        (k == "sus" ? op->sus : k == "vib" ? op->vib : k == "am" ? op->am : op->ksr) = true;
      } else {
        Fail(line, "unknown instrument field '" + k + "'");
      }
    }
    score_.instruments.push_back(ins);
  }

  // A single row token: note, silence, volume, command, instrument switch.
  Step Token(int line, const std::string& tok, int shift) const {
    Step s;
    size_t p = 0;
    if (tok == ".") return s;
    if (tok[0] == '^') {
      s.volume = 0;
      p = 1;
    } else if (tok[0] >= 'A' && tok[0] <= 'G') {
      static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
      int semi = kSemis[tok[0] - 'A'];
      p = 1;
      if (p < tok.size() && (tok[p] == '#' || tok[p] == 'b')) semi += tok[p++] == '#' ? 1 : -1;
      if (p >= tok.size() || !std::isdigit(static_cast<unsigned char>(tok[p])))
        Fail(line, "a note needs its octave: '" + tok + "'");
      int n = (tok[p++] - '0') * 12 + semi + shift;
      if (n < 0 || n >= 8 * 12) Fail(line, "note '" + tok + "' shifted out of octaves 0..7");
      s.note = (n / 12) * 16 + n % 12;
    }
    while (p < tok.size()) {
      char c = tok[p++];
      size_t q = p;
      while (q < tok.size() && tok[q] != ':' && tok[q] != '!' && tok[q] != '@') ++q;
      std::string arg = tok.substr(p, q - p);
      p = q;
      if (c == ':') {
        if (s.volume == 0 && tok[0] == '^') Fail(line, "a silence takes no volume");
        s.volume = Number(line, arg, 0, 63, "a volume");
      } else if (c == '@') {
        if (!IsName(arg)) Fail(line, "'@' needs an instrument name");
        InstrumentIndex(line, arg);
        s.instrument = arg;
      } else if (c == '!') {
        Command(line, arg, s);
      } else {
        Fail(line, "cannot read '" + tok + "'");
      }
    }
    if (s.note == 255 && s.volume == 255 && s.command == 0 && !s.instrument.empty())
      s.rowless = true;
    else if (s.note == 255 && s.volume == 255 && s.command == 0)
      Fail(line, "cannot read '" + tok + "'");
    return s;
  }

  void Command(int line, const std::string& arg, Step& s) const {
    if (arg.size() != 3) Fail(line, "a command is a letter and two hex digits: '!" + arg + "'");
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[0])));
    char* end = nullptr;
    std::string hex = arg.substr(1);
    long info = std::strtol(hex.c_str(), &end, 16);
    if (*end) Fail(line, "a command's info is two hex digits: '!" + arg + "'");
    // Only what the game's player does the same way as the trackers; B and C are the
    // compiler's, for loops and short patterns.
    if (!std::strchr("ADEFGHKLS", letter))
      Fail(line, "command " + std::string(1, letter) + " is not one the game's player has");
    if (info == 0) Fail(line, "a command never takes info 00 (the player would reuse the last)");
    if (letter == 'S' && (info >> 4) != 0xD) Fail(line, "of the S commands only SDx");
    if (letter == 'A' && info > kMaxSpeed) Fail(line, "a speed above 31");
    s.command = letter - 'A' + 1;
    s.info = static_cast<int>(info);
  }

  // Expands items (tokens and phrase references) into steps.
  void Expand(int line, const std::vector<std::string>& items, int shift, int depth,
              std::vector<Step>& out) const {
    if (depth > 16) Fail(line, "phrases nested too deep (a phrase that plays itself?)");
    for (const std::string& item : items) {
      std::string body = item;
      int times = 1;
      size_t star = body.find('*');
      if (star != std::string::npos) {
        times = Number(line, body.substr(star + 1), 1, 64, "a repeat");
        body = body.substr(0, star);
      }
      int length = 1;
      size_t slash = body.find('/');
      if (slash != std::string::npos) {
        length = Number(line, body.substr(slash + 1), 1, 64, "a length");
        body = body.substr(0, slash);
      }
      if (body.empty()) Fail(line, "cannot read '" + item + "'");
      if (std::islower(static_cast<unsigned char>(body[0]))) {
        if (length != 1) Fail(line, "a phrase takes no length: '" + item + "'");
        size_t sign = body.find_first_of("+-");
        std::string name = body.substr(0, sign);
        int by = 0;
        if (sign != std::string::npos) {
          by = Number(line, body.substr(sign + 1), 0, 48, "a shift");
          if (body[sign] == '-') by = -by;
        }
        auto it = phrases_.find(name);
        if (it == phrases_.end()) Fail(line, "no phrase '" + name + "'");
        for (int k = 0; k < times; ++k)
          Expand(it->second.line, it->second.items, shift + by, depth + 1, out);
      } else {
        Step s = Token(line, body, shift);
        if (s.rowless && length != 1) Fail(line, "an instrument switch takes no length");
        for (int k = 0; k < times; ++k) {
          out.push_back(s);
          for (int r = 1; r < length; ++r) out.push_back(Step{});
        }
      }
    }
  }

  std::string PatternDef(const Statement& st) {
    const Line& head = st.lines[0];
    if (head.words.size() < 2 || !IsName(head.words[1]))
      Fail(head.number, "a pattern needs a name");
    int rows = 64;
    if (head.words.size() == 4 && head.words[2] == "rows")
      rows = Number(head.number, head.words[3], 1, 64, "rows");
    else if (head.words.size() != 2)
      Fail(head.number, "a pattern line is: pattern NAME [rows N]");
    if (score_.patterns.size() == kMaxPatterns) Fail(head.number, "more than 30 patterns");
    score_.patterns.emplace_back();
    Pattern& pat = score_.patterns.back();
    pat.name = head.words[1];
    std::vector<std::vector<Step>> lanes(voices_.size());
    int v = -1;
    for (size_t i = 1; i < st.lines.size(); ++i) {
      // A line that does not start with a voice's name goes on with the voice above it.
      const Line& l = st.lines[i];
      int named = VoiceIndex(l.words[0]);
      if (named < 0 && v < 0) Fail(l.number, "no voice '" + l.words[0] + "'");
      if (named >= 0) v = named;
      Expand(l.number,
             std::vector<std::string>(l.words.begin() + (named >= 0 ? 1 : 0), l.words.end()), 0, 0,
             lanes[v]);
    }
    for (size_t v = 0; v < voices_.size(); ++v) {
      int instrument = InstrumentIndex(head.number, voices_[v].instrument);
      int row = 0;
      for (const Step& s : lanes[v]) {
        if (!s.instrument.empty()) instrument = InstrumentIndex(head.number, s.instrument);
        if (s.rowless) continue;
        if (row >= rows)
          Fail(head.number, "voice '" + voices_[v].name + "' runs past the pattern's " +
                                std::to_string(rows) + " rows");
        Cell& c = pat.cells[row][v];
        c.note = s.note;
        c.instrument = s.note < 254 ? instrument + 1 : 0;
        // AdPlug takes no default volume from the instrument, so every note carries it.
        c.volume =
            s.note < 254 && s.volume == 255 ? score_.instruments[instrument].volume : s.volume;
        c.command = s.command;
        c.info = s.info;
        ++row;
      }
      // A voice given in a pattern fills it, so that a miscounted bar shows at once.
      if (row != 0 && row != rows)
        Fail(head.number, "voice '" + voices_[v].name + "' fills " + std::to_string(row) +
                              " of pattern '" + pat.name + "''s " + std::to_string(rows) + " rows");
    }
    rows_.push_back(rows);
    return pat.name;
  }

  // Puts a break or jump into the last row, on the highest channel without a command there;
  // a jump replaces the break a short pattern already has (authors cannot write C).
  void EndRow(int line, Pattern& pat, int row, int command, int info) const {
    for (int c = 0; c < score_.channels; ++c)
      if (pat.cells[row][c].command == 3) pat.cells[row][c].command = pat.cells[row][c].info = 0;
    for (int c = score_.channels - 1; c >= 0; --c)
      if (pat.cells[row][c].command == 0) {
        pat.cells[row][c].command = command;
        pat.cells[row][c].info = info;
        return;
      }
    Fail(line, "pattern '" + pat.name + "' has no channel free for its last row's jump");
  }

  void Order(const Statement& st, const std::map<std::string, int>& index) {
    int line = st.lines[0].number;
    std::vector<std::string> w = st.Words();
    bool loopSet = false;
    for (size_t i = 1; i < w.size(); ++i) {
      if (w[i] == "|") {
        if (loopSet) Fail(line, "two loop marks");
        loopSet = true;
        score_.loopOrder = static_cast<int>(score_.orders.size());
        continue;
      }
      std::string name = w[i];
      int times = 1;
      size_t star = name.find('*');
      if (star != std::string::npos) {
        times = Number(line, name.substr(star + 1), 1, 99, "a repeat");
        name = name.substr(0, star);
      }
      auto it = index.find(name);
      if (it == index.end()) Fail(line, "no pattern '" + name + "'");
      for (int k = 0; k < times; ++k) score_.orders.push_back(it->second);
    }
    if (score_.orders.empty()) Fail(line, "an empty order");
    if (static_cast<int>(score_.orders.size()) > kMaxOrders) Fail(line, "more than 99 orders");
    if (score_.loopOrder >= static_cast<int>(score_.orders.size()))
      Fail(line, "the loop mark after the last pattern");
    for (size_t p = 0; p < score_.patterns.size(); ++p) {
      bool used = false;
      for (int o : score_.orders) used = used || o == static_cast<int>(p);
      if (!used) Fail(line, "pattern '" + score_.patterns[p].name + "' is never played");
    }
    for (size_t p = 0; p < score_.patterns.size(); ++p)
      if (rows_[p] < 64) EndRow(line, score_.patterns[p], rows_[p] - 1, 3, 0);
    if (score_.loopOrder > 0) {
      // The jump back goes into the last pattern played; a pattern played elsewhere as well
      // gets a copy of its own for it.
      int last = score_.orders.back();
      int uses = 0;
      for (int o : score_.orders) uses += o == last;
      if (uses > 1) {
        if (score_.patterns.size() == kMaxPatterns) Fail(line, "more than 30 patterns");
        score_.patterns.push_back(score_.patterns[last]);
        score_.patterns.back().name += " (end)";
        rows_.push_back(rows_[last]);
        last = static_cast<int>(score_.patterns.size()) - 1;
        score_.orders.back() = last;
      }
      EndRow(line, score_.patterns[last], rows_[last] - 1, 2, score_.loopOrder);
    }
    // Swing: every row sets its own speed, on the lowest channel free for it, so that in the
    // game's player, where a speed change counts for the channels after it, most come after.
    if (score_.swing)
      for (size_t p = 0; p < score_.patterns.size(); ++p)
        for (int r = 0; r < rows_[p]; ++r) {
          Pattern& pat = score_.patterns[p];
          int c = 0;
          while (c < score_.channels && pat.cells[r][c].command) ++c;
          if (c == score_.channels)
            Fail(line, "pattern '" + pat.name + "' row " + std::to_string(r) +
                           " has no channel free for its swing");
          pat.cells[r][c].command = 1;
          pat.cells[r][c].info = r % 2 ? score_.swing : score_.speed;
        }
  }

  Score score_;
  std::vector<Statement> statements_;
  std::vector<Voice> voices_;
  std::map<std::string, PhraseDef> phrases_;
  std::vector<int> rows_;
};

void Put16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void Align16(std::vector<uint8_t>& b) {
  while (b.size() % 16) b.push_back(0);
}

uint8_t OpByte20(const FmOperator& o) {
  return static_cast<uint8_t>((o.am << 7) | (o.vib << 6) | (o.sus << 5) | (o.ksr << 4) | o.mult);
}

}  // namespace

Score CompileScore(const std::string& text, const std::string& file) {
  Compiler c(file);
  c.Read(text);
  return c.Compile();
}

std::vector<uint8_t> WriteS3m(const Score& s) {
  const int ordNum = (static_cast<int>(s.orders.size()) + 2) & ~1;  // an end marker, even
  const int insNum = static_cast<int>(s.instruments.size());
  const int patNum = static_cast<int>(s.patterns.size());
  std::vector<uint8_t> b(0x60, 0);
  std::memcpy(b.data(), s.title.data(), std::min<size_t>(s.title.size(), 27));
  b[0x1C] = 0x1A;
  b[0x1D] = 16;
  Put16(b, 0x20, ordNum);
  Put16(b, 0x22, insNum);
  Put16(b, 0x24, patNum);
  Put16(b, 0x28, 0x1320);
  Put16(b, 0x2A, 2);
  std::memcpy(&b[0x2C], "SCRM", 4);
  b[0x30] = kGlobalVolume;
  b[0x31] = static_cast<uint8_t>(s.speed);
  b[0x32] = 125;  // 50 rows' ticks a second, the game's own timer
  b[0x33] = 0xB0;
  b[0x34] = 16;
  for (int c = 0; c < 32; ++c) b[0x40 + c] = c < s.channels ? static_cast<uint8_t>(16 + c) : 0xFF;
  for (int i = 0; i < ordNum; ++i)
    b.push_back(i < static_cast<int>(s.orders.size()) ? static_cast<uint8_t>(s.orders[i]) : 255);
  const size_t pointers = b.size();
  b.resize(b.size() + 2 * (insNum + patNum), 0);
  Align16(b);
  for (int i = 0; i < insNum; ++i) {
    const FmInstrument& in = s.instruments[i];
    Put16(b, pointers + 2 * i, static_cast<int>(b.size() / 16));
    size_t at = b.size();
    b.resize(at + 80, 0);
    b[at] = 2;
    std::memcpy(&b[at + 1], in.name.data(), std::min<size_t>(in.name.size(), 12));
    const FmOperator& m = in.mod;
    const FmOperator& c = in.car;
    const uint8_t regs[11] = {OpByte20(m),
                              OpByte20(c),
                              static_cast<uint8_t>((m.ksl << 6) | m.tl),
                              static_cast<uint8_t>((c.ksl << 6) | c.tl),
                              static_cast<uint8_t>((m.ar << 4) | m.dr),
                              static_cast<uint8_t>((c.ar << 4) | c.dr),
                              static_cast<uint8_t>((m.sl << 4) | m.rr),
                              static_cast<uint8_t>((c.sl << 4) | c.rr),
                              static_cast<uint8_t>(m.wave),
                              static_cast<uint8_t>(c.wave),
                              static_cast<uint8_t>((in.fb << 1) | (in.additive ? 1 : 0))};
    std::memcpy(&b[at + 0x10], regs, sizeof regs);
    b[at + 0x1C] = static_cast<uint8_t>(in.volume);
    Put16(b, at + 0x20, 8363);
    std::memcpy(&b[at + 0x30], in.name.data(), std::min<size_t>(in.name.size(), 27));
    std::memcpy(&b[at + 0x4C], "SCRI", 4);
  }
  for (int p = 0; p < patNum; ++p) {
    Put16(b, pointers + 2 * (insNum + p), static_cast<int>(b.size() / 16));
    size_t at = b.size();
    b.resize(at + 2);
    for (int r = 0; r < 64; ++r) {
      for (int ch = 0; ch < s.channels; ++ch) {
        const Cell& c = s.patterns[p].cells[r][ch];
        uint8_t flag = static_cast<uint8_t>(ch);
        if (c.note != 255) flag |= 0x20;
        if (c.volume != 255) flag |= 0x40;
        if (c.command) flag |= 0x80;
        if (flag == ch) continue;
        b.push_back(flag);
        if (flag & 0x20) {
          b.push_back(static_cast<uint8_t>(c.note));
          b.push_back(static_cast<uint8_t>(c.instrument));
        }
        if (flag & 0x40) b.push_back(static_cast<uint8_t>(c.volume));
        if (flag & 0x80) {
          b.push_back(static_cast<uint8_t>(c.command));
          b.push_back(static_cast<uint8_t>(c.info));
        }
      }
      b.push_back(0);
    }
    Put16(b, at, static_cast<int>(b.size() - at));
    Align16(b);
  }
  return b;
}

}  // namespace mkdata
