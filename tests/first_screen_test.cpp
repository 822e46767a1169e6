// The first screen a page carries is drawn by a program only ravelin holds:
// no document program writes its screen as cells on request, and `ravelin
// view` passes none of ravelin's own variables on to the document.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/pty_run.h"
#include "tests/ravelin_test_support.h"

namespace {

// What a shell command writes to its standard output, then "exit N".
std::string shellRun(const std::string& command) { return commandOutput(command + "; echo \"exit $?\""); }

// The variable older programs drew their first screen for, with a pipe for
// output: a program answers as it does without it (its text, or the
// refusal of a document that allows no text out), never with its cells.
TEST(FirstScreen, NoDocumentProgramDrawsItOnRequest) {
    const std::string dir = scratchDirectory();
    writeFile(dir + "/open.txt", "{header f}Open\nThe text.\n");
    writeFile(dir + "/closed.txt", "{header p}Closed\nThe text.\n");
    for (const char* name : {"open", "closed"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(runRavelin("build " + dir + "/" + name + ".txt -o " + dir + "/" + name).exitCode, 0);
        const std::string program = dir + "/" + name;
        const std::string plain = shellRun(program + " 2>/dev/null </dev/null");
        const std::string asked = shellRun("RAVELIN_FIRST_SCREEN=1 " + program + " 2>/dev/null </dev/null");
        EXPECT_EQ(asked, plain);
        EXPECT_EQ(asked.find("RFS1"), std::string::npos);
    }
    EXPECT_EQ(shellRun(dir + "/closed 2>/dev/null </dev/null"), "exit 1\n");
    std::filesystem::remove_all(dir);
}

// The document `ravelin view` runs gets the reader's environment without
// ravelin's own variables.
TEST(FirstScreen, ViewPassesNoneOfRavelinsOwnVariables) {
    const std::string dir = scratchDirectory();
    writeFile(dir + "/doc.txt", "{header f}Viewed here\nThe text.\n");
    PtyRun view({RAVELIN_BINARY, "view", dir + "/doc.txt"},
                {"RAVELIN_TEMPLATE_DIR=" + dir, "RAVELIN_FIRST_SCREEN=1", "KEPT_FOR_THE_DOCUMENT=yes"});
    ASSERT_TRUE(view.readUntil("The text.")) << view.output;
    // ravelin runs the document in its own place: this process is it now.
    std::string env = readFile("/proc/" + std::to_string(view.pid) + "/environ");
    for (char& c : env)
        if (c == '\0') c = '\n';
    EXPECT_NE(env.find("\nKEPT_FOR_THE_DOCUMENT=yes\n"), std::string::npos) << env;
    EXPECT_EQ(env.find("RAVELIN_TEMPLATE_DIR"), std::string::npos) << env;
    EXPECT_EQ(env.find("RAVELIN_FIRST_SCREEN"), std::string::npos) << env;
    view.type("\x1b");
    const int status = view.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::filesystem::remove_all(dir);
}

} // namespace
