// Code files (".cod"): a compiled program stored as bare three-byte records, no header.
// Pure byte-buffer codecs underneath, and the game's routines on the current directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/instructions.h"

// --- byte buffers ---

// The file's bytes for `records`, in order. Nothing else is written.
std::vector<uint8_t> EncodeCodeFile(std::span<const CodeRecord> records);

// Takes records from `bytes` into `area` as the game's reader does: one by one until the end
// of the data, at most 250, anything beyond the 250th ignored. Returns the number of records
// taken, or -1 when the data ends inside a record the reader still had to take.
int DecodeCodeFile(std::span<const uint8_t> bytes, std::span<CodeRecord, kMaxCodeRecords> area);

// --- the game's files ---

// "NAME.cod" for a program name, the name cut to 8 characters.
std::string CodeFileName(std::string_view programName);

// Reads programName + ".cod" into `area` and returns the record count. An empty name or a
// file that cannot be opened gives 0 records, silently; a failure while reading (a partial
// record included) or closing ends the game with FatalExit(6).
int ReadCodeFile(std::string_view programName, std::span<CodeRecord, kMaxCodeRecords> area);

// Creates programName + ".cod" anew and writes `records`; any failure to create, write or
// close ends the game with FatalExit(6).
void WriteCodeFile(std::string_view programName, std::span<const CodeRecord> records);
