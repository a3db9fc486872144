// The data file korvanta.dat: the one loading pattern every screen follows.
#include "base/data_file.h"

#include <cstring>

#include "base/fatal_exit.h"
#include "pc/machine.h"

uint8_t SheetBuffer[kSheetBufferSize];

namespace {
constexpr const char* kDataFileName = "KORVANTA.DAT";
}

namespace {
// Borrowed, not copied: the vector must stay alive while it is set here. While it is non-null,
// reads make no DOS calls.
const std::vector<uint8_t>* dataFileImage = nullptr;
}

void SetDataFileImage(const std::vector<uint8_t>* image) { dataFileImage = image; }

DataFileResult TryReadDataFile(std::initializer_list<DataPiece> pieces) {
  if (dataFileImage) {
    // As the file reads: a region that does not lie whole within it is a short read.
    for (const DataPiece& piece : pieces) {
      // The sum is taken in 64 bits so it cannot wrap: position 0xFFFFFFFF with size 2 gives
      // 0x100000001, not 1. Pieces copied before a failing one keep their new contents.
      if (uint64_t(piece.position) + piece.size > dataFileImage->size()) return kDataReadFailed;
      std::memcpy(piece.destination, dataFileImage->data() + piece.position, piece.size);
    }
    return kDataOk;
  }
  pc::Machine& m = pc::TheMachine();
  uint16_t handle = 0;
  if (m.DosOpen(kDataFileName, pc::OpenMode::kRead, handle) != pc::kDosOk) return kDataOpenFailed;
  bool ok = true;
  for (const DataPiece& piece : pieces) {
    uint32_t position = 0, done = 0;
    // The tests run in order and stop at the first failure, so nothing is read unless the seek
    // landed exactly on the piece.
    if (m.DosSeek(handle, int32_t(piece.position), pc::SeekOrigin::kStart, position) !=
            pc::kDosOk ||
        position != piece.position ||
        m.DosRead(handle, piece.destination, piece.size, done) != pc::kDosOk ||
        done != piece.size) {
      ok = false;
      break;
    }
  }
  // Closed on every path, so a failed read never leaves a handle behind.
  if (m.DosClose(handle) != pc::kDosOk) ok = false;
  return ok ? kDataOk : kDataReadFailed;
}

void ReadDataFile(std::initializer_list<DataPiece> pieces) {
  DataFileResult result = TryReadDataFile(pieces);
  if (result == kDataOpenFailed) {
    FatalExit(result, DataFileProblem("cannot be opened", 0, 0));
  } else if (result != kDataOk) {
    // The message gives the first piece's region, even when a later piece or the close failed.
    const DataPiece& first = *pieces.begin();
    FatalExit(result, DataFileProblem("cannot be read", first.position, first.size));
  }
}

std::string DataFileProblem(std::string_view what, uint32_t position, uint32_t size) {
  std::string line = "korvanta.dat: " + std::string(what);
  // Size 0 means no region to name. With size 768 at 64000 the line ends "(768 bytes at 64000; is
  // it whole?)".
  if (size) {
    line +=
        " (" + std::to_string(size) + " bytes at " + std::to_string(position) + "; is it whole?)";
  } else {
    line +=
        " (looked for in the current folder, beside the program and in the installed "
        "data folder)";
  }
  return line;
}

void ReadDataFile(uint32_t position, void* destination, uint32_t size) {
  // The inner braces make a one-piece list, which selects the list overload.
  ReadDataFile({{position, destination, size}});
}
