#include "pc/sound_blaster.h"

namespace pc {

uint8_t SoundBlaster::In(uint16_t port) {
  switch (port - base_) {
    case 0x0A:
      if (!output_.empty()) {
        lastRead_ = output_.front();
        output_.pop_front();
      }
      return lastRead_;
    case 0x0C:
      return 0x7F;  // bit 7 clear: ready for a command or data byte
    case 0x0E:
      return output_.empty() ? 0x7F : 0xFF;  // bit 7: data available
  }
  return 0xFF;
}

void SoundBlaster::Out(uint16_t port, uint8_t value) {
  switch (port - base_) {
    case 0x06:
      if (value & 1) {
        resetting_ = true;
      } else if (resetting_) {
        resetting_ = false;
        output_.assign({0xAA});
        paramsLeft_ = 0;
        speaker_ = false;
        level_ = 128;
      }
      break;
    case 0x0C:
      Command(value);
      break;
  }
}

void SoundBlaster::Command(uint8_t value) {
  if (paramsLeft_ > 0) {
    --paramsLeft_;
    if (command_ == 0x10) level_ = value;
    if (command_ == 0xE0) output_.push_back(uint8_t(~value));
    return;
  }
  command_ = value;
  switch (value) {
    case 0x10:  // direct 8-bit output: the next byte is the level
    case 0x40:  // time constant
    case 0xE0:  // identification: one byte, answered inverted
      paramsLeft_ = 1;
      break;
    case 0x14:  // 8-bit DMA output: length low, high (no DMA on this machine)
    case 0x48:
      paramsLeft_ = 2;
      break;
    case 0xD1:
      speaker_ = true;
      break;
    case 0xD3:
      speaker_ = false;
      break;
    case 0xD8:
      output_.push_back(speaker_ ? 0xFF : 0x00);
      break;
    case 0xE1:  // version 2.01
      output_.push_back(2);
      output_.push_back(1);
      break;
    default:
      break;
  }
}

}  // namespace pc
