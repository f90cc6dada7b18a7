// The layering check: reads every CMakeLists.txt of the tree and the includes of every source
// file once, then prints each fault as "file:line: what is wrong", and the count last. The
// rules are told in scripts/check-layers.sh, which builds and runs this program.
// Usage: layers ROOT QT_HEADERS. Exit status: 0 when the tree keeps its layers, 1 when
// something breaks them, 2 when ROOT cannot be read.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cmakelists.h"
#include "layertable.h"

using namespace cmakelists;

namespace {

const auto& kLayers = layertable::kLayers;
const auto& kWindowless = layertable::kWindowless;
// The Qt modules the windowless libraries must not use.
const Strings kWindowModules = {"QtGui", "QtWidgets", "QtPrintSupport", "QtSvg", "QtSvgWidgets"};
// The folders of programs: each stands with the highest library it links, above every
// library for anything outside it.
const Strings kProgramFolders = {"bench", "fuzz"};

fs::path gRoot;
fs::path gQtHeaders;
int gFailures = 0;

void fail(const std::string& message)
{
    std::cout << message << '\n';
    ++gFailures;
}

// Whether a file of the tree is there; each path is looked at once.
bool exists(const std::string& rel)
{
    static std::map<std::string, bool> known;
    auto it = known.find(rel);
    if (it != known.end())
        return it->second;
    std::error_code ec;
    return known[rel] = fs::is_regular_file(gRoot / rel, ec);
}

std::string parentOf(const std::string& rel)
{
    const size_t slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The source files directly in a folder of the tree, sorted, as paths from the root.
Strings sourcesIn(const std::string& dir)
{
    Strings out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(gRoot / dir, ec))
        if (e.is_regular_file() && isSource(e.path()))
            out.push_back(dir + "/" + e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// ---- includes, each file read once

struct Include
{
    int line;
    bool quoted;
    std::string target;
};

std::map<std::string, std::vector<Include>> gIncludes;

const std::vector<Include>& includesOf(const std::string& rel)
{
    auto it = gIncludes.find(rel);
    if (it != gIncludes.end())
        return it->second;
    std::vector<Include>& list = gIncludes[rel];
    std::istringstream in(readFile(gRoot / rel));
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        size_t i = text.find_first_not_of(" \t");
        if (i == std::string::npos || text[i] != '#')
            continue;
        i = text.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || text.compare(i, 7, "include") != 0)
            continue;
        i = text.find_first_not_of(" \t", i + 7);
        if (i == std::string::npos || (text[i] != '"' && text[i] != '<'))
            continue;
        const char close = text[i] == '"' ? '"' : '>';
        const size_t end = text.find_first_of("\">", i + 1);
        if (end == std::string::npos || text[end] != close)
            continue;
        list.push_back({line, close == '"', text.substr(i + 1, end - i - 1)});
    }
    return list;
}

Vars gRootVars;
Vars gTestsVars;

CMakeFile readCMake(const std::string& path, const Vars& vars, Vars* varsOut = nullptr)
{
    return readCMakeText(readFile(gRoot / path), parentOf(path).empty() ? "." : parentOf(path), vars,
                         varsOut);
}

// ---- the tables the checks read

std::map<std::string, int> gFolderLevel, gLibraryLevel, gLibraryRank;
std::map<std::string, std::string> gLibraryFolder;
std::map<std::string, std::string> gFileLibrary;
std::set<std::string> gListed;
std::map<std::string, int> gHelperLevel;
std::set<std::string> gHelperWindowed;
std::map<std::string, std::string> gWindowlessTarget, gFileRole, gFileWho, gFileAbove;
std::map<std::string, int> gFileLevel;
std::map<std::string, CMakeFile> gCMake;
Strings gIncludeDirs; // the folders of ours that CMake adds to the include path, the root left out

bool windowless(const std::string& library)
{
    return kWindowless.count(library) != 0;
}

const CMakeFile* cmakeIn(const std::string& folder)
{
    const std::string path = folder + "/CMakeLists.txt";
    auto it = gCMake.find(path);
    if (it != gCMake.end())
        return &it->second;
    if (!exists(path))
        return nullptr;
    const bool underTests = folder.rfind("tests/", 0) == 0;
    return &(gCMake[path] = readCMake(path, underTests ? gTestsVars : gRootVars));
}

// The window module of Qt that a header in angle brackets belongs to, or the empty text.
std::string windowModule(const std::string& header)
{
    static std::map<std::string, std::string> known;
    auto it = known.find(header);
    if (it != known.end())
        return it->second;
    std::string found;
    const std::string top = header.substr(0, header.find('/'));
    for (const std::string& m : kWindowModules) {
        std::error_code ec;
        if (top == m
            || (header.find('/') == std::string::npos && fs::is_regular_file(gQtHeaders / m / header, ec))) {
            found = m;
            break;
        }
    }
    return known[header] = found;
}

bool isWindowLink(const std::string& link)
{
    std::string name;
    if (link.rfind("Qt6::", 0) == 0)
        name = link.substr(5);
    else if (link.rfind("Qt::", 0) == 0)
        name = link.substr(4);
    else
        return false;
    return std::find(kWindowModules.begin(), kWindowModules.end(), "Qt" + name) != kWindowModules.end();
}

bool isRelative(const std::string& target)
{
    return target.rfind("./", 0) == 0 || target.rfind("../", 0) == 0
           || target.find("/./") != std::string::npos || target.find("/../") != std::string::npos;
}

std::string relativeFix(const std::string& file, const std::string& target)
{
    const std::string header = (fs::path(parentOf(file)) / target).lexically_normal().generic_string();
    if (header.rfind("..", 0) != 0 && exists(header))
        return "write \"" + header + "\"";
    return "name the header from the top of the tree";
}

void readLibraries()
{
    for (size_t n = 0; n < kLayers.size(); ++n) {
        const auto& [folder, libraries] = kLayers[n];
        gFolderLevel[folder] = static_cast<int>(n);
        for (size_t r = 0; r < libraries.size(); ++r) {
            gLibraryLevel[libraries[r]] = static_cast<int>(n);
            gLibraryFolder[libraries[r]] = folder;
            gLibraryRank[libraries[r]] = static_cast<int>(r);
        }
    }
    // What the tests share is built on the shell.
    gFolderLevel["support"] = gFolderLevel["shell"];
    gLibraryFolder["velmora_testsupport"] = "tests/support";

    for (const auto& [folder, libraries] : kLayers) {
        const CMakeFile* cm = cmakeIn(folder);
        if (!cm)
            continue;
        for (const auto& [file, library] : cm->librarySources) {
            gFileLibrary[file] = library;
            gListed.insert(file);
        }
        for (const auto& source : cm->executableSources)
            gListed.insert(source.first);
        if (libraries.size() != 1)
            continue;
        for (const std::string& file : sourcesIn(folder))
            gFileLibrary.emplace(file, libraries[0]);
    }
}

// A test helper compiled into velmora_testsupport stands with the shell and has widgets; one
// that is a header alone stands as high as what it includes, and has widgets when it
// includes a window module of Qt, a header of a library with widgets or a helper with them.
void readHelpers()
{
    Strings headers;
    for (const std::string& file : sourcesIn("tests/support")) {
        const std::string ext = fs::path(file).extension().string();
        if (ext == ".c" || ext == ".cc" || ext == ".cpp" || ext == ".cxx")
            continue;
        headers.push_back(file);
        const std::string name = file.substr(6);
        if (exists(fs::path(file).replace_extension(".cpp").generic_string())) {
            gHelperLevel[name] = gFolderLevel["support"];
            gHelperWindowed.insert(name);
            continue;
        }
        int level = 0;
        for (const Include& inc : includesOf(file)) {
            if (!inc.quoted)
                continue;
            const size_t slash = inc.target.find('/');
            if (slash == std::string::npos)
                continue;
            auto it = gFolderLevel.find(inc.target.substr(0, slash));
            if (it != gFolderLevel.end())
                level = std::max(level, it->second);
        }
        gHelperLevel[name] = level;
    }
    for (int pass = 0; pass < 3; ++pass)
        for (const std::string& file : headers) {
            const std::string name = file.substr(6);
            if (gHelperWindowed.count(name))
                continue;
            for (const Include& inc : includesOf(file)) {
                if (!inc.quoted) {
                    if (!windowModule(inc.target).empty())
                        gHelperWindowed.insert(name);
                    continue;
                }
                const std::string target =
                    inc.target.find('/') == std::string::npos ? "tests/support/" + inc.target : inc.target;
                auto lib = gFileLibrary.find(target);
                if ((target.rfind("tests/", 0) == 0 && gHelperWindowed.count(target.substr(6)))
                    || (lib != gFileLibrary.end() && !windowless(lib->second)))
                    gHelperWindowed.insert(name);
            }
        }
}

// A header of dir that a file with a role includes takes that role, the lowest one where
// several files include it.
void inheritRoles(const std::string& dir)
{
    for (int pass = 0; pass < 3; ++pass) {
        Strings holders;
        for (const auto& role : gFileRole)
            if (parentOf(role.first) == dir)
                holders.push_back(role.first);
        for (const std::string& file : holders)
            for (const Include& inc : includesOf(file)) {
                if (!inc.quoted)
                    continue;
                const std::string target =
                    inc.target.find('/') == std::string::npos ? dir + "/" + inc.target : inc.target;
                if (parentOf(target) != dir || !exists(target))
                    continue;
                if (!gFileRole.count(target) || gFileLevel[target] > gFileLevel[file]) {
                    gFileRole[target] = gFileRole[file];
                    gFileWho[target] = gFileWho[file];
                    gFileLevel[target] = gFileLevel[file];
                    gFileAbove[target] = gFileAbove[file];
                }
            }
    }
}

// What must stay windowless besides the libraries: a test of a windowless library (every
// test of a folder of windowless libraries, and a test whose LIBS name such a library first),
// and a benchmark or fuzzer whose highest library is one. The files of such a test or program
// take its library as their own, and with it its layer; a benchmark's or fuzzer's files stand
// with the highest library it links.
void readRoles()
{
    for (const std::string& library : kWindowless)
        gWindowlessTarget[library] = library;
    for (size_t n = 0; n < kLayers.size(); ++n) {
        const auto& [folder, libraries] = kLayers[n];
        const CMakeFile* cm = cmakeIn("tests/" + folder);
        if (!cm)
            continue;
        const bool allWindowless = std::all_of(libraries.begin(), libraries.end(), windowless);
        for (const TestCall& t : cm->tests) {
            std::string tested;
            if (!t.libs.empty() && windowless(t.libs[0]))
                tested = t.libs[0];
            else if (allWindowless)
                tested = libraries[0];
            if (tested.empty())
                continue;
            const std::string who = t.name + " (a test of " + tested + ")";
            gWindowlessTarget[t.name] = who;
            for (const std::string& source : t.sources) {
                const std::string file = "tests/" + folder + "/" + source;
                gFileRole[file] = tested;
                gFileWho[file] = who;
                gFileLevel[file] = static_cast<int>(n);
                gFileAbove[file] = "its own";
            }
        }
        inheritRoles("tests/" + folder);
    }
    for (const std::string& dir : kProgramFolders) {
        const CMakeFile* cm = cmakeIn(dir);
        if (!cm)
            continue;
        std::map<std::string, Strings> programLinks;
        for (const LinkCall& l : cm->links)
            programLinks[l.target].insert(programLinks[l.target].end(), l.links.begin(), l.links.end());
        for (const auto& [file, program] : cm->executableSources) {
            std::string highest;
            for (const std::string& link : programLinks[program]) {
                if (!gLibraryLevel.count(link))
                    continue;
                if (highest.empty() || gLibraryLevel[link] > gLibraryLevel[highest]
                    || (gLibraryLevel[link] == gLibraryLevel[highest]
                        && gLibraryRank[link] > gLibraryRank[highest]))
                    highest = link;
            }
            gFileWho[file] = program;
            gFileAbove[file] = "the libraries " + program + " links";
            if (highest.empty()) {
                gFileLevel[file] = -1;
                continue;
            }
            gFileRole[file] = highest;
            gFileLevel[file] = gLibraryLevel[highest];
            if (windowless(highest))
                gWindowlessTarget[program] = program;
        }
        inheritRoles(dir);
    }
}

void readIncludeDirs()
{
    for (const auto& entry : gCMake)
        for (const std::string& dir : entry.second.includeDirs)
            if (dir != "." && std::find(gIncludeDirs.begin(), gIncludeDirs.end(), dir) == gIncludeDirs.end())
                gIncludeDirs.push_back(dir);
}

// ---- the checks

struct Owner
{
    std::string library;
    std::string who;
};

Owner ownerOf(const std::string& file)
{
    Owner o;
    auto lib = gFileLibrary.find(file);
    if (lib != gFileLibrary.end())
        o.library = lib->second;
    else if (gFileRole.count(file))
        o.library = gFileRole[file];
    o.who = gFileWho.count(file) ? gFileWho[file] : o.library;
    return o;
}

bool isProgramFolder(const std::string& top)
{
    return std::find(kProgramFolders.begin(), kProgramFolders.end(), top) != kProgramFolders.end();
}

// No header of ours in angle brackets, and no window module of Qt in a windowless library or
// a test or program of one.
void checkAngleIncludes(const std::string& dir)
{
    for (const std::string& file : sourcesIn(dir))
        for (const Include& inc : includesOf(file)) {
            if (inc.quoted)
                continue;
            const std::string& target = inc.target;
            const std::string where = file + ":" + std::to_string(inc.line) + ": ";
            const std::string top = target.substr(0, target.find('/'));
            if (isRelative(target)) {
                fail(where + "includes <" + target + "> by a relative path; " + relativeFix(file, target));
                continue;
            }
            if ((target.find('/') != std::string::npos
                 && (gFolderLevel.count(top) || top == "tests" || isProgramFolder(top)))
                || exists(target)) {
                fail(where + "includes <" + target + ">, a header of ours, in angle brackets");
                continue;
            }
            const Owner o = ownerOf(file);
            if (o.library.empty() || !windowless(o.library))
                continue;
            const std::string module = windowModule(target);
            if (!module.empty())
                fail(where + "includes <" + target + "> of " + module + " in " + o.who
                     + ", which has no window");
        }
}

// The header a quoted include names, from the root, and whether it is found only through a
// folder that CMake adds to the include path.
std::string placeInclude(const std::string& dir, const std::string& written, bool& throughIncludeDir)
{
    throughIncludeDir = false;
    if (written.find('/') == std::string::npos && exists(dir + "/" + written))
        return dir + "/" + written;
    if (exists(written))
        return written;
    for (const std::string& inc : gIncludeDirs)
        if (inc != dir && exists(inc + "/" + written)) {
            throughIncludeDir = true;
            return (fs::path(inc) / written).lexically_normal().generic_string();
        }
    return written;
}

// One quoted include, written in file of dir, checked against the rules of checkIncludes;
// where opens each fault's line.
void checkQuoted(const std::string& dir, int level, const std::string& file, const std::string& written,
                 const std::string& where)
{
    if (isRelative(written)) {
        fail(where + "includes \"" + written + "\" by a relative path; " + relativeFix(file, written));
        return;
    }
    bool throughIncludeDir = false;
    const std::string target = placeInclude(dir, written, throughIncludeDir);
    const std::string top = target.substr(0, target.find('/'));
    const std::string rest =
        target.find('/') == std::string::npos ? target : target.substr(target.find('/') + 1);
    int at = 0;
    if (top == "tests" && gHelperLevel.count(rest)) {
        at = gHelperLevel[rest];
    } else {
        const std::string layerFolder = top == "tests" ? rest.substr(0, rest.find('/')) : top;
        // A benchmark's or fuzzer's helper stands above every library for anything
        // outside its folder.
        if (isProgramFolder(layerFolder) && top != "tests" && dir != layerFolder) {
            at = static_cast<int>(kLayers.size());
        } else if (gFolderLevel.count(layerFolder)) {
            at = gFolderLevel[layerFolder];
        } else {
            return;
        }
    }
    const int own = gFileLevel.count(file) ? gFileLevel[file] : level;
    if (at > own) {
        const std::string above = gFileAbove.count(file) ? gFileAbove[file] : "its own";
        fail(where + "includes \"" + target + "\", a layer above " + above);
        return;
    }
    if (throughIncludeDir) {
        fail(where + "includes \"" + written + "\", which is " + target
             + ", through an include folder a CMakeLists.txt adds; write \"" + target + "\"");
        return;
    }
    const Owner o = ownerOf(file);
    if (o.library.empty())
        return;
    if (top == "tests" && gHelperWindowed.count(rest) && windowless(o.library)) {
        fail(where + "includes \"" + written + "\", a test helper with widgets, in " + o.who
             + ", which has no window");
        return;
    }
    auto lib = gFileLibrary.find(target);
    if (lib == gFileLibrary.end() || lib->second == o.library)
        return;
    const std::string& targetLibrary = lib->second;
    const int targetRank = gLibraryRank.count(targetLibrary) ? gLibraryRank[targetLibrary] : 0;
    const int ownerRank = gLibraryRank.count(o.library) ? gLibraryRank[o.library] : 0;
    if (top == gLibraryFolder[o.library] && targetRank > ownerRank)
        fail(where + "includes \"" + written + "\" of " + targetLibrary + ", which stands above " + o.library
             + " in its folder");
    else if (windowless(o.library) && !windowless(targetLibrary))
        fail(where + "includes \"" + written + "\" of " + targetLibrary + " in " + o.who
             + ", which has no window");
}

// The headers a Designer form names for its custom widgets, each with its line: uic writes
// an include of each into the form's header, and so into every file that includes that.
std::vector<Include> formHeaders(const std::string& form)
{
    std::vector<Include> out;
    std::istringstream in(readFile(gRoot / form));
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        size_t at = 0;
        while ((at = text.find("<header", at)) != std::string::npos) {
            const size_t open = text.find('>', at);
            const size_t close = open == std::string::npos ? open : text.find("</header>", open);
            if (close == std::string::npos)
                break;
            std::string header = text.substr(open + 1, close - open - 1);
            header.erase(0, header.find_first_not_of(" \t"));
            header.erase(header.find_last_not_of(" \t") + 1);
            if (!header.empty())
                out.push_back({line, true, header});
            at = close;
        }
    }
    return out;
}

