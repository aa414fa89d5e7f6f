/*
 * Makes script text from plain values. EscapeForScriptString does the escaping,
 * ScriptStringLiteral puts quotes round its result, and PageCallScript joins such literals behind
 * a checked name. FixedDegrees writes numbers that stand in the script without quotes.
 */
#include "map/script_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace mapview {

namespace {

void AppendHexEscape(std::string* out, unsigned char c)
{
    char buffer[8];
    // Two digits for any byte, so '<' becomes \x3C and a hex digit that follows it in the text is
    // not read as part of the escape.
    std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
    out->append(buffer);
}

bool IsIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

}  // namespace

std::string EscapeForScriptString(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed the UTF-8 bytes from 0x80 up would be negative
        // and pass the test for control characters below 0x20.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<': AppendHexEscape(&out, c); break;
        default:
            if (c < 0x20 || c == 0x7F) {
                AppendHexEscape(&out, c);
            } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                        static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                // U+2028 and U+2029 end a string literal in older engines.
                out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                // Together with the loop's own step this passes all three bytes of the sequence.
                i += 2;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

std::string FixedDegrees(double value)
{
    // The toolkit may switch to the user's locale, and "10,775000" would
    // break the script.
    if (!std::isfinite(value))
        value = 0.0;
    // The largest double has 309 digits before the point; with a sign, the point and six decimals
    // that is 317 characters, so the conversion fits.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string ScriptStringLiteral(const std::string& text)
{
    return "\"" + EscapeForScriptString(text) + "\"";
}

bool IsScriptIdentifier(const std::string& name)
{
    if (name.empty() || !IsIdentifierStart(name[0]))
        return false;
    for (char c : name)
        if (!IsIdentifierStart(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

std::string PageCallScript(const std::string& name, const std::vector<std::string>& args)
{
    // The name goes into the script unescaped, unlike the arguments, so it is checked first.
    if (!IsScriptIdentifier(name))
        return {};
    std::string script = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            script += ", ";
        script += ScriptStringLiteral(args[i]);
    }
    script += ");";
    return script;
}

}  // namespace mapview
