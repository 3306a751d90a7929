// The manual files data/gtn99.mn1 and data/gtn99.mn2: their command index and index pages
// are generated from the command table and the "Commands:" lines of the command pages,
// and the whole manual is checked against the rules of its format and navigation.
// GITTRON_WRITE_DOCS=1 test_analysis --gtest_filter='ManualFiles*' writes the generated
// parts of gtn99.mn2 again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/command_table.hpp"
#include "structure/card_table.hpp"

namespace gittron {
namespace {

// The same path is used for reading in SetUp and for writing under GITTRON_WRITE_DOCS, so a write
// run replaces the very file the tests read.
std::string source_file(const std::string& name) { return std::string(GITTRON_SOURCE_DATA) + "/" + name; }

// Binary mode leaves a carriage return at the end of a line, where the format test can find it. A
// file that can't be opened gives an empty list, which SetUp reports as a missing file.
std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Ends every line with a line break, the last one too, so the same function serves for the
// comparison and for the text written to disk.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// An item of a manual file: its page number and lines (head excluded).
struct Item {
    int page = 0;
    // Second number of the head, 0 when its field is blank. The format test accepts only 0.
    int last = 0;
    // The generator test uses this to cut the hand-written stretch out of the file's lines
    // unchanged.
    std::size_t head_line = 0;  // index of the head line in the file
    std::vector<std::string> lines;
};

// A head is a dot, five columns for the first number and six for the second. ".  811" gives from =
// 811 and to = 0, because a field that is blank or lies past the end of the line counts as 0.
bool parse_head(const std::string& line, int& from, int& to) {
    auto field = [&](std::size_t first, std::size_t width, int& value) {
        std::string text = line.size() > first ? line.substr(first, width) : std::string();
        // Blanks go before the conversion, so a number may stand anywhere within its columns.
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        if (text.empty()) {
            value = 0;
            return true;
        }
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        // The conversion must use up the whole field; a letter or other leftover character makes
        // the head unreadable.
        if (*end != '\0') return false;
        value = static_cast<int>(v);
        return true;
    };
    return line.size() >= 2 && line[0] == '.' && field(1, 5, from) && field(6, 6, to);
}

// Writes the form parse_head reads: the number right-justified in five columns after the dot, so
// 991 becomes ".  991" and 9999 becomes ". 9999".
std::string head_line(int page) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, ".%5d", page);
    return buffer;
}

// Free text before the first head, and the items.
void split_items(const std::vector<std::string>& lines, std::vector<std::string>& front, std::vector<Item>& items) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A dot in the first column always opens a new item, so no text line of a page may begin
        // with one.
        if (!lines[i].empty() && lines[i][0] == '.') {
            Item item;
            item.head_line = i;
            parse_head(lines[i], item.page, item.last);
            items.push_back(item);
        } else if (items.empty()) {
            // In part 2 this front text is the command index, in part 1 the data-card table; both
            // are checked by later tests.
            front.push_back(lines[i]);
        } else {
            items.back().lines.push_back(lines[i]);
        }
    }
}

// ---- The generated parts of part 2 ---------------------------------------------------------

// A command letter pair as the index writes it ('*' any second letter, ' ' none).
struct Letters {
    char group;
    char letter;
    // Needed for use as a map key. Both fields take part, so two commands of one group remain
    // separate keys.
    bool operator<(const Letters& o) const { return group != o.group ? group < o.group : letter < o.letter; }
};

Letters letters_of(const CommandEntry& e) { return {e.group, e.letter == '\0' ? ' ' : e.letter}; }

// Compares letters exactly: '*' finds only an entry that itself has '*', it is no wildcard here.
// The result is null when the table has no such pair.
const CommandEntry* find_command_entry(Letters key) {
    for (const CommandEntry& e : command_table()) {
        const Letters l = letters_of(e);
        if (l.group == key.group && l.letter == key.letter) return &e;
    }
    return nullptr;
}

// "C R", "USE INPTF", "H x" as a letter pair.
bool letters_of_name(const std::string& name, Letters& out) {
    // Only the first letters of the first two words count, in upper case: "USE INPTF" becomes U
    // and I. Further words are ignored.
    std::istringstream words(name);
    std::string first, second;
    words >> first >> second;
    // A blank name, as between two commas in a row, is refused, and documented_pages reports it as
    // a fault.
    if (first.empty()) return false;
    out.group = static_cast<char>(std::toupper(static_cast<unsigned char>(first[0])));
    if (second.empty()) {
        // Only a lone small "x" means any second letter; "H X" names the command with the letter
        // X.
        out.letter = ' ';
    } else if (second == "x") {
        out.letter = '*';
    } else {
        out.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(second[0])));
    }
    return true;
}