// The form of forms/ that an include of "ui_name.h" compiles, or the empty text.
std::string formOf(const std::string& written)
{
    const std::string name = written.substr(written.rfind('/') + 1);
    if (name.rfind("ui_", 0) != 0 || name.size() < 6 || name.compare(name.size() - 2, 2, ".h") != 0)
        return std::string();
    const std::string form = "forms/" + name.substr(3, name.size() - 5) + ".ui";
    return exists(form) ? form : std::string();
}

// Every quoted include from dir must lie at level or below (or at the level of the file's
// role); one of the own folder must be of the file's own library or of one listed before it;
// a windowless library's, and its tests' and programs', must be of windowless libraries and
// helpers. No include is relative, and none finds a header of ours through an include folder.
// A compiled form's custom widget headers are includes of the file that includes the form.
void checkIncludes(const std::string& dir, int level)
{
    for (const std::string& file : sourcesIn(dir))
        for (const Include& inc : includesOf(file)) {
            if (!inc.quoted)
                continue;
            checkQuoted(dir, level, file, inc.target, file + ":" + std::to_string(inc.line) + ": ");
            const std::string form = formOf(inc.target);
            if (form.empty())
                continue;
            for (const Include& widget : formHeaders(form))
                checkQuoted(dir, level, file, widget.target,
                            form + ":" + std::to_string(widget.line) + ": a custom widget, through " + file
                                + ":" + std::to_string(inc.line) + ", ");
        }
}

