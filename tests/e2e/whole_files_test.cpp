// Files the program writes take their name only when they are whole. A run killed while a
// large picture replaces an earlier file leaves that file byte for byte, or the complete new
// one; a new file that a full disk stops leaves nothing under its name; what killed runs left
// beside a name is dealt with when the name is written next. Also: the plot-file page command
// "K X n" takes back n pictures in PostScript, HP-GL and metafile files (read by gs, hp2xx
// and wmf2svg) and says so when there is none; a plot file appears under its name when the
// manual says it is finished; and a command file whose merge ("Y J") could not be written
// says so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/external_programs.hpp"
#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

constexpr int kExitFilesNotWritten = 2;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string quartz() { return read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif"); }

// A text of about 40 kB that no writer of the program produces.
std::string earlier_file() {
    std::string text;
    for (int k = 1; text.size() < 40 * 1024; ++k) text += "an earlier file, line " + std::to_string(k) + "\n";
    return text;
}

// A PostScript file the program finished: it ends with its trailer.
bool ends_complete(const std::string& text) {
    return text.rfind("%!PS", 0) == 0 && (text.ends_with("%%EOF\n") || text.ends_with(" quit\n"));
}

// The names beginning with '.' in a folder.
std::vector<std::string> hidden_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.') names.push_back(name);
    }
    return names;
}

std::uintmax_t inode_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_ino) : 0;
}

// Bytes of new content written for `name` so far: the largest file of that name, or beside
// it under a hidden name, that is not the earlier file (`earlier_inode`).
std::uintmax_t new_bytes(const fs::path& folder, const std::string& name, std::uintmax_t earlier_inode) {
    std::uintmax_t most = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string n = entry.path().filename().string();
        if (n != name && n.rfind("." + name + ".", 0) != 0) continue;
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(entry.path(), ec);
        if (!ec && inode_of(entry.path()) != earlier_inode) most = std::max(most, size);
    }
    return most;
}

class WholeFiles : public ::testing::Test {
protected:
    void SetUp() override { GITTRON_NEEDS(gittron_is_built(), "gittron is not built"); }
};

// SIGKILL at several moments while a picture of 22,194 atoms (about 1.8 MB) replaces an
// earlier big.ps: big.ps is the earlier file byte for byte or the complete new one, beside it
// is at most one hidden unfinished file, and the next run that writes big.ps removes it.
TEST_F(WholeFiles, AKillWhileALargePictureIsWrittenLeavesTheEarlierFileOrTheWholeNewOne) {
    const fs::path protein = fs::path(GITTRON_SHARED_DATA) / "pdb" / "4JSV_22194-atoms.pdb";
    GITTRON_NEEDS(fs::exists(protein), protein.string() + " missing");
    const std::string earlier = earlier_file();
    struct Moment {
        const char* what;
        std::uintmax_t bytes;  // new content written before the kill
        bool after_picture;    // killed once the picture is drawn, the file still open
    };
    const std::vector<Moment> moments = {
        {"as the new content begins", 1, false},
        {"after 200 kB", 200 * 1024, false},
        {"after 1 MB", 1024 * 1024, false},
        {"after the picture, the file still open", 0, true},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        RunOptions options;
        options.folder = std::make_shared<TempFolder>();
        const fs::path user = options.folder->path();
        fs::copy_file(protein, user / "big.pdb");
        write_text_file(user / "big.ps", earlier);
        const std::uintmax_t earlier_inode = inode_of(user / "big.ps");
        options.signal = SIGKILL;
        std::vector<std::string> lines = {"USE XTALDATAF 5 \"big.pdb\"", "G D 6 \"big.ps\"", "G S", "X"};
        if (m.after_picture) {
            options.keep_input_open = true;
            options.signal_when = [](const std::string& out) {
                const std::size_t picture = out.find(">>> X\n");
                return picture != std::string::npos && contains(out.substr(picture), "Complete");
            };
        } else {
            lines.push_back("Q");
            options.signal_when = [&](const std::string&) { return new_bytes(user, "big.ps", earlier_inode) >= m.bytes; };
        }
        const RunResult killed = run_gittron(lines, options);
        ASSERT_EQ(killed.term_signal, SIGKILL) << killed.describe().substr(0, 3000);
        const std::string written = read_text_file(user / "big.ps");
        EXPECT_TRUE(written == earlier || ends_complete(written))
            << written.size() << " bytes ending " << written.substr(written.size() > 200 ? written.size() - 200 : 0);
        const std::vector<std::string> left = hidden_names(user);
        EXPECT_LE(left.size(), 1u);
        for (const std::string& name : left) EXPECT_EQ(name.rfind(".big.ps.part-", 0), 0u) << name;

        // The next writing of big.ps: the complete new file, nothing hidden left.
        RunOptions next;
        next.folder = options.folder;
        next.files["q.cif"] = quartz();
        const RunResult again = run_gittron({"U X 6 \"q.cif\"", "G D 6 \"big.ps\"", "X", "Q"}, next);
        EXPECT_EQ(again.exit_code, 0) << again.describe();
        EXPECT_TRUE(ends_complete(read_text_file(user / "big.ps")));
        EXPECT_TRUE(hidden_names(user).empty()) << hidden_names(user).front();
    }
}

