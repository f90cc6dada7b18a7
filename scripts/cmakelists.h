// The reading of CMake files for the layering check (scripts/layers.cpp): the calls that
// build, link and add include folders, with set() and list(APPEND) variables put in, the
// words of generator expressions and Qt's ${Qt6<Module>_LIBRARIES} read for the targets they
// name. It is no CMake: it reads what our CMakeLists.txt files write, and what a change to
// them would try to slip past the check.
#ifndef CMAKELISTS_H
#define CMAKELISTS_H

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cmakelists {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

inline const Strings kSourceSuffixes = {".h",   ".hh", ".hpp", ".hxx", ".inc", ".ipp",
                                        ".tpp", ".c",  ".cc",  ".cpp", ".cxx"};

// Whether a file is one of the C++ sources and headers the checks read, by its suffix.
inline bool isSource(const fs::path& p)
{
    const std::string ext = p.extension().string();
    return std::find(kSourceSuffixes.begin(), kSourceSuffixes.end(), ext) != kSourceSuffixes.end();
}

struct Command
{
    std::string name;
    int line;
    Strings args;
};

// The calls of a CMake file, each with the line it starts on and its arguments: quotes taken
// off, comments left out, nested parentheses kept inside the argument they stand in.
inline std::vector<Command> parseCMake(const std::string& text)
{
    std::vector<Command> out;
    size_t i = 0;
    int line = 1;
    const size_t n = text.size();
    auto skipComment = [&]() {
        while (i < n && text[i] != '\n')
            ++i;
    };
    while (i < n) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (c == '#') {
            skipComment();
            continue;
        }
        if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '_')) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
            ++j;
        Command cmd{text.substr(i, j - i), line, {}};
        size_t k = j;
        while (k < n && (text[k] == ' ' || text[k] == '\t'))
            ++k;
        if (k >= n || text[k] != '(') {
            i = j;
            continue;
        }
        i = k + 1;
        int depth = 1;
        std::string arg;
        bool inArg = false;
        auto flush = [&]() {
            if (inArg)
                cmd.args.push_back(arg);
            arg.clear();
            inArg = false;
        };
        while (i < n && depth > 0) {
            const char d = text[i];
            if (d == '\n') {
                ++line;
                flush();
                ++i;
            } else if (d == '#' && !inArg) {
                skipComment();
            } else if (d == '"') {
                ++i;
                inArg = true;
                while (i < n && text[i] != '"') {
                    if (text[i] == '\\' && i + 1 < n)
                        arg += text[i++];
                    if (text[i] == '\n')
                        ++line;
                    arg += text[i++];
                }
                ++i;
            } else if (d == ' ' || d == '\t' || d == '\r') {
                flush();
                ++i;
            } else if (d == '(') {
                ++depth;
                arg += d;
                inArg = true;
                ++i;
            } else if (d == ')') {
                if (--depth > 0) {
                    arg += d;
                    inArg = true;
                }
                ++i;
            } else {
                arg += d;
                inArg = true;
                ++i;
            }
        }
        flush();
        out.push_back(std::move(cmd));
    }
    return out;
}

using Vars = std::map<std::string, Strings>;

inline void splitList(const std::string& s, Strings& out)
{
    size_t start = 0;
    while (start <= s.size()) {
        const size_t semi = s.find(';', start);
        const std::string part =
            s.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        if (!part.empty())
            out.push_back(part);
        if (semi == std::string::npos)
            break;
        start = semi + 1;
    }
}

// An argument with its variables put in: a known variable's values, Qt's
// ${Qt6Widgets_LIBRARIES} as the target Qt6::Widgets, anything else left as written.
inline Strings expand(const std::string& arg, const Vars& vars)
{
    std::string s = arg;
    for (int round = 0; round < 8 && s.find("${") != std::string::npos; ++round) {
        const size_t close = s.find('}');
        const size_t open = s.rfind("${", close);
        if (close == std::string::npos || open == std::string::npos)
            break;
        const std::string name = s.substr(open + 2, close - open - 2);
        std::string value;
        auto it = vars.find(name);
        if (it != vars.end()) {
            for (size_t k = 0; k < it->second.size(); ++k)
                value += (k ? ";" : "") + it->second[k];
        } else if (name.rfind("Qt6", 0) == 0 && name.size() > 14
                   && name.compare(name.size() - 10, 10, "_LIBRARIES") == 0) {
            value = "Qt6::" + name.substr(3, name.size() - 13);
        } else {
            value = "\x01" + name + "\x02"; // unknown: kept, and not expanded again
        }
        s.replace(open, close - open + 1, value);
    }
    std::string restored;
    for (char c : s)
        restored += c == '\x01' ? std::string("${") : c == '\x02' ? std::string("}") : std::string(1, c);
    Strings out;
    splitList(restored, out);
    return out;
}

