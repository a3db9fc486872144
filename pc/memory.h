// The machine's real-mode memory: 1 MiB plus the 64 KiB a segment:offset pair can reach
// beyond it, so that any Ptr(segment, offset) stays inside the array.
#pragma once

#include <cstdint>
#include <memory>

namespace pc {

class Memory {
 public:
  // Everything FFFF:FFFF can address (the first 64 KiB above 1 MiB).
  static constexpr uint32_t kSize = 0x110000;

  Memory();

  // Addresses past the reachable range wrap to the bottom, as the address lines would.
  uint8_t* At(uint32_t linear) {
    return bytes_.get() + (linear < kSize ? linear : linear & 0xFFFFF);
  }
  static uint32_t Linear(uint16_t segment, uint16_t offset) {
    return (uint32_t(segment) << 4) + offset;
  }
  uint8_t Read8(uint32_t linear) { return *At(linear); }
  void Write8(uint32_t linear, uint8_t value) { *At(linear) = value; }
  // Little-endian word inside one segment: offset FFFFh wraps to 0000h for the high byte.
  uint16_t Read16(uint16_t segment, uint16_t offset);
  void Write16(uint16_t segment, uint16_t offset, uint16_t value);
  // BIOS data area helpers (segment 0040h).
  uint8_t Bda8(uint16_t offset) { return Read8(0x400 + offset); }
  uint16_t Bda16(uint16_t offset) { return Read16(0x40, offset); }
  void SetBda8(uint16_t offset, uint8_t value) { Write8(0x400 + offset, value); }
  void SetBda16(uint16_t offset, uint16_t value) { Write16(0x40, offset, value); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
};

}  // namespace pc
