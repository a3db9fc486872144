// The machine: wires the devices to ports, interrupts and the one clock.
#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "pc/audio.h"
#include "pc/dos_clock.h"
#include "pc/dos_files.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"
#include "pc/opl.h"
#include "pc/pit.h"
#include "pc/rtc.h"
#include "pc/sound_blaster.h"
#include "pc/vga.h"

namespace pc {

namespace {

// localtime_r fills the caller's buffer, where localtime would share one static result. The buffer
// starts zeroed, so a failed conversion returns zeros rather than garbage.
std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

std::tm LocalNow() { return LocalTime(std::time(nullptr)); }

constexpr uint16_t kLpt1 = 0x378;
constexpr uint16_t kRetraceStatus = 0x3DA;
constexpr uint16_t kEquipment = 0x10;

}  // namespace

// Members are built in the order they are declared, so memory must stay above vga, keyboard and
// clock, which take it in their constructors, and settings above everything that relies on it. The
// lambdas given to rtc and opl capture this, so an Impl must keep its address for life; holding it
// by unique_ptr ensures that.
struct Machine::Impl {
  explicit Impl(const MachineSettings& s)
      : settings(s),
        vga(memory),
        keyboard(memory),
        mouse(s.mouse),
        files(s.directory, s.readOnlyDirs),
        clock(memory, s.startTime >= 0 ? LocalTime(std::time_t(s.startTime)) : LocalNow()),
        opl([this](uint8_t reg, uint8_t value) { audio.WriteOpl(reg, value); }),
        sb(s.soundBlasterPort) {
    // Zero is a valid start; only a negative value means host time. With a fixed start the clock
    // is computed anew on every read from emulated time, in whole seconds: once now reaches 90 *
    // kPitHz it reads startTime + 90.
    if (s.startTime >= 0) {
      rtc = Rtc(
          [this] { return LocalTime(std::time_t(settings.startTime + int64_t(now / kPitHz))); });
    }
    audio.SetOutputStage(s.dacOutputStage);
    // A base address of 0 in the BIOS data area tells a program that the port is absent.
    memory.SetBda16(kLptBase1, s.lpt1 ? kLpt1 : 0);
    memory.SetBda16(kLptBase2, 0);
    // Equipment word: 80x25 colour display, and the printer count.
    memory.SetBda16(kEquipment, uint16_t(0x0020 | (s.lpt1 ? 0x4000 : 0)));
  }

  // Moves the clock on (never back), rendering audio up to the new instant.
  void MoveTo(uint64_t t) {
    // Callers rely on this check: an interrupt handler may already have carried the time past the
    // target that AdvanceTo was given.
    if (t <= now) return;
    now = t;
    audio.RenderTo(now);
  }

