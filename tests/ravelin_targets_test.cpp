// ravelin build --target: the programs for the other systems are their
// templates with the record of the source in place, found beside ravelin
// or in RAVELIN_TEMPLATE_DIR; an unknown target and a missing template are
// refused; ravelin info reads the record of each.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ravelin/record.h"
#include "ravelin/sha256.h"
#include "ravelin/targets.h"
#include "tests/ravelin_test_support.h"

namespace {

const std::string kLibDir = std::string(PROGRAM_DIR) + "/../lib/ravelin";
const std::string kTour = std::string(DOCUMENTS_DIR) + "/../examples/tour.txt";

// The bytes of an image outside its record.
std::string outsideRecord(const std::string& image) {
    std::string why;
    std::optional<size_t> at = findRecord(image, why);
    if (!at) return "no record: " + why;
    return image.substr(0, *at) + image.substr(*at + sizeof(DocumentImage));
}

TEST(RavelinTargets, EachTargetIsItsTemplateWithTheRecordOfTheSource) {
    const struct {
        const char* target;
        const char* templateFile;
        std::string magic;
    } rows[] = {
        {"windows", "viewer-windows.exe", "MZ"},
        {"linux-arm64", "viewer-linux-arm64", std::string("\x7f" "ELF\x02\x01", 6)},
    };
    std::string dir = scratchDirectory();
    ASSERT_EQ(runRavelin("build " + kTour + " -o " + dir + "/native").exitCode, 0);
    CommandRun nativeInfo = runRavelin("info " + dir + "/native");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        // A template the build left out (no cross compiler) is not checked;
        // one it built must be there.
        const std::string built = "," CROSS_TARGETS ",";
        std::string name = std::string(",") + row.target;
        name += ',';
        if (built.find(name) == std::string::npos) continue;
        std::string templ = readFile(kLibDir + "/" + row.templateFile);
        ASSERT_FALSE(templ.empty()) << kLibDir << "/" << row.templateFile;
        std::string out = dir + "/" + row.target;
        CommandRun r = runRavelin("build --target " + std::string(row.target) + " " + kTour + " -o " + out);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string program = readFile(out);
        EXPECT_EQ(program.substr(0, row.magic.size()), row.magic);
        EXPECT_EQ(program.size(), templ.size());
        EXPECT_EQ(outsideRecord(program), outsideRecord(templ));
        // The record is the one the native program carries, byte for byte.
        EXPECT_EQ(recordText(recordAt(program, *findRecord(program, r.err))),
                  recordText(recordAt(readFile(dir + "/native"), *findRecord(readFile(dir + "/native"), r.err))));
        CommandRun info = runRavelin("info " + out);
        EXPECT_EQ(info.exitCode, 0) << info.err;
        std::string figures = info.out.substr(info.out.find('\n') + 1); // past the file's name
        EXPECT_EQ(figures, nativeInfo.out.substr(nativeInfo.out.find('\n') + 1));
    }
    // The machine's own target is the carried template: the same program.
    ASSERT_EQ(runRavelin("build --target=linux-x86_64 " + kTour + " -o " + dir + "/named").exitCode, 0);
    EXPECT_EQ(readFile(dir + "/named"), readFile(dir + "/native"));
}

TEST(RavelinTargets, TemplateDirectoryUnknownTargetAndMissingTemplate) {
    std::string dir = scratchDirectory();
    // RAVELIN_TEMPLATE_DIR names where the templates are: here a directory
    // whose Windows template is in truth the native one, which is refused.
    writeFile(dir + "/viewer-windows.exe", readFile(TEMPLATE_FILE));
    setenv("RAVELIN_TEMPLATE_DIR", dir.c_str(), 1);
    CommandRun r = runRavelin("build --target windows " + kTour + " -o " + dir + "/from-dir");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(dir + "/viewer-windows.exe:1:1: error: no template for windows: refused: it is not a "
                               "Windows program (PE)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fileExists(dir + "/from-dir"));
    r = runRavelin("build --target linux-arm64 " + kTour + " -o " + dir + "/missing");
    for (const char* args : {"--target vax", "--target", "--target="}) {
        r = runRavelin("build " + std::string(args) + " " + kTour + " -o " + dir + "/bad");
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.err.find("linux-x86_64, linux-arm64, windows"), std::string::npos) << args << ": " << r.err;
    }
    EXPECT_FALSE(fileExists(dir + "/bad"));
}

