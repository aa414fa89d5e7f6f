#pragma once
// Text that goes into the map page's script: string literals that cannot end
// early, and the calls the application makes into the loaded page.

#include <string>
#include <vector>

namespace mapview {

// The characters of `text` escaped for the inside of a quoted JavaScript
// string that itself sits in an HTML script element: quotes, backslashes,
// line terminators and other control characters are escaped, and so is
// every '<', so "</script>" or "<!--" cannot end or change the element.
// Everything else (slashes, letters, UTF-8 sequences) stays as it is.
std::string EscapeForScriptString(const std::string& text);

// Six decimals as "%f" prints them, but with a '.' whatever the process
// locale says; a non-number gives 0.000000 (it would otherwise leave an
// undefined name in the page's script).
std::string FixedDegrees(double value);

// `text` as a double-quoted JavaScript string literal.
std::string ScriptStringLiteral(const std::string& text);

// Whether `name` can be called as a global function: a plain identifier.
bool IsScriptIdentifier(const std::string& name);

// The statement that calls the page's global function `name` with the
// arguments as strings, e.g. move_pos("10.775000", "106.693333"); empty when
// the name is not a plain identifier.
std::string PageCallScript(const std::string& name, const std::vector<std::string>& args);

}  // namespace mapview
