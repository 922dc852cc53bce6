// AssetRoots: relative names resolved through the overlay first, then the shipped folder.
#include "platform/content/AssetRoots.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace hewn {

namespace fs = std::filesystem;

// Either root may be empty. An empty overlay means there is none, and the methods below test for
// that before joining a name to it.
AssetRoots::AssetRoots(fs::path shipped, fs::path overlay)
    : shipped_(std::move(shipped)), overlay_(std::move(overlay)) {}

// Judges the text alone and does not look at the disk. `why` is written only when the name is
// refused, and may be null.
bool AssetRoots::validName(std::string_view name, std::string* why) {
    auto bad = [&](const char* w) {
        if (why) *why = w;
        return false;
    };
    if (name.empty()) return bad("is empty");
    // On Windows a backslash separates folders and a colon can follow a drive letter, so both are
    // refused along with a leading slash.
    if (name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find(':') != std::string_view::npos)
        return bad("must be a relative name inside assets/");
    size_t start = 0;
    // The `<=` gives a trailing slash one more round: for "a/" the second part starts at 2, the
    // size, comes out empty and is refused.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        std::string_view part =
            name.substr(start, end == std::string_view::npos ? name.npos : end - start);
        if (part.empty() || part == "." || part == "..")
            return bad("leaves assets/ or has an empty part");
        // Without the cast, UTF-8 bytes above 0x7f would be negative where char is signed, and
        // would be refused as control characters.
        for (char ch : part)
            if (static_cast<unsigned char>(ch) < 0x20) return bad("has a control character");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

fs::path AssetRoots::file(std::string_view rel) const {
    if (!validName(rel)) return {};
    const fs::path name{std::string(rel)};
    std::error_code ec;
    // Joined to an empty overlay, the name would be looked up in the working directory.
    if (!overlay_.empty()) {
        fs::path over = overlay_ / name;
        // A removed file is looked for in the overlay, where it is not.
        if (fs::exists(over, ec) || fs::exists(over.string() + std::string(kRemoved), ec))
            return over;
    }
    return shipped_ / name;
}

// For a removed file, file() gives the overlay path, where nothing stands, so the answer is false
// even though the shipped file exists.
bool AssetRoots::hasFile(std::string_view rel) const {
    const fs::path f = file(rel);
    std::error_code ec;
    return !f.empty() && fs::is_regular_file(f, ec);
}

bool AssetRoots::hasFolder(std::string_view rel) const {
    std::error_code ec;
    if (rel.empty()) return fs::is_directory(shipped_, ec) || fs::is_directory(overlay_, ec);
    if (!validName(rel)) return false;
    const fs::path name{std::string(rel)};
    return fs::is_directory(shipped_ / name, ec) ||
           (!overlay_.empty() && fs::is_directory(overlay_ / name, ec));
}

namespace {

// Adds names relative to `root`, not to `folder`, so the sets from both roots can be compared. A
// missing folder adds nothing.
void collect(const fs::path& root, std::string_view folder, bool recursive,
             std::set<std::string>& out) {
    const fs::path dir = folder.empty() ? root : root / fs::path(std::string(folder));
    std::error_code ec;
    if (root.empty() || !fs::is_directory(dir, ec)) return;
    auto add = [&](const fs::directory_entry& entry) {
        if (entry.is_regular_file(ec))
            out.insert(entry.path().lexically_relative(root).generic_string());
    };
    if (recursive)
        for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) add(entry);
    else
        for (const auto& entry : fs::directory_iterator(dir, ec)) add(entry);
}

}  // namespace

// With a, b and c shipped, and b and c.removed in the overlay, the result is a and b. Comparing as
// paths goes part by part, so "a/b" sorts before "a-b", which plain text order would reverse.
std::vector<std::string> AssetRoots::list(std::string_view folder, bool recursive) const {
    std::set<std::string> shipped, over;
    collect(shipped_, folder, recursive, shipped);
    collect(overlay_, folder, recursive, over);
    std::vector<std::string> names;
    for (const std::string& rel : shipped)
        if (!over.contains(rel) && !over.contains(rel + std::string(kRemoved)))
            names.push_back(rel);
    // A name in both roots was skipped above, so it is listed once, from here.
    for (const std::string& rel : over)
        if (!rel.ends_with(kRemoved)) names.push_back(rel);
    // In path order, as a directory walk sorted by path gives them.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return fs::path(a) < fs::path(b); });
    return names;
}

}  // namespace hewn