  MachineSettings settings;
  Memory memory;
  Pit pit;
  Vga vga;
  Keyboard keyboard;
  MouseDriver mouse;
  DosFiles files;
  DosClock clock;
  Rtc rtc;
  AudioRenderer audio;
  OplPorts opl;
  SoundBlaster sb;
  uint8_t lptData = 0x80;
  uint8_t lastScan = 0;
  uint8_t picMask = 0;
  uint64_t now = 0;
  // Null stands for the BIOS default, so AdvanceTo tests the entry before calling it.
  InterruptHandler vectors[256] = {};
  // True while AdvanceTo runs its interrupt loop; a nested call then only moves time.
  bool delivering = false;
  bool videoWritten = true;     // anything a host shows may have changed
  bool retraceWatched = false;  // the retrace bit was read since the host last asked
  // Not owned; null means nobody drives the machine and Idle advances time by itself.
  Host* host = nullptr;
  bool ctrlBreak = true;
  bool closeRequested = false, forcedExit = false;
  std::function<void()> forcedExitHandler;
};

Machine::Machine(const MachineSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}
// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares it.
Machine::~Machine() = default;

const MachineSettings& Machine::Settings() const { return impl_->settings; }

// --- memory ---

namespace {
constexpr uint32_t kVideoEnd = 0xC0000;
bool IsVideo(uint32_t linear) { return linear >= kVram && linear < kVideoEnd; }
}  // namespace

// Writes through the returned pointer can't be observed, so handing it out already counts as a
// write, even if the caller only reads. A pointer kept past the next TakeVideoWritten can change
// the screen without the flag being set again.
uint8_t* Machine::Mem(uint32_t linear) {
  if (IsVideo(linear)) impl_->videoWritten = true;
  return impl_->memory.At(linear);
}
// Read-only views for hosts bypass Mem, so looking at the screen doesn't mark it as written.
const uint8_t* Machine::TextCells() const { return impl_->memory.At(kTextBuffer); }
const uint8_t* Machine::VideoMemory() const { return impl_->memory.At(kVram); }
uint8_t Machine::Peek8(uint16_t segment, uint16_t offset) {
  return impl_->memory.Read8(Memory::Linear(segment, offset));
}
uint16_t Machine::Peek16(uint16_t segment, uint16_t offset) {
  return impl_->memory.Read16(segment, offset);
}
void Machine::Poke8(uint16_t segment, uint16_t offset, uint8_t value) {
  if (IsVideo(Memory::Linear(segment, offset))) impl_->videoWritten = true;
  impl_->memory.Write8(Memory::Linear(segment, offset), value);
}
void Machine::Poke16(uint16_t segment, uint16_t offset, uint16_t value) {
  if (IsVideo(Memory::Linear(segment, offset))) impl_->videoWritten = true;
  impl_->memory.Write16(segment, offset, value);
}

// --- ports ---

uint8_t Machine::In(uint16_t port) {
  Impl& m = *impl_;
  // Noted before the VGA gets the port, since its branch returns at once. NextWakeTime uses the
  // flag to decide whether retrace edges matter.
  if (port == kRetraceStatus) m.retraceWatched = true;
  if (m.vga.HandlesPort(port)) return m.vga.In(port, m.now);
  // With the card switched off its ports fall through to the switch, and those not listed there
  // read 0xFF like an empty bus.
  if (m.settings.soundBlaster && m.sb.HandlesPort(port)) return m.sb.In(port);
  switch (port) {
    case 0x21:
      return m.picMask;
    case 0x40:
      return m.pit.ReadData(m.now);
    case 0x60:
      return m.lastScan;
    case 0x71:
      return m.rtc.ReadData();
    case 0x388:
      return m.opl.ReadStatus(m.now);
    case kLpt1:
      if (m.settings.lpt1) return m.lptData;
      break;
    case kLpt1 + 1:
      if (m.settings.lpt1) return 0xDF;  // not busy, selected, no error
      break;
  }
  return 0xFF;  // nothing answers: the bus floats high
}

void Machine::Out(uint16_t port, uint8_t value) {
  Impl& m = *impl_;
  if (m.vga.HandlesPort(port)) {
    // Port writes can change the palette without touching video memory, so each one marks the
    // screen.
    m.videoWritten = true;
    return m.vga.Out(port, value);
  }
  if (m.settings.soundBlaster && m.sb.HandlesPort(port)) {
    m.sb.Out(port, value);
    // The level is passed on after every write to the card, so the renderer needn't know which
    // ports change it.
    m.audio.SetSbLevel(m.sb.Level());
    return;
  }
  switch (port) {
    case 0x21:
      m.picMask = value;
      break;
    case 0x40:
      m.pit.WriteData(value, m.now);
      // The timer's interrupt rate is also the renderer's DAC rate: a period of 1000 input cycles
      // gives kPitHz / 1000. The cast keeps the fraction.
      m.audio.SetDacRate(double(kPitHz) / m.pit.Period());
      break;
    case 0x43:
      m.pit.WriteControl(value, m.now);
      break;
    case 0x70:
      m.rtc.WriteIndex(value);
      break;
    case 0x388:
      m.opl.WriteIndex(value);
      break;
    case 0x389:
      m.opl.WriteData(value, m.now);
      break;
    case kLpt1:
      if (m.settings.lpt1) {
        m.lptData = value;
        m.audio.SetCovoxLevel(value);  // a DAC on the data lines
      }
      break;
  }
}

// --- BIOS and driver services ---

void Machine::Interrupt(uint8_t number, Regs& regs) {
  // Numbers without a case return with the registers untouched.
  switch (number) {
    case 0x10:
      impl_->videoWritten = true;
      impl_->vga.Interrupt(regs, impl_->settings.vga);
      break;
    case 0x33:
      impl_->mouse.Interrupt(regs);
      break;
    default:
      break;
  }
}

// --- DOS ---

InterruptHandler Machine::GetVector(uint8_t number) { return impl_->vectors[number]; }
// A uint8_t index can't leave the 256-entry table, so no range check is needed.
void Machine::SetVector(uint8_t number, InterruptHandler handler) {
  impl_->vectors[number] = handler;
}
int Machine::DosOpen(std::string_view name, OpenMode mode, uint16_t& handle) {
  return impl_->files.Open(name, mode, handle);
}
int Machine::DosCreate(std::string_view name, uint16_t& handle) {
  return impl_->files.Create(name, handle);
}
int Machine::DosRead(uint16_t handle, void* buffer, uint32_t count, uint32_t& done) {
  return impl_->files.Read(handle, buffer, count, done);
}
int Machine::DosWrite(uint16_t handle, const void* buffer, uint32_t count, uint32_t& done) {
  return impl_->files.Write(handle, buffer, count, done);
}
int Machine::DosSeek(uint16_t handle, int32_t offset, SeekOrigin origin, uint32_t& position) {
  return impl_->files.Seek(handle, offset, origin, position);
}
int Machine::DosClose(uint16_t handle) { return impl_->files.Close(handle); }
int Machine::DosDelete(std::string_view name) { return impl_->files.Delete(name); }
int Machine::DosFindFirst(std::string_view pattern, FindResult& result) {
  return impl_->files.FindFirst(pattern, result);
}
int Machine::DosFindNext(FindResult& result) { return impl_->files.FindNext(result); }
void Machine::DosSetCtrlBreak(bool on) { impl_->ctrlBreak = on; }
bool Machine::DosCtrlBreak() const { return impl_->ctrlBreak; }
uint32_t Machine::DosLargestFreeBlock() const { return impl_->settings.freeMemory; }
void Machine::DosSetDate(const DosDate& date) { impl_->clock.SetDate(date); }
void Machine::DosSetTime(const DosTime& time) { impl_->clock.SetTime(time); }
DosDate Machine::DosGetDate() const { return impl_->clock.GetDate(); }
DosTime Machine::DosGetTime() const { return impl_->clock.GetTime(); }

// Leaves by exception, possibly from inside an interrupt handler; AdvanceTo's guard resets the
// delivering flag as the stack unwinds.
void Machine::Terminate(int code) {
  // DOS closes what the program left open; an unfinished save is dropped, not committed.
  impl_->files.DiscardAll();
  impl_->audio.Flush();
  throw ProgramHalt{code};
}

// --- time ---

uint64_t Machine::Now() const { return impl_->now; }

void Machine::Idle() {
  Impl& m = *impl_;
  if (m.forcedExit) {
    // Cleared first, so one request runs the handler once. If the handler returns, Terminate still
    // ends the program.
    m.forcedExit = false;
    if (m.forcedExitHandler) m.forcedExitHandler();
    Terminate(0);
  }
  if (m.host) {
    m.host->Idle(*this);
  } else {
    // Without a host, time jumps straight to the next event, so a waiting loop always makes
    // progress.
    AdvanceTo(NextEventTime());
  }
}

void Machine::SetHost(Host* host) { impl_->host = host; }
bool Machine::HasHost() const { return impl_->host != nullptr; }
void Machine::SetAudioSink(AudioSink sink) { impl_->audio.SetSink(std::move(sink)); }

void Machine::AdvanceTo(uint64_t cycle) {
  Impl& m = *impl_;
  if (m.delivering) {
    // Called from inside an interrupt handler: time passes, but the interrupt line stays
    // busy until the handler returns.
    m.MoveTo(cycle);
    return;
  }
  // Resets the flag on every way out, including a ProgramHalt thrown by a handler; otherwise later
  // calls would deliver no interrupts.
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } busy(m.delivering);
  // With interrupts due at 1000 and 2000, AdvanceTo(2500) stops at both and then goes on to 2500.
  // If the first handler itself advances to 2300, the one due at 2000 is still delivered, but with
  // the time at 2300.
  while (m.pit.NextFire() <= cycle) {
    // Time moves before the handler runs, so audio up to this instant is rendered with the old
    // port values and the handler sees the due time in Now().
    m.MoveTo(m.pit.NextFire());
    // A handler that let time pass may have missed interrupts; like the interrupt
    // controller, we keep one pending and go on from the next due time.
    m.pit.Advance(m.now);
    m.clock.BiosTick();
    // The vector is looked up on each tick, so a handler may replace or remove itself.
    if (InterruptHandler handler = m.vectors[0x1C]) handler();
  }
  m.MoveTo(cycle);
  m.audio.Flush();
}

