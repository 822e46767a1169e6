// The README's commands, run as a reader of it would run them: its example
// source written to notes.txt, then each command of its "Writing" block in
// that folder, the programs that show a screen on a pseudo-terminal, ended
// with Esc.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/ravelin_test_support.h"

namespace {

struct ReadmeExample {
    std::string source;                // the block that starts with {header f}
    std::vector<std::string> commands; // the block of ravelin and ./notes lines after it
};

ReadmeExample readmeExample() {
    std::ifstream in(std::string(DOCUMENTS_DIR) + "/../README.md");
    ReadmeExample e;
    std::string line;
    enum { Before, Source, Between, Commands, Done } at = Before;
    while (at != Done && std::getline(in, line)) {
        const bool code = line.rfind("    ", 0) == 0;
        if (at == Before && line.rfind("    {header f}", 0) == 0) at = Source;
        if (at == Source && !line.empty() && !code) at = Between;
        if (at == Between && code) at = Commands;
        if (at == Commands && !line.empty() && !code) at = Done;
        if (at == Source) e.source += (line.empty() ? "" : line.substr(4)) + "\n";
        if (at == Commands && code) e.commands.push_back(line.substr(4));
    }
    while (e.source.size() > 1 && e.source.substr(e.source.size() - 2) == "\n\n") e.source.pop_back();
    return e;
}

// Whether this build made the template of the target a command names.
bool targetBuilt(const std::string& command) {
    const size_t at = command.find("--target ");
    if (at == std::string::npos) return true;
    const std::string target = command.substr(at + 9, command.find(' ', at + 9) - at - 9);
#ifdef WEB_DIR
    if (target == "web") return true;
#endif
    return std::string("," CROSS_TARGETS ",").find("," + target + ",") != std::string::npos;
}

} // namespace

TEST(Readme, EveryCommandOfTheExampleRunsAsItSays) {
    const ReadmeExample e = readmeExample();
    ASSERT_NE(e.source, "") << "no example source in the README";
    ASSERT_FALSE(e.commands.empty()) << "no commands after the example";
    const std::string dir = scratchDirectory();
    writeFile(dir + "/notes.txt", e.source);
    const std::string ravelin = std::string(PROGRAM_DIR) + "/ravelin";
    bool viewed = false, built = false, ran = false;
    for (std::string command : e.commands) {
        SCOPED_TRACE(command);
        if (!targetBuilt(command)) {
            std::printf("skipped, its target's template was not built: %s\n", command.c_str());
            continue;
        }
        const size_t at = command.find("build/bin/ravelin");
        if (at != std::string::npos) command.replace(at, 17, ravelin);
        std::string output;
        EXPECT_EQ(runOnPty(dir, command, "A Short Example", output), 0) << output;
        if (command.find(" view ") != std::string::npos) viewed = output.find("A Short Example") != std::string::npos;
        if (command == "./notes") ran = output.find("Opening an account") != std::string::npos;
        if (command.find(" build notes.txt") != std::string::npos) built = fileExists(dir + "/notes");
        if (command.find(" source notes") != std::string::npos) {
            EXPECT_NE(output.find("Opening an account"), std::string::npos) << output;
        }
    }
    EXPECT_TRUE(viewed) << "ravelin view showed no screen of the document";
    EXPECT_TRUE(built) << "ravelin build wrote no program beside the source";
    EXPECT_TRUE(ran) << "the program showed no screen of the document";
#ifdef WEB_DIR
    EXPECT_TRUE(fileExists(dir + "/notes.html"));
#endif
}
