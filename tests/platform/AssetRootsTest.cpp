// An overlay folder over the shipped one: its files win, its markers hide, listings see both,
// and no name reaches outside either folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/AssetRoots.h"
#include "support/TestEngine.h"

namespace {

using hewn::AssetRoots;
using hewn::test::TempDir;

// Lays out a shipped folder and an overlay in a temporary folder and checks how names resolve
// across the two. The fixture's files cover a name in both folders, a name in one only, a shipped
// file hidden by a marker, and a file that lies outside both. The first test reads and lists
// through the roots; the second tries names that must not resolve to a file.
struct TwoFolders {
    TempDir dir;
    // Has to stay below dir, whose path it is built from, since members are initialised in order
    // of declaration. The files are written afterwards, in the constructor's body, and lookups
    // must still find them.
    AssetRoots roots{dir.path / "shipped", dir.path / "overlay"};
    TwoFolders() {
        dir.write("shipped/sounds/chop.wav", "shipped chop");
        dir.write("shipped/sounds/win.wav", "shipped win");
        dir.write("shipped/build.json", "shipped build");
        dir.write("overlay/sounds/chop.wav", "edited chop");
        dir.write("overlay/sounds/new.wav", "added");
        dir.write("overlay/sounds/win.wav.removed", "");
        dir.write("secret.json", "outside");
    }
    // Reads the bytes of whichever file the roots pick. A path that can't be opened, such as the
    // empty one given for a refused name, reads as "(none)".
    std::string text(const std::string& rel) const {
        std::ifstream in(roots.file(rel), std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "(none)";
    }
};

TEST(AssetRoots, TheOverlayWinsHidesAndAddsAndListingsSeeTheUnion) {
    TwoFolders f;
    struct Case {
        const char* rel;
        const char* text;
        bool present;
    };
    const Case cases[] = {{"sounds/chop.wav", "edited chop", true},
                          {"sounds/new.wav", "added", true},
                          {"sounds/win.wav", "(none)", false},
                          {"build.json", "shipped build", true},
                          {"sounds/lose.wav", "(none)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        EXPECT_EQ(f.text(c.rel), c.text);
        EXPECT_EQ(f.roots.hasFile(c.rel), c.present);
    }
    // chop.wav is in both folders but is listed once. win.wav is missing because of its marker,
    // and the marker isn't listed either.
    EXPECT_EQ(f.roots.list("sounds"),
              (std::vector<std::string>{"sounds/chop.wav", "sounds/new.wav"}));
    // With true the listing goes down into subfolders, and names stay relative to the root.
    EXPECT_EQ(f.roots.list("", true),
              (std::vector<std::string>{"build.json", "sounds/chop.wav", "sounds/new.wav"}));
    EXPECT_TRUE(f.roots.hasFolder("sounds"));
}

TEST(AssetRoots, NamesThatLeaveTheFoldersFindNothing) {
    TwoFolders f;
    // secret.json does exist one level above each root, so simply joining the first two names to a
    // root would reach a real file.
    for (const char* rel : {"../secret.json", "sounds/../../secret.json", "/etc/passwd",
                            "sounds\\chop.wav", "", "sounds//chop.wav"}) {
        SCOPED_TRACE(rel);
        EXPECT_TRUE(f.roots.file(rel).empty());
        EXPECT_FALSE(f.roots.hasFile(rel));
        // The empty name is let off here, as it can stand for the root folder itself; the others
        // must not be folders.
        EXPECT_FALSE(f.roots.hasFolder(rel) && std::string(rel) != "");
    }
}

}  // namespace
