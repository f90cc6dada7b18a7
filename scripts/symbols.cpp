// The layering check of the built libraries: a function or object of a higher library that a
// lower one uses without including its header (declared by hand, or through a header the
// source check does not see) shows only in the archives. This program reads each library's
// archive with nm, and prints "archive[object]: uses NAME, which LIBRARY defines, ..." for
// every symbol a library leaves undefined that only a library above it defines, and the count
// last. The order is the one of scripts/layertable.h; scripts/check-symbols.sh builds and runs
// this program.
// Usage: symbols BUILD_DIR. Exit status: 0 when the libraries keep their order, 1 when one
// uses a library above it, 2 when no archive is found or nm cannot be run.
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "layertable.h"

namespace fs = std::filesystem;

namespace {

struct Library
{
    std::string name;
    std::string folder;
    int level = 0;
    int rank = 0;
    std::string archive;                                   // from the build folder
    std::set<std::string> strong;                          // defined, not weak
    std::set<std::string> any;                             // defined in any way
    std::vector<std::pair<std::string, std::string>> uses; // object, undefined symbol
};

std::string demangled(const std::string& name)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : name;
}

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Reads one archive through nm's portable output, "archive[object]: name type ...".
bool readArchive(const fs::path& build, Library& lib)
{
    const std::string command = "nm -g -P -A " + shellQuoted((build / lib.archive).string()) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char buffer[8192];
    std::string pending;
    while (fgets(buffer, sizeof buffer, pipe)) {
        pending += buffer;
        if (pending.empty() || pending.back() != '\n')
            continue;
        pending.pop_back();
        const size_t colon = pending.find("]: ");
        if (colon != std::string::npos) {
            const size_t open = pending.rfind('[', colon);
            const std::string object =
                open == std::string::npos ? std::string() : pending.substr(open + 1, colon - open - 1);
            std::istringstream fields(pending.substr(colon + 3));
            std::string name, type;
            fields >> name >> type;
            if (type == "U")
                lib.uses.emplace_back(object, name);
            else if (!type.empty() && type != "w" && type != "v") {
                lib.any.insert(name);
                if (type == "T" || type == "D" || type == "B" || type == "R" || type == "G" || type == "S")
                    lib.strong.insert(name);
            }
        }
        pending.clear();
    }
    return pclose(pipe) == 0;
}

// Whether a stands above b: a layer higher, or later in the same folder.
bool above(const Library& a, const Library& b)
{
    return a.level > b.level || (a.level == b.level && a.rank > b.rank);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: symbols BUILD_DIR\n";
        return 2;
    }
    const fs::path build = argv[1];
    std::vector<Library> libraries;
    for (size_t n = 0; n < layertable::kLayers.size(); ++n) {
        const auto& [folder, names] = layertable::kLayers[n];
        for (size_t r = 0; r < names.size(); ++r) {
            Library lib;
            lib.name = names[r];
            lib.folder = folder;
            lib.level = static_cast<int>(n);
            lib.rank = static_cast<int>(r);
            lib.archive = layertable::archiveFolder(folder, lib.name) + "/lib" + lib.name + ".a";
            std::error_code ec;
            if (!fs::is_regular_file(build / lib.archive, ec))
                continue;
            if (!readArchive(build, lib)) {
                std::cerr << "symbols: nm cannot read " << (build / lib.archive).string() << '\n';
                return 2;
            }
            libraries.push_back(std::move(lib));
        }
    }
    if (libraries.empty()) {
        std::cerr << "symbols: no library of ours is built in " << build.string() << '\n';
        return 2;
    }

    int failures = 0;
    for (const Library& lib : libraries) {
        std::set<std::string> seen;
        for (const auto& [object, name] : lib.uses) {
            if (lib.any.count(name) || !seen.insert(object + '\n' + name).second)
                continue;
            bool atOrBelow = false;
            const Library* owner = nullptr;
            for (const Library& other : libraries) {
                if (&other == &lib || !other.any.count(name))
                    continue;
                if (!above(other, lib))
                    atOrBelow = true;
                else if (other.strong.count(name) && !owner)
                    owner = &other;
            }
            if (atOrBelow || !owner)
                continue;
            std::cout << lib.archive << '[' << object << "]: uses " << demangled(name) << ", which "
                      << owner->name << " defines, a library above " << lib.name << '\n';
            ++failures;
        }
    }
    if (failures != 0) {
        std::cout << failures << " use(s) of a higher library; the order, bottom up:";
        for (const auto& layer : layertable::kLayers)
            std::cout << ' ' << layer.first;
        std::cout << '\n';
        return 1;
    }
    return 0;
}
