// A trace that cannot be written (a full disk) fails the run with a message; in a window the
// trace is written out every frame, so what came before a crash is on disk.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/debug/Trace.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

std::string traceFileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TraceFullDisk, ATraceCutShortFailsTheRunWithAMessage) {
    hewn::test::TempDir dir;
    const std::string prefs = " --prefs " + (dir.path / "prefs.json").string();
    struct Case {
        const char* name;
        std::string args;
    };
    const Case cases[] = {
        {"headless", "--headless --seconds 2 --trace /dev/full"},
        {"autoplay", "--headless --autoplay --seconds 2 --trace /dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hewn::test::HewnRun r = hewn::test::runHewn(c.args + prefs);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("hewn: the trace could not be written to '/dev/full' (write: "),
                  std::string::npos)
            << r.out;
    }
    // The same run on a disk with room succeeds.
    auto good = dir.path / "trace.jsonl";
    hewn::test::HewnRun r =
        hewn::test::runHewn("--headless --autoplay --seconds 2 --trace " + good.string() + prefs);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(traceFileText(good).find(R"("ev":"exit")"), std::string::npos);
}

TEST(TraceFullDisk, FlushedEachFrameTheLinesOfAFrameAreOnDiskWhenTheNextStarts) {
    hewn::test::TempDir dir;
    auto file = dir.path / "trace.jsonl";
    hewn::Trace trace;
    ASSERT_TRUE(trace.open(file.string()));
    trace.setFlushEachFrame(true);
    trace.setClock(0.1, 1);
    trace.event("one");
    trace.setClock(0.1, 1);  // the same frame: still buffered
    EXPECT_EQ(traceFileText(file), "");
    trace.setClock(0.2, 2);
    EXPECT_EQ(traceFileText(file), "{\"t\":0.1000,\"f\":1,\"ev\":\"one\"}\n");
    EXPECT_TRUE(trace.close());
}

}  // namespace
