#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Rich text as the HUD draws it: plain text and sprite tags. Both tag forms are understood,
// <sprite name="Corpse"> and <sprite="coins" index=3>; an attribute value may be quoted or bare. Anything
// else in angle brackets, including a sprite tag without a name, stays as literal text.
class RichText {
public:
    struct Run {
        bool sprite = false;
        std::string text; // the text, or the sprite's name
        int index = 0; // the sprite's glyph index, 0 when not given
        friend bool operator==(const Run&, const Run&) = default;
    };

    // Neighbouring text is merged into one run; empty text gives no runs.
    static std::vector<Run> Parse(std::string_view text);
};

} // namespace Engine