// Templates for each target made here from the native one: its ELF with
// the machine changed for arm64, a PE header before its record for Windows,
// a page with an empty record block for the web. Each passes the checks of
// what a template is; each damaged form of one is refused, saying why.
struct Templates {
    std::string elfArm64, pe, page, emptyRecord;
    Templates() {
        std::string native = readFile(TEMPLATE_FILE);
        std::string why;
        std::optional<size_t> at = findRecord(native, why);
        if (!at) return;
        emptyRecord = native.substr(*at, sizeof(DocumentImage));
        elfArm64 = native;
        elfArm64[18] = char(183);
        elfArm64[19] = 0;
        pe = "MZ" + std::string(0x3A, '\0') + std::string("\x40\0\0\0", 4) + std::string("PE\0\0\x64\x86", 6) +
             std::string(64, '\0') + emptyRecord + std::string(32, '\0');
        page = "<!DOCTYPE html>\n<html><body><script type=\"application/x-ravelin-record\" "
               "id=\"ravelin-record\"></script><script>run()</script></body></html>\n";
    }
};

// The digest sha256sum gives of `bytes`; empty without it.
std::string sha256sumOf(const std::string& bytes) {
    std::string dir = scratchDirectory();
    writeFile(dir + "/in", bytes);
    std::string out = commandOutput("sha256sum " + dir + "/in 2>/dev/null").substr(0, 64);
    std::system(("rm -rf " + dir).c_str());
    return out.size() == 64 ? out : "";
}

std::string patched(std::string bytes, size_t at, const std::string& with) {
    return bytes.replace(at, with.size(), with);
}

TEST(RavelinTargets, ATemplateNotForItsTargetIsRefused) {
    Templates t;
    ASSERT_FALSE(t.emptyRecord.empty());
    std::string native = readFile(TEMPLATE_FILE);
    size_t record = t.pe.find(t.emptyRecord);
    std::string fullRecord = readFile(std::string(PROGRAM_DIR) + "/sample");
    std::string why;
    std::string sampleRecord = fullRecord.substr(*findRecord(fullRecord, why), sizeof(DocumentImage));
    std::string block = "<script type=\"application/x-ravelin-record\" id=\"ravelin-record\">";
    const struct {
        const char* target;
        std::string bytes;
        const char* fault; // empty: accepted
    } rows[] = {
        {"windows", t.pe, ""},
        {"linux-arm64", t.elfArm64, ""},
        {"web", t.page, ""},
        {"web", "  \n<!doctype HTML>" + t.page.substr(15), ""},
        {"windows", native, "it is not a Windows program (PE) for x86-64"},
        {"windows", patched(t.pe, 0x44, std::string("\x4c\x01", 2)), "a Windows program for machine 0x014C"},
        {"windows", patched(t.pe, 0x3C, std::string("\xf0\xff\xff\xff", 4)), "not a Windows program (PE)"},
        {"windows", patched(t.pe, 0x40, "NE"), "not a Windows program (PE)"},
        {"windows", t.pe.substr(0, 60), "not a Windows program (PE)"},
        {"windows", patched(t.pe, record, sampleRecord), "its record is not the empty record"},
        {"windows", patched(t.pe, record, std::string(8, 'x')), "carries no record"},
        {"windows", t.pe + t.emptyRecord, "carries no record"}, // a second marker outside the record
        {"linux-arm64", native, "an ELF program for machine 62, not for AArch64"},
        {"linux-arm64", t.pe, "not a Linux program (ELF) for AArch64"},
        {"linux-arm64", patched(t.elfArm64, 4, "\x01"), "not a 64-bit little-endian ELF"},
        {"linux-arm64", patched(t.elfArm64, 5, "\x02"), "not a 64-bit little-endian ELF"},
        {"linux-arm64", patched(t.elfArm64, 16, std::string("\x01\0", 2)), "an ELF file but no program"},
        {"linux-arm64", t.elfArm64.substr(0, 40), "not a Linux program (ELF)"},
        {"web", t.pe, "it is not an HTML page"},
        {"web", "<html>" + t.page.substr(15), "it is not an HTML page"},
        {"web", "<!DOCTYPE html><p>no block</p>", "it is no template page"},
        {"web", t.page + block + "</script>", "more than one"},
        {"web", patched(t.page, t.page.find("</script>"), "AAAA</script>"), "its record block is not empty"},
    };
    int k = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << k++ << " " << row.target << " " << row.fault);
        const Target* target = findTarget(row.target);
        ASSERT_NE(target, nullptr);
        std::string fault = templateFault(*target, row.bytes);
        if (!*row.fault) EXPECT_EQ(fault, "");
        else EXPECT_NE(fault.find(row.fault), std::string::npos) << fault;
    }
}

