// Synthesis of the sound effects and the farewell jingle. Every sound is built from a few
// parts (decaying partials, filtered noise bursts, pitched sweeps); the loud ones are pressed
// towards their peak; then each is given soft edges, centred on the rest level and scaled to
// just under full scale. A turn's buffer holds 4 092
// bytes and the bumps start 800 bytes into it, so each sound is over by the time the game
// stops hearing it; what a record stores beyond that is silence.
#include "tools/mkdata/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>

#include "tools/mkdata/file_map.h"

namespace mkdata {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.94;  // of full scale: loud, with room before the 8-bit edge
constexpr double kFadeIn = 0.002, kFadeOut = 0.012;

using Buf = std::vector<double>;

int At(double seconds) { return static_cast<int>(std::lround(seconds * kSampleRate)); }

// A fixed generator, so every build gives the same bytes.
struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
  double Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s / 2147483647.5 - 1.0;
  }
  double Between(double a, double b) { return a + (b - a) * (Next() + 1) / 2; }
};

// A second-order filter (the usual cookbook forms); coefficients may change per sample.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void Set(double nb0, double nb1, double nb2, double a0, double na1, double na2) {
    b0 = nb0 / a0, b1 = nb1 / a0, b2 = nb2 / a0, a1 = na1 / a0, a2 = na2 / a0;
  }
  void LowPass(double f, double q) {
    const double w = 2 * kPi * f / kSampleRate, c = std::cos(w), a = std::sin(w) / (2 * q);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
  }
  void HighPass(double f, double q) {
    const double w = 2 * kPi * f / kSampleRate, c = std::cos(w), a = std::sin(w) / (2 * q);
    Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
  }
  void BandPass(double f, double q) {  // 0 dB at the centre
    const double w = 2 * kPi * f / kSampleRate, c = std::cos(w), a = std::sin(w) / (2 * q);
    Set(a, 0, -a, 1 + a, -2 * c, 1 - a);
  }
  double Run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

void Put(Buf& b, int i, double v) {
  if (i >= 0 && i < static_cast<int>(b.size())) b[i] += v;
}

// Smooth rise over `attack`, then an exponential fall with time constant tau.
double Strike(double t, double attack, double tau) {
  if (t < 0) return 0;
  if (t < attack) {
    const double r = std::sin(kPi / 2 * t / attack);
    return r * r;
  }
  return std::exp(-(t - attack) / tau);
}

// 1 inside [a, b) with raised-cosine edges of `edge` seconds inside it.
double Gate(double t, double a, double b, double edge) {
  if (t <= a || t >= b) return 0;
  const double in = std::min(1.0, (t - a) / edge), out = std::min(1.0, (b - t) / edge);
  const double r = std::sin(kPi / 2 * std::min(in, out));
  return r * r;
}

// A decaying partial (one mode of a struck body), from `start` for `length` seconds.
void Mode(Buf& b, double start, double freq, double amp, double tau, double length = 1.0,
          double phase = 0) {
  for (int i = 0, n = At(length); i < n; ++i) {
    const double t = i / kSampleRate;
    Put(b, At(start) + i, amp * Strike(t, 0.0008, tau) * std::sin(2 * kPi * freq * t + phase));
  }
}

// A tone whose frequency and level follow functions of its own time, with harmonics.
void Tone(Buf& b, double start, double length, const std::function<double(double)>& freq,
          const std::function<double(double)>& amp, const std::vector<double>& harmonics) {
  double phase = 0;
  for (int i = 0, n = At(length); i < n; ++i) {
    const double t = i / kSampleRate;
    double v = 0;
    for (size_t h = 0; h < harmonics.size(); ++h) {
      if (freq(t) * (h + 1) < kSampleRate / 2) v += harmonics[h] * std::sin((h + 1) * phase);
    }
    Put(b, At(start) + i, amp(t) * v);
    phase += 2 * kPi * freq(t) / kSampleRate;
  }
}

// Filtered noise whose level follows `amp`; `tune` sets the filter for each instant.
void Hiss(Buf& b, double start, double length, Noise& noise,
          const std::function<void(Biquad&, double)>& tune,
          const std::function<double(double)>& amp) {
  Biquad f;
  for (int i = 0, n = At(length); i < n; ++i) {
    const double t = i / kSampleRate;
    tune(f, t);
    Put(b, At(start) + i, amp(t) * f.Run(noise.Next()));
  }
}

// A short crack: a filtered click with a quick fall.
void Click(Buf& b, double at, double amp, double centre, double tau, Noise& noise) {
  Hiss(
      b, at, 8 * tau, noise, [centre](Biquad& f, double) { f.BandPass(centre, 1.2); },
      [amp, tau](double t) { return amp * Strike(t, 0.0003, tau); });
}

