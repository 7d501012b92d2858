#pragma once

#include "engine/core/Result.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace App::Replay {

// The file format: JSON lines, described in the README under "Replays". Version 1.
inline constexpr int kFormatVersion = 1;

// One entry of the save as the game found it at start.
struct SaveEntry {
    std::string key;
    std::variant<int, float, std::string> value;

    bool operator==(const SaveEntry&) const = default;
};

// One of the game's own records (the score, the best score), kept in the save beside the entries.
struct SavedRecord {
    std::string name;
    std::int64_t value = 0;

    bool operator==(const SavedRecord&) const = default;
};

// Everything of the save a game starts from.
struct SaveCopy {
    std::vector<SaveEntry> entries;
    std::vector<SavedRecord> records;

    bool operator==(const SaveCopy&) const = default;
};

struct Header {
    std::uint64_t seed = 1;
    std::string level; // as given on the command line; empty: the default level
    int stress = 0;
    bool autopilot = false;
    std::int64_t checksumEvery = 60;
    // 0 for a recording from the start of its game; later for the tail a ring kept of a long game.
    std::int64_t firstFrame = 0;
    SaveCopy save;
};

enum class EInput : std::uint8_t { Stick, Drop, Pause, AppPause, Size, Restart, Checksum, End };

// One line after the header's. `frame` is the number of steps done when it was consumed (or computed): input
// of frame f is fed in before the step that makes it f + 1.
struct Input {
    std::int64_t frame = 0;
    EInput kind = EInput::Stick;
    // Stick: the deflection; Size: width and height in points; Pause, AppPause: x is 0 or 1; End: x is 1 when
    // it holds a checksum.
    float x = 0, y = 0;
    std::uint64_t sum = 0; // Checksum, End
};

struct Recording {
    Header header;
    std::vector<Input> inputs;
};

// The header's line, then one line per save entry and one per record.
std::string HeaderText(const Header& header);
// The header's first line alone, with the newline and `firstFrame` in place of the header's, into `out`;
// `levelJson` is the level as a JSON string. Returns the length, 0 when it does not fit. Allocates nothing.
std::size_t FormatHeaderLine(const Header& header, std::string_view levelJson, std::int64_t firstFrame, char* out,
                             std::size_t size);
// The lines of the save entries and records.
std::string EntriesText(const Header& header);
// One input as its line, with the newline, into `out`; returns the length. Allocates nothing.
inline constexpr std::size_t kMaxLineLength = 96;
std::size_t FormatInput(const Input& input, char (&out)[kMaxLineLength]);

// Errors name the file and the line, and say what was expected.
Engine::Result<Recording> Read(const std::filesystem::path& path);

} // namespace App::Replay
