/*
 * Splits text into runs of plain text and sprite tags. Parse looks for each '<' and lets
 * ParseSpriteTag try to read a tag there through a TagReader; success gives a sprite run and skips
 * the tag's length, while failure keeps the '<' as text. Malformed markup therefore never raises
 * an error and stays visible as written.
 */
#include "engine/window/RichText.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace Engine {

namespace {

class TagReader {
public:
    // Only a view is held, so the characters must outlive the reader. Take and TakeWord leave the
    // position alone when they do not match.
    explicit TagReader(std::string_view text) : text(text) {}

    void SkipSpaces()
    {
        // The cast matters for bytes above 127, as in UTF-8: std::isspace is undefined for a
        // negative char.
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    }
    bool Take(char c)
    {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool TakeWord(std::string_view word)
    {
        if (text.substr(at, word.size()) != word)
            return false;
        at += word.size();
        return true;
    }
    std::string_view Name()
    {
        const std::size_t start = at;
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
            ++at;
        return text.substr(start, at - start);
    }
    std::optional<std::string_view> Value()
    {
        // A quoted value may hold spaces and '>', and fails only when the closing quote is
        // missing. A bare one stops before a space or '>', which is left for the caller, and may
        // be empty.
        if (Take('"')) {
            const std::size_t end = text.find('"', at);
            if (end == std::string_view::npos)
                return std::nullopt;
            std::string_view value = text.substr(at, end - at);
            at = end + 1;
            return value;
        }
        const std::size_t start = at;
        while (at < text.size() && text[at] != '>' && !std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        return text.substr(start, at - start);
    }

    std::string_view text;
    std::size_t at = 0;
};

// The sprite tag that begins text (text starts at '<'), and the length it spans.
std::optional<RichText::Run> ParseSpriteTag(std::string_view text, std::size_t& length)
{
    TagReader reader(text);
    reader.Take('<');
    if (!reader.TakeWord("sprite"))
        return std::nullopt;
    RichText::Run run{true, {}, 0};
    bool named = false;
    if (reader.Take('=')) {
        auto value = reader.Value();
        if (!value)
            return std::nullopt;
        run.text = *value;
        named = true;
    } else if (reader.at < text.size() && !std::isspace(static_cast<unsigned char>(text[reader.at]))) {
        return std::nullopt; // "<spritesheet>" is another tag
    }
    while (true) {
        reader.SkipSpaces();
        if (reader.Take('>'))
            break;
        // At the end of the text the name comes out empty, so an unclosed tag ends the loop here.
        // A space before '=' also turns the tag down.
        const std::string_view attribute = reader.Name();
        if (attribute.empty() || !reader.Take('='))
            return std::nullopt;
        auto value = reader.Value();
        if (!value)
            return std::nullopt;
        // A later name replaces an earlier one, including that of the short form. Attributes other
        // than name and index are read and ignored.
        if (attribute == "name") {
            run.text = *value;
            named = true;
        } else if (attribute == "index") {
            // The whole value has to be a number that fits an int: "3" is taken, while "3x" or an
            // empty value makes the entire tag literal text.
            auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), run.index);
            if (error != std::errc{} || end != value->data() + value->size())
                return std::nullopt;
        }
    }
    if (!named || run.text.empty())
        return std::nullopt;
    length = reader.at;
    return run;
}

} // namespace

std::vector<RichText::Run> RichText::Parse(std::string_view text)
{
    std::vector<Run> runs;
    auto addText = [&](std::string_view piece) {
        if (piece.empty())
            return;
        if (!runs.empty() && !runs.back().sprite)
            runs.back().text += piece;
        else
            runs.push_back(Run{false, std::string(piece), 0});
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('<', at);
        if (open == std::string_view::npos) {
            addText(text.substr(at));
            break;
        }
        addText(text.substr(at, open - at));
        std::size_t length = 0;
        if (auto sprite = ParseSpriteTag(text.substr(open), length)) {
            runs.push_back(std::move(*sprite));
            at = open + length;
        } else {
            // The search goes on right behind this '<', so in "<b<sprite=x>" the text "<b" is kept
            // and the sprite is still found.
            addText("<");
            at = open + 1;
        }
    }
    return runs;
}

} // namespace Engine