// Pages (page + sub-page / 10) that name each command on a "Commands:" line.
std::map<Letters, std::vector<double>> documented_pages(const std::vector<Item>& items, std::vector<std::string>& faults) {
    std::map<Letters, std::vector<double>> pages;
    for (const Item& item : items) {
        // Starts again at 1 for each item. A ';' line raises it before the following lines are
        // read, so a "Commands:" line belongs to the sub-page it stands on.
        int sub = 1;
        if (item.page >= 800) continue;  // command pages only
        for (const std::string& line : item.lines) {
            if (!line.empty() && line[0] == ';') sub += 1;
            if (line.rfind("Commands:", 0) != 0) continue;
            std::stringstream list(line.substr(9));
            std::string name;
            while (std::getline(list, name, ',')) {
                Letters key{};
                if (!letters_of_name(name, key)) {
                    faults.push_back("page " + std::to_string(item.page) + ": bad command name '" + name + "'");
                    continue;
                }
                // An unknown name is reported, yet its page is still filed under its key.
                if (find_command_entry(key) == nullptr) {
                    faults.push_back("page " + std::to_string(item.page) + ": no command '" + name + "' in the table");
                }
                // The first sub-page is written as the plain page, later ones as tenths: page 123
                // gives 123.0, its second sub-page 123.2. One decimal is enough because sub-pages
                // end at 9.
                const double page = item.page + (sub > 1 ? sub / 10.0 : 0.0);
                auto& list_of = pages[key];
                // A command named twice on one sub-page is kept once; otherwise the pages stay in
                // file order.
                if (std::find(list_of.begin(), list_of.end(), page) == list_of.end()) list_of.push_back(page);
            }
        }
    }
    // A command's pages in its group's own section come first (the section that holds
    // most pages of the group), so that the help command shows that section's table.
    std::map<char, std::map<int, int>> sections;
    for (const auto& [key, list] : pages) {
        // A section is the page number without its last digit, so 123.2 counts for section 12.
        // Each command of the group adds its own count, so a page naming three of them counts
        // three times.
        for (double p : list) sections[key.group][static_cast<int>(p) / 10] += 1;
    }
    for (auto& [key, list] : pages) {
        const auto& counts = sections[key.group];
        // The counts are not empty here, since each key in the map has at least one page. On a tie
        // max_element returns the first, which is the lowest section number.
        const int home = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                             return a.second < b.second;
                         })->first;
        // The stable partition keeps file order on both sides: with home section 12, the list 231,
        // 121, 122.2 becomes 121, 122.2, 231.
        std::stable_partition(list.begin(), list.end(), [&](double p) { return static_cast<int>(p) / 10 == home; });
    }
    return pages;
}

// Seven columns with one decimal, so 123.2 becomes "  123.2". The index lookup below cuts records
// into pieces of this same width.
std::string format_page(double page) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%7.1f", page);
    return buffer;
}

// Group letters in the order of the index: by character ('#' first).
std::vector<char> index_groups() {
    std::set<char> groups;
    for (const CommandEntry& e : command_table()) groups.insert(e.group);
    return {groups.begin(), groups.end()};
}