// New files that a full disk (here a limit on the size of the files the program writes)
// stops: nothing is left under their names, nor beside them, and the run says which file it
// could not write. The data set cannot then be read back as a cut structure.
TEST_F(WholeFiles, ANewFileThatCannotBeFinishedLeavesNothingUnderItsName) {
    struct Writer {
        std::string what;
        std::string name;
        std::vector<std::string> lines;
        long room;  // the file size limit
    };
    auto plot = [](int device) {
        const std::string name = "new" + std::to_string(device) + ".plt";
        return Writer{"plot device " + std::to_string(device), name,
                      {"U X 6 \"q.cif\"", "G D " + std::to_string(device) + " \"" + name + "\"", "G S", "X"}, 40 * 1024};
    };
    auto data_set = [](int form) {
        return Writer{"U O " + std::to_string(form), "out.dat",
                      {"U I \"salt.dat\"", "U O " + std::to_string(form) + " \"out.dat\""}, 20 * 1024};
    };
    Writer recording{"U E 0", "rec.gtm", {"U E 0 \"rec.gtm\"", "U X 6 \"q.cif\""}, 1024};
    recording.lines.insert(recording.lines.end(), 300, "G S");
    const std::vector<Writer> writers = {plot(3), plot(4), plot(5), plot(6), plot(7),
                                         data_set(0), data_set(1), data_set(2), data_set(3), recording};
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        RunOptions options;
        options.file_size_limit = w.room;
        options.files["q.cif"] = quartz();
        options.files["salt.dat"] =
            "TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\nBOX 0 4 0 4 0 4\nEND\n";
        std::vector<std::string> lines = w.lines;
        // Nothing there to read: the name is asked for again, and "n" gives up.
        if (w.name == "out.dat") lines.insert(lines.end(), {"U I \"out.dat\"", "n"});
        lines.push_back("Q");
        const RunResult run = run_gittron(lines, options);
        EXPECT_EQ(run.exit_code, kExitFilesNotWritten) << run.describe();
        EXPECT_TRUE(contains(run.stdout_text, "Write ERROR on file " + w.name + ": file too large")) << run.describe();
        EXPECT_FALSE(run.has_file(w.name)) << run.file(w.name).substr(0, 300);
        EXPECT_TRUE(hidden_names(run.user_folder()).empty()) << hidden_names(run.user_folder()).front();
        if (w.name == "out.dat") {
            const std::size_t read = run.stdout_text.rfind(">>> U I \"out.dat\"");
            ASSERT_NE(read, std::string::npos) << run.describe();
            EXPECT_TRUE(contains(run.stdout_text.substr(read), "File not found: out.dat")) << run.stdout_text.substr(read);
        }
    }
}

