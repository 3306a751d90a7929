// MANMAI: FOLIAN's menu and the walk through the manual's items.
#include <istream>
#include <ostream>
#include <string>

#include "manual/folian.hpp"

namespace gittron {

namespace {

// MANITM derives the key and the manual file from f.item.item, so the number must be stored before
// the call.
void print_item(Folian& f, int number, int continue_flag) {
    f.item.item = number;
    MANITM(f, continue_flag);
}

// The items of chapter c in their fixed order: the chapter, its sections and their
// subsections, each with its negative (information) twin unless only tables are printed.
void walk_chapter(Folian& f, int c) {
    const bool tables = f.menu.tables_only != 0;
    print_item(f, c, 0);
    if (!tables) print_item(f, -c, 0);
    for (int s = 1; s <= 9; ++s) {
        // Each level adds one digit: section 3 of chapter 2 is 23, and its subsection 4 is 234. A
        // number without an item head prints nothing, so all nine are tried.
        const int section = 10 * c + s;
        print_item(f, section, 0);
        if (tables) continue;
        print_item(f, -section, 0);
        for (int t = 1; t <= 9; ++t) {
            const int subsection = 10 * section + t;
            // Subsections lie in part 2, which keeps its own read position while sections are read
            // from part 1. Flag 1 steps back to the head that ended the last search or text and
            // goes on from there, so the numbers must rise; only 111, the very first, rewinds.
            print_item(f, subsection, subsection == 111 ? 0 : 1);
        }
    }
}

// Reads the one-character answer; false at the end of the input.
bool read_choice(Folian& f, char& answer) {
    std::string line;
    if (!std::getline(f.keyboard, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    answer = line.empty() ? ' ' : line[0];
    return true;
}

}  // namespace

int MANMAI(Folian& f) {
    std::ostream& screen = f.screen;
    screen << " \n \n \n Program  F O L I A N\n ********************\n";

    bool missing = false;
    for (int part = 1; part <= 2; ++part) {
        const auto path = f.folder / ("gtn97.mn" + std::to_string(part));
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            missing = true;
            screen << " \n Cannot find file gtn97.mn" << part << '\n';
        }
    }
    if (missing) return 1;
    if (!f.part1.open(f.folder / "gtn97.mn1") || !f.part2.open(f.folder / "gtn97.mn2")) {
        screen << " \n Cannot read the manual files gtn97.mn1 and gtn97.mn2\n";
        return 1;
    }

    screen << " Prints the hierarchical GITTRON 97 manual\n \n"
           << " The whole manual is      about" << integer_field(kWholeManualPages, 4) << " pages\n"
           << " A chapter is           " << integer_field(kFewestChapterPages, 4) << " to"
           << integer_field(kMostChapterPages, 4) << " pages\n"
           << " Tables only are          about" << integer_field(kTablesOnlyPages, 4) << " pages\n \n";

    for (;;) {
        screen << " Please choose one of the following characters:\n"
               << " <none>  (quit);            t  (tables only)\n"
               << "      a  (all) ;        1 - 9  (chapter 1 to 9)\n \n"
               << " Enter character >>> " << std::flush;
        char answer = ' ';
        if (!read_choice(f, answer)) {
            screen << '\n';
            return 0;
        }
        if (answer == ' ') return 0;
        if (answer == 'A' || answer == 'a') {
            f.menu.choice = 0;
        } else if (answer == 'T' || answer == 't') {
            f.menu.choice = -1;
        } else if (answer >= '1' && answer <= '9') {
            f.menu.choice = answer - '0';
        } else {
            continue;
        }

        const int choice = f.menu.choice;
        f.menu.tables_only = choice == -1 ? 1 : 0;
        screen << " \n";
        // A single chapter after the first searches its first subsection with flag 1. That works
        // from the top of part 2 only because of this rewind, as stepping back at position 0 does
        // nothing.
        f.part1.rewind();
        f.part2.rewind();
        f.output.close();

        f.output_name = "gtn97." + std::string(choice == 0 ? "man" : choice < 0 ? "tab" : "ch" + std::to_string(choice));
        // On the first pass close() had no open file and set the fail bit, so the state is cleared
        // before opening.
        f.output.clear();
        f.output.open(f.folder / f.output_name, std::ios::binary | std::ios::trunc);
        if (!f.output) {
            screen << " Cannot create file " << f.output_name << '\n';
            return 1;
        }
        screen << " Output will be written onto file  " << f.output_name << '\n';

        f.item.item_lines = 0;
        f.item.page_lines = 0;
        // Page 0 tells MANPAG that no page has begun, so the first item then starts page 1 without
        // a footer or page break.
        f.item.page = 0;

        // The title page reads the card table from the top of part 1 and rewinds it, so it must
        // come before the items.
        if (choice <= 1) MANPAG(f, 2);
        // Zero has no negative, so -1000 stands for the information twin of item 0; MANITM turns
        // it into key 0.
        if (choice == 0 || choice == 1) print_item(f, -1000, 0);
        print_item(f, 0, 0);
        for (int c = 1; c <= 9; ++c) {
            if (choice <= 0 || c == choice) walk_chapter(f, c);
        }

        // Flushing brings a failed write to light before the page count is reported.
        f.output.flush();
        if (!f.output) {
            screen << " Cannot write file " << f.output_name << '\n';
            return 1;
        }
        screen << " Number of pages:" << integer_field(f.item.page, 4) << "\n \n";
        if (choice == 0) {
            f.output.close();
            return 0;
        }
    }
}

}  // namespace gittron