// The command index that opens part 2: one record per command, the group's record (blank
// second letter) first with the pages of the whole group.
std::vector<std::string> command_index(const std::map<Letters, std::vector<double>>& pages) {
    std::vector<std::string> records;
    for (const char group : index_groups()) {
        std::vector<const CommandEntry*> entries;
        for (const CommandEntry& e : command_table()) {
            if (e.group == group) entries.push_back(&e);
        }
        // Order within a group is the bare command, the commands with a letter, then '*'. The
        // wildcard must come last because a lookup takes the first record that fits and '*' fits
        // every letter. Equal ranks keep their table order.
        std::stable_sort(entries.begin(), entries.end(), [](const CommandEntry* a, const CommandEntry* b) {
            auto rank = [](const CommandEntry* e) { return e->letter == '\0' ? 0 : e->letter == '*' ? 2 : 1; };
            return rank(a) < rank(b);
        });
        // The group letter stands in column 0, the second letter in column 2, and the pages follow
        // from column 3. Only the first four pages are written, which is why the lists are put in
        // order of importance beforehand.
        auto record = [&](char letter, const std::vector<double>& list) {
            std::string line{group, ' ', letter};
            for (std::size_t i = 0; i < list.size() && i < 4; ++i) line += format_page(list[i]);
            records.push_back(line);
        };
        // The group's own record: its command without a second word first, then the
        // pages of the other commands.
        std::vector<double> group_pages;
        for (const CommandEntry* e : entries) {
            const auto found = pages.find(letters_of(*e));
            if (found == pages.end()) continue;
            for (double p : found->second) {
                // The sub-page is cut off, so 123 and 123.2 count as one page of the group.
                const double whole = static_cast<int>(p);
                if (std::find(group_pages.begin(), group_pages.end(), whole) == group_pages.end()) group_pages.push_back(whole);
            }
        }
        std::map<int, int> sections;
        // Here each page counts once, however many commands it names, unlike the count in
        // documented_pages.
        for (double p : group_pages) sections[static_cast<int>(p) / 10] += 1;
        // A group without any documented page has no section to choose, and the largest element of
        // an empty map must not be read.
        if (!sections.empty()) {
            const int home = std::max_element(sections.begin(), sections.end(), [](const auto& a, const auto& b) {
                                 return a.second < b.second;
                             })->first;
            std::stable_partition(group_pages.begin(), group_pages.end(),
                                  [&](double p) { return static_cast<int>(p) / 10 == home; });
        }
        // A group without a bare command still gets a record with a blank second letter, so that
        // its letter alone can be looked up.
        if (entries.front()->letter != '\0') record(' ', group_pages);
        for (const CommandEntry* e : entries) {
            const auto found = pages.find(letters_of(*e));
            // A command that no page names still gets its record, with the letters and no pages.
            std::vector<double> list = found != pages.end() ? found->second : std::vector<double>{};
            if (e->letter == '\0') {
                // The bare command's own pages come first and may point to a sub-page; the group's
                // whole pages fill the remaining places. With 123.2 as its own page, 123 is added
                // as well, since the two numbers differ.
                for (double p : group_pages) {
                    if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
                }
            }
            record(letters_of(*e).letter, list);
        }
    }
    return records;
}

// One generated page of the alphabetical index. The letters are worked through in the order of the
// string.
struct IndexPage {
    int page;
    std::string groups;  // the group letters it lists
    std::string title;
};

// The first entry's number also marks where the generated tail of part 2 begins, so the pages must
// stand in ascending order. A group letter missing from these strings gets no lines on the index
// pages.
const IndexPage kIndexPages[] = {
    {991, "ABC", "Index of the commands A to C"},  {992, "DEF", "Index of the commands D to F"},
    {993, "GHIK", "Index of the commands G to K"}, {994, "LMO", "Index of the commands L to O"},
    {995, "PQRS", "Index of the commands P to S"}, {996, "TU", "Index of the commands T and U"},
    {997, "WXYZ#", "Index of the commands W to Z and #"},
};

// The index pages 991 ...: each command with its first page and what it does.
std::vector<std::string> index_pages(const std::map<Letters, std::vector<double>>& pages) {
    // Counts command lines only; the title and the column heading are not included.
    constexpr std::size_t kScreenLines = 20;
    std::vector<std::string> out;
    for (const IndexPage& index : kIndexPages) {
        out.push_back(head_line(index.page));
        out.push_back(index.title);
        out.push_back("Command        Page  What it does");
        std::size_t count = 0;
        int sub = 1;
        for (const char group : std::string(index.groups)) {
            for (const CommandEntry& e : command_table()) {
                if (e.group != group) continue;
                // Tested before a line is added, so exactly 20 commands fit without an empty
                // second sub-page, and the 21st opens ";2". The count runs on across the groups of
                // a page.
                if (count == kScreenLines) {
                    out.push_back(";" + std::to_string(++sub));
                    out.push_back("Command        Page  What it does");
                    count = 0;
                }
                const auto found = pages.find(letters_of(e));
                char number[16] = "";
                if (found != pages.end() && !found->second.empty()) {
                    const double v = found->second.front();
                    // The small additions guard against decimals that can't be held exactly: 123.2
                    // less 123, times 10, may come out just below 2, and 0.234 more makes it cut
                    // to 2. A whole page gives 0.234, cut to 0, and no sub-page is printed.
                    const int page = static_cast<int>(v + 0.01);
                    const int sub = static_cast<int>((v - page) * 10 + 0.234);
                    const std::string text = std::to_string(page) + (sub > 0 ? "." + std::to_string(sub) : "");
                    std::snprintf(number, sizeof number, "%6s", text.c_str());
                }
                std::string line = std::string(e.name);
                // Pads a short name or cuts a long one, so the page column always starts at column
                // 13.
                line.resize(13, ' ');
                line += number;
                line += "  ";
                line += e.description;
                // Cuts to 69 characters plus three dots, exactly the 72 that the format test
                // allows.
                if (line.size() > 72) line = line.substr(0, 69) + "...";
                out.push_back(line);
                ++count;
            }
        }
    }
    return out;
}

class ManualFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        part1_ = read_lines(source_file("gtn99.mn1"));
        part2_ = read_lines(source_file("gtn99.mn2"));
        ASSERT_FALSE(part1_.empty()) << "data/gtn99.mn1 is missing";
        ASSERT_FALSE(part2_.empty()) << "data/gtn99.mn2 is missing";
        split_items(part1_, front1_, items1_);
        split_items(part2_, front2_, items2_);
    }
    // Searches part 1 before part 2 and returns null for a page that neither has. The pointer
    // refers to the fixture's own lists.
    const Item* item(int page) const {
        for (const auto* items : {&items1_, &items2_}) {
            for (const Item& i : *items) {
                if (i.page == page) return &i;
            }
        }
        return nullptr;
    }
    // Counts as documented_pages does: the text before the first ';' line is sub-page 1, so a page
    // without such lines has one.
    static int sub_pages(const Item& i) {
        int subs = 1;
        for (const auto& line : i.lines) subs += !line.empty() && line[0] == ';';
        return subs;
    }

    std::vector<std::string> part1_, part2_, front1_, front2_;
    std::vector<Item> items1_, items2_;
};

TEST_F(ManualFilesTest, CommandIndexAndIndexPagesAreGeneratedFromTheCommandTable) {
    // The hand-written pages: every item before the first index page.
    std::vector<Item> written;
    // Stays at the end of the file if there are no index pages yet, so a first write run appends
    // them.
    std::size_t tail_start = part2_.size();
    for (const Item& i : items2_) {
        // The closing item 9999 is caught here too; it is generated again after the index pages.
        if (i.page >= kIndexPages[0].page) {
            tail_start = std::min(tail_start, i.head_line);
            continue;
        }
        written.push_back(i);
    }
    std::vector<std::string> faults;
    const auto pages = documented_pages(written, faults);
    for (const auto& f : faults) ADD_FAILURE() << f;

    std::vector<std::string> expected = command_index(pages);
    // Everything before the first head is the old command index, left out because the new one has
    // just been put in its place.
    const std::size_t first_head = items2_.empty() ? part2_.size() : items2_.front().head_line;
    // The hand-written pages are copied line by line as they stand, heads included, so a write run
    // never reformats them.
    for (std::size_t i = first_head; i < tail_start; ++i) expected.push_back(part2_[i]);
    for (const auto& line : index_pages(pages)) expected.push_back(line);
    expected.push_back(head_line(9999));

    // Only a value that begins with 1 writes; with the variable unset or set to 0 the test just
    // compares.
    if (const char* write = std::getenv("GITTRON_WRITE_DOCS"); write != nullptr && *write == '1') {
        std::ofstream(source_file("gtn99.mn2"), std::ios::binary | std::ios::trunc) << joined(expected);
        // After a write the new lines take the place of those read in SetUp, so the comparison
        // below doesn't fail on the old text.
        part2_ = expected;
    }
    EXPECT_EQ(joined(part2_), joined(expected))
        << "data/gtn99.mn2 is out of date: GITTRON_WRITE_DOCS=1 test_analysis --gtest_filter='ManualFiles*'";
}