// What runs that ended early left beside big.ps, dealt with when big.ps is written next:
// an unfinished file of this program is removed; a copy that earlier versions set aside
// (".big.ps.old-XXXXXX", the file as it was) is put back when big.ps is missing, removed when
// it is the same as big.ps, and otherwise left as it is.
TEST_F(WholeFiles, LeftoversOfKilledRunsAreSettledWhenTheNameIsWrittenNext) {
    const std::string earlier = earlier_file();
    const std::string cut = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox:  0  0  544  778\n";
    struct Case {
        const char* what;
        const char* leftover;
        std::string leftover_text;
        bool big_ps_there;
        std::string big_ps_text;
        bool write_fails;
        std::vector<std::string> hidden_after;
        bool earlier_after;  // big.ps holds the earlier file afterwards (else a complete new one)
    };
    const std::vector<Case> cases = {
        {"an unfinished file", ".big.ps.part-Xy12Zw", "%!PS-Adobe-3.0 EPSF-3.0\n00 00 P", true, earlier, false, {}, false},
        {"an unfinished file, the write fails", ".big.ps.part-Xy12Zw", "%!PS", true, earlier, true, {}, true},
        {"a set-aside copy, big.ps missing", ".big.ps.old-Ab34Cd", earlier, false, "", true, {}, true},
        {"a set-aside copy the same as big.ps", ".big.ps.old-Ab34Cd", earlier, true, earlier, false, {}, false},
        {"a set-aside copy beside a cut big.ps", ".big.ps.old-Ab34Cd", earlier, true, cut, false, {".big.ps.old-Ab34Cd"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions options;
        options.folder = std::make_shared<TempFolder>();
        const fs::path user = options.folder->path();
        options.files["q.cif"] = quartz();
        options.files[c.leftover] = c.leftover_text;
        if (c.big_ps_there) options.files["big.ps"] = c.big_ps_text;
        if (c.write_fails) options.file_size_limit = 20 * 1024;
        const RunResult run = run_gittron({"U X 6 \"q.cif\"", "G D 6 \"big.ps\"", "G S", "X", "Q"}, options);
        EXPECT_EQ(run.exit_code, c.write_fails ? kExitFilesNotWritten : 0) << run.describe();
        const std::string big = read_text_file(user / "big.ps");
        if (c.earlier_after) {
            EXPECT_TRUE(big == earlier) << big.substr(0, 200);
        } else {
            EXPECT_TRUE(ends_complete(big)) << big.substr(0, 200);
        }
        EXPECT_EQ(hidden_names(user), c.hidden_after);
        for (const std::string& name : c.hidden_after) EXPECT_EQ(read_text_file(user / name), c.leftover_text);
    }
}

// Marks of a plot file: "00 00 P" lines of PostScript, "PU;" lines of HP-GL, mark records of
// the metafile.
std::size_t marks_of(const std::string& bytes, int device) {
    if (device == 7) return count_of(bytes, "GTN MARK");
    return count_of("\n" + bytes, device == 6 ? "\n00 00 P" : "\nPU;\n");
}

class PlotFilePages : public WholeFiles {
protected:
    struct Device {
        int number;
        const char* file;
        const char* reader;
    };
    static constexpr Device kDevices[] = {{3, "k.hgl", "hp2xx"}, {6, "k.ps", "gs"}, {7, "k.wmf", "wmf2svg"}};

    // Draws the pictures into the device's file; the finished file.
    std::string file_of(const Device& d, const std::vector<std::string>& pictures, RunResult& run) {
        RunOptions options;
        options.files["q.cif"] = quartz();
        std::vector<std::string> lines = {"U X 6 \"q.cif\"", "G D " + std::to_string(d.number) + " \"" + d.file + "\""};
        lines.insert(lines.end(), pictures.begin(), pictures.end());
        lines.push_back("Q");
        run = run_gittron(lines, options);
        EXPECT_EQ(run.exit_code, 0) << run.describe();
        return run.file(d.file);
    }
    // What the device's reader makes of the file (an SVG, or a PNG page); "" when it fails.
    std::string read_back(const Device& d, const RunResult& run) {
        const std::string program = find_program(d.reader);
        if (program.empty()) return "";
        const fs::path in = run.user_folder() / d.file;
        const fs::path out = run.user_folder() / "page.out";
        std::vector<std::string> words;
        if (d.number == 7) {
            words = {program, "-o", out.string(), in.string()};
        } else if (d.number == 3) {
            words = {program, "-m", "png", "-f", out.string(), in.string()};
        } else {
            words = {program, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r30", "-sOutputFile=" + out.string(),
                     in.string()};
        }
        const int rc = run_program(words, run.user_folder() / "reader.log");
        EXPECT_EQ(rc, 0) << d.reader << ": " << read_text_file(run.user_folder() / "reader.log");
        return rc == 0 ? read_text_file(out) : "";
    }
};

// K X 2 after three pictures takes back the last two: the file reads as one of the first
// picture alone. K X 3 in a file of two pictures cuts it at its first mark: no picture is
// left, and it reads as a file that never had one (the metafile's reader refuses a file
// without drawing, so there only the marks are counted).
TEST_F(PlotFilePages, PageCommandTakesBackAsManyPicturesAsItSays) {
    for (const Device& d : kDevices) {
        SCOPED_TRACE(d.file);
        GITTRON_NEEDS(!find_program(d.reader).empty(), std::string(d.reader) + " missing");
        const std::vector<std::string> first = {"G O", "X"};
        RunResult alone, erased_two, none, erased_three;
        file_of(d, first, alone);
        const std::string two = file_of(d, {"G O", "X", "G S", "X", "S C 3", "X", "K X 2"}, erased_two);
        EXPECT_EQ(marks_of(two, d.number), d.number == 7 ? 2u : 1u) << "the metafile keeps the second mark for reuse";
        const std::string read_alone = read_back(d, alone);
        EXPECT_FALSE(read_alone.empty());
        EXPECT_TRUE(read_back(d, erased_two) == read_alone) << "K X 2 left more than the first picture";

        const std::string three = file_of(d, {"G O", "X", "G S", "X", "K X 3"}, erased_three);
        EXPECT_EQ(marks_of(three, d.number), 0u);
        if (d.number != 7) {
            file_of(d, {}, none);
            EXPECT_TRUE(read_back(d, erased_three) == read_back(d, none)) << "K X 3 left a picture";
        }
    }
}

// K X in a file that holds no picture, before the first picture or after the last was taken
// back, finds no mark to cut at: it says so, and the file reads as one that never had one.
TEST_F(PlotFilePages, PageCommandWithoutAPictureToTakeBackSaysSo) {
    const std::string said = "Read ERROR on Printer file !!";
    for (const Device& d : kDevices) {
        SCOPED_TRACE(d.file);
        GITTRON_NEEDS(!find_program(d.reader).empty(), std::string(d.reader) + " missing");
        RunResult none;
        file_of(d, {}, none);
        EXPECT_EQ(count_of(none.stdout_text, said), 0u);
        const struct {
            const char* what;
            std::vector<std::string> lines;
        } cases[] = {
            {"no picture yet", {"K X 1"}},
            {"the only picture taken back", {"G O", "X", "K X 1", "K X 1"}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            RunResult run;
            const std::string file = file_of(d, c.lines, run);
            EXPECT_EQ(count_of(run.stdout_text, said), 1u) << run.describe();
            EXPECT_EQ(marks_of(file, d.number), 0u);
            if (d.number != 7) {
                EXPECT_TRUE(read_back(d, run) == read_back(d, none)) << "the file changed";
            }
        }
    }
}

// The manual's pages 611 and 712 say when a plot file is finished and so appears under its
// name, and the program does what they say: at U P 2 (which goes on with the file, as pages
// 124 and 621 say too), at U P 0 with another name, when another plot-file device is chosen,
// and at Q; G D 1 leaves it open. Each run but the last is killed once the line after the one
// looked at has been read.
TEST_F(WholeFiles, APlotFileAppearsUnderItsNameWhenTheManualSays) {
    const RunResult help = run_gittron({"H", "611", "712", "621", "124", "Q"});
    for (const char* said : {"port and goes on with it, page 621), at U P 0 \"file\" (a new file)",
                             "or when another plot-file device is chosen. G D 1 leaves it open.",
                             "USE Plotf 2             finishes nacl.ps, copies it to the printer",
                             "                    port of its device and goes on with it: later",
                             "                    port and goes on with it (page 621); with the"}) {
        EXPECT_TRUE(contains(help.stdout_text, said)) << said << "\n" << help.stdout_text;
    }
    const struct {
        const char* line;
        bool named;
    } ways[] = {{"U P 2", true}, {"U P 0 \"other.ps\"", true}, {"G D 3 \"k.hgl\"", true}, {"G D 1", false}, {"Q", true}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.line);
        RunOptions options;
        options.files["q.cif"] = quartz();
        const bool quits = std::string(w.line) == "Q";
        if (!quits) {
            options.keep_input_open = true;
            options.signal = SIGKILL;
            options.signal_when = [](const std::string& out) { return contains(out, ">>> L L 20"); };
        }
        const RunResult run = run_gittron({"U X 6 \"q.cif\"", "G D 6 \"k.ps\"", "X", w.line, "L L 20"}, options);
        EXPECT_EQ(run.term_signal, quits ? 0 : SIGKILL) << run.describe();
        EXPECT_EQ(run.has_file("k.ps"), w.named);
        if (w.named) {
            EXPECT_TRUE(ends_complete(run.file("k.ps"))) << run.file("k.ps").substr(0, 200);
        }
    }
}

// A command file whose merge of the Resolution Enhancement's tiles ("Y J") could not be
// written ends with "Failed", not "Complete"; with room it ends with "Complete".
TEST_F(WholeFiles, AMergeThatCouldNotBeWrittenIsNotReportedComplete) {
    std::string tiles = "G D 1 2\nK S 1\n";
    for (const char* t : {"00", "10", "01", "11"}) {
        tiles += std::string("G T ") + t[0] + " " + t[1] + "\nX\nU S 0 \"gtn99_" + t + "\"\n";
    }
    tiles += "Y J \"big.tif\"\nY R\n";
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "with room" : "beyond the file size limit");
        RunOptions options;
        options.files["q.cif"] = quartz();
        options.files["tiles.gtm"] = tiles;
        if (!room) options.file_size_limit = 200 * 1024;  // each tile fits, the merged picture not
        const RunResult run = run_gittron({"USE XTALDATAF 6 \"q.cif\"", "Y", "G S", "U C \"tiles.gtm\"", "Q"}, options);
        const std::size_t replay = run.stdout_text.find(">>> U C \"tiles.gtm\"");
        ASSERT_NE(replay, std::string::npos) << run.describe();
        const std::vector<std::string> shown = split_lines(run.stdout_text.substr(replay));
        const auto end = std::find_if(shown.begin(), shown.end(), [](const std::string& l) { return l.starts_with(">>> Q"); });
        ASSERT_NE(end, shown.begin());
        const std::string last = *(end - 1);
        if (room) {
            EXPECT_EQ(run.exit_code, 0) << run.describe();
            EXPECT_EQ(last.rfind("Complete:", 0), 0u) << last;
            EXPECT_TRUE(run.has_file("big.tif"));
        } else {
            EXPECT_EQ(run.exit_code, kExitFilesNotWritten) << run.describe();
            EXPECT_TRUE(contains(run.stdout_text, "Write ERROR on file big.tif: file too large")) << run.describe();
            EXPECT_EQ(last.rfind("Failed  :", 0), 0u) << last;
            EXPECT_FALSE(run.has_file("big.tif"));
        }
    }
}

}  // namespace
}  // namespace gittron::e2e
