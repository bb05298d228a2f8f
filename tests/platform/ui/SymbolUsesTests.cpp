// Every symbol name the program's source asks for is one our painter draws: an unknown name draws
// a crossed-out box, which must never reach a user. The names are read from the source where they
// are handed over: `Image::symbol(…)`, `Label`/`ContentUnavailableView`, values given to fields
// and parameters named for a symbol, system image or icon (found from their declarations), and
// what functions so named return.

#include "platform/ui/IconPainter.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace symbol_uses_test {

namespace fs = std::filesystem;
using orvane::platform::ui::IconPainter;

namespace {

// The source without comments; string and character literals kept as they are.
std::string withoutComments(const std::string& s) {
    std::string out;
    std::size_t i = 0, n = s.size();
    while (i < n) {
        char c = s[i];
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < n && s[j] != c) j += s[j] == '\\' ? 2 : 1;
            out.append(s, i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos) i = n;
        } else if (s.compare(i, 2, "/*") == 0) {
            std::size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::size_t skipLiteral(const std::string& s, std::size_t i) {
    char quote = s[i];
    std::size_t j = i + 1;
    while (j < s.size() && s[j] != quote) j += s[j] == '\\' ? 2 : 1;
    return j;
}

// What lies between the bracket at `open` and its partner.
std::string enclosed(const std::string& s, std::size_t open) {
    const char o = s[open], c = o == '(' ? ')' : o == '{' ? '}' : ']';
    int depth = 0;
    for (std::size_t j = open; j < s.size(); ++j) {
        if (s[j] == '"' || s[j] == '\'') j = skipLiteral(s, j);
        else if (s[j] == o) ++depth;
        else if (s[j] == c && --depth == 0) return s.substr(open + 1, j - open - 1);
    }
    return s.substr(open + 1);
}

// The top-level items of a list ("a, f(b, c), {d, e}" → three).
std::vector<std::string> items(const std::string& s) {
    std::vector<std::string> out(1);
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"' || c == '\'') {
            std::size_t j = skipLiteral(s, i);
            out.back().append(s, i, std::min(j + 1, s.size()) - i);
            i = j;
            continue;
        }
        if (c == '(' || c == '[' || c == '{' || c == '<') ++depth;
        if (c == ')' || c == ']' || c == '}' || c == '>') --depth;
        if (c == ',' && depth == 0) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

bool namesASymbol(std::string_view identifier) {
    std::string lower;
    for (char c : identifier) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("symbol") != std::string::npos || lower.find("systemimage") != std::string::npos || lower.find("icon") != std::string::npos;
}

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A string literal that has the form of a symbol name ("leaf", "pin.fill").
bool symbolForm(std::string_view s) {
    if (s.empty() || !std::islower(static_cast<unsigned char>(s.front()))) return false;
    char last = '.';
    for (char c : s) {
        bool ok = std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && last != '.');
        if (!ok) return false;
        last = c;
    }
    return last != '.';
}

std::vector<std::string> symbolLiterals(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') {
            i = skipLiteral(text, i);
        } else if (text[i] == '"') {
            std::size_t end = skipLiteral(text, i);
            std::string literal = text.substr(i + 1, end - i - 1);
            if (symbolForm(literal)) out.push_back(literal);
            i = end;
        }
    }
    return out;
}

// A name (possibly qualified) right before an opening bracket: where it starts, what it is, and
// the bracket. `variable` is set for "Type name{…}" and "Type name(…)".
struct Opening {
    std::string name;
    std::string variable;
    std::size_t bracket = 0;
    bool afterAssignment = false;  // "name = (…" or "name = [](…"
};

std::vector<Opening> openings(const std::string& s) {
    std::vector<Opening> out;
    auto back = [&](std::size_t j) {
        while (j > 0 && std::isspace(static_cast<unsigned char>(s[j - 1]))) --j;
        return j;
    };
    auto wordBefore = [&](std::size_t j) {
        std::size_t end = back(j), start = end;
        while (start > 0 && (identifierChar(s[start - 1]) || (s[start - 1] == ':' && start > 1 && s[start - 2] == ':'))) start -= s[start - 1] == ':' ? 2 : 1;
        return std::pair{start, s.substr(start, end - start)};
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"' || c == '\'') {
            i = skipLiteral(s, i);
            continue;
        }
        if (c != '(' && c != '{') continue;
        std::size_t at = i;
        bool assigned = false;
        // A lambda held in a variable: "name = [captures](…".
        if (c == '(' && back(at) > 0 && s[back(at) - 1] == ']') {
            std::size_t j = back(at) - 1;
            int depth = 0;
            while (j > 0) {
                if (s[j] == ']') ++depth;
                if (s[j] == '[' && --depth == 0) break;
                --j;
            }
            at = j;
            assigned = true;
        }
        std::size_t before = back(at);
        if (before > 0 && s[before - 1] == '=' && (before < 2 || s[before - 2] != '=')) {
            at = before - 1;
            assigned = true;
        }
        auto [start, name] = wordBefore(at);
        if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        Opening o{name, "", i, assigned};
        if (!assigned) {
            auto [typeStart, type] = wordBefore(start);
            if (!type.empty() && type != "return" && type != "else" && type != "case" && type != "new" && !std::isdigit(static_cast<unsigned char>(type[0]))) {
                o.variable = name;
                o.name = type;
            }
        }
        out.push_back(o);
    }
    return out;
}

struct Source {
    fs::path path;
    std::string text;
    std::vector<Opening> openings;
};