TEST_F(ManualFilesTest, LinesHeadsAndSubPagesFollowTheFormat) {
    for (const auto* lines : {&part1_, &part2_}) {
        for (const std::string& line : *lines) {
            EXPECT_LE(line.size(), 72u) << line;
            EXPECT_EQ(line.find_first_of("\t\r\f"), std::string::npos) << line;
        }
    }
    auto digits_ok = [](int page) {
        for (int a = std::abs(page); a > 0; a /= 10) {
            if (a % 10 == 0) return false;
        }
        return true;
    };
    int previous_position = -1;
    auto walk_position = [](int page) {
        // The order in which the printer's walk visits part 1: -1000, 0, c, -c, 10c+s, -(10c+s).
        if (page == -1000) return 0;
        if (page == 0) return 1;
        const int a = std::abs(page);
        const int c = a < 10 ? a : a / 10;
        const int s = a < 10 ? 0 : a % 10;
        // Gives 1, -1, 12, -12 and 2 the positions 102, 103, 106, 107 and 202. The sub-section
        // part adds at most 19, so the steps of 100 keep the sections apart.
        return 2 + c * 100 + s * 2 + (page < 0 ? 1 : 0);
    };
    for (const Item& i : items1_) {
        SCOPED_TRACE("part 1 item " + std::to_string(i.page));
        EXPECT_EQ(i.last, 0) << "no page ranges";
        if (i.page == 9999) continue;
        const int a = std::abs(i.page);
        EXPECT_TRUE(i.page == -1000 || i.page == 0 || (a < 100 && digits_ok(i.page)));
        const int position = walk_position(i.page);
        // Strictly greater, so a page that occurs twice fails as well as one out of order.
        EXPECT_GT(position, previous_position) << "part 1 items stand in the order of the printer's walk";
        previous_position = position;
    }
    int previous = 0;
    for (const Item& i : items2_) {
        SCOPED_TRACE("part 2 item " + std::to_string(i.page));
        EXPECT_EQ(i.last, 0) << "no page ranges";
        if (i.page == 9999) continue;
        EXPECT_TRUE(i.page >= 111 && i.page <= 999 && digits_ok(i.page));
        EXPECT_GT(i.page, previous) << "part 2 items stand in ascending order";
        previous = i.page;
    }
    for (const auto* items : {&items1_, &items2_}) {
        ASSERT_FALSE(items->empty());
        EXPECT_EQ(items->back().page, 9999) << "each part ends with the item 9999";
        for (const Item& i : *items) {
            SCOPED_TRACE("item " + std::to_string(i.page));
            // The closing item is only an end mark and needs no title.
            if (i.page != 9999) {
                EXPECT_FALSE(i.lines.empty() || i.lines.front().empty()) << "a title line";
            }
            int sub = 1;
            for (const std::string& line : i.lines) {
                if (line.empty() || line[0] != ';') continue;
                // A sub-page line is the semicolon and one digit, nothing more. Its number must
                // also match its place, since the index finds sub-pages by counting.
                EXPECT_EQ(line.size(), 2u) << line;
                EXPECT_EQ(line[1], static_cast<char>('0' + ++sub)) << "sub-pages are numbered 2, 3 ... 9";
            }
            EXPECT_LE(sub, 9);
        }
    }
}

TEST_F(ManualFilesTest, TablesReachEveryPageAndEveryPageIsInATable) {
    std::set<int> listed;
    for (const auto* items : {&items1_, &items2_}) {
        for (const Item& i : *items) {
            const int a = std::abs(i.page);
            if (i.page < 0 || a > 99) continue;  // tables are the pages 0 to 99
            for (const std::string& line : i.lines) {
                // Any line with a digit 1 to 9 in its first column is taken as a table entry, so
                // ordinary text on these pages must not begin with a digit.
                if (line.empty() || line[0] < '1' || line[0] > '9') continue;
                // The digit is appended to the table's own number: entry 3 on page 0 leads to page
                // 3, entry 4 on page 12 to page 124.
                const int child = i.page * 10 + (line[0] - '0');
                SCOPED_TRACE(line);
                EXPECT_NE(item(child), nullptr) << "page " << i.page << " lists page " << child;
                listed.insert(child);
            }
        }
    }
    for (const auto* items : {&items1_, &items2_}) {
        for (const Item& i : *items) {
            // Page 0 is the top table and has no parent; negative pages and the end mark are not
            // reached through tables.
            if (i.page <= 0 || i.page == 9999) continue;
            EXPECT_TRUE(listed.count(i.page)) << "page " << i.page << " is listed by its parent page";
        }
    }
    EXPECT_NE(item(-1000), nullptr);
    EXPECT_NE(item(0), nullptr);
}