// Random cracks between `a` and `b` seconds at about `rate` a second, quieter towards b.
void Crackle(Buf& b, double a, double e, double rate, double amp, double centre, Noise& noise) {
  for (double t = a; t < e; t += noise.Between(0.4, 1.6) / rate) {
    const double fall = 1 - 0.7 * (t - a) / (e - a);
    Click(b, t, amp * fall * noise.Between(0.4, 1.0), centre * noise.Between(0.7, 1.4),
          noise.Between(0.0015, 0.004), noise);
  }
}

// A falling sine thump: a body hitting the ground.
void Thump(Buf& b, double at, double from, double to, double amp, double tau) {
  Tone(
      b, at, 6 * tau, [=](double t) { return to + (from - to) * std::exp(-t / (tau / 2)); },
      [=](double t) { return amp * Strike(t, 0.002, tau); }, {1.0, 0.3});
}

// A rising bubble: a short sine chirp.
void Bubble(Buf& b, double at, double from, double to, double length, double amp) {
  Tone(
      b, at, length, [=](double t) { return from + (to - from) * t / length; },
      [=](double t) { return amp * std::sin(kPi * t / length); }, {1.0});
}

// --- the loud effects' dynamics ---

// How a weapon or the blast is pressed towards its peak, so that it carries over the music
// the way a sound that loud would, while its first crack and the shape of its fall stay.
struct Dynamics {
  double amount = 0;     // 0 leaves the level alone; 0.5 halves every level difference in dB
  double crossover = 0;  // Hz; below and above it are pressed apart, so the bass does not
                         // pump the highs (0: one band)
  double front = 0;      // seconds of the first crack that pass as they are, at the full peak
  double limit = 0;      // dB the body's loudest stretches are held down before it comes up
  double drive = 0;      // how hard the waveform's own crests are rounded (see Round)
  double tail = 0;       // seconds at the end over which the lift is let go again
};

double PeakOf(const Buf& x) {
  double peak = 0;
  for (double v : x) peak = std::max(peak, std::abs(v));
  return peak;
}

// A gain that is at or below `need` at every sample: it starts falling `ahead` samples before
// a peak so nothing overshoots, and it recovers at a speed set by the programme: quickly after
// a lone spike, slowly once it has held the level down for a while, so a dense body does not
// flutter.
Buf LookAheadGain(const Buf& need, int ahead) {
  const int n = static_cast<int>(need.size());
  Buf low(need.size()), g(need.size());
  // The least need over the next `ahead` samples, then a running mean over as many, so the
  // gain reaches each dip on time and with a smooth slope.
  for (int i = 0; i < n; ++i) {
    double m = 1;
    for (int j = i; j < std::min(n, i + ahead + 1); ++j) m = std::min(m, need[j]);
    low[i] = m;
  }
  double sum = 0;
  const double fast = 1 / (0.004 * kSampleRate), slow = 1 / (0.08 * kSampleRate);
  double held = 0, last = 1;
  for (int i = 0; i < n; ++i) {
    sum += low[i] - (i > ahead ? low[i - ahead - 1] : 0.0);
    const double s = (sum + std::max(0, ahead - i) * 1.0) / (ahead + 1);
    held += (1 - last - held) / (0.05 * kSampleRate);
    const double rate = fast + (slow - fast) * std::min(1.0, 4 * held);
    last = s < last ? s : last + (s - last) * rate;
    g[i] = last;
  }
  return g;
}

// Holds every sample at or under `ceiling` with a look-ahead gain: nothing is clipped.
void HoldUnder(Buf& x, double ceiling) {
  Buf need(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    need[i] = std::min(1.0, ceiling / std::max(std::abs(x[i]), 1e-12));
  }
  const Buf g = LookAheadGain(need, At(0.0015));
  for (size_t i = 0; i < x.size(); ++i) x[i] *= g[i];
}

// Brings the quieter body of a sound up towards its peak: a follower of its envelope, read a
// few milliseconds ahead, sets a gain of (envelope / peak) ^ -amount. Over the last `tail`
// seconds before `end` the lift is let go, so the sound still dies away instead of stopping.
void Level(Buf& x, double amount, int end, double tail) {
  const double peak = PeakOf(x);
  if (peak == 0 || amount <= 0) return;
  const double rise = 1 - std::exp(-1 / (0.001 * kSampleRate));
  const double fall = 1 - std::exp(-1 / (0.04 * kSampleRate));
  Buf need(x.size());
  double env = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double a = std::abs(x[i]);
    env += (a > env ? rise : fall) * (a - env);
    // Below a fortieth of the peak is the tail dying away: leave it to die.
    need[i] = std::pow(std::max(env, peak / 40) / peak, -amount);
  }
  // Read ahead, so the gain is already down when a front arrives.
  const int ahead = At(0.002), last = At(tail);
  for (int i = 0; i < static_cast<int>(x.size()); ++i) {
    const double lift = need[std::min<int>(x.size() - 1, i + ahead)];
    x[i] *= last > 0 && i > end - last ? std::pow(lift, std::max(0, end - i) / double(last)) : lift;
  }
}