uint64_t Machine::NextEventTime() const {
  const Impl& m = *impl_;
  return std::min(m.pit.FireAfter(m.now), retrace::NextEdge(m.now));
}

uint64_t Machine::NextWakeTime() {
  Impl& m = *impl_;
  const bool watched = m.retraceWatched;
  // Reading clears the mark: a game that stops polling the retrace bit costs the host no more
  // wake-ups at its edges after this call.
  m.retraceWatched = false;
  return watched ? NextEventTime() : m.pit.FireAfter(m.now);
}

// Read and clear: a second call with no write in between returns false.
bool Machine::TakeVideoWritten() {
  const bool written = impl_->videoWritten;
  impl_->videoWritten = false;
  return written;
}

// --- input ---

void Machine::KeyDown(uint8_t scan, bool extended) {
  impl_->lastScan = scan;
  impl_->keyboard.KeyDown(scan, extended);
}
void Machine::KeyUp(uint8_t scan, bool extended) {
  // Bit 7 marks a release at port 60h: Escape, scan code 01h, reads as 81h when let go.
  impl_->lastScan = scan | 0x80;
  impl_->keyboard.KeyUp(scan, extended);
}
void Machine::PushKeystroke(uint8_t character, uint8_t scan) {
  impl_->keyboard.Push(character, scan);
}
void Machine::SetPointer(int screenX, int screenY) { impl_->mouse.SetPointer(screenX, screenY); }
void Machine::SetButtons(uint16_t buttons) { impl_->mouse.SetButtons(buttons); }
uint32_t Machine::MouseQueries() const { return impl_->mouse.Queries(); }