// Every velmora_ library linked in a CMake file lies below level (strict 1, a library's own
// CMakeLists.txt, where a library of the same folder passes too) or at level or below
// (strict 0, tests); strict 2, for benchmarks and fuzzers, which stand with what they link,
// only asks that the library be in the table. Nothing windowless links a window module or a
// library with widgets.
void checkLinks(const std::string& folder, int level, int strict)
{
    const CMakeFile* cm = cmakeIn(folder);
    if (!cm)
        return;
    for (const LinkCall& call : cm->links) {
        const std::string where = cm->path + ":" + std::to_string(call.line) + ": " + call.target + " links ";
        for (const std::string& link : call.links) {
            auto w = gWindowlessTarget.find(call.target);
            if (w != gWindowlessTarget.end()) {
                if (isWindowLink(link)) {
                    fail(where + link + ", but " + w->second + " has no window");
                    continue;
                }
                if (link.rfind("velmora_", 0) == 0 && !windowless(link)) {
                    fail(where + link + ", a library with widgets, but " + w->second + " has no window");
                    continue;
                }
            }
            if (link.rfind("velmora_", 0) != 0)
                continue;
            if (!gLibraryLevel.count(link)) {
                fail(where + link + ", which the layer table of scripts/layers.cpp lacks");
                continue;
            }
            const int at = gLibraryLevel[link];
            if (strict == 2)
                continue;
            if (strict == 1) {
                if (gLibraryFolder[link] == folder && gLibraryRank.count(call.target)) {
                    if (gLibraryRank[link] < gLibraryRank[call.target])
                        continue;
                    fail(where + link + ", which is not below it in its folder");
                    continue;
                }
                // A program of the folder, such as velmora itself, may link its libraries.
                if (gLibraryFolder[link] == folder && link != call.target)
                    continue;
                if (at < level)
                    continue;
                fail(where + link + ", which is not below its own layer");
            } else {
                if (at <= level)
                    continue;
                fail(where + link + ", a layer above its own");
            }
        }
    }
}