// Below and above `f`: two fourth-order halves that add back up to the whole.
std::pair<Buf, Buf> Split(const Buf& x, double f) {
  Biquad l1, l2, h1, h2;
  l1.LowPass(f, std::sqrt(0.5)), l2.LowPass(f, std::sqrt(0.5));
  h1.HighPass(f, std::sqrt(0.5)), h2.HighPass(f, std::sqrt(0.5));
  Buf lo(x.size()), hi(x.size());
  for (size_t i = 0; i < x.size(); ++i) lo[i] = l2.Run(l1.Run(x[i])), hi[i] = h2.Run(h1.Run(x[i]));
  return {lo, hi};
}

// Rounds the crests of the waveform itself and leaves its envelope alone: each sample goes
// through a soft knee set by the level around it (its RMS over a few milliseconds either
// side), so a loud stretch and a quiet one are rounded alike. `drive` 1 puts the knee at that
// level; towards 0 the knee moves up and the wave passes as it was.
void Round(Buf& x, double drive) {
  const double peak = PeakOf(x);
  if (peak == 0 || drive <= 0) return;
  const double k = 1 - std::exp(-1 / (0.005 * kSampleRate));
  Buf e(x.size());
  double m = 0;
  for (size_t i = 0; i < x.size(); ++i) e[i] = m += k * (x[i] * x[i] - m);
  m = 0;
  for (size_t i = x.size(); i-- > 0;) e[i] = m += k * (e[i] - m);
  for (size_t i = 0; i < x.size(); ++i) {
    const double level = std::max(std::sqrt(e[i]), peak / 1000);
    x[i] = level * std::tanh(drive * x[i] / level) / drive;
  }
}

// Lowers the peak over the body of a sound at the same peak: the body is levelled and
// rounded band by band, its loudest stretches held down, and brought back up under the
// first crack, which passes as it was.
void Press(Buf& x, const Dynamics& d) {
  if (d.amount <= 0 && d.limit <= 0 && d.drive <= 0) return;
  const double peak = PeakOf(x);
  if (peak == 0) return;
  int end = static_cast<int>(x.size());
  while (end > 0 && std::abs(x[end - 1]) < peak / 1024) --end;
  auto press = [&d, end](Buf& band) {
    const double was = PeakOf(band);
    Level(band, d.amount, end, d.tail);
    Round(band, d.drive);
    const double now = PeakOf(band);
    if (now > 0) {
      for (double& v : band) v *= was / now;
    }
  };
  Buf body = x;
  if (d.crossover > 0) {
    auto [lo, hi] = Split(x, d.crossover);
    press(lo), press(hi);
    for (size_t i = 0; i < x.size(); ++i) body[i] = lo[i] + hi[i];
  } else {
    press(body);
  }
  const double loudest = PeakOf(body);
  HoldUnder(body, loudest * std::pow(10, -d.limit / 20));
  // The first crack, lifted to the full peak, hands over to the body over as long again.
  Buf w(x.size(), 0.0);
  double crack = 0;
  for (size_t i = 0; d.front > 0 && i < x.size() && i < size_t(At(2 * d.front)); ++i) {
    const double r = std::cos(kPi / 2 * std::clamp(i / kSampleRate / d.front - 1, 0.0, 1.0));
    w[i] = r * r;
    crack = std::max(crack, std::abs(w[i] * x[i]));
  }
  const double lift = crack > 0 ? peak / crack : 1, scale = peak / PeakOf(body);
  for (size_t i = 0; i < x.size(); ++i) x[i] = w[i] * lift * x[i] + (1 - w[i]) * scale * body[i];
  // Where crack and body overlap they may add up past the peak.
  HoldUnder(x, peak);
}

