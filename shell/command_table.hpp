// The command table: the single source of every command letter of every group, for the
// command reader and the command reference (docs/commands.md); the manual, the control
// panel menu and the system Echo files take their letters from it too.
//
// A command is known by the first letters of its first two words. Each entry gives the
// group letter, the second letter ('\0' for the command without a second word), the
// written-out name where the program itself writes one, the position in the group's
// letter table (groups B, C, D, F, G, M, S and W look the second letter up and act on
// the position; 0 elsewhere), whether the command is built yet, and the letters it had
// before, when it moved to make room for letters that the program writes itself.
//
// A group adds its letters here (and only here): set `built` to true for the
// entries its handler runs; the command reader answers an entry that is not built with
// message 316 and a letter that has no entry with message 303.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gittron {

struct CommandEntry {
    char group;                   // 'A'..'Z', '#'
    char letter;                  // second letter, '\0' = no second word
    int32_t position;             // position in the group's letter table, 0 = none
    std::string_view name;        // the written-out form ("USE INPTF"), or the short form
    std::string_view description; // one line for the command reference
    bool built;                   // handled by code that exists now
    std::string_view former{};    // the letters the command had before it moved ("" none)
};

std::span<const CommandEntry> command_table();

// The entry of a command by letter codes (1-28; second 0 = no second word), or null.
const CommandEntry* find_command(int32_t group_code, int32_t letter_code);

// Position of the second letter in the group's letter table, 0 when it has none.
int32_t letter_table_position(int32_t group_code, int32_t letter_code);

// Letter code (1-28) of the second letter of a named command of a group, 0 if none.
// For example second_letter_of('U', "Use Commf") is the code of C.
int32_t second_letter_code(char group, char letter);

// Groups that exist as a slot of the dispatch (J, N and V have none).
bool group_exists(int32_t group_code);

// Group title, for the command reference.
std::string_view group_title(char group);

// The user-facing command reference in Markdown (docs/commands.md is this text).
std::string command_reference_markdown();

}  // namespace gittron