void Machine::RequestClose() {
  Impl& m = *impl_;
  if (!m.closeRequested) {
    m.closeRequested = true;
    // Escape as character 1Bh with scan code 01h. A full ring drops it, yet closeRequested stays
    // set.
    PushKeystroke(0x1B, 0x01);
  } else {
    // Only noted here; the next Idle acts on it, so the exit unwinds from the game's own wait.
    m.forcedExit = true;
  }
}
bool Machine::CloseRequested() const { return impl_->closeRequested; }
// After this the next request counts as a first one again. A forced exit already noted still goes
// ahead.
void Machine::ClearCloseRequest() { impl_->closeRequested = false; }
void Machine::SetForcedExitHandler(std::function<void()> handler) {
  impl_->forcedExitHandler = std::move(handler);
}

// --- video ---

int Machine::VideoMode() const { return impl_->vga.Mode(); }
const uint8_t* Machine::Dac() const { return impl_->vga.Dac(); }
bool Machine::InRetrace() const {
  // Counts as reading the retrace bit, just like port 3DAh, so a loop polling this is also woken
  // at retrace edges.
  impl_->retraceWatched = true;
  return retrace::Active(impl_->now);
}
std::vector<std::string> Machine::TextScreenLines() const { return impl_->vga.TextLines(); }

void Machine::FailWritesAfter(int64_t bytes) { impl_->files.FailWritesAfter(bytes); }

void Machine::SetFreeMemory(uint32_t bytes) { impl_->settings.freeMemory = bytes; }

// --- the process's machine ---

namespace {
Machine* theMachine = nullptr;
}

Machine& TheMachine() {
  if (!theMachine) {
    std::fputs("korvanta: the emulated PC was used before the host set it up\n", stderr);
    std::abort();
  }
  return *theMachine;
}

// Keeps only the pointer: the caller owns the machine and must keep it alive while the game can
// reach it. Null makes TheMachine abort again.
void SetTheMachine(Machine* machine) { theMachine = machine; }

}  // namespace pc
