/*
 * Builds zero-filled memory and moves words as two separate byte accesses, since the halves of a
 * word at offset FFFFh lie 65,535 bytes apart.
 */
#include "pc/memory.h"

namespace pc {

Memory::Memory() : bytes_(new uint8_t[kSize]()) {}

uint16_t Memory::Read16(uint16_t segment, uint16_t offset) {
  return uint16_t(Read8(Linear(segment, offset)) | Read8(Linear(segment, uint16_t(offset + 1)))
                                                       << 8);
}

void Memory::Write16(uint16_t segment, uint16_t offset, uint16_t value) {
  Write8(Linear(segment, offset), uint8_t(value));
  Write8(Linear(segment, uint16_t(offset + 1)), uint8_t(value >> 8));
}

}  // namespace pc
