// Windows metafile plot files: the headers and records, polylines, marks, erasing,
// continuing, the read-back onto the screen, and what libwmf's wmf2svg makes of the files.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "devices/colour_state.hpp"
#include "devices/metafile.hpp"
#include "plot_file_fixture.hpp"

namespace gittron::test {
namespace {

// Reads two bytes, low byte first. The casts to uint8_t keep bytes above 0x7f from being
// sign-extended into the upper bits. The caller must make sure that at + 1 still lies inside the
// string.
uint32_t word_at(const std::string& b, std::size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
// Low word first: the bytes d7 cd c6 9a give 0xCDD7 | 0x9AC6 << 16 = 0x9AC6CDD7.
uint32_t dword_at(const std::string& b, std::size_t at) { return word_at(b, at) | word_at(b, at + 2) << 16; }

// One record as it stands in the file: at is a byte offset, while size counts 16-bit words and
// includes the three words of size and function.
struct Record {
    std::size_t at;
    uint32_t size;
    uint32_t function;
};

// The records of a file after its two headers, up to and with the end record.
std::vector<Record> records_of(const std::string& b) {
    std::vector<Record> out;
    // The placeable header takes 22 bytes and the metafile header 18, so the first record starts
    // at byte 40.
    std::size_t at = 40;
    // Size and function take six bytes, so nothing is read past the end of a cut-off file. A
    // string shorter than 46 bytes gives an empty list, on which back() must not be called.
    while (at + 6 <= b.size()) {
        const Record r{at, dword_at(b, at), word_at(b, at + 4)};
        out.push_back(r);
        // A record cannot be shorter than its own three words, and a size of 0 would keep the loop
        // at the same place for ever. The record that stops the walk is already in the list, so
        // back() is the end record only in a well-formed file.
        if (r.function == 0 || r.size < 3) break;
        at += 2 * r.size;
    }
    return out;
}

class MetafileTest : public PlotFileTest {
protected:
    void pictures(int from, int to) {
        // Picture 1 uses colours 16 and 40, picture 2 uses 35 and 59, picture 3 uses 54 and 78.
        for (int n = from; n <= to; ++n) picture(n, 16 + 19 * (n - 1), 40 + 19 * (n - 1), 1700.0f);
    }
    int count(const std::vector<Record>& records, uint32_t function) {
        return static_cast<int>(std::count_if(records.begin(), records.end(), [&](const Record& r) { return r.function == function; }));
    }
    // wmf2svg's output for the file ("" when it failed, with a test failure).
    std::string svg_of(const std::string& file, const std::string& wmf2svg) {
        const std::string svg = (folder_ / "out.svg").string();
        std::string output;
        const int rc = run_reader({wmf2svg, "-o", svg, file}, output);
        EXPECT_EQ(rc, 0) << output;
        // The printed text is searched as well as the exit code, so a complaint from a run that
        // returns 0 fails the test too.
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("bizarre"), std::string::npos) << output;
        return rc == 0 ? read_bytes(svg) : "";
    }
};

TEST_F(MetafileTest, PlaceableHeaderChecksumAndSetUpRecords) {
    select(7);
    pictures(1, 1);
    INTEP(PictureControl::end);
    const std::string b = read_bytes(path_);
    ASSERT_GE(b.size(), 1024u);
    EXPECT_EQ(b.size() % 1024, 0u);
    EXPECT_EQ(dword_at(b, 0), 0x9AC6CDD7u);
    const DrawingArea& a = device_table.area;
    EXPECT_EQ(word_at(b, 6), static_cast<uint32_t>(a.x_min));
    EXPECT_EQ(word_at(b, 8), static_cast<uint32_t>(a.y_min));
    EXPECT_EQ(word_at(b, 10), static_cast<uint32_t>(a.x_max));
    EXPECT_EQ(word_at(b, 12), static_cast<uint32_t>(a.y_max));
    // Units per inch: 1016 / 25.4 = 40 units to the millimetre.
    EXPECT_EQ(word_at(b, 14), 1016u);
    uint32_t checksum = 0;
    // The checksum is the exclusive or of the ten words before it, bytes 0 to 19, and is stored at
    // byte 20.
    for (std::size_t i = 0; i < 20; i += 2) checksum ^= word_at(b, i);
    EXPECT_EQ(word_at(b, 20), checksum);
    // The key's two words, the right and bottom edges and the units are enough here only because
    // the remaining words, left and top among them, cancel out, as zeros do.
    EXPECT_EQ(checksum, 0xCDD7u ^ 0x9AC6u ^ static_cast<uint32_t>(a.x_max) ^ static_cast<uint32_t>(a.y_max) ^ 1016u);
    EXPECT_EQ(word_at(b, 22), 1u);
    EXPECT_EQ(word_at(b, 24), 9u);
    EXPECT_EQ(word_at(b, 26), 0x0300u);
    const std::vector<Record> records = records_of(b);
    ASSERT_GT(records.size(), 6u);
    // Window origin, window extent, drawing mode, pen creation and pen selection, in this order; a
    // pen has to exist before it can be selected.
    const uint32_t functions[] = {0x020B, 0x020C, 0x0104, 0x02FA, 0x012D};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(records[i].function, functions[i]) << i;
    // The file size is the metafile up to its end record; the largest record is the largest.
    const Record& end = records.back();
    EXPECT_EQ(end.function, 0u);
    EXPECT_EQ(end.size, 3u);
    // The size field counts words from the metafile header on, without the 22 placeable bytes but
    // with the end record. An end record at byte 1018 gives (1018 + 6 - 22) / 2 = 501.
    EXPECT_EQ(dword_at(b, 28), (end.at + 6 - 22) / 2);
    uint32_t largest = 0;
    for (const Record& r : records) largest = std::max(largest, r.size);
    EXPECT_EQ(dword_at(b, 34), largest);
    for (std::size_t i = end.at + 6; i < b.size(); ++i) ASSERT_EQ(b[i], '\0') << i;
}

TEST_F(MetafileTest, ConnectedSegmentsBecomePolylinesOfTwoHundredPoints) {
    select(7);
    INTEP(PictureControl::mark);
    move(100, 100);
    // The move and 450 draws make 451 points. Each follow-on polyline repeats the last point
    // before it, so they split into 200, 199 new and 52 new points, which is 200, 200 and 53 with
    // the repeats.
    for (int i = 1; i <= 450; ++i) draw(100.0f + 10.0f * static_cast<float>(i % 300), 100.0f + static_cast<float>(i));
    move(3000, 3000);
    move(3100, 3100);  // a move followed by a move: a polyline of one point
    move(3200, 3200);
    draw(3300, 3200);
    INTEP(PictureControl::end);
    const std::string b = read_bytes(path_);
    std::vector<Record> polylines;
    for (const Record& r : records_of(b)) if (r.function == 0x0325) polylines.push_back(r);
    ASSERT_EQ(polylines.size(), 6u);
    const uint32_t points[] = {200, 200, 53, 1, 1, 2};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(word_at(b, polylines[i].at + 6), points[i]) << i;
        // Three words of size and function, one word for the point count and two words a point:
        // 200 points make 404 words.
        EXPECT_EQ(polylines[i].size, 2 * points[i] + 4) << i;
    }
    // The second and third start at the last point of the one before.
    for (std::size_t i = 1; i < 3; ++i) {
        // The points start at byte 8 of the record, four bytes each, so point 200 stands at 8 + 4
        // * 199 = 804. Comparing a dword compares both coordinates at once.
        const std::size_t last = polylines[i - 1].at + 8 + 4 * (points[i - 1] - 1);
        EXPECT_EQ(dword_at(b, polylines[i].at + 8), dword_at(b, last)) << i;
    }
    EXPECT_EQ(dword_at(b, 34), 404u);
}

// With the colour-step switch every move and draw is a record of its own; a move to the
// top-left corner of the page is a move, not a mark.
TEST_F(MetafileTest, SingleRecordsAndMovesToTheCornerAreNoMarks) {
    shell_words.text_area_switch = 0;
    select(7);
    colour_state.colour_step_switch = 1;
    pictures(1, 1);
    move(0, static_cast<float>(device_table.area.y_max));  // file point (0, 0)
    draw(500, 3000);
    pictures(2, 2);
    INTEP(PictureControl::flush_for_read_back);
    const std::vector<std::uint32_t> drawn = screen();
    const std::vector<Record> records = records_of(file_bytes());
    // 0x0325 is a polyline, 0x0213 a single line and 0x0626 the escape record that serves as the
    // mark. A corner move taken for a mark would show in the mark count after the redraw below.
    EXPECT_EQ(count(records, 0x0325), 0);
    EXPECT_GT(count(records, 0x0213), 10);
    EXPECT_EQ(count(records, 0x0626), 2);
    select(7);  // re-selected: redrawn from the file
    EXPECT_EQ(plot_file.mark_count, 2);
    EXPECT_TRUE(screen() == drawn);
}

// The end record is three words long wherever the file ends, also across a record end.
TEST_F(MetafileTest, FinishedFilesEndWithAThreeWordEndRecordAndZeros) {
    REQUIRE_PROGRAM("wmf2svg", wmf2svg);
    colour_state.colour_step_switch = 1;
    bool across = false;
    select(7);
    // Each further line adds one five-word record, so the end record moves on by ten bytes a round
    // and passes the 1024-byte border within the loop.
    for (int lines = 80; lines <= 96; ++lines) {
        begin_new_file("end" + std::to_string(lines) + ".wmf");
        INTEP(PictureControl::mark);
        move(100, 200);
        for (int i = 1; i < lines; ++i) draw(100.0f + 10.0f * static_cast<float>(i), 200.0f + static_cast<float>(i % 2));
        INTEP(PictureControl::end);
        const std::string b = read_bytes(path_);
        EXPECT_EQ(b.size() % 1024, 0u) << lines;
        const std::vector<Record> records = records_of(b);
        const Record& end = records.back();
        EXPECT_EQ(end.function, 0u) << lines;
        EXPECT_EQ(end.size, 3u) << lines;
        across = across || (end.at < 1024 && end.at + 6 > 1024);
        // Rounded up to whole 1024-byte blocks: an end record at 1018 just fills the first block,
        // one at 1020 needs a second and gives 2048 bytes.
        EXPECT_EQ(b.size(), (end.at + 6 + 1023) / 1024 * 1024) << lines;
        EXPECT_EQ(dword_at(b, 28), (end.at + 6 - 22) / 2) << lines;
        if (lines % 4 == 0 || end.at + 6 > 1024) {
            EXPECT_FALSE(svg_of(path_, wmf2svg).empty()) << lines;
        }
    }
    // Without this the loop could pass without ever having split an end record between two blocks.
    EXPECT_TRUE(across);
}

TEST_F(MetafileTest, ErasingReusesTheMarkOrCutsBackToTheSetUp) {
    shell_words.text_area_switch = 0;
    select(7);
    pictures(1, 3);
    plot_file.erase_count = 1;
    INTEP(PictureControl::erase_last);  // the last picture goes: the file stands right after the third mark
    EXPECT_EQ(plot_file.mark_count, 2);
    // The third mark stays in the file though only two pictures count. Picture 4 takes it over, so
    // the file holds three mark records afterwards; a newly written mark would make four.
    EXPECT_EQ(metafile.mark_in_place, 1);
    pictures(4, 4);  // reuses that mark
    EXPECT_EQ(plot_file.mark_count, 3);
    INTEP(PictureControl::flush_for_read_back);
    std::vector<Record> records = records_of(file_bytes());
    EXPECT_EQ(count(records, 0x0626), 3);
    // The picture being drawn goes and the picture before it stays on the screen.
    const std::vector<std::uint32_t> before = screen();
    pictures(5, 5);
    INTEP(PictureControl::erase_current);
    EXPECT_EQ(plot_file.mark_count, 3);
    EXPECT_TRUE(screen() == before);  // drawn over in the background colour
    select(7);
    EXPECT_EQ(plot_file.mark_count, 3);
    // Every picture goes: back to the set-up records.
    plot_file.erase_count = 9;
    INTEP(PictureControl::erase_last);
    EXPECT_EQ(plot_file.mark_count, 0);
    pictures(6, 6);
    INTEP(PictureControl::end);
    records = records_of(read_bytes(path_));
    EXPECT_EQ(count(records, 0x0626), 1);
}

TEST_F(MetafileTest, PreviewRedrawnFromTheFileMatchesTheOneDrawnWhileWriting) {
    shell_words.text_area_switch = 0;
    select(7);
    pictures(1, 3);
    std::mt19937 random(3);
    move(600, 600);
    for (int i = 0; i < 1000; ++i) {
        if (i % 37 == 0) colour(2 + i % 240);
        if (i % 91 == 0) {
            // Two initialisers run in a fixed order, y first. As arguments of one call the two
            // random numbers could be drawn in either order, and the picture would depend on the
            // compiler.
            const float y = static_cast<float>(100 + random() % 7000), x = static_cast<float>(100 + random() % 10000);
            move(x, y);
        }
        const float y = static_cast<float>(100 + random() % 7000), x = static_cast<float>(100 + random() % 10000);
        draw(x, y);
    }
    INTEP(PictureControl::flush_for_read_back);
    const std::vector<std::uint32_t> drawn = screen();
    select(7);
    EXPECT_EQ(plot_file.mark_count, 3);
    EXPECT_TRUE(screen() == drawn);
    // Drawing goes on after the redraw as if nothing happened.
    pictures(4, 4);
    INTEP(PictureControl::end);
    EXPECT_EQ(count(records_of(read_bytes(path_)), 0x0626), 4);
}

TEST_F(MetafileTest, ContinuedFilesHoldOldAndNewPictures) {
    REQUIRE_PROGRAM("wmf2svg", wmf2svg);
    select(7);
    pictures(1, 2);
    fs::path file;
    const std::string first_run = next_run("continued.wmf", file);
    select(7);
    continue_file(file);
    ASSERT_EQ(control_block.status, 0);
    EXPECT_EQ(plot_file.mark_count, 2);
    pictures(3, 3);
    INTEP(PictureControl::end);
    const std::string both = read_bytes(file);
    const std::vector<Record> records = records_of(both);
    EXPECT_EQ(count(records, 0x0626), 3);
    const std::size_t old_end = records_of(first_run).back().at;
    // Compared from byte 40 on, because the header before it holds the file size, which grows with
    // the new picture. The old end record is left out, since new records take its place.
    EXPECT_EQ(both.substr(40, old_end - 40), first_run.substr(40, old_end - 40));
    const std::string svg = svg_of(file.string(), wmf2svg);
    // A failed conversion returns an empty string, which gives 0 - 4 and fails here as well.
    EXPECT_GE(std::count(svg.begin(), svg.end(), '<') - 4, 9);  // three boxes and their crosses
}

TEST_F(MetafileTest, TruncatedOrGarbageFilesAreNotContinuedAndStayAsTheyWere) {
    select(7);
    pictures(1, 2);
    INTEP(PictureControl::end);
    const std::string whole = read_bytes(path_);
    std::mt19937 random(13);
    std::string garbage(2048, '\0');
    for (char& c : garbage) c = static_cast<char>(random() & 255);
    std::string backwards = whole;
    // Record 7 lies behind the five set-up records, so the fault is met only after the file has
    // begun well.
    backwards[records_of(whole)[7].at] = 1;  // a record size below 3
    backwards[records_of(whole)[7].at + 1] = 0;
    const std::string cases[] = {
        garbage,
        "",
        whole.substr(0, 300),         // no end record
        whole.substr(22),             // no placeable header
        backwards,
        whole.substr(0, 40) + std::string(984, '\xff'),
    };
    int n = 0;
    for (const std::string& content : cases) {
        const fs::path name = folder_ / "user" / ("bad" + std::to_string(++n) + ".wmf");
        write_bytes(name, content);
        take_shown_text();
        continue_file(name);
        EXPECT_NE(control_block.status, 0) << n;
        EXPECT_NE(take_shown_text().find("Inappropriate file"), std::string::npos) << n;
        EXPECT_EQ(parameters.open_plot_file_device, 0) << n;
        // Drawing goes on after the refusal, and none of it may reach the refused file.
        pictures(3, 3);
        INTEP(PictureControl::end);
        EXPECT_EQ(read_bytes(name), content) << n;
    }
}

// There is nothing to compare: the test passes when every read returns.
TEST_F(MetafileTest, ReadingBackNonsenseIsSafe) {
    select(7);
    std::mt19937 random(17);
    for (int round = 0; round < 50; ++round) {
        std::string bytes(1 + random() % 5000, '\0');
        for (char& c : bytes) c = static_cast<char>(random() % 7 == 0 ? random() & 255 : random() % 4);
        // Even rounds start with the placeable key, low byte first, so the reader gets past that
        // check. A string shorter than four bytes grows to four.
        if (round % 2 == 0) bytes.replace(0, 4, "\xd7\xcd\xc6\x9a");
        const RecordSource source = [&bytes](int32_t number, std::array<uint8_t, kMetafileRecordBytes>& out) {
            // Blocks are numbered from 1. Number 0 wraps round to a huge offset and is reported as
            // past the end; a last, partial block is filled up with zeros.
            const std::size_t at = static_cast<std::size_t>(number - 1) * kMetafileRecordBytes;
            if (at >= bytes.size()) return false;
            out.fill(0);
            std::copy_n(bytes.data() + at, std::min<std::size_t>(kMetafileRecordBytes, bytes.size() - at), out.begin());
            return true;
        };
        for (int k : {0, -1, 1}) read_metafile(source, 0, k <= 0, k, round % 3);
    }
}

}  // namespace
}  // namespace gittron::test
