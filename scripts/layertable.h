// The order of our libraries, bottom up, read by both layering checks: the one of the
// sources (scripts/layers.cpp) and the one of the built libraries' symbols
// (scripts/symbols.cpp).
#ifndef LAYERTABLE_H
#define LAYERTABLE_H

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace layertable {

// A folder, then the libraries built in it, again from the bottom up: one may link those of
// its folder listed before it.
inline const std::vector<std::pair<std::string, std::vector<std::string>>> kLayers = {
    {"resources", {"velmora_resources"}},
    {"foundation", {"velmora_foundation", "velmora_widgets"}},
    {"model", {"velmora_model"}},
    {"shell", {"velmora_shell", "velmora_testsupport"}},
    {"panes", {"velmora_panes"}},
    {"ledger", {"velmora_ledger"}},
    {"reports", {"velmora_reportrows", "velmora_reports"}},
    {"templates", {"velmora_templates"}},
    {"import", {"velmora_statements", "velmora_booking", "velmora_import"}},
    {"app", {"velmora_app"}},
};
// The libraries that stay on QtCore, so that tests, benchmarks and the fuzzers link them
// without a window.
inline const std::set<std::string> kWindowless = {"velmora_foundation", "velmora_model", "velmora_reportrows",
                                                  "velmora_statements", "velmora_booking"};

// Where a library's archive lies in a build folder: in the folder of its layer, but for what
// the tests share, which is built in tests/support/.
inline std::string archiveFolder(const std::string& folder, const std::string& library)
{
    return library == "velmora_testsupport" ? std::string("tests/support") : folder;
}

} // namespace layertable

#endif
