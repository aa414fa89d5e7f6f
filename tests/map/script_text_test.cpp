// Script strings for the page and the calls into it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "map/script_text.h"

namespace {

using mapview::EscapeForScriptString;
using mapview::IsScriptIdentifier;
using mapview::PageCallScript;

struct EscapeCase {
    // A std::string and not a const char*, so that the row with a zero byte keeps its full length
    // of 5.
    std::string in;
    std::string out;
};

TEST(ScriptText, EscapesWhatCouldEndTheStringOrTheElement)
{
    // Escaping the less-than sign alone breaks up both a closing tag and a comment start, so the
    // greater-than sign stays. U+2028 and U+2029 are matched as whole three-byte sequences: the
    // euro sign starts with the same byte E2 and passes unchanged.
    const EscapeCase cases[] = {
        {"C:/Viewer", "C:/Viewer"},
        {"/a b/c-d_e.f~(1)", "/a b/c-d_e.f~(1)"},
        {"", ""},
        {"it's", "it\\'s"},
        {"\"q\"", "\\\"q\\\""},
        {"back\\slash", "back\\\\slash"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"</script>", "\\x3C/script>"},
        {"<!--x-->", "\\x3C!--x-->"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x01\x1F\x7F", "\\x01\\x1F\\x7F"},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029"},
        // Other UTF-8 is kept as it is, also a lone lead byte at the end.
        {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
        {"x\xE2\x80", "x\xE2\x80"},
    };
    for (const EscapeCase& row : cases)
        EXPECT_EQ(EscapeForScriptString(row.in), row.out) << "input: " << row.in;
}

TEST(ScriptText, OnlyPlainIdentifiersAreCallable)
{
    for (const char* name : {"move_pos", "resizeWindow", "_x", "$", "a1"})
        EXPECT_TRUE(IsScriptIdentifier(name)) << name;
    // The name goes into the script outside quotes, where escaping can't help, so it is accepted
    // or refused whole.
    for (const char* name : {"", "1a", "a.b", "a(", "alert(1);x", "a b", "a-b", "\xC3\xA9"})
        EXPECT_FALSE(IsScriptIdentifier(name)) << name;
}

TEST(ScriptText, BuildsTheCallWithQuotedArguments)
{
    EXPECT_EQ(PageCallScript("move_pos", {"10.775000", "106.693333"}), "move_pos(\"10.775000\", \"106.693333\");");
    EXPECT_EQ(PageCallScript("resizeWindow", {"445", "235"}), "resizeWindow(\"445\", \"235\");");
    EXPECT_EQ(PageCallScript("f", {}), "f();");
    // The argument's own quotes are escaped, so alert(1) stays text inside the single string
    // argument.
    EXPECT_EQ(PageCallScript("f", {"\"); alert(1); (\""}), "f(\"\\\"); alert(1); (\\\"\");");
    // A refused name gives an empty script, not a call with the name altered.
    EXPECT_EQ(PageCallScript("alert(1);f", {"x"}), "");
}

}  // namespace