// The finished bytes: the sound inside the first `heard` samples, pressed by `dynamics`,
// with soft edges, no DC offset, its peak at `level` of kPeak; silence up to `size` bytes.
std::vector<uint8_t> Finish(Buf x, int heard, int size, const Dynamics& dynamics, double level) {
  x.resize(static_cast<size_t>(size), 0.0);
  std::fill(x.begin() + std::min(heard, size), x.end(), 0.0);
  Press(x, dynamics);
  double peak = 0;
  for (double v : x) peak = std::max(peak, std::abs(v));
  if (peak == 0) throw std::runtime_error("a silent sound");
  // Where the sound has died away to nothing an 8-bit byte could show.
  int end = heard;
  while (end > 0 && std::abs(x[end - 1]) < peak / 1024) --end;
  std::vector<double> w(x.size(), 0.0);
  for (int i = 0; i < end; ++i) {
    const double t = i / kSampleRate, left = (end - i) / kSampleRate;
    const double r = std::sin(kPi / 2 * std::min({1.0, t / kFadeIn, left / kFadeOut}));
    w[i] = r * r;
  }
  // The level to take away so that the windowed sound averages exactly to rest.
  double sumWx = 0, sumW = 0;
  for (size_t i = 0; i < x.size(); ++i) sumWx += w[i] * x[i], sumW += w[i];
  const double dc = sumW > 0 ? sumWx / sumW : 0;
  peak = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    x[i] = w[i] * (x[i] - dc);
    peak = std::max(peak, std::abs(x[i]));
  }
  std::vector<uint8_t> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    out[i] = static_cast<uint8_t>(
        std::clamp(std::lround(128 + 127 * kPeak * level * x[i] / peak), 1L, 255L));
  }
  return out;
}

// --- the effects ---

// Twigs crunching under the tracks, and the leaves of the branch rustling.
Buf Branch() {
  Buf b(At(0.28));
  Noise n(3);
  Crackle(b, 0.0, 0.22, 90, 0.9, 2200, n);
  Crackle(b, 0.01, 0.18, 40, 0.6, 900, n);
  Hiss(
      b, 0, 0.27, n, [](Biquad& f, double) { f.BandPass(3000, 0.8); },
      [](double t) {
        return 0.25 * Gate(t, 0, 0.27, 0.06) * (0.6 + 0.4 * std::sin(2 * kPi * 11 * t));
      });
  return b;
}

// The tank wading: the engine's low beat, water slapping the hull, a few bubbles.
Buf Water() {
  Buf b(At(0.37));
  Noise n(4);
  Tone(
      b, 0, 0.36, [](double) { return 52.0; },
      [](double t) {
        return 0.35 * Gate(t, 0, 0.36, 0.05) * (0.7 + 0.3 * std::sin(2 * kPi * 13 * t));
      },
      {1.0, 0.6, 0.35, 0.2});
  Hiss(
      b, 0, 0.36, n,
      [](Biquad& f, double t) { f.BandPass(500 + 250 * std::sin(2 * kPi * 5 * t), 1.5); },
      [](double t) {
        return 1.1 * Gate(t, 0, 0.36, 0.04) * (0.55 + 0.45 * std::sin(2 * kPi * 7 * t + 1));
      });
  for (double t = 0.03; t < 0.3; t += n.Between(0.03, 0.07)) {
    Bubble(b, t, n.Between(350, 500), n.Between(700, 1000), n.Between(0.012, 0.025), 0.3);
  }
  return b;
}

// Steel on stone: a dull knock and grit.
Buf BumpRock() {
  Buf b(At(0.3));
  Noise n(7);
  Thump(b, 0, 140, 65, 0.9, 0.05);
  Hiss(
      b, 0, 0.12, n, [](Biquad& f, double) { f.BandPass(1400, 0.9); },
      [](double t) { return 0.8 * Strike(t, 0.001, 0.025); });
  Crackle(b, 0.01, 0.12, 70, 0.35, 2600, n);
  return b;
}

// An empty oil drum: a hollow, ringing bong.
Buf BumpBarrel() {
  Buf b(At(0.31));
  Noise n(8);
  const double modes[][3] = {
      {176, 0.8, 0.10}, {289, 0.5, 0.08}, {431, 0.4, 0.06}, {697, 0.25, 0.045}, {1012, 0.18, 0.03}};
  for (const auto& m : modes) Mode(b, 0, m[0], m[1], m[2], 0.31);
  Thump(b, 0, 110, 70, 0.5, 0.04);
  Click(b, 0, 0.6, 1800, 0.003, n);
  return b;
}

// A roll of barbed wire: a twang and the wire rattling on.
Buf BumpBlock() {
  Buf b(At(0.31));
  Noise n(9);
  for (int k = 0; k < 6; ++k) {
    Mode(b, n.Between(0, 0.02), n.Between(1300, 2500), n.Between(0.15, 0.3), n.Between(0.05, 0.1),
         0.31, n.Between(0, 6));
  }
  Tone(
      b, 0, 0.25, [](double t) { return 420 - 120 * t; },
      [](double t) { return 0.45 * Strike(t, 0.001, 0.06); }, {1.0, 0.5, 0.3, 0.2, 0.1});
  Crackle(b, 0.02, 0.22, 60, 0.5, 3200, n);
  Thump(b, 0, 120, 80, 0.4, 0.03);
  return b;
}