// Every source file of a library folder is named in its CMakeLists.txt, so that its library,
// and with it what it may include, is known.
void checkListed(const std::string& folder)
{
    if (!cmakeIn(folder))
        return;
    for (const std::string& file : sourcesIn(folder))
        if (!gListed.count(file))
            fail(file + ":1: is named by no add_library or add_executable of " + folder
                 + "/CMakeLists.txt; list it under the library it belongs to");
}

// No source file in a subfolder of dir, where none of these checks looks.
void checkFlat(const std::string& dir)
{
    Strings found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(gRoot / dir, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it.depth() >= 1 && it->is_regular_file() && isSource(it->path()))
            found.push_back(dir + "/" + fs::relative(it->path(), gRoot / dir).generic_string());
    }
    std::sort(found.begin(), found.end());
    for (const std::string& file : found)
        fail(file + ":1: a source file in a subfolder of " + dir
             + "/, which the layering check does not read; keep it in " + dir + "/ itself");
}

// The source that gives the libraries below the shell's top their one way to the open
// budget, document(), and so reads the main window's member itself.
const std::string kDocumentFace = "shell/mainwindowface.cpp";

// A library below app/ reaches the open budget through document() of
// shell/mainwindowface.h, never through the window's member: no "->document" or
// ".document" that is not a call, outside comments and strings, in its sources.
void checkDocumentMember(const std::string& dir)
{
    for (const std::string& file : sourcesIn(dir)) {
        if (file == kDocumentFace)
            continue;
        std::istringstream in(readFile(gRoot / file));
        std::string text;
        int line = 0;
        bool inBlockComment = false;
        while (std::getline(in, text)) {
            ++line;
            // The code of the line: comments and the insides of strings and characters gone.
            std::string code;
            for (size_t i = 0; i < text.size(); ++i) {
                if (inBlockComment) {
                    if (text.compare(i, 2, "*/") == 0)
                        inBlockComment = false, ++i;
                    continue;
                }
                if (text.compare(i, 2, "//") == 0)
                    break;
                if (text.compare(i, 2, "/*") == 0) {
                    inBlockComment = true;
                    ++i;
                    continue;
                }
                if (text[i] == '"' || text[i] == '\'') {
                    const char quote = text[i];
                    for (++i; i < text.size() && text[i] != quote; ++i)
                        if (text[i] == '\\')
                            ++i;
                    code += ' ';
                    continue;
                }
                code += text[i];
            }
            const auto isName = [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
            };
            for (size_t at = code.find("document"); at != std::string::npos;
                 at = code.find("document", at + 8)) {
                const size_t end = at + 8;
                if (end < code.size() && isName(code[end]))
                    continue;
                size_t before = at;
                while (before > 0 && code[before - 1] == ' ')
                    --before;
                const bool member =
                    (before >= 1 && code[before - 1] == '.' && (before < 2 || code[before - 2] != '.'))
                    || (before >= 2 && code.compare(before - 2, 2, "->") == 0);
                if (!member)
                    continue;
                size_t after = end;
                while (after < code.size() && code[after] == ' ')
                    ++after;
                if (after < code.size() && code[after] == '(')
                    continue;
                fail(file + ":" + std::to_string(line)
                     + ": reads the main window's document member; below app/ the open budget is "
                       "document() of shell/mainwindowface.h (a local of it is named doc)");
            }
        }
    }
}