// A template, or a folder on its real path, that others can write or that
// belongs to neither root nor the user, is refused; a folder with the
// sticky bit (the scratch folders lie in /tmp) is no way in. The template
// directory is never looked for under the current directory.
TEST(RavelinTargets, ATemplateOthersCouldHavePlacedIsRefused) {
    Templates t;
    ASSERT_FALSE(t.pe.empty());
    const bool root = geteuid() == 0;
    struct Row {
        const char* what;
        void (*setUp)(const std::string& lib, const std::string& file);
        const char* fault;
        bool needsRoot;
    };
    const Row rows[] = {
        {"as it should be", [](const std::string&, const std::string&) {}, "", false},
        {"others write the template",
         [](const std::string&, const std::string& f) { chmod(f.c_str(), 0646); }, "the template can be written by others",
         false},
        {"others write its folder",
         [](const std::string& lib, const std::string&) { chmod(lib.c_str(), 0777); }, "can be written by others",
         false},
        {"others write a folder above",
         [](const std::string& lib, const std::string&) { chmod((lib + "/..").c_str(), 0777); },
         "can be written by others", false},
        {"a sticky folder above",
         [](const std::string& lib, const std::string&) { chmod((lib + "/..").c_str(), 01777); }, "", false},
        {"a link from a safe folder to a template others write",
         [](const std::string& lib, const std::string& f) {
             std::string open = lib + "/../open";
             mkdir(open.c_str(), 0777);
             chmod(open.c_str(), 0777);
             rename(f.c_str(), (open + "/t").c_str());
             symlink((open + "/t").c_str(), f.c_str());
         },
         "can be written by others", false},
        {"another user's template",
         [](const std::string&, const std::string& f) { EXPECT_EQ(chown(f.c_str(), 12345, 0), 0); },
         "the template belongs to user 12345, neither root nor you", true},
        {"another user's folder",
         [](const std::string& lib, const std::string&) { EXPECT_EQ(chown(lib.c_str(), 12345, 0), 0); },
         "belongs to user 12345", true},
        {"a group of others writes it",
         [](const std::string&, const std::string& f) {
             EXPECT_EQ(chown(f.c_str(), 0, 12345), 0);
             chmod(f.c_str(), 0664);
         },
         "the template can be written by others", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needsRoot && !root) continue;
        std::string dir = scratchDirectory();
        std::string lib = dir + "/prefix/lib";
        mkdir((dir + "/prefix").c_str(), 0755);
        mkdir(lib.c_str(), 0755);
        std::string file = lib + "/viewer-windows.exe";
        writeFile(file, t.pe);
        chmod(file.c_str(), 0644);
        writeFile(dir + "/doc.txt", "p\tA title\nText.\n");
        row.setUp(lib, file);
        setenv("RAVELIN_TEMPLATE_DIR", lib.c_str(), 1);
        CommandRun r = runRavelin("build --target windows " + dir + "/doc.txt -o " + dir + "/out");
        unsetenv("RAVELIN_TEMPLATE_DIR");
        if (!*row.fault) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find(std::string("refused: ") + "the "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(row.fault), std::string::npos) << r.err;
            EXPECT_FALSE(fileExists(dir + "/out"));
        }
        std::system(("chmod -R u+rwx " + dir + " && rm -rf " + dir).c_str());
    }

    // A relative RAVELIN_TEMPLATE_DIR would be the current directory's.
    std::string dir = scratchDirectory();
    writeFile(dir + "/doc.txt", "p\tA title\nText.\n");
    mkdir((dir + "/lib").c_str(), 0755);
    writeFile(dir + "/lib/viewer-windows.exe", t.pe);
    CommandRun r = runRavelin("build --target windows doc.txt -o out", "cd " + dir + " && RAVELIN_TEMPLATE_DIR=lib ");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("RAVELIN_TEMPLATE_DIR is lib, not an absolute path"), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists(dir + "/out"));

    // Without /proc ravelin cannot find its own file; the current
    // directory's lib/ravelin is not taken in its place.
    if (root && std::system("unshare -m true 2>/dev/null") == 0) {
        mkdir((dir + "/lib/ravelin").c_str(), 0755);
        writeFile(dir + "/lib/ravelin/viewer-windows.exe", t.pe);
        r = runRavelin("build --target windows doc.txt -o out",
                       "cd " + dir + " && unshare -m --propagation private sh -c "
                       "'mount -t tmpfs none /proc && exec \"$0\" \"$@\"' ");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("ravelin: no template for windows: ravelin cannot find its own file"), std::string::npos)
            << r.err;
        EXPECT_FALSE(fileExists(dir + "/out"));
    }
    std::system(("rm -rf " + dir).c_str());
}