// Every command reaches an existing page through the index as the help command reads it.
TEST_F(ManualFilesTest, EveryCommandReachesItsPageThroughTheIndex) {
    std::vector<std::string> records;
    for (const std::string& line : front2_) {
        // A record needs at least its three letter columns, and one with both letters blank is not
        // a command.
        if (line.size() >= 3 && !(line[0] == ' ' && line[2] == ' ')) records.push_back(line);
    }
    ASSERT_FALSE(records.empty());
    // The lookup below stops at the first record with a greater group letter, so a record out of
    // order would never be found.
    for (std::size_t i = 1; i < records.size(); ++i) {
        EXPECT_LE(static_cast<unsigned char>(records[i - 1][0]), static_cast<unsigned char>(records[i][0]))
            << "the index is sorted by its first letter: " << records[i];
    }
    auto lookup = [&](char first, char second) -> std::vector<double> {
        for (const std::string& r : records) {
            if (static_cast<unsigned char>(r[0]) > static_cast<unsigned char>(first)) break;
            // '*' in a record accepts any second letter, a blank one too.
            if (r[0] != first || (r[2] != second && r[2] != '*')) continue;
            std::vector<double> pages;
            // Takes up to four complete fields of seven columns: "C R  123.2" has ten characters
            // and so yields one page. A value near zero ends the list.
            for (std::size_t at = 3; at + 7 <= r.size() + 0 && pages.size() < 4; at += 7) {
                const double v = std::atof(r.substr(at, 7).c_str());
                if (std::abs(v) < 0.1) break;
                pages.push_back(v);
            }
            // A fitting record without pages is passed over, so a later '*' record of the group
            // can still supply them.
            if (!pages.empty()) return pages;
        }
        return {};
    };
    auto check = [&](char first, char second, const std::string& what) {
        SCOPED_TRACE(what);
        const std::vector<double> pages = lookup(first, second);
        ASSERT_FALSE(pages.empty()) << "no index record";
        for (double v : pages) {
            // The same rounding as in index_pages, so both split a number such as 123.2 alike.
            const int page = static_cast<int>(v + 0.01);
            const int sub = static_cast<int>((v - page) * 10 + 0.234);
            const Item* found = item(page);
            ASSERT_NE(found, nullptr) << "page " << page;
            // A plain page gives sub-page 0 and passes; 123.2 needs at least one ';' line on page
            // 123.
            EXPECT_LE(sub, sub_pages(*found)) << "sub-page " << sub << " of page " << page;
            EXPECT_NE(item(page / 10), nullptr) << "the parent page of " << page;
        }
    };
    std::set<char> groups;
    for (const CommandEntry& e : command_table()) {
        groups.insert(e.group);
        // For a wildcard entry Q stands in as a sample second letter, to go through the '*'
        // comparison in the lookup.
        const char second = e.letter == '\0' ? ' ' : e.letter == '*' ? 'Q' : e.letter;
        check(e.group, second, std::string(e.name));
    }
    // Every group letter must also lead somewhere by itself, through the record with the blank
    // second letter.
    for (char g : groups) check(g, ' ', std::string("H ") + g);
}

TEST_F(ManualFilesTest, DataCardPagesAndTableDescribeEveryCard) {
    std::string table;
    for (const auto& line : front1_) table += line + "\n";
    for (const CardEntry& card : card_table()) {
        SCOPED_TRACE(std::string(card.keyword));
        // The line break before and the blank after make the keyword a whole word at the start of
        // a line, so a longer keyword beginning with the same letters doesn't count. The very
        // first line has no break before it and is therefore not searched.
        EXPECT_NE(table.find("\n" + std::string(card.keyword) + " "), std::string::npos) << "the data-card table";
        bool page = false;
        for (const Item& i : items2_) {
            // Only pages 811 to 899 count as data-card pages; the keyword must be a whole word of
            // the title, in the same case.
            if (i.page < 811 || i.page > 899 || i.lines.empty()) continue;
            std::istringstream title(i.lines.front());
            std::string word;
            while (title >> word && !page) page = word == card.keyword;
        }
        EXPECT_TRUE(page) << "a data-card page whose title names the card";
    }
}

}  // namespace
}  // namespace gittron
