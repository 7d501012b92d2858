/*
 * Turns a recorded run into lines of JSON text and reads such text back into a Recording. The
 * writing half goes from the header through the save's entries and records to the inputs, one
 * object per line. The reading half takes the lines in one pass, holds them to that order of
 * header, save and inputs, and stops with a message at the first line that breaks a rule. Both
 * halves spell the keys and number forms on their own, so a change to one needs the same change in
 * the other.
 */
#include "app/Replay.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>

namespace App::Replay {

namespace {

// These names are the JSON keys FormatInput writes, while Read looks for the same words as
// literals of its own. Renaming one here alone makes Read refuse the lines written with it.
const char* InputName(EInput kind)
{
    switch (kind) {
    case EInput::Stick: return "stick";
    case EInput::Drop: return "drop";
    case EInput::Pause: return "pause";
    case EInput::AppPause: return "app_pause";
    case EInput::Size: return "size";
    case EInput::Restart: return "restart";
    case EInput::Checksum: return "sum";
    case EInput::End: return "end";
    }
    return "?";
}

// The stick's floats are read from the line's own text: a detour through double could round them differently.
bool ReadStick(const std::string& line, Input& input)
{
    // The search is in raw text, so a stick line with a space after the colon is refused although
    // it is valid JSON.
    const std::string_view tag = "\"stick\":[";
    const std::size_t at = line.find(tag);
    if (at == std::string::npos)
        return false;
    const char* p = line.data() + at + tag.size();
    const char* end = line.data() + line.size();
    auto x = std::from_chars(p, end, input.x);
    // from_chars stops at the first character outside the number. For [0.5,-0.25] that must be the
    // comma after x and the bracket after y; the checks against end come first so that the look at
    // that character stays inside the line.
    if (x.ec != std::errc() || x.ptr == end || *x.ptr != ',')
        return false;
    auto y = std::from_chars(x.ptr + 1, end, input.y);
    return y.ec == std::errc() && y.ptr != end && *y.ptr == ']';
}

// Takes exactly 16 hex digits, the width FormatInput writes: 255 is "00000000000000ff". Sixteen
// digits fill 64 bits, so the value cannot overflow. On false, sum may already hold a number, as
// "ff" would leave 255 there, and must not be used.
bool ReadSum(const nlohmann::json& value, std::uint64_t& sum)
{
    if (!value.is_string())
        return false;
    const std::string& text = value.get_ref<const std::string&>();
    auto read = std::from_chars(text.data(), text.data() + text.size(), sum, 16);
    return text.size() == 16 && read.ec == std::errc() && read.ptr == text.data() + text.size();
}

} // namespace

// The level comes as finished JSON text and goes in without further quoting, because building that
// text needs memory and the tape also calls this while it handles a crash signal.
std::size_t FormatHeaderLine(const Header& header, std::string_view levelJson, std::int64_t firstFrame, char* out,
                             std::size_t size)
{
    const auto written = fmt::format_to_n(out, size,
                                          "{{\"gravekeeper_replay\":{},\"seed\":{},\"level\":{},\"stress\":{},"
                                          "\"autopilot\":{},\"checksum_every\":{},\"first_frame\":{}}}\n",
                                          kFormatVersion, header.seed, levelJson, header.stress, header.autopilot,
                                          header.checksumEvery, firstFrame);
    // format_to_n cuts the output at size but reports the length the whole line needs: with 1024
    // bytes and a line of 1100 it reports 1100, and the result is 0.
    return written.size <= size ? written.size : 0;
}

std::string EntriesText(const Header& header)
{
    std::string text;
    for (const SaveEntry& entry : header.save.entries) {
        nlohmann::ordered_json line{{"entry", entry.key}};
        if (const int* i = std::get_if<int>(&entry.value))
            line["int"] = *i;
        else if (const float* f = std::get_if<float>(&entry.value))
            line["float"] = *f;
        else
            line["text"] = std::get<std::string>(entry.value);
        text += line.dump() + "\n";
    }
    for (const SavedRecord& record : header.save.records)
        text += nlohmann::ordered_json{{"record", record.name}, {"value", record.value}}.dump() + "\n";
    return text;
}

std::string HeaderText(const Header& header)
{
    const std::string level = nlohmann::json(header.level).dump();
    // The fixed text and the widest numbers take fewer than 200 characters, so 256 beside the
    // level is enough and the line is not refused for its length. A new header field has to fit in
    // what is left.
    std::string first(level.size() + 256, '\0');
    first.resize(FormatHeaderLine(header, level, header.firstFrame, first.data(), first.size()));
    return first + EntriesText(header);
}

std::size_t FormatInput(const Input& input, char (&out)[kMaxLineLength])
{
    const char* name = InputName(input.kind);
    fmt::format_to_n_result<char*> written{};
    switch (input.kind) {
    case EInput::Stick:
        written = fmt::format_to_n(out, kMaxLineLength, "{{\"f\":{},\"{}\":[{},{}]}}\n", input.frame, name, input.x,
                                   input.y);
        break;
    case EInput::Size:
        written = fmt::format_to_n(out, kMaxLineLength, "{{\"f\":{},\"{}\":[{},{}]}}\n", input.frame, name,
                                   static_cast<int>(input.x), static_cast<int>(input.y));
        break;
    case EInput::Restart:
    case EInput::Drop:
        written = fmt::format_to_n(out, kMaxLineLength, "{{\"f\":{},\"{}\":true}}\n", input.frame, name);
        break;
    case EInput::Pause:
    case EInput::AppPause:
        written = fmt::format_to_n(out, kMaxLineLength, "{{\"f\":{},\"{}\":{}}}\n", input.frame, name, input.x != 0);
        break;
    case EInput::End:
        // An end with x 0 holds no checksum and is written as null. Otherwise it takes the
        // checksum's form below, padded with zeros to the 16 digits ReadSum demands.
        if (input.x == 0) {
            written = fmt::format_to_n(out, kMaxLineLength, "{{\"f\":{},\"{}\":null}}\n", input.frame, name);
            break;
        }
        [[fallthrough]];
    case EInput::Checksum:
        written = fmt::format_to_n(out, kMaxLineLength, "{{\"f\":{},\"{}\":\"{:016x}\"}}\n", input.frame, name,
                                   input.sum);
        break;
    }
    // The reported length is the uncut one, so it is held to the buffer's size before a caller
    // writes that many bytes.
    return std::min(written.size, kMaxLineLength);
}

// A Recording that is returned has at least one input, frames that never go back and an end as its
// last input. PrepareReplay takes the first and the last input without a check because of this.
Engine::Result<Recording> Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Engine::Failure{fmt::format("{}: cannot open the replay (does the file exist?)", path.string())};
    Recording recording;
    std::string line;
    int number = 0;
    auto fail = [&](std::string_view what) {
        return Engine::Failure{fmt::format("{}:{}: {}", path.string(), number, what)};
    };
    bool headerRead = false, ended = false;
    std::int64_t lastFrame = 0;
    while (std::getline(in, line)) {
        // Blank lines are skipped but counted, so that the number in a message matches the one in
        // an editor.
        ++number;
        if (line.empty())
            continue;
        // With exceptions off, broken text gives a discarded value, which is no object either; one
        // check refuses both broken JSON and a line such as [1].
        nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
        if (!json.is_object())
            return fail("not a JSON object; every line of a replay is one");
        if (!headerRead) {
            const auto version = json.find("gravekeeper_replay");
            if (version == json.end() || !version->is_number_integer())
                return fail("not a replay of the game: the first line lacks \"gravekeeper_replay\"");
            // The version is judged before the other fields, so a header of another version is
            // refused for that and not for a field it lacks.
            if (*version != kFormatVersion)
                return fail(fmt::format("replay format version {}; this game reads version {} only",
                                        version->dump(), kFormatVersion));
            try {
                Header& h = recording.header;
                h.seed = json.at("seed").get<std::uint64_t>();
                h.level = json.at("level").get<std::string>();
                h.stress = json.at("stress").get<int>();
                h.autopilot = json.at("autopilot").get<bool>();
                h.checksumEvery = json.at("checksum_every").get<std::int64_t>();
                // The one optional field: a header without it counts as a recording from the
                // start.
                h.firstFrame = json.value("first_frame", std::int64_t{0});
            } catch (const nlohmann::json::exception& e) {
                return fail(fmt::format("the header is incomplete: {}", e.what()));
            }
            if (recording.header.checksumEvery <= 0)
                return fail("\"checksum_every\" must be a whole number above 0");
            headerRead = true;
            continue;
        }
        if (ended)
            return fail("a line after \"end\"; the end is the last line");
        if (const auto key = json.find("entry"); key != json.end()) {
            if (!recording.inputs.empty())
                return fail("a save entry after the first input; entries come right after the header");
            SaveEntry entry;
            try {
                entry.key = key->get<std::string>();
                // The key decides the type and not the look of the number, so "float":3 gives a
                // float. With several of these keys on a line, int wins over float and float over
                // text.
                if (json.contains("int"))
                    entry.value = json.at("int").get<int>();
                else if (json.contains("float"))
                    entry.value = json.at("float").get<float>();
                else if (json.contains("text"))
                    entry.value = json.at("text").get<std::string>();
                else
                    return fail(fmt::format("the save entry \"{}\" has no \"int\", \"float\" or \"text\"", entry.key));
            } catch (const nlohmann::json::exception& e) {
                return fail(fmt::format("a save entry that cannot be read: {}", e.what()));
            }
            recording.header.save.entries.push_back(std::move(entry));
            continue;
        }
        if (const auto name = json.find("record"); name != json.end()) {
            if (!recording.inputs.empty())
                return fail("a record after the first input; records come right after the header");
            const auto value = json.find("value");
            if (!name->is_string() || value == json.end() || !value->is_number_integer())
                return fail("a record needs its \"record\" name and a whole number \"value\"");
            recording.header.save.records.push_back({name->get<std::string>(), value->get<std::int64_t>()});
            continue;
        }
        const auto frame = json.find("f");
        if (frame == json.end() || !frame->is_number_integer() || frame->get<std::int64_t>() < 0)
            return fail("an input without its frame \"f\" (a whole number from 0)");
        Input input;
        input.frame = frame->get<std::int64_t>();
        // Equal frames are fine, since several inputs may fall between two steps: 5, 5, 7 passes,
        // 7, 5 fails. BeforeStep relies on this order, as it stops at the first input of a later
        // frame.
        if (input.frame < lastFrame)
            return fail(
                fmt::format("frame {} comes after frame {}; inputs are in frame order", input.frame, lastFrame));
        lastFrame = input.frame;
        bool ok = true;
        if (json.contains("stick")) {
            input.kind = EInput::Stick;
            ok = ReadStick(line, input);
        } else if (json.contains("size")) {
            input.kind = EInput::Size;
            const auto& size = json["size"];
            ok = size.is_array() && size.size() == 2 && size[0].is_number_integer() && size[1].is_number_integer();
            if (ok) {
                // Width and height share the float fields with the stick; whole numbers up to
                // 16,777,216 fit there exactly, and FormatInput turns them back into ints.
                input.x = size[0].get<float>();
                input.y = size[1].get<float>();
            }
        } else if (json.contains("drop")) {
            input.kind = EInput::Drop;
        } else if (json.contains("restart")) {
            input.kind = EInput::Restart;
        } else if (json.contains("pause") || json.contains("app_pause")) {
            input.kind = json.contains("pause") ? EInput::Pause : EInput::AppPause;
            const auto& on = json.contains("pause") ? json["pause"] : json["app_pause"];
            ok = on.is_boolean();
            input.x = ok && on.get<bool>() ? 1.0f : 0.0f;
        } else if (json.contains("sum") || json.contains("end")) {
            input.kind = json.contains("sum") ? EInput::Checksum : EInput::End;
            const auto& sum = json.contains("sum") ? json["sum"] : json["end"];
            // A game that crashed ends its tail without a final checksum.
            const bool none = input.kind == EInput::End && sum.is_null();
            // Null passes for an end alone; a "sum" line must have its digits. x then tells
            // whether the end holds a checksum, which BeforeStep asks before it compares.
            ok = none || ReadSum(sum, input.sum);
            input.x = input.kind == EInput::End && !none ? 1.0f : 0.0f;
            ended = input.kind == EInput::End;
        } else {
            return fail("an input of no known kind (stick, drop, restart, pause, app_pause, size, sum, end)");
        }
        if (!ok)
            return fail(fmt::format("the \"{}\" of this line cannot be read", InputName(input.kind)));
        recording.inputs.push_back(input);
    }
    if (!headerRead) {
        number = 1;
        return fail("the file is empty; a replay starts with its header line");
    }
    // Without this check a file cut off between two lines would pass as a shorter run.
    if (!ended)
        return fail("the replay stops before its \"end\" line (was the game killed while it wrote?)");
    return recording;
}

} // namespace App::Replay