// A template this build made, changed in one byte that no other check
// reads, is refused by its digest where ravelin finds it beside itself (a
// copy of ravelin in a folder of its own, bin/ and lib/ravelin/); as it was
// built, it is taken. RAVELIN_TEMPLATE_DIR names templates of one's own
// choosing: there the changed one is held to the other checks only.
TEST(RavelinTargets, AChangedTemplateIsRefusedByItsDigest) {
    const std::string cross = "," CROSS_TARGETS ",";
    const struct {
        const char* target;
        const char* file;
        bool built;
    } rows[] = {
        {"windows", "viewer-windows.exe", cross.find(",windows,") != std::string::npos},
        {"linux-arm64", "viewer-linux-arm64", cross.find(",linux-arm64,") != std::string::npos},
#ifdef WEB_DIR
        {"web", "viewer-web.html", true},
#endif
    };
    size_t checked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        if (!row.built) continue;
        std::string dir = scratchDirectory();
        ASSERT_EQ(std::system(("mkdir -p " + dir + "/bin " + dir + "/lib/ravelin && cp " + RAVELIN_BINARY + " " +
                               dir + "/bin/ravelin")
                                  .c_str()),
                  0);
        writeFile(dir + "/doc.txt", "p\tA title\nText.\n");
        std::string templ = readFile(kLibDir + "/" + row.file);
        ASSERT_GT(templ.size(), 1000u);
        const std::string placed = dir + "/lib/ravelin/" + row.file;
        auto build = [&](const std::string& env, const std::string& out) {
            std::string command = env + dir + "/bin/ravelin build --target " + row.target + " " + dir +
                                  "/doc.txt -o " + dir + "/" + out + " 2>" + dir + "/err";
            int status = std::system(command.c_str());
            return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir + "/err"));
        };
        writeFile(placed, templ);
        auto same = build("env -u RAVELIN_TEMPLATE_DIR ", "same");
        EXPECT_EQ(same.first, 0) << same.second;
        // The page's first comment, the byte before the end of a program.
        size_t at = std::string(row.target) == "web" ? templ.find("<!--") + 6 : templ.size() - 2;
        templ[at] = char(templ[at] ^ 0x20);
        writeFile(placed, templ);
        EXPECT_EQ(templateFault(*findTarget(row.target), templ), "") << "a change the other checks see";
        auto changed = build("env -u RAVELIN_TEMPLATE_DIR ", "changed");
        EXPECT_EQ(changed.first, 1);
        EXPECT_NE(changed.second.find(dir + "/bin/../lib/ravelin/" + row.file + ":1:1: error: no template for " + row.target +
                                      ": refused: it is not the template this ravelin was built with"),
                  std::string::npos)
            << changed.second;
        EXPECT_FALSE(fileExists(dir + "/changed"));
        auto chosen = build("RAVELIN_TEMPLATE_DIR=" + dir + "/lib/ravelin ", "chosen");
        EXPECT_EQ(chosen.first, 0) << chosen.second;
        std::system(("rm -rf " + dir).c_str());
        checked++;
    }
    if (checked == 0) GTEST_SKIP() << "this build made no template for another system";
}