std::vector<Source> programSources() {
    std::vector<Source> out;
    fs::path src = fs::weakly_canonical(orvane::test::sourceDirectory() / "../../../src");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        Source source{fs::relative(entry.path(), src), withoutComments(text.str()), {}};
        source.openings = openings(source.text);
        out.push_back(std::move(source));
    }
    return out;
}

// The name a declaration ("const std::string& symbol = {}") gives, and whether it holds text.
std::pair<std::string, bool> declared(const std::string& declaration) {
    std::string d = declaration.substr(0, declaration.find('='));
    d = d.substr(0, d.find('{'));
    std::size_t end = d.size();
    while (end > 0 && !identifierChar(d[end - 1])) --end;
    std::size_t start = end;
    while (start > 0 && identifierChar(d[start - 1])) --start;
    bool text = d.find("string") != std::string::npos || d.find("char") != std::string::npos;
    return {d.substr(start, end - start), text};
}

// Functions (and lambdas held in a variable) with a text parameter named for a symbol, and
// structs with such a field, each with that parameter's or field's position.
std::map<std::string, std::set<std::size_t>> symbolPositions(const std::vector<Source>& sources) {
    std::map<std::string, std::set<std::size_t>> at;
    for (const auto& source : sources) {
        const std::string& s = source.text;
        for (const auto& o : source.openings) {
            if (s[o.bracket] == '(') {
                auto params = items(enclosed(s, o.bracket));
                for (std::size_t i = 0; i < params.size(); ++i) {
                    auto [name, text] = declared(params[i]);
                    if (text && namesASymbol(name) && params[i].find('"') == std::string::npos) at[o.variable.empty() ? o.name : o.variable].insert(i);
                }
                continue;
            }
            // "struct Name {": its fields in order.
            if (o.name != "struct") continue;
            const std::string& structName = o.variable;
            std::string body = enclosed(s, o.bracket);
            std::size_t index = 0;
            int depth = 0;
            std::string member;
            bool function = false;
            for (char c : body) {
                if (c == '(' && depth == 0) function = true;
                if (c == '{' || c == '(') ++depth;
                if (c == '}' || c == ')') --depth;
                if (depth > 0 || c == '}' || c == ')') continue;
                if (c != ';') {
                    member += c;
                    continue;
                }
                std::string decl = member;
                bool isFunction = function;
                member.clear();
                function = false;
                decl.erase(0, decl.find_first_not_of(" \t\n"));
                bool field = !decl.empty() && !isFunction && decl.find("operator") == std::string::npos;
                for (const char* word : {"static", "using", "friend", "enum", "struct", "class", "template", "public", "private"})
                    if (decl.rfind(word, 0) == 0) field = false;
                if (!field) continue;
                auto [name, text] = declared(decl);
                if (text && namesASymbol(name)) at[structName].insert(index);
                ++index;
            }
        }
    }
    return at;
}

// Every symbol name the source asks for, with the files that ask for it.
std::map<std::string, std::set<std::string>> symbolNamesAskedFor() {
    const auto sources = programSources();
    std::map<std::string, std::set<std::string>> names;
    auto take = [&](const std::string& text, const Source& source) {
        for (auto& name : symbolLiterals(text)) names[name].insert(source.path.string());
    };
    const auto positions = symbolPositions(sources);
    const std::set<std::string> taking = {"Image::symbol", "IconPainter::paint", "Label", "ContentUnavailableView"};
    for (const auto& source : sources) {
        const std::string& s = source.text;
        for (const auto& o : source.openings) {
            const std::string& name = o.variable.empty() ? o.name : o.variable;
            // Calls and initialisers of what is named for a symbol, and what such functions return.
            if (taking.count(o.name) || namesASymbol(name)) take(enclosed(s, o.bracket), source);
            if (auto found = positions.find(o.name); found != positions.end() && !o.afterAssignment) {
                auto arguments = items(enclosed(s, o.bracket));
                for (std::size_t index : found->second)
                    if (index < arguments.size()) take(arguments[index], source);
            }
        }
        // Values given to fields named for a symbol: `systemImage = "tree"`, `.symbol = "pin"`.
        for (std::size_t i = s.find('='); i != std::string::npos; i = s.find('=', i + 1)) {
            if ((i + 1 < s.size() && s[i + 1] == '=') || (i > 0 && std::string_view("=!<>+-*/").find(s[i - 1]) != std::string_view::npos)) continue;
            std::size_t end = i;
            while (end > 0 && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
            std::size_t start = end;
            while (start > 0 && identifierChar(s[start - 1])) --start;
            if (start == end || !namesASymbol(std::string_view(s).substr(start, end - start))) continue;
            // The name itself ("pin", a choice of two), not what a call makes of a text (a path).
            std::string value = s.substr(i + 1, s.find_first_of(";,", i + 1) - i - 1);
            if (value.find('(') == std::string::npos) take(value, source);
        }
    }
    return names;
}

} // namespace

TEST(Symbols, EveryNameTheProgramAsksForIsPainted) {
    auto names = symbolNamesAskedFor();
    // The reading finds the names where the program hands them over, in each of its forms.
    for (const char* known : {"exclamationmark.triangle.fill", "sun.max", "cup.and.saucer", "display.2", "pin", "calendar.badge.clock",
                              "arrow.counterclockwise", "leaf.fill", "scope", "folder.badge.plus"})
        EXPECT_TRUE(names.count(known)) << known << " was not found in the source";
    ASSERT_GT(names.size(), 60u);
    for (const auto& [name, files] : names)
        EXPECT_TRUE(IconPainter::has(name)) << "\"" << name << "\" (asked for in " << *files.begin() << ") has no glyph";
}

} // namespace symbol_uses_test