// Two hulls meeting: a heavy clank and its rebound.
Buf BumpTank() {
  Buf b(At(0.31));
  Noise n(10);
  for (double at : {0.0, 0.065}) {
    const double g = at == 0 ? 1.0 : 0.45;
    const double modes[][3] = {
        {247, 0.6, 0.06}, {613, 0.45, 0.05}, {1127, 0.35, 0.035}, {1718, 0.25, 0.025}};
    for (const auto& m : modes) Mode(b, at, m[0], g * m[1], m[2], 0.25);
    Click(b, at, g * 0.7, 2500, 0.002, n);
    Thump(b, at, 100, 55, g * 0.6, 0.045);
  }
  return b;
}

// A tree giving way: the trunk cracks and splinters, creaks over and lands in its leaves.
Buf Tree() {
  Buf b(At(0.395));
  Noise n(11);
  Click(b, 0, 1.0, 2600, 0.006, n);
  Crackle(b, 0.004, 0.14, 160, 0.6, 1900, n);
  Tone(
      b, 0.04, 0.2, [&](double t) { return 260 - 280 * t + 25 * std::sin(2 * kPi * 23 * t); },
      [](double t) { return 0.3 * Gate(t, 0, 0.2, 0.04); }, {1.0, 0.7, 0.5, 0.35, 0.25});
  Hiss(
      b, 0.16, 0.2, n, [](Biquad& f, double t) { f.BandPass(1500 + 3000 * t, 0.7); },
      [](double t) { return 0.35 * Gate(t, 0, 0.2, 0.06); });
  Thump(b, 0.3, 120, 55, 0.9, 0.035);
  Crackle(b, 0.3, 0.37, 120, 0.35, 2000, n);
  return b;
}

// The blast: a sharp front, then a roar that rolls on and darkens as it fades, with
// debris falling through it. Its body sits in the low mids, where a small speaker still
// gives it weight; the deep rumble under it is only a floor.
Buf Explosion() {
  Buf b(At(0.395));
  Noise n(12);
  Click(b, 0, 1.0, 1600, 0.008, n);
  // The roar: noise through a band that starts open and closes down over the sound, its
  // level rolling as the cloud boils.
  Noise roll(112);
  double wobble = 0;
  Hiss(
      b, 0, 0.39, n, [](Biquad& f, double t) { f.BandPass(260 + 900 * std::exp(-t / 0.09), 0.6); },
      [&](double t) {
        wobble += 0.004 * (roll.Next() - wobble);
        return 2.4 * Strike(t, 0.004, 0.3) * (0.8 + 6 * wobble) * Gate(t, 0, 0.39, 0.05);
      });
  Hiss(
      b, 0, 0.39, n, [](Biquad& f, double) { f.LowPass(160, 0.8); },
      [](double t) { return 1.2 * Strike(t, 0.006, 0.2) * Gate(t, 0, 0.39, 0.05); });
  Tone(
      b, 0, 0.3, [](double t) { return 70 + 60 * std::exp(-t / 0.05); },
      [](double t) { return 0.35 * Strike(t, 0.004, 0.1); }, {1.0, 0.6, 0.3});
  Crackle(b, 0.05, 0.36, 45, 0.5, 2000, n);
  return b;
}

// The turret's electric traverse: the motor spins up, runs with its gears whining, and
// spins down to the stop.
Buf TurretMotor() {
  Buf b(At(0.395));
  Noise n(13);
  // Speed of the motor over its run: up in 0.08 s, down over the last 0.1 s.
  auto speed = [](double t) {
    const double up = 1 - std::exp(-t / 0.03), down = std::clamp((0.34 - t) / 0.1, 0.0, 1.0);
    return up * (0.35 + 0.65 * down);
  };
  Tone(
      b, 0, 0.34, [&](double t) { return 70 + 110 * speed(t); },
      [&](double t) {
        return 0.5 * Gate(t, 0, 0.34, 0.01) * (0.3 + 0.7 * speed(t)) *
               (0.8 + 0.2 * std::sin(2 * kPi * 31 * t));
      },
      {0.6, 0.6, 0.5, 0.4, 0.3, 0.22, 0.15});
  Tone(
      b, 0, 0.34, [&](double t) { return 500 + 700 * speed(t); },
      [&](double t) { return 0.12 * Gate(t, 0, 0.34, 0.01) * speed(t); }, {1.0});
  Hiss(
      b, 0, 0.34, n, [](Biquad& f, double) { f.BandPass(2200, 2.0); },
      [&](double t) { return 0.2 * Gate(t, 0, 0.34, 0.01) * speed(t); });
  Click(b, 0.335, 0.4, 1500, 0.004, n);
  Thump(b, 0.335, 160, 110, 0.3, 0.015);
  return b;
}