// SHA-256 against the standard's examples, both sides of a block's end.
TEST(RavelinTargets, Sha256GivesTheStandardsDigests) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [bytes, digest] : cases) EXPECT_EQ(sha256Hex(bytes), digest) << bytes.size();
    // 55, 56 and 64 bytes: the length fits in the last block or needs another.
    for (size_t n : {size_t(55), size_t(56), size_t(63), size_t(64), size_t(65)}) {
        std::string bytes(n, 'x');
        std::string want = sha256sumOf(bytes);
        if (want.empty()) GTEST_SKIP() << "sha256sum is not installed";
        EXPECT_EQ(sha256Hex(bytes), want) << n;
    }
}

// The arm64 template from the small build (clang, musl, as this machine's
// programs) is an arm64 program and no larger than this machine's template.
TEST(RavelinTargets, SmallArm64TemplateIsNoLargerThanTheNativeOne) {
    const std::string small = "," SMALL_CROSS_TARGETS ",";
    if (small.find(",linux-arm64,") == std::string::npos)
        GTEST_SKIP() << "the arm64 template is not built by the small build";
    std::string arm64 = readFile(kLibDir + "/viewer-linux-arm64");
    std::string native = readFile(TEMPLATE_FILE);
    ASSERT_GT(arm64.size(), 20u);
    ASSERT_GT(native.size(), 20u);
    // e_machine, the ELF header's processor: 183 is AArch64.
    auto machine = [](const std::string& elf) { return uint8_t(elf[18]) | uint8_t(elf[19]) << 8; };
    EXPECT_EQ(machine(arm64), 183);
    EXPECT_NE(machine(native), 183);
    EXPECT_LE(arm64.size(), native.size()) << "arm64 " << arm64.size() << " bytes, native " << native.size();
}

// The sizes the programs are held to: each document program at most
// 80 KiB (the small build); a Windows program at most 450 KiB. ravelin, the
// author's tool, links Debian's libraries and has no limit.
TEST(RavelinTargets, ProgramsKeepTheirSizeLimits) {
    struct Limit {
        std::string file;
        size_t bytes;
        bool built;
    };
    const std::string cross = "," CROSS_TARGETS ",";
    std::vector<Limit> limits = {{kLibDir + "/viewer-windows.exe", 450 * 1024, cross.find(",windows,") != std::string::npos}};
    for (const char* name : {"banklist", "instruct", "instant", "philosophy", "reportreq", "helpkeys", "intro",
                             "tactics", "agencies", "sample", "tour"})
        limits.push_back({std::string(PROGRAM_DIR) + "/" + name, 80 * 1024, SMALL_BUILD});
    size_t checked = 0;
    for (const Limit& l : limits) {
        if (!l.built) continue;
        std::string bytes = readFile(l.file);
        ASSERT_FALSE(bytes.empty()) << l.file;
        EXPECT_LE(bytes.size(), l.bytes) << l.file;
        checked++;
    }
    if (checked == 0) GTEST_SKIP() << "neither the small build nor the Windows template is built";
}

} // namespace
