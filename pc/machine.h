// The emulated PC the game runs on: memory, ports, BIOS/DOS services and one clock.
// Game code reaches it through pc::TheMachine(); a host (SDL window or headless) drives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/rates.h"

namespace pc {

// Linear addresses of the areas the game touches directly.
inline constexpr uint32_t kBiosData = 0x00400;    // segment 0040h
inline constexpr uint32_t kVram = 0xA0000;        // mode 13h video memory, 64 KiB
inline constexpr uint32_t kTextBuffer = 0xB8000;  // 80 x 25 character/attribute cells
inline constexpr uint32_t kMemorySize = 0x100000;

// BIOS data area offsets (within segment 0040h).
inline constexpr uint16_t kLptBase1 = 0x08, kLptBase2 = 0x0A;
inline constexpr uint16_t kKbdFlags = 0x17;
inline constexpr uint16_t kKbdHead = 0x1A, kKbdTail = 0x1C;
inline constexpr uint16_t kKbdRingStart = 0x1E, kKbdRingEnd = 0x3E;
inline constexpr uint16_t kBiosTicks = 0x6C;

// What the machine has; tests switch parts off.
struct MachineSettings {
  bool vga = true;                    // INT 10h 1A00h answers 8 (VGA colour) or 0 without
  bool mouse = true;                  // INT 33h reset reports a mouse
  bool soundBlaster = true;           // a DSP answers at soundBlasterPort
  uint16_t soundBlasterPort = 0x220;  // the card's base port (jumpered: 220h, 240h, ...)
  bool lpt1 = true;                   // LPT1 at 378h (BIOS data area); LPT2 is never present
  // The sound card's output stage (AC coupling, reconstruction filter) on the DAC levels;
  // off, the rendered audio carries the levels exactly as the ports hold them.
  bool dacOutputStage = true;
  uint32_t freeMemory = 600000;       // largest free heap block
  // Power-on time of the clocks (seconds since the epoch, read as local time); -1 takes the
  // host's time. A fixed value makes the real-time clock follow emulated time from it, so
  // headless runs (and the random draws seeded from the clock) are the same every time.
  int64_t startTime = -1;
  std::string directory = ".";  // the DOS current directory (a host folder)
  // Folders searched, in order, for a file opened for reading that the current directory
  // lacks: where the installed data file and demo files live. Never written to.
  std::vector<std::string> readOnlyDirs;
  // The program the machine runs for, as its lines on standard error name it.
  std::string programName = "korvanta";
};

// 8086 registers for the BIOS interrupt services the game calls by number.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, es = 0;
  bool carry = false;
  uint8_t al() const { return ax & 0xFF; }
  uint8_t ah() const { return ax >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  void setAl(uint8_t v) { ax = (ax & 0xFF00) | v; }
  void setAh(uint8_t v) { ax = (ax & 0x00FF) | (v << 8); }
  void setBl(uint8_t v) { bx = (bx & 0xFF00) | v; }
};

// An interrupt service routine of the game (INT 1Ch). A null handler is the BIOS's own
// do-nothing routine.
using InterruptHandler = void (*)();

// Thrown by Terminate: unwinds the game back to the host, which ends with the code.
struct ProgramHalt {
  int code;
};

// DOS error codes returned as I/O results (0 = success).
enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNoMoreFiles = 18,
  kDosReadFault = 30,
  kDosWriteFault = 29,
};

enum class OpenMode { kRead, kWrite, kReadWrite };
enum class SeekOrigin { kStart = 0, kCurrent = 1, kEnd = 2 };

struct FindResult {
  std::string name;  // 8.3 name in capitals, as a directory search reports it
  uint32_t size = 0;
  // search state
  std::vector<std::string> pending;
};