// The low shell's gun: a hard, high crack, the bark of the muzzle and a short echo.
Buf FiloShot() {
  Buf b(At(0.37));
  Noise n(14);
  Click(b, 0, 1.0, 3000, 0.004, n);
  Hiss(
      b, 0, 0.12, n, [](Biquad& f, double) { f.HighPass(900, 0.7); },
      [](double t) { return 1.0 * Strike(t, 0.0005, 0.016); });
  Hiss(
      b, 0, 0.3, n, [](Biquad& f, double t) { f.BandPass(900 - 1200 * t, 0.8); },
      [](double t) { return 1.3 * Strike(t, 0.002, 0.05); });
  Mode(b, 0, 880, 0.4, 0.02, 0.15);
  Thump(b, 0, 190, 110, 0.5, 0.03);
  Hiss(
      b, 0.03, 0.33, n, [](Biquad& f, double t) { f.BandPass(1400 - 2500 * t, 0.9); },
      [](double t) { return 0.6 * Strike(t, 0.01, 0.13); });
  return b;
}

// The mortar: a deep boom from the tube, whose punch sits above the bass so that it
// carries, and the rush of the shell leaving.
Buf FireShot() {
  Buf b(At(0.33));
  Noise n(15);
  Thump(b, 0, 220, 95, 0.8, 0.07);
  Mode(b, 0, 310, 0.45, 0.06, 0.3);
  Mode(b, 0, 520, 0.25, 0.04, 0.3);
  Hiss(
      b, 0, 0.32, n, [](Biquad& f, double t) { f.BandPass(350 + 1400 * std::exp(-t / 0.04), 0.7); },
      [](double t) { return 2.0 * Strike(t, 0.002, 0.14); });
  Hiss(
      b, 0.02, 0.3, n, [](Biquad& f, double t) { f.BandPass(2500 - 4000 * t, 1.2); },
      [](double t) { return 0.35 * Gate(t, 0, 0.28, 0.05) * std::exp(-t / 0.12); });
  return b;
}

// A mine pushed into the ground: a scrape, earth settling, and its arming clicks and beep.
Buf MineLaid() {
  Buf b(At(0.345));
  Noise n(16);
  Hiss(
      b, 0, 0.16, n, [](Biquad& f, double t) { f.BandPass(700 + 900 * t, 1.0); },
      [](double t) { return 0.8 * Gate(t, 0, 0.16, 0.03); });
  Thump(b, 0.12, 110, 60, 0.7, 0.03);
  Click(b, 0.2, 0.8, 3000, 0.002, n);
  Click(b, 0.225, 0.8, 3000, 0.002, n);
  Tone(
      b, 0.25, 0.06, [](double) { return 1320.0; },
      [](double t) { return 0.5 * Gate(t, 0, 0.06, 0.008); }, {1.0, 0.15});
  return b;
}

// Barbed wire unrolled off its drum, ratcheting, then the block set down.
Buf BlockLaid() {
  Buf b(At(0.355));
  Noise n(17);
  for (double t = 0; t < 0.2; t += 0.022) Click(b, t, 0.7, 2600, 0.0025, n);
  Hiss(
      b, 0, 0.2, n, [](Biquad& f, double) { f.BandPass(1800, 1.5); },
      [](double t) { return 0.25 * Gate(t, 0, 0.2, 0.02); });
  Thump(b, 0.22, 130, 70, 1.0, 0.04);
  Crackle(b, 0.22, 0.3, 80, 0.3, 3000, n);
  return b;
}

// Dropped into water: a splash, then bubbles coming up as it sinks.
Buf Sinks() {
  Buf b(At(0.36));
  Noise n(18);
  Hiss(
      b, 0, 0.16, n, [](Biquad& f, double t) { f.BandPass(1800 - 4000 * t, 0.8); },
      [](double t) { return 1.3 * Strike(t, 0.004, 0.04); });
  Thump(b, 0, 90, 60, 0.4, 0.03);
  double amp = 0.6;
  for (double t = 0.07; t < 0.32; t += n.Between(0.025, 0.05)) {
    Bubble(b, t, n.Between(300, 450), n.Between(650, 1100), n.Between(0.015, 0.03), amp);
    amp *= 0.88;
  }
  return b;
}

// The radar: one short ping, dying away fast.
Buf RadarPing() {
  Buf b(At(0.3));
  Tone(
      b, 0, 0.3, [](double t) { return 1240 + 30 * t; },
      [](double t) { return Strike(t, 0.003, 0.05); }, {1.0, 0.08});
  return b;
}

// A low shell glancing off rock: a tick and the whine of the shell going away.
Buf Ricochet() {
  Buf b(At(0.157));
  Noise n(20);
  Click(b, 0, 0.8, 3500, 0.002, n);
  Tone(
      b, 0.004, 0.15, [](double t) { return 1150 + 1250 * std::exp(-t / 0.05); },
      [](double t) { return 0.8 * Strike(t, 0.004, 0.05); }, {1.0, 0.2});
  return b;
}

