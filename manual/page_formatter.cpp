// MANITM and MANPAG: one manual item into FOLIAN's output file, with page breaks,
// running headers and footers, item headings and continued headings; and the title page
// with the data-card table.
#include <ostream>
#include <string>

#include "manual/folian.hpp"

namespace gittron {

namespace {

constexpr int kLine = 72;           // columns of a manual line
constexpr int kPageLines = 55;      // a page is filled with blank lines up to this count
constexpr int kHalfPageLines = 28;  // an item that starts a page fills it to this count
constexpr int kSearchLimit = 100000;
constexpr char kFormFeed = '\f';

// The line as the A72 read gives it: 72 columns, padded with blanks.
std::string line72(const std::string& record) { return record_field(record, 1, kLine); }

std::string trimmed(const std::string& s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

RecordFile& unit_file(Folian& f) { return f.item.unit == 8 ? f.part1 : f.part2; }

void blank_line(Folian& f) { f.output << " \n"; }

void footer(Folian& f) { f.output << std::string(36, ' ') << "Page" << integer_field(f.item.page, 4) << '\n'; }

void titled_header(Folian& f) {
    const std::string& t = f.words.title;
    f.output << kFormFeed << '\n'
             << "    " << t << "........" << t << "........" << t << "........" << integer_field(f.item.key, 4) << '\n';
    blank_line(f);
    blank_line(f);
}

void number_header(Folian& f) {
    f.output << kFormFeed << '\n' << std::string(72, ' ') << integer_field(f.item.key, 4) << '\n';
    blank_line(f);
    blank_line(f);
}

// Blank lines while a count starting at `from` is at most `limit`; each adds to the page.
void pad_to(Folian& f, int from, int limit) {
    for (int count = from; count <= limit; ++count) {
        blank_line(f);
        f.item.page_lines += 1;
    }
}

// Ends the page (filled to its length, with its footer) and starts the next one.
void page_break(Folian& f, bool titled) {
    for (int count = f.item.page_lines; count <= kPageLines; ++count) blank_line(f);
    footer(f);
    f.item.page += 1;
    if (titled) {
        titled_header(f);
    } else {
        number_header(f);
    }
    f.item.item_lines = 0;
    f.item.page_lines = 1;
}

std::string item_label(int n) {
    if (n < 0 || n >= 900) return "++++  Info";
    if (n < 99) return "***  Table";
    if (n < 800) return "-- Command";
    return "- Datacard";
}

// Writes one text line (3X,A2,72A1) with its blank lines around it.
void print_line(Folian& f, const std::string& line) {
    FolianItemBlock& it = f.item;
    const int n = it.item;
    const bool starts_with_digit = line[0] >= '1' && line[0] <= '9';
    if ((f.menu.tables_only != 0 || it.key <= 9) && n >= 0 && (starts_with_digit || line.compare(0, 2, "* ") == 0)) {
        blank_line(f);
        blank_line(f);
        it.item_lines += 2;
        it.page_lines += 2;
    }
    const std::string prefix = starts_with_digit && n > 0 && n < 100 ? integer_field(n, 2) : "  ";
    f.output << "   " << prefix << trimmed(line) << '\n';
    if (f.words.continued != 0 || it.item_lines == 0) {
        blank_line(f);
        it.item_lines += 1;
        it.page_lines += 1;
        if (f.words.continued != 0) blank_line(f);
    }
    it.item_lines += 1;
    it.page_lines += 1;
    f.words.continued = 0;
}

// The item's first line becomes its heading: label, number and the line moved right.
std::string heading_of(Folian& f, const std::string& line) {
    const int n = f.item.item;
    if (f.words.chapter_request != 0) {
        std::string title = line.substr(0, 15);
        const std::size_t paren = title.find('(');
        if (paren != std::string::npos) title.replace(paren, std::string::npos, 15 - paren, ' ');
        f.screen << " Chapter " << integer_field(n, 1) << ": " << title << '\n';
        const std::size_t last = title.find_last_not_of(' ');
        const std::size_t dots_from = last == std::string::npos ? 0 : last + 1;
        for (std::size_t i = dots_from; i < title.size(); ++i) title[i] = '.';
        f.words.title = title;
    }
    std::string heading = item_label(n) + integer_field(n == 1000 || n == -1000 ? 0 : n, 4) + ": " + line.substr(0, 56);
    return heading;
}

// Searches the item's head; true when found (the head has been read).
bool find_item(Folian& f, int flag) {
    RecordFile& file = unit_file(f);
    const int n = f.item.item;
    const int key = f.item.key;
    const int key_chapter = f.words.key_chapter;
    std::string record;
    for (int k = 0; k < kSearchLimit; ++k) {
        if (!file.read(record)) return false;
        if (record.empty() || record[0] != '.') continue;
        int from = 0, to = 0;
        if (!read_integer_field(record_field(record, 2, 5), from) || !read_integer_field(record_field(record, 7, 6), to)) {
            return false;
        }
        if (from == 9999) return false;
        int a = from < 0 ? -from : from;
        if (flag == 0) {
            if (a == 1000) a = 0;
            const int leading = a > 99 ? a / 100 : a > 9 ? a / 10 : a;
            if (leading > key_chapter) return false;
            if (key >= 10 && key <= 99 && a >= 10 && a <= 99 && key < a) return false;
            if (key > 99 && a > 99 && key < a) return false;
            const int last = to == 0 ? from : to;
            if (n > 99 && from < n && n <= last) return false;
        } else {
            if (n < from) return false;
            if (f.item.unit == 9 && a < 100 && key / 10 < a) return false;
        }
        if (from == n) return true;
    }
    return false;
}

void print_item_text(Folian& f) {
    FolianFormatWords& w = f.words;
    FolianItemBlock& it = f.item;
    RecordFile& file = unit_file(f);
    std::string record;
    while (file.read(record)) {
        std::string line = line72(record);
        if (line[0] == '.') {
            if (w.half_page == 0) pad_to(f, it.item_lines, kHalfPageLines);
            return;
        }
        if (line[0] == ';') {
            w.sub_page = line[1];
            if (w.half_page == 0) {
                pad_to(f, it.item_lines, kHalfPageLines);
                w.half_page = 1;
                continue;
            }
            page_break(f, true);
            line = w.saved_heading;
            line.replace(14, 17, " (continued [. ])");
            line[28] = w.sub_page;
            line.replace(31, std::string::npos, kLine - 31, ' ');
            w.continued = 1;
            w.half_page = 0;
        } else if (it.item_lines == 0) {
            line = heading_of(f, line);
            w.saved_heading = line;
        }
        print_line(f, line);
    }
}

// Title page and the data-card table that stands before part 1's first item head.
void title_and_card_table(Folian& f) {
    FolianItemBlock& it = f.item;
    // The table's running headers name the table, with number 0, in every output file
    // (not the chapter or item printed last in an earlier choice).
    it.key = 0;
    f.words.title = "DCFs...........";
    for (int i = 0; i < 6; ++i) blank_line(f);
    f.output << std::string(25, ' ') << "G I T T R O N\n"
             << " \n"
             << std::string(28, ' ') << "Manual\n"
             << " \n"
             << std::string(12, ' ') << "Drawing models of crystal and molecular structures\n"
             << kFormFeed << '\n';
    it.page += 1;
    f.output << std::string(25, ' ') << "T a b l e   o f   D C F s\n";
    blank_line(f);

    int breaks = 0;
    std::string record;
    for (;;) {
        const bool more = f.part1.read(record);
        if (!more || (!record.empty() && record[0] == '.')) {
            f.part1.rewind();
            f.words.title.replace(0, 6, "Manual");
            it.page_lines = it.item_lines;
            return;
        }
        const std::string line = line72(record);
        if (line[0] == ';') {
            breaks += 1;
            if (breaks % 2 == 1) {
                for (int i = 0; i < 4; ++i) blank_line(f);
                it.item_lines += 4;
            } else {
                for (int count = it.item_lines; count <= kPageLines; ++count) blank_line(f);
                footer(f);
                it.page += 1;
                titled_header(f);
                it.item_lines = 1;
            }
            continue;
        }
        f.output << "     " << line << '\n';
        it.item_lines += 1;
    }
}

}  // namespace

void MANITM(Folian& f, int continue_flag) {
    const int n = f.item.item;
    int key = n < 0 ? -n : n;
    if (key == 1000) key = 0;
    f.item.key = key;
    f.item.unit = key <= 100 ? 8 : 9;
    MANPAG(f, continue_flag);
}

void MANPAG(Folian& f, int flag) {
    if (flag == 2) {
        title_and_card_table(f);
        return;
    }
    FolianFormatWords& w = f.words;
    FolianItemBlock& it = f.item;
    const int n = it.item;
    const int key = it.key;
    w.chapter_request = n >= 1 && n <= 9 ? 1 : 0;
    w.key_chapter = key > 99 ? key / 100 : key > 9 ? key / 10 : key;
    RecordFile& file = unit_file(f);
    if (flag == 0) {
        file.rewind();
    } else {
        file.backspace();
    }
    if (!find_item(f, flag)) return;

    w.half_page = 1 - w.half_page;
    if (key == 0) w.half_page = 0;
    if (f.menu.tables_only == 0 && n > -10 && n < 100) w.half_page = 0;
    if (f.menu.tables_only != 0 && key < 100) w.half_page = 0;

    if (it.page == 0) {
        it.page = 1;
    } else if (w.half_page == 0) {
        page_break(f, !(w.chapter_request != 0 || key == 0));
    }
    // The item's lines count from its start, in the lower half of a page too, so that its
    // first line becomes its heading there as well.
    it.item_lines = 0;
    print_item_text(f);
}

}  // namespace gittron
