/*
 * Checks how RichText::Parse splits a label's text into runs of plain text and sprites. One table
 * pairs each input with the exact runs expected, so a malformed tag has to come back whole, in one
 * text run with what follows it, instead of being dropped or raising an error.
 */
#include "engine/window/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TextRun = Engine::RichText::Run;

namespace {

TextRun Text(std::string text) { return TextRun{false, std::move(text), 0}; }
// The default index 0 is what a tag without an index attribute has to give.
TextRun Sprite(std::string name, int index = 0) { return TextRun{true, std::move(name), index}; }

} // namespace

TEST(RichText, ParsesSpriteTagsOfBothFormsAndLeavesEverythingElseAsText)
{
    struct Case {
        std::string text;
        std::vector<TextRun> runs;
    };
    // Empty input gives no runs at all, not one empty text run.
    const Case cases[] = {
        {"", {}},
        {"12", {Text("12")}},
        {"<sprite name=\"Corpse\">12", {Sprite("Corpse"), Text("12")}},
        {"<sprite=\"coins\" index=3>1.5k", {Sprite("coins", 3), Text("1.5k")}},
        {"<sprite name=Corpse index=\"2\">", {Sprite("Corpse", 2)}},
        {"a <sprite  name=\"A b\" >x<sprite=\"B\">y", {Text("a "), Sprite("A b"), Text("x"), Sprite("B"), Text("y")}},
        // Not sprite tags: kept as typed.
        {"<b>bold</b>", {Text("<b>bold</b>")}},
        {"<spritesheet name=\"x\">", {Text("<spritesheet name=\"x\">")}},
        {"<sprite index=3>5", {Text("<sprite index=3>5")}},
        {"<sprite name=\"\">5", {Text("<sprite name=\"\">5")}},
        {"<sprite name=\"Corpse\"", {Text("<sprite name=\"Corpse\"")}},
        {"<sprite name=\"Corpse>9", {Text("<sprite name=\"Corpse>9")}},
        {"<sprite=\"coins\" index=x>1", {Text("<sprite=\"coins\" index=x>1")}},
        {"1 < 2", {Text("1 < 2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Engine::RichText::Parse(c.text), c.runs);
    }
}