struct DosDate {
  int year = 1994, month = 1, day = 1;
};
struct DosTime {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Machine;

// What a host provides. Idle is the machine's one wait primitive: the host lets time pass
// (the wall clock, or a jump to the next event), feeds its input and calls AdvanceTo.
class Host {
 public:
  virtual ~Host() = default;
  virtual void Idle(Machine& m) = 0;
};

// Receives rendered audio: interleaved signed 16-bit stereo frames at kAudioRate.
using AudioSink = std::function<void(const int16_t* frames, size_t count)>;

class Machine {
 public:
  explicit Machine(const MachineSettings& settings = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineSettings& Settings() const;

  // --- memory (1 MiB, real-mode linear addresses) ---
  // A pointer into video memory (A0000h..BFFFFh) marks the screen as written: it is good for
  // writing until the next wait.
  uint8_t* Mem(uint32_t linear);
  uint8_t* Ptr(uint16_t segment, uint16_t offset) { return Mem((uint32_t(segment) << 4) + offset); }
  uint8_t Peek8(uint16_t segment, uint16_t offset);
  uint16_t Peek16(uint16_t segment, uint16_t offset);
  void Poke8(uint16_t segment, uint16_t offset, uint8_t value);
  void Poke16(uint16_t segment, uint16_t offset, uint16_t value);
  uint8_t* Vram() { return Mem(kVram); }

  // --- I/O ports ---
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  // --- BIOS and driver services by interrupt number: 10h (video), 33h (mouse) ---
  void Interrupt(uint8_t number, Regs& regs);

  // --- DOS services (INT 21h), typed; each returns an I/O result (0 = ok) ---
  InterruptHandler GetVector(uint8_t number);
  void SetVector(uint8_t number, InterruptHandler handler);
  int DosOpen(std::string_view name, OpenMode mode, uint16_t& handle);
  int DosCreate(std::string_view name, uint16_t& handle);  // create or truncate
  int DosRead(uint16_t handle, void* buffer, uint32_t count, uint32_t& done);
  int DosWrite(uint16_t handle, const void* buffer, uint32_t count, uint32_t& done);
  int DosSeek(uint16_t handle, int32_t offset, SeekOrigin origin, uint32_t& position);
  int DosClose(uint16_t handle);
  int DosDelete(std::string_view name);
  int DosFindFirst(std::string_view pattern, FindResult& result);  // wildcards * and ?
  int DosFindNext(FindResult& result);
  void DosSetCtrlBreak(bool on);
  bool DosCtrlBreak() const;
  uint32_t DosLargestFreeBlock() const;
  void DosSetDate(const DosDate& date);
  void DosSetTime(const DosTime& time);
  DosDate DosGetDate() const;
  DosTime DosGetTime() const;
  [[noreturn]] void Terminate(int code);

  // --- time ---
  uint64_t Now() const;  // emulated PIT input cycles since power-on
  // The game's one wait primitive: call it in every waiting loop whose condition has not
  // come true yet. Delivers due interrupts and host input; advances time.
  void Idle();

  // --- host side ---
  void SetHost(Host* host);
  // A host drives the machine (the game runs), not a command-line tool alone.
  bool HasHost() const;
  void SetAudioSink(AudioSink sink);
  // Moves emulated time forward to `cycle`, delivering every interrupt due on the way in
  // order, and rendering audio up to each of them.
  void AdvanceTo(uint64_t cycle);
  // Time of the next scheduled event after Now(): timer interrupt or retrace edge.
  uint64_t NextEventTime() const;
  // The next event a waiting game can notice: the next timer interrupt, or the next retrace
  // edge when the game has read the retrace bit since the last call. A host that lets time
  // follow the wall clock sleeps until then.
  uint64_t NextWakeTime();
  // Whether video memory, the DAC or the video mode may have changed since the last call:
  // a host need not compare the screen when nothing was written.
  bool TakeVideoWritten();
  // The BIOS keyboard interrupt: a key of set-1 scan code went down (extended = E0h prefix)
  // or up. Keeps the flags byte and stores the keystroke a US-layout BIOS gives.
  void KeyDown(uint8_t scan, bool extended = false);
  void KeyUp(uint8_t scan, bool extended = false);
  // Stores a raw keystroke into the ring (dropped when the ring is full).
  void PushKeystroke(uint8_t character, uint8_t scan);
  // Pointer in screen pixels (320 x 200) and buttons (bit 0 left, bit 1 right).
  void SetPointer(int screenX, int screenY);
  void SetButtons(uint16_t buttons);
  // How often the program has read the position and buttons (INT 33h function 3): a host
  // holds a press until it has been read once.
  uint32_t MouseQueries() const;
  // The window-close request: the first acts as Escape (and "leave" on the main menu),
  // the second ends at once through the forced-exit handler.
  void RequestClose();
  bool CloseRequested() const;
  void ClearCloseRequest();
  void SetForcedExitHandler(std::function<void()> handler);

  // --- video state for hosts ---
  int VideoMode() const;       // 0x13 or 3
  const uint8_t* Dac() const;  // 256 x RGB, 6 bits each
  const uint8_t* TextCells() const;
  const uint8_t* VideoMemory() const;  // the 64 KiB at A0000h, for reading
  bool InRetrace() const;
  // Lines of the text screen without trailing blanks (what a terminal shows at the end).
  std::vector<std::string> TextScreenLines() const;

  // --- test helpers ---
  void SetFreeMemory(uint32_t bytes);
  // Writes to files fail once `bytes` more have been written (-1: never).
  void FailWritesAfter(int64_t bytes);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The machine the game runs on. Set by the host before the game starts.
Machine& TheMachine();
void SetTheMachine(Machine* machine);

}  // namespace pc