// The dry click of a gun with nothing to fire: hammer and catch.
Buf EmptyClick() {
  Buf b(At(0.2));
  Noise n(21);
  Click(b, 0, 1.0, 3200, 0.0015, n);
  Mode(b, 0, 2100, 0.3, 0.006, 0.05);
  Click(b, 0.035, 0.55, 2500, 0.0015, n);
  return b;
}

// The farewell: a short falling figure on a soft bell, rising again to close on a C major
// chord that rings out.
Buf Farewell() {
  Buf b(At(3.1));
  auto note = [&b](double at, double freq, double amp, double tau, double length) {
    Tone(
        b, at, length, [freq](double t) { return freq * (1 + 0.003 * std::sin(2 * kPi * 5 * t)); },
        [=](double t) { return amp * Strike(t, 0.006, tau) * Gate(t, 0, length, 0.03); },
        {1.0, 0.45, 0.2, 0.08});
    // The bell's slightly sharp upper partial.
    Mode(b, at, freq * 2.76, 0.08 * amp, tau / 4, length);
  };
  const double c3 = 130.81, g2 = 98.0, f2 = 87.31;
  const double g4 = 392.0, a4 = 440.0, b4 = 493.88, c4 = 261.63, e4 = 329.63;
  const double c5 = 523.25, d5 = 587.33, e5 = 659.25;
  const double beat = 0.2;
  const double melody[][2] = {{0, e5}, {1, d5}, {2, c5}, {3, g4}, {5, a4}, {6, b4}};
  for (const auto& m : melody) note(m[0] * beat, m[1], 0.5, 0.35, 0.6);
  note(0, c3, 0.35, 0.5, 1.0);
  note(3 * beat, g2, 0.35, 0.5, 0.8);
  note(5 * beat, f2, 0.3, 0.5, 0.6);
  // The closing chord.
  const double end = 3.08 - 7 * beat;
  note(7 * beat, c5, 0.55, 0.9, end);
  for (double f : {c4, e4, g4}) note(7 * beat + 0.02, f, 0.3, 0.8, end - 0.02);
  note(7 * beat, c3, 0.4, 0.9, end);
  return b;
}

struct Recipe {
  int effect;  // 0: the closing sample
  const char* tag;
  const char* what;
  Buf (*build)();
  int heard;          // samples of the record the game can ever play
  Dynamics dynamics;  // how far it is pressed towards its peak
  double level;       // peak, as a share of the loudest
};

// Bumps are mixed 800 bytes into the turn's buffer, everything else from its start.
constexpr int kAfterBump = kTurnBytes - 800;

// How far the loud sounds are pressed. The shots and the blast lose about 8 dB of their crest
// factor; their bass is pressed apart from the rest, the first 4 ms pass through, and the
// shots' lift is let go over their last 80 ms so they fade out. The blast's rumble stays up
// to its end, its decay keeping only part of the fall the roar itself has.
constexpr Dynamics kAsBuilt{};
constexpr Dynamics kBlast{
    .amount = 0.6, .crossover = 250, .front = 0.004, .limit = 2, .drive = 1.5};
constexpr Dynamics kGunCrack{
    .amount = 0.5, .crossover = 250, .front = 0.004, .limit = 2, .drive = 1.2, .tail = 0.08};
constexpr Dynamics kMortarBoom{
    .amount = 0.6, .crossover = 250, .front = 0.004, .limit = 4, .drive = 1.2, .tail = 0.08};
constexpr Dynamics kKnock{.amount = 0.2};  // a bump's knock, a touch fuller
constexpr Dynamics kPing{.limit = 3};      // the radar's first ring held a little