// Every Qt target a CMake file of the tree names carries its version. The versionless
// Qt::Widgets is whichever Qt the build finds, and hides from the checks above.
void checkQtVersions()
{
    Strings files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(gRoot, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it.depth() == 0 && it->is_directory() && (name.rfind("build", 0) == 0 || name[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && (name == "CMakeLists.txt" || it->path().extension() == ".cmake"))
            files.push_back(fs::relative(it->path(), gRoot).generic_string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        std::istringstream in(readFile(gRoot / file));
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            text = text.substr(0, text.find('#'));
            size_t at = 0;
            while ((at = text.find("Qt::", at)) != std::string::npos) {
                const char before = at > 0 ? text[at - 1] : ' ';
                size_t end = at + 4;
                while (end < text.size()
                       && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                    ++end;
                if (end > at + 4
                    && !(std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == ':'))
                    fail(file + ":" + std::to_string(line) + ": names " + text.substr(at, end - at)
                         + ", Qt's target without its version; write Qt6::"
                         + text.substr(at + 4, end - at - 4));
                at = end;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: layers ROOT QT_HEADERS\n";
        return 2;
    }
    gRoot = argv[1];
    gQtHeaders = argv[2];
    std::error_code ec;
    if (!fs::is_regular_file(gRoot / "CMakeLists.txt", ec)) {
        std::cerr << argv[1] << ": no CMakeLists.txt there\n";
        return 2;
    }
    gCMake["CMakeLists.txt"] = readCMake("CMakeLists.txt", {}, &gRootVars);
    gTestsVars = gRootVars;
    if (exists("tests/CMakeLists.txt"))
        gCMake["tests/CMakeLists.txt"] = readCMake("tests/CMakeLists.txt", gRootVars, &gTestsVars);
    readLibraries();
    readHelpers();
    readRoles();
    // Every CMake file that could add an include folder, read before the includes are placed.
    cmakeIn("tests/support");
    for (const auto& layer : kLayers)
        cmakeIn(layer.first), cmakeIn("tests/" + layer.first);
    for (const std::string& dir : kProgramFolders)
        cmakeIn(dir);
    readIncludeDirs();

    for (size_t n = 0; n < kLayers.size(); ++n) {
        const std::string& folder = kLayers[n].first;
        if (!fs::is_directory(gRoot / folder, ec))
            continue;
        const int level = static_cast<int>(n);
        checkIncludes(folder, level);
        checkAngleIncludes(folder);
        checkListed(folder);
        checkFlat(folder);
        checkLinks(folder, level, 1);
        if (folder != "app")
            checkDocumentMember(folder);
        const std::string tests = "tests/" + folder;
        if (fs::is_directory(gRoot / tests, ec)) {
            checkIncludes(tests, level);
            checkAngleIncludes(tests);
            checkFlat(tests);
            checkLinks(tests, level, 0);
        }
    }
    const int support = gFolderLevel["support"];
    checkIncludes("tests/support", support);
    checkAngleIncludes("tests/support");
    checkFlat("tests/support");
    checkLinks("tests/support", support, 0);
    for (const std::string& dir : kProgramFolders) {
        if (!fs::is_directory(gRoot / dir, ec))
            continue;
        checkIncludes(dir, static_cast<int>(kLayers.size()) - 1);
        checkAngleIncludes(dir);
        checkFlat(dir);
        checkLinks(dir, 0, 2);
    }
    checkQtVersions();

    if (gFailures != 0) {
        std::cout << gFailures << " layering fault(s); the order, bottom up:";
        for (const auto& layer : kLayers)
            std::cout << ' ' << layer.first;
        std::cout << '\n';
        return 1;
    }
    return 0;
}