// The names a link argument can stand for: the argument itself, and inside a generator
// expression ($<$<CONFIG:Debug>:velmora_app>) each word it holds.
inline Strings linkNames(const std::string& arg)
{
    if (arg.find("$<") == std::string::npos)
        return {arg};
    Strings out;
    std::string word;
    for (size_t i = 0; i <= arg.size(); ++i) {
        const char c = i < arg.size() ? arg[i] : ',';
        if (c == '$' || c == '<' || c == '>' || c == ':' || c == ',' || c == ';') {
            if (c == ':' && i + 1 < arg.size() && arg[i + 1] == ':') {
                word += "::";
                ++i;
                continue;
            }
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

struct LinkCall
{
    int line;
    std::string target;
    Strings links;
};

struct TestCall
{
    int line;
    std::string name;
    Strings sources;
    Strings libs;
};

struct CMakeFile
{
    std::string path; // from the root
    std::vector<LinkCall> links;
    std::vector<TestCall> tests;
    std::vector<std::pair<std::string, std::string>> librarySources;    // file, library
    std::vector<std::pair<std::string, std::string>> executableSources; // file, program
    Strings includeDirs;                                                // from the root
};

inline const std::set<std::string> kLinkKeywords = {"PUBLIC",      "PRIVATE",      "INTERFACE",
                                                    "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES",
                                                    "debug",       "optimized",    "general"};

// A folder an include_directories() names, from the root; empty when it lies outside the tree
// or in the build.
inline std::string includeDirOf(std::string dir, const std::string& folder)
{
    if (dir.find("BINARY_DIR}") != std::string::npos || dir.find("$<INSTALL_INTERFACE") != std::string::npos)
        return {};
    for (const char* build : {"$<BUILD_INTERFACE:"}) {
        const size_t at = dir.find(build);
        if (at != std::string::npos) {
            dir = dir.substr(at + std::string(build).size());
            if (!dir.empty() && dir.back() == '>')
                dir.pop_back();
        }
    }
    std::string base = folder;
    for (const char* top : {"${CMAKE_SOURCE_DIR}", "${PROJECT_SOURCE_DIR}", "${velmora_SOURCE_DIR}"})
        if (dir.rfind(top, 0) == 0)
            dir = "." + dir.substr(std::string(top).size()), base = ".";
    for (const char* here : {"${CMAKE_CURRENT_SOURCE_DIR}", "${CMAKE_CURRENT_LIST_DIR}"})
        if (dir.rfind(here, 0) == 0)
            dir = "." + dir.substr(std::string(here).size());
    if (dir.find("${") != std::string::npos || dir.empty() || dir[0] == '/')
        return {};
    fs::path p = (fs::path(base) / dir).lexically_normal();
    std::string rel = p.generic_string();
    while (!rel.empty() && rel.back() == '/')
        rel.pop_back();
    if (rel.rfind("..", 0) == 0)
        return {};
    return rel;
}

// The calls of the CMake file text of folder (from the root, "." for the root itself) that
// the layering check reads, each variable it sets put in, starting from vars; the variables
// at its end go to varsOut.
inline CMakeFile readCMakeText(const std::string& text, const std::string& folder, Vars vars, Vars* varsOut)
{
    CMakeFile f;
    f.path = folder == "." ? "CMakeLists.txt" : folder + "/CMakeLists.txt";
    for (const Command& c : parseCMake(text)) {
        Strings args;
        for (const std::string& a : c.args)
            for (const std::string& e : expand(a, vars))
                args.push_back(e);
        if (args.empty())
            continue;
        if (c.name == "set") {
            vars[args[0]] = Strings(args.begin() + 1, args.end());
        } else if (c.name == "list" && args.size() >= 2 && args[0] == "APPEND") {
            Strings& v = vars[args[1]];
            v.insert(v.end(), args.begin() + 2, args.end());
        } else if (c.name == "target_link_libraries") {
            LinkCall call{c.line, args[0], {}};
            for (size_t k = 1; k < args.size(); ++k)
                for (const std::string& name : linkNames(args[k]))
                    if (!kLinkKeywords.count(name))
                        call.links.push_back(name);
            f.links.push_back(call);
        } else if (c.name == "velmora_add_test") {
            TestCall t{c.line, args[0], {}, {}};
            int part = 0;
            for (size_t k = 1; k < args.size(); ++k) {
                if (args[k] == "SHARES") {
                    ++k;
                    continue;
                }
                if (args[k] == "SOURCES" || args[k] == "LIBS") {
                    part = args[k] == "SOURCES" ? 1 : 2;
                    continue;
                }
                if (part == 1)
                    t.sources.push_back(args[k]);
                if (part == 2)
                    for (const std::string& name : linkNames(args[k]))
                        t.libs.push_back(name);
            }
            f.tests.push_back(t);
            f.links.push_back({c.line, t.name, t.libs});
        } else if (c.name == "add_library" || c.name == "add_executable") {
            auto& into = c.name == "add_library" ? f.librarySources : f.executableSources;
            for (size_t k = 1; k < args.size(); ++k)
                if (isSource(args[k]))
                    into.push_back({folder == "." ? args[k] : folder + "/" + args[k], args[0]});
        } else if (c.name == "include_directories" || c.name == "target_include_directories") {
            for (size_t k = c.name == "include_directories" ? 0 : 1; k < args.size(); ++k) {
                if (kLinkKeywords.count(args[k]) || args[k] == "SYSTEM" || args[k] == "BEFORE"
                    || args[k] == "AFTER")
                    continue;
                const std::string dir = includeDirOf(args[k], folder);
                if (!dir.empty())
                    f.includeDirs.push_back(dir);
            }
        }
    }
    if (varsOut)
        *varsOut = vars;
    return f;
}

} // namespace cmakelists

#endif