// The weapons and the blast come first, pressed and at the full peak; the sounds of driving
// and of the radar sit under them.
const Recipe kRecipes[] = {
    {3, "branch", "twigs crunching under the tracks, leaves rustling", Branch, kTurnBytes, kAsBuilt,
     0.8},
    {4, "water", "the engine wading: a low beat, water slapping, bubbles", Water, kTurnBytes,
     kAsBuilt, 0.7},
    {7, "bump-rock", "a dull knock of steel on stone, with grit", BumpRock, kAfterBump, kKnock,
     0.9},
    {8, "bump-barrel", "a hollow ringing bong of an empty drum", BumpBarrel, kAfterBump, kAsBuilt,
     0.7},
    {9, "bump-block", "a twang of barbed wire and its rattle", BumpBlock, kAfterBump, kAsBuilt,
     0.8},
    {10, "bump-tank", "a heavy metal clank and its rebound", BumpTank, kAfterBump, kKnock, 0.9},
    {11, "tree", "a trunk cracking, splintering, creaking over and landing", Tree, kTurnBytes,
     kAsBuilt, 0.7},
    {12, "explosion", "a sharp blast front, a rolling roar that darkens, debris", Explosion,
     kTurnBytes, kBlast, 1},
    {13, "turret", "the turret motor spinning up, its gears, spinning down to the stop",
     TurretMotor, kTurnBytes, kAsBuilt, 0.45},
    {14, "filo-shot", "a hard high gun crack, the muzzle's bark, a short echo", FiloShot,
     kTurnBytes, kGunCrack, 1},
    {15, "fire-shot", "a deep mortar boom and the rush of the shell", FireShot, kTurnBytes,
     kMortarBoom, 1},
    {16, "mine-laid", "a scrape into the ground, two arming clicks, a beep", MineLaid, kTurnBytes,
     kAsBuilt, 0.8},
    {17, "block-laid", "wire ratcheting off its drum, the block thudding down", BlockLaid,
     kTurnBytes, kAsBuilt, 0.85},
    {18, "sinks", "a splash, then bubbles rising as it sinks", Sinks, kTurnBytes, kAsBuilt, 0.8},
    {19, "radar", "a short sonar ping", RadarPing, kTurnBytes, kPing, 0.95},
    {20, "ricochet", "a tick and the falling whine of a ricochet", Ricochet, kTurnBytes, kAsBuilt,
     0.6},
    {21, "empty-click", "the dry click of hammer and catch", EmptyClick, kTurnBytes, kAsBuilt, 0.9},
    {0, "farewell", "a bell-like farewell figure closing on a ringing C major chord", Farewell,
     static_cast<int>(kClosingSampleLength), kAsBuilt, 1},
};

// The 50-byte header: a tag, the rate, the data length and the name; the game skips it.
void PutHeader(uint8_t* h, const SoundRecord& r) {
  std::memset(h, 0, kSampleHeader);
  std::memcpy(h, "KVSND", 5);
  const uint32_t rate = 10375, length = static_cast<uint32_t>(r.data.size());
  for (int k = 0; k < 4; ++k) {
    h[6 + k] = static_cast<uint8_t>(rate >> (8 * k));
    h[10 + k] = static_cast<uint8_t>(length >> (8 * k));
  }
  std::memcpy(h + 14, r.name.data(), std::min<size_t>(r.name.size(), kSampleHeader - 15));
}

}  // namespace

const std::vector<SoundRecord>& SoundRecords() {
  static const std::vector<SoundRecord> records = [] {
    std::map<std::string, const Recipe*> byName;
    for (const Recipe& r : kRecipes) {
      byName[r.effect ? "effect " + std::to_string(r.effect) : "closing sample"] = &r;
    }
    std::vector<SoundRecord> out;
    for (const Region& region : SampleRegions()) {
      auto it = byName.find(region.name);
      if (it == byName.end()) throw std::runtime_error("no sound for " + region.name);
      const Recipe& recipe = *it->second;
      SoundRecord r;
      r.name = region.name;
      r.tag = recipe.tag;
      r.what = recipe.what;
      r.pos = region.pos;
      r.size = region.size;
      const int size = static_cast<int>(region.size - kSampleHeader);
      r.level = recipe.level;
      r.data =
          Finish(recipe.build(), std::min(recipe.heard, size), size, recipe.dynamics, recipe.level);
      out.push_back(std::move(r));
    }
    return out;
  }();
  return records;
}

void PutSounds(std::vector<uint8_t>& file) {
  for (const SoundRecord& r : SoundRecords()) {
    if (r.pos + r.size > file.size()) throw std::runtime_error("sound past the end of the file");
    PutHeader(file.data() + r.pos, r);
    std::copy(r.data.begin(), r.data.end(), file.begin() + r.pos + kSampleHeader);
  }
}

void WriteSoundReview(const std::string& dir) {
  for (const SoundRecord& r : SoundRecords()) {
    std::string name = r.name;
    std::replace(name.begin(), name.end(), ' ', '-');
    if (name.rfind("effect-", 0) == 0 && name.size() == 8) name.insert(7, "0");
    const std::string path = dir + "/" + name + "-" + r.tag + ".wav";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    // A plain 8-bit mono WAV at the game's rate.
    const uint32_t n = static_cast<uint32_t>(r.data.size()), rate = 10375;
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                     ' ', 16,  0,   0,   0, 1, 0,   1,   0,   0,   0,   0,   0,   0,   0,
                     0,   0,   1,   0,   8, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
    auto le32 = [&h](int at, uint32_t v) {
      for (int k = 0; k < 4; ++k) h[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    le32(4, 36 + n);
    le32(24, rate);
    le32(28, rate);
    le32(40, n);
    const bool ok =
        std::fwrite(h, 1, sizeof h, f) == sizeof h && std::fwrite(r.data.data(), 1, n, f) == n;
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace mkdata
