// FOLIAN, the manual printer: prints the two manual files gtn97.mn1 and gtn97.mn2 of its
// folder into a paged text file, the whole manual (gtn97.man), the tables only
// (gtn97.tab) or one chapter (gtn97.ch1 ... gtn97.ch9).
//
// MANMAI asks for the choice and walks the manual's items in their fixed order; MANITM
// prints one item through MANPAG, which finds its head, starts pages with running
// headers and footers, labels the item's first line, and keeps two short items to a
// page. MANPAG(2) prints the title page and the data-card table that opens part 1.
//
// FOLIAN shares no code with the drawing program; it links only the standard library.
// All its state lives in one Folian object, so a test can run it on string streams.
#pragma once

#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <string>

#include "manual/record_file.hpp"

namespace gittron {

// Page counts of the program's manual as the banner states them (a test prints the
// manual and compares).
inline constexpr int kWholeManualPages = 106;
inline constexpr int kFewestChapterPages = 4;
inline constexpr int kMostChapterPages = 23;
inline constexpr int kTablesOnlyPages = 49;

struct FolianMenuBlock {
    int choice = 0;       // 0 whole manual, -1 tables only, 1-9 one chapter
    int tables_only = 0;  // 1 for choice -1
};

struct FolianItemBlock {
    int key = 0;         // |item|, 1000 taken as 0
    int item = 0;        // signed number of the item to print next
    int unit = 8;        // 8 part 1, 9 part 2
    int item_lines = 0;  // lines of the current item since its start or the last page break
    int page_lines = 0;  // lines on the current page
    int page = 0;        // 0 before the first page
};

struct FolianFormatWords {
    std::string title = "DCFs...........";   // 15 characters: the running title
    int chapter_request = 0;                 // 1 while a chapter item (1-9) is printed
    int key_chapter = 0;                     // leading digit of the key
    int half_page = 0;                       // 1: the next item goes into the lower half
    std::string saved_heading = std::string(72, ' ');
    int continued = 0;                       // 1 right after a continued heading
    char sub_page = ' ';                     // second character of the last ';' line
};

struct Folian {
    Folian(std::istream& keyboard_in, std::ostream& screen_out, std::filesystem::path where)
        : keyboard(keyboard_in), screen(screen_out), folder(std::move(where)) {}

    std::istream& keyboard;        // unit 5
    std::ostream& screen;          // unit 6
    std::filesystem::path folder;  // where the manual files are and the output goes
    RecordFile part1;              // unit 8: gtn97.mn1
    RecordFile part2;              // unit 9: gtn97.mn2
    std::ofstream output;          // unit 10
    std::string output_name;
    FolianMenuBlock menu;
    FolianItemBlock item;
    FolianFormatWords words;
};

// The main dialogue; returns the program's exit status (0 normal end, 1 a manual file
// is missing or the output file cannot be written).
int MANMAI(Folian& f);
// Prints the item whose signed number is f.item.item; flag 0 searches it from the start
// of its file, 1 from the item head read last.
void MANITM(Folian& f, int continue_flag);
// Flags 0 and 1 as MANITM (after it set key and unit); 2 the title page and the
// data-card table.
void MANPAG(Folian& f, int flag);

}  // namespace gittron
