/*
 * Holds the fixed table of two-letter commands and answers questions about it. Each row joins a
 * group letter and a second letter to a position number, a display name and a description.
 * find_command scans the rows by letter code; letter_table_position and second_letter_code build
 * on it, the first taking codes and the second characters, which code_of turns into codes.
 * command_reference_markdown walks the same rows in order and writes them out as a Markdown
 * document, with headings from group_title. The table is constant and nothing here keeps state, so
 * the functions can be called in any order.
 */
#include "shell/command_table.hpp"

#include <array>
#include <cstdio>

#include "shell/selection_keywords.hpp"

namespace gittron {

namespace {

// clang-format off
constexpr CommandEntry kTable[] = {
    // A: planes, alignment, bonds, hydrogens
    {'A', 'P', 0, "A P", "look along the normal of the best plane through the plane atoms (flag 1, set by D A)", true},
    {'A', 'Q', 0, "A Q", "look along the best line through the line atoms (flag 2, set by D B); argument above 2.99: lay the line across the screen", true},
    {'A', 'D', 0, "ALN Dir", "align a direction (three direction indices) along the viewing axis; '!' then lays the longest cell edge along x", true},
    {'A', 'F', 0, "A F", "look along the normal of a lattice plane (h k l)", true, "A E"},
    {'A', 'T', 0, "A T", "atom text (parameter 71), asks for the label and the text", true},
    {'A', 'B', 0, "A B", "bond search for the whole model, or for the selected atoms", true},
    {'A', 'H', 0, "A H", "add hydrogen atoms: the number per atom (0 worked out from its element and bonds) and the geometry (1-3)", true},
    {'A', 'R', 0, "A R", "read more: append a data set (as USE INPTF +)", true},
    // B: line widths and the plane-and-bond search (letter table of 6)
    {'B', 'B', 1, "B B", "ball line-width factor (parameter 61)", true},
    {'B', 'O', 2, "B O", "outline line-width factor (parameter 62)", true},
    {'B', 'S', 3, "B S", "stick line-width factor (parameter 63)", true},
    {'B', 'W', 4, "B W", "both line-width factors, or their depth cue range (parameter 64)", true},
    {'B', 'L', 5, "B L", "line-work count and arrow width (parameter 65)", true},
    {'B', 'T', 6, "B T", "text copies across and up, character spacing (parameter 66)", true},
    {'B', 'P', 0, "B P", "complete the molecules of a packed crystal (1: keep the loose copies, 2: only delete duplicate copies), delete repeats, search bonds again", true},
    // C: atom and bond attributes (letter table of 11)
    {'C', 'R', 1, "C R", "atom radius (parameter 1)", true},
    {'C', 'C', 2, "C C", "main colour of atoms and bonds (parameter 2)", true},
    {'C', 'S', 3, "C S", "shade of atoms and bonds (parameter 3)", true},
    {'C', 'A', 4, "C A", "atom radius only (parameter 4)", true},
    {'C', 'B', 5, "C B", "stick radius (parameter 5)", true},
    {'C', 'V', 6, "C V", "bond radius sign: show or hide bonds (parameter 6)", true},
    {'C', 'T', 7, "C T", "stick style count (parameter 7)", true},
    {'C', 'N', 8, "C N", "atom name (parameter 84)", true},
    {'C', 'L', 9, "C L", "label position, label reset (parameter 85)", true},
    {'C', 'F', 10, "C F", "atom flag (parameter 86)", true},
    {'C', 'G', 11, "C G", "atom flag 2 (parameter 87)", true},
    // D: shifts and reference atom lists (letter table of 8)
    {'D', 'S', 1, "D S", "shift the model to the centre of the selected atoms", true},
    {'D', 'G', 2, "D G", "group number of the selected atoms; negative argument: one group per connected set of atoms (below -1: not through contact bonds)", true},
    {'D', 'C', 3, "D C", "show the selection (and shift to its centre)", true},
    {'D', 'Z', 4, "D Z", "depth slab", true},
    {'D', 'A', 5, "D A", "reference atom list 1 from the selection", true},
    {'D', 'B', 6, "D B", "reference atom list 2 from the selection", true},
    {'D', 'K', 7, "D K", "mark the selected bonds", true},
    {'D', 'V', 8, "D V", "save the selection as the visible set (later selections stay within it); without a selection clear it", true},
    // E: view or edit a user file
    {'E', '\0', 0, "E", "view the file of the last file command", true},
    {'E', 'C', 0, "E C", "view or edit a command file", true},
    {'E', 'I', 0, "E I", "view or edit the input data set (foreign file with argument 10 and above)", true},
    {'E', 'W', 0, "E W", "view or edit the Writing text file", true},
    {'E', 'P', 0, "E P", "view or edit the plot file", true},
    {'E', 'X', 0, "E X", "view or edit a foreign structure file", true},
    // F: selection masks (letter table of 18)
    {'F', '\0', 0, "F", "clear all selection masks", true},
    {'F', 'A', 1, "F A", "mask: serial number (bonds: of both atoms)", true},
    {'F', 'B', 2, "F B", "mask: main colour (bonds: of the stick)", true},
    {'F', 'C', 3, "F C", "mask: shade: colour code mod 20 (bonds: style mod 1000)", true},
    {'F', 'D', 4, "F D", "mask: radius (bonds pass)", true},
    {'F', 'E', 5, "F E", "mask: group (bonds: of both atoms)", true},
    {'F', 'F', 6, "F F", "mask: visible atoms (bonds: both atoms visible); F -F hidden ones", true},
    {'F', 'G', 7, "F G", "mask: x in the view frame (bonds: the midpoint)", true},
    {'F', 'H', 8, "F H", "mask: y in the view frame (bonds: the midpoint)", true},
    {'F', 'I', 9, "F I", "mask: z in the view frame (bonds: the midpoint)", true},
    {'F', 'J', 10, "F J", "mask: crystal coordinate x (needs the cell corners)", true},
    {'F', 'K', 11, "F K", "mask: crystal coordinate y (needs the cell corners)", true},
    {'F', 'L', 12, "F L", "mask: crystal coordinate z (needs the cell corners)", true},
    {'F', 'M', 13, "F M", "mask: stick radius (atoms pass)", true},
    {'F', 'N', 14, "F N", "mask: bond length (atoms pass)", true},
    {'F', 'O', 15, "F O", "mask: atom flag 7 set (F -O: clear)", true},
    {'F', 'P', 16, "F P", "mask: atom flag 8 set (F -P: clear)", true},
    {'F', 'Q', 17, "F Q", "mask: atom flag 9 set (F -Q: clear)", true},
    {'F', 'R', 18, "F R", "mask: atoms of the $ group (flag word negative)", true},
    // G: model, shading, device and colours (letter table of 15)
    {'G', 'B', 1, "G B", "ball model: reduced radii (parameter 21)", true, "G R"},
    {'G', 'C', 2, "G C", "cup model: full radii (parameter 22)", true, "G F"},
    {'G', 'M', 3, "G M", "wire model n: -2 plain lines, -1 bond strokes, 0 in depth order, 1 with rings, 2 with dots (parameter 23)", true},
    {'G', 'O', 4, "G O", "outline only (parameter 24)", true},
    {'G', 'G', 5, "G G", "grid and raster shading (parameter 25)", true},
    {'G', 'S', 6, "G S", "shaded (parameter 26)", true},
    {'G', 'U', 7, "GEN Unit", "cell display (parameter 27)", true},
    {'G', 'L', 8, "G L", "line width scale and stick hiding (parameter 28)", true},
    {'G', 'V', 9, "GEN View", "stereo (parameter 29)", true},
    {'G', 'D', 10, "G D", "output device choice G D n r s: device n, resolution code r, shading code s (tens digit: plain PostScript, upright EPS, HP-GL+ pens, HP-GL/2 turned or MT1; units digit: grey palette); replays \"$devini\"", true},
    {'G', 'H', 11, "G H", "section mode (parameter 25 form)", true},
    {'G', 'P', 12, "G P", "screen colours", true, "G C"},
    {'G', 'A', 13, "G A", "raster shading form A (parameter 25 form)", true},
    {'G', 'E', 14, "G E", "raster shading form B (parameter 25 form)", true, "G B"},
    {'G', 'T', 15, "G T", "tile of a Resolution Enhancement", true},
    // H: help and menu (any second letter: the help pages of that letter)
    {'H', '\0', 0, "H", "the manual at its front page", true},
    {'H', '*', 0, "H x", "help pages of the commands starting with x (H C R: of C R)", true},
    // I: mirror the model
    {'I', 'I', 0, "I I", "invert the model through its centre", true},
    {'I', 'X', 0, "I X", "mirror at the plane normal to x", true},
    {'I', 'Y', 0, "I Y", "mirror at the plane normal to y", true},
    {'I', 'Z', 0, "I Z", "mirror at the plane normal to z", true},
    // K: screen, plot and built-in draw sequences
    {'K', 'A', 0, "K A", "delete the marked atoms (parameter 72)", true, "K D"},
    {'K', 'B', 0, "K B", "delete the marked bonds (parameter 8)", true},
    {'K', 'C', 0, "K C", "label reset (runs C L)", true, "K L"},
    {'K', 'O', 0, "K O", "write the output data set (runs U O)", true},
    {'K', 'S', 0, "KILL Scrn", "screen switch", true},
    {'K', 'X', 0, "KILL Xqt", "plot-file page: takes back the last pictures of a plot file (the argument counts them)", true, "K P"},
    {'K', 'R', 0, "KILL Regn", "redraw sequence", true},
    {'K', 'L', 0, "KILL Last", "repeat the last picture; in the lines it runs, a further repeat is refused", true, "K A"},
    {'K', 'Z', 0, "K Z", "clear the repeat word", true},
    // L: listings and output settings
    {'L', 'A', 0, "L A", "list the atoms", true},
    {'L', 'B', 0, "L B", "list the bonds", true},
    {'L', 'P', 0, "L P", "list all parameters", true},
    {'L', 'I', 0, "L I", "read a data set (runs USE INPTF)", true},
    {'L', 'E', 0, "L E", "line echo", true},
    {'L', 'R', 0, "L R", "list resolutions and drawing areas", true},
    {'L', 'N', 0, "L N", "neighbour table", true},
    {'L', 'M', 0, "L M", "neighbour table, second form", true},
    {'L', 'V', 0, "L V", "list the view direction", true},
    {'L', 'C', 0, "L C", "list the colour ramp of a main colour", true},
    {'L', 'F', 0, "L F", "list file names and device; with arguments a help page", true},
    {'L', 'S', 0, "L S", "neighbour search around atoms, or ligands", true},
    {'L', 'G', 0, "L G", "with '?': pick atoms with the cursor and list distances, angles and dihedrals", true},
    {'L', 'D', 0, "L D", "list data set and counts", true},
    {'L', 'L', 0, "L L", "page length", true},
    {'L', 'O', 0, "L O", "screen output level and protocol switch", true},
    {'L', 'Q', 0, "L Q", "parameter listing, second form", true},
    {'L', 'T', 0, "L T", "list data set and counts, second form", true},
    // M: magnification, sizes and cues (letter table of 10)
    {'M', 'M', 1, "MGN Modl", "model magnification (parameter 31)", true},
    {'M', 'L', 2, "M L", "label size (parameter 32)", true},
    {'M', 'W', 3, "M W", "width parameters (parameter 33)", true},
    {'M', 'D', 4, "MDF Dark", "darkness (parameter 34)", true},
    {'M', 'S', 5, "M S", "shadow depth (parameter 35)", true},
    {'M', 'C', 6, "M C", "contrast (parameter 36)", true},
    {'M', 'H', 7, "M H", "highlight (parameter 37)", true},
    {'M', 'T', 8, "M T", "text size (parameter 38)", true},
    {'M', 'E', 9, "M E", "density depth cue (parameter 39)", true},
    {'M', 'B', 10, "M B", "box extent", true},
    // O: on-screen rotation and stepping
    {'O', '\0', 0, "O", "on-screen rotation", true},
    {'O', 'I', 0, "O I", "real-time input", true},
    {'O', 'R', 0, "ORN Rot", "a row of the accumulated view transform", true},
    {'O', 'M', 0, "O M", "stepping mode and label mode", true},
    {'O', 'S', 0, "O S", "rotation switch", true},
    {'O', 'X', 0, "O X", "rotate about the screen x axis", true},
    {'O', 'Y', 0, "O Y", "rotate about the screen y axis", true},
    {'O', 'Z', 0, "O Z", "rotate about the screen z axis", true},
    {'O', 'A', 0, "O A", "on-screen rotation, zoom form", true},
    {'O', '#', 0, "O #", "next step of a stepped rotation", true},
    // P: text window
    {'P', '\0', 0, "P", "text window", true},
    {'P', 'P', 0, "PUSH Pell", "text switch on or off", true, "P T"},
    {'P', 'A', 0, "P A", "accepted, does nothing", true},
    {'P', 'C', 0, "P C", "clear the text window", true},
    // Q: quit
    {'Q', '\0', 0, "Q", "quit (typed only; ignored in a command file)", true},
    {'Q', 'X', 0, "Q X", "quit, also from a command file", true},
    // R: rotate
    {'R', 'X', 0, "ROT X", "rotate about the screen x axis (degrees)", true},
    {'R', 'Y', 0, "ROT Y", "rotate about the screen y axis", true},
    {'R', 'Z', 0, "ROT Z", "rotate about the screen z axis", true},
    {'R', 'A', 0, "R A", "turn by an angle about the best line through the line atoms", true},
    {'R', 'B', 0, "R B", "turn by an angle about the best line through the line atoms, through their centre", true},
    {'R', 'C', 0, "R C", "turn the atoms beyond a bond (selected A = B, or the last one) about it by an angle", true},
    // S: light, colours, view and limits (letter table of 19)
    {'S', 'L', 1, "S L", "light angles 1-3 (parameter 41)", true},
    {'S', 'A', 2, "S A", "light angles 4-5, grid lines (parameter 42)", true},
    {'S', 'R', 3, "S R", "device resolution, dot width (parameter 43)", true},
    {'S', 'D', 4, "S D", "dash period and length (parameter 44)", true},
    {'S', 'C', 5, "S C", "colours (parameter 45)", true},
    {'S', 'V', 6, "SET View", "perspective, viewing distance (parameter 46)", true},
    {'S', 'T', 7, "S T", "taper (parameter 47)", true},
    {'S', 'O', 8, "S O", "picture origin (parameter 48); without arguments taken with the cursor", true},
    {'S', 'M', 9, "S M", "multi-parameter code, device selection (parameter 49)", true},
    {'S', 'X', 10, "S X", "drawing limits in x (parameter 50); without arguments two cursor positions", true},
    {'S', 'Y', 11, "S Y", "drawing limits in y (parameter 51); without arguments two cursor positions", true},
    {'S', 'Z', 12, "S Z", "drawing limits in z (parameter 52)", true},
    {'S', 'G', 13, "S G", "grid factor and grid lines (parameter 53)", true},
    {'S', 'S', 14, "S S", "default shading code (parameter 54)", true},
    {'S', 'P', 15, "S P", "label placement (parameter 55)", true},
    {'S', 'Q', 16, "S Q", "label word 2 (parameter 56)", true},
    {'S', 'H', 17, "SET HUE", "main colour definition (parameter 57)", true},
    {'S', 'E', 18, "S E", "one colour (parameter 58)", true},
    {'S', 'K', 19, "S K", "colour triple switch (parameter 67)", true},
    // T: translate, polyhedra, texts
    {'T', 'X', 0, "T X", "translate along the screen x axis", true},
    {'T', 'Y', 0, "T Y", "translate along the screen y axis", true},
    {'T', 'Z', 0, "T Z", "translate along the screen z axis", true},
    {'T', 'S', 0, "T S", "translate by a vector", true},
    {'T', 'P', 0, "T P", "coordination polyhedra around the selected centres (T P 1: keep their bonds)", true},
    {'T', 'T', 0, "T T", "text position x y (cm) of the next text; without arguments the text line is placed with the cursor (left button moves it, right button leaves a copy, Esc ends)", true},
    {'T', 'F', 0, "T F", "cut-off atoms as bond stubs (T F 1 t), back (T F 2 t), or deleted when unbonded (T F 0)", true},
    {'T', 'D', 0, "T D", "translate to a depth: the front (or the depth form of the second argument) to the first argument", true},
    {'T', 'U', 0, "T U", "unroll a cylinder about y (T U 0) or spread a cone about z (T U 1); T U 3 1 R also measures the cone angle", true},
    {'T', 'O', 0, "T O", "shift slot n (1 when not given) of the device numbers: T O x y n; slot 1 shifts a restored picture (pixels), slot 6 moves the PostScript page (cm); T O ! 6 turns EPS upright, T O ! 6 1 back", true},
    // U: files, devices and Echo files
    {'U', '\0', 0, "U", "repeat the last file command (its letter is added)", true},
    {'U', 'I', 0, "USE INPTF", "read a data set ('+' behind the second word appends)", true},
    {'U', 'C', 0, "Use Commf", "replay a command file; a negative argument shows its name", true},
    {'U', 'X', 0, "Use Xtaldataf", "read a foreign structure file: 0 SHELX atoms, 1 SHELX with symmetry, 2 CSD-style, 3 ICSD-style, 4 STN, 5 PDB, 6 CIF (docs/cards.md)", true},
    {'U', 'S', 0, "USE Savefl", "save the picture in a raster file", true},
    {'U', 'P', 0, "USE Plotf", "plot file: 0 begin a new one, 1 continue one, 2 finish it, copy it to the printer port and go on with it (on the system printer, device 8: print it)", true},
    {'U', 'O', 0, "U O", "write the output data set", true},
    {'U', 'W', 0, "U W", "draw the lines of a Writing text file as texts, from x y (cm) or the text position", true},
    {'U', 'T', 0, "U T", "title text", true},
    {'U', 'F', 0, "U F", "font label", true},
    {'U', 'R', 0, "U R", "restore a picture from a raster file", true},
    {'U', 'E', 0, "U E", "Echo recording: 0 starts, any other argument stops, negative shows the name", true},
    {'U', 'M', 0, "U M", "selection switch", true},
    // W: drawing modes (letter table of 16) and the text line
    {'W', 'A', 1, "W A", "labels: element symbol, serial number and suffix letter", true},
    {'W', 'B', 2, "W B", "labels: element symbol, serial number, suffix letter and group mark", true},
    {'W', 'C', 3, "W C", "labels: element symbol", true},
    {'W', 'D', 4, "W D", "labels: serial number and suffix letter", true},
    {'W', 'E', 5, "W E", "labels: serial number, suffix letter and group mark", true},
    {'W', 'F', 6, "W F", "labels: group number", true},
    {'W', 'G', 7, "W G", "labels: position in the atom table", true},
    {'W', 'H', 8, "W H", "labels: depth (z) x 100", true},
    {'W', 'I', 9, "W I", "labels: distance from the x axis, sqrt(y^2 + z^2) x 100", true},
    {'W', 'J', 10, "W J", "labels: first crystal coordinate x 100", true},
    {'W', 'K', 11, "W K", "labels: second crystal coordinate x 100", true},
    {'W', 'L', 12, "W L", "labels: third crystal coordinate x 100", true},
    {'W', 'M', 13, "W M", "labels: x x 100", true},
    {'W', 'N', 14, "W N", "labels: y x 100", true},
    {'W', 'O', 15, "W O", "labels: z x 100", true},
    {'W', '#', 16, "W #", "labels of the last kind drawn", true},
    {'W', 'T', 0, "W T", "text line at x y (cm), the cursor without arguments; _ subscript, | superscript, & Greek letter or accent, \\ no advance, @ fixed pitch", true},
    // X: pictures and 2-D additions
    {'X', '\0', 0, "X", "draw the picture", true},
    {'X', 'B', 0, "X B", "dotted picture in list order, main colour a and step b", true},
    {'X', 'Q', 0, "X Q", "quick picture in depth slices (X Q n: radial shading)", true},
    {'X', 'S', 0, "X S", "picture with the picture warnings", true},
    {'X', 'A', 0, "X A", "frame around the model, a scale of ticks every i3 A (i3 < 0: every |i3| cm), and the program mark", true},
    {'X', 'C', 0, "X C", "two-letter addition form: draws nothing, but clears the picture in screen mode (the text window is moved away otherwise) and keeps the next picture from the monitor preview", true},
    {'X', 'F', 0, "X F", "start a point list at x y (cm); without arguments its points come from the cursor", true},
    {'X', 'L', 0, "X L", "two-letter addition form, as X C", true},
    {'X', 'G', 0, "X G", "next point x y (cm): parallel or dashed lines from the one before; i3 = 1 closes and fills the list, 2 ends it with an arrow", true},
    {'X', 'R', 0, "X R", "last point x y (cm) of a point list, which is closed and filled; without a point (the region form with the cursor) it draws nothing", true},
    {'X', 'E', 0, "X E", "arrow: x y (cm) ends the list with an arrow head; without arguments arrows with the cursor (the right button ends one)", true},
    {'X', 'P', 0, "X P", "pattern n (or a b for 100 a + b): saves the selection as the pattern set and replays \"$patt\" with n", true},
    {'X', 'O', 0, "X O", "the cell outline alone (corners and edges), unshaded without arguments", true},
    // Y: command-file control
    {'Y', 'T', 0, "Y T", "wait: seconds, or -1 / below -1 for \"Press RETURN\"", true},
    {'Y', 'C', 0, "Y C", "copy the parameter words (also from the keyboard)", true},
    {'Y', 'D', 0, "Y D", "device condition: device numbers or codes, '+' / '*' shading, -1 else, no argument end", true},
    {'Y', 'P', 0, "Y P", "parameter condition: quoted word against the Echo parameter words, \"-1\" else, no text end", true},
    {'Y', 'M', 0, "Y M", "marker, does nothing", true},
    {'Y', 'R', 0, "Y R", "return: ends the command file", true},
    {'Y', 'F', 0, "Y F", "clear the text-pick flag", true},
    {'Y', 'W', 0, "Y Window", "window line: adapts the picture extents to the window", true},
    {'Y', 'J', 0, "Y J", "merge the tiles of a Resolution Enhancement", true},
    {'Y', 'S', 0, "Y S", "system call flag", true},
    {'Y', 'K', 0, "Y K", "parameter save: Y K 0 s i saves the drawing parameters (s = 0 the first slot, 1 the second), any other first argument restores them (5: not the line widths); the first slot also keeps the radii (i = 1) or the colours (other i >= 0)", true},
    // Z: user functions
    {'Z', 'A', 0, "Z A", "show the three real arguments", true},
    {'Z', 'B', 0, "Z B", "page reformat", true},
    {'Z', 'D', 0, "Z D", "run a system command (asks for it)", true},
    {'Z', 'M', 0, "Z M", "screen mode (a cleared screen for each picture) and the control panel: 0 shows it, 1 hides it, 5-28 defines user field n-4", true},
    {'Z', 'T', 0, "Z T", "colour demonstration", true},
    // #: comment
    {'#', '\0', 0, "#", "comment; \"# #\" shows the rest of the line", true},
    {'#', '*', 0, "# x", "comment", true},
};
// clang-format on

int32_t code_of(char c) {
    // Turns a table or caller character into the code the lookups compare: A to Z give 1 to 26,
    // '#' gives 27 and '$' gives 28. Unlike letter_code in the command reader's header, this one
    // does not fold lower case: 'c' gives 0 here and 3 there. Callers that pass characters must
    // therefore pass capitals.
    if (c == '#') return 27;
    if (c == '$') return 28;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    // Zero stands for "no letter". It covers the '\0' of a bare command such as X, but also '*',
    // digits and lower-case letters, so a caller cannot tell these apart by the code alone. No
    // row's group letter maps to 0, so a lookup with group code 0 finds nothing.
    return 0;
}

}  // namespace

// The span points at the constant table itself, not at a copy, so it stays valid for the whole run
// and its rows cannot be changed through it. Rows come in table order, which is also the order of
// the written reference.
std::span<const CommandEntry> command_table() { return std::span<const CommandEntry>(kTable); }

// Finds the row for a pair of letter codes, where second code 0 means that no second word was
// given. A full match returns at once and a '*' row is only the fallback; the result is null when
// neither fits. For example (13, 2) gives M B, (8, 3) gives the H row with '*', and (1, 26) gives
// null because A has no Z row. The pointer leads into the constant table, so the caller must not
// free it.
const CommandEntry* find_command(int32_t group_code, int32_t letter_code) {
    // Kept until the scan ends instead of being returned when met, so a row with a definite second
    // letter wins over '*' even when it stands further down in the group.
    const CommandEntry* wildcard = nullptr;
    for (const CommandEntry& e : kTable) {
        // The comparison runs on codes, not characters, because the command reader keeps its
        // command letters as codes 1 to 28. Rows of other groups are passed over one by one; the
        // scan does not stop at the end of a group, so a lookup does not depend on the rows of a
        // group standing together.
        if (code_of(e.group) != group_code) continue;
        if (e.letter == '*') {
            // A '*' row needs some second letter. With code 0 it is left out, so a bare H or a
            // bare '#' is answered by its own '\0' row and never by the wildcard.
            if (letter_code != 0) wildcard = &e;
            // The '*' row must not reach the test below: code_of('*') is 0, so with letter code 0
            // it would pass there as if it were the bare form of the command.
            continue;
        }
        // The bare form and the lettered form are tested apart, and the first row that fits wins,
        // so a second row with the same pair would never be found. A second letter in the table
        // has to be a capital, '#' or '$'. A lower-case letter or a digit has code 0 and would
        // answer for the bare command instead. The former names are not searched: G C finds the
        // cup model, although G P lists it as its old name.
        if ((e.letter == '\0' && letter_code == 0) || (e.letter != '\0' && code_of(e.letter) == letter_code)) return &e;
    }
    // Reached when no definite row matched. For '#' followed by any second letter this is the
    // comment row, so (27, 27), the form "# #", ends here too. In a group without a '*' row the
    // value is still null, which tells the caller that the command is unknown.
    return wildcard;
}

// Gives the number of a command within its group's letter table, counted from 1: M B (13, 2) gives
// 10 and W # (23, 27) gives 16. The numbers are written by hand in the rows and do not follow from
// the row order, so moving a row does not change them.
int32_t letter_table_position(int32_t group_code, int32_t letter_code) {
    const CommandEntry* e = find_command(group_code, letter_code);
    // Zero has two meanings here: the pair is unknown, or the command exists but has no place in a
    // letter table, as with B P. A caller that must tell these apart needs find_command.
    return e != nullptr ? e->position : 0;
}

// Checks a pair of characters against the table and returns the code of the second letter only if
// the command exists. O with '#' gives 27; A with Z gives 0. In the groups H and '#' the wildcard
// row accepts any letter that has a code, so H with C gives 3.
int32_t second_letter_code(char group, char letter) {
    const CommandEntry* e = find_command(code_of(group), code_of(letter));
    // The code comes from the letter passed in, not from the row found, because a wildcard row
    // carries '*', whose code is 0. A bare command also yields 0: X with '\0' finds its row, yet
    // the result equals that of an unknown pair.
    return e != nullptr ? code_of(letter) : 0;
}

// Tells whether a first letter can open a command, without looking at the second letter. It does
// not read the table, so a new group under one of the left-out letters needs a change here as well
// as its rows and a title in group_title.
bool group_exists(int32_t group_code) {
    // The codes left out are J (10), N (14) and V (22), the three capitals that have no rows. The
    // range test turns away 0, the code for no letter, and anything above 28. A true result is no
    // promise of a row: '$' (28) passes, while no row has it as its group.
    return group_code >= 1 && group_code <= 28 && group_code != 10 && group_code != 14 && group_code != 22;
}

// Supplies the text behind the group letter in the reference headings. The views point at string
// literals, so they may be kept without copying. The letter is compared as a character, so it has
// to be a capital or '#', just as the rows store it.
std::string_view group_title(char group) {
    switch (group) {
        case 'A': return "planes, alignment, bonds, hydrogens";
        case 'B': return "line widths, plane and bond search";
        case 'C': return "atom and bond attributes";
        case 'D': return "shifts and reference atom lists";
        case 'E': return "view or edit a user file";
        case 'F': return "selection masks";
        case 'G': return "model, shading, device and colours";
        case 'H': return "help and menu";
        case 'I': return "mirror the model";
        case 'K': return "screen, plot and built-in draw sequences";
        case 'L': return "listings and output settings";
        case 'M': return "magnification, sizes and cues";
        case 'O': return "on-screen rotation and stepping";
        case 'P': return "text window";
        case 'Q': return "quit";
        case 'R': return "rotate";
        case 'S': return "light, colours, view and limits";
        case 'T': return "translate, polyhedra, texts";
        case 'U': return "files, devices and Echo files";
        case 'W': return "drawing modes and text lines";
        case 'X': return "pictures and 2-D additions";
        case 'Y': return "command-file control";
        case 'Z': return "user functions";
        case '#': return "comments";
        // J, N, V and '$' end here, as do lower-case letters. An empty title is no error to the
        // caller: a group added to the table without a case above would get a heading with nothing
        // behind its colon.
        default: return "";
    }
}

// Builds the whole command reference as one string: the introduction, then one section with a
// table for each run of rows of the same group, then the selection keywords. It writes no file
// itself. The content depends only on constant text, the command table and
// selection_keywords_markdown.
std::string command_reference_markdown() {
    std::string out;
    // The introduction is broken into lines by single newlines, which Markdown joins into one
    // paragraph; the double newlines separate paragraphs. By its own words a test compares the
    // result with a stored document, so a change to this text, to a group title or to the name or
    // description of a row calls for writing that document again.
    out += "# GITTRON commands\n\n";
    out += "A command is known by the first letters of its first two words: \"USE INPTF\" and \"U I\" are the\n";
    out += "same command. Numbers and one quoted text are its arguments. Several commands on one line are\n";
    out += "separated by ':' (a new command), ';' (keeps the first letter) or ',' (keeps both letters).\n";
    out += "'#' starts a comment; an empty line or a line that starts with a number opens the command menu.\n\n";
    out += "Commands marked \"(not yet)\" are recognised and answered with \"Action not possible right now\".\n";
    out += "This file is generated from the command table in the program (shell/command_table.cpp);\n";
    out += "a test checks that it matches (GITTRON_WRITE_DOCS=1 test_shell --gtest_filter=CommandTable*\n";
    out += "writes it again).\n\n";
    out += "The letters of the command lines that the program writes itself (the lines it queues after a\n";
    out += "data set, the repeat and redraw lines, the view lines of the rotation, the control words of the\n";
    out += "panel) are those commands' letters. Commands that had to give up such letters moved to free\n";
    out += "ones; \"was\" names their old letters, which are now another command's or unknown.\n";
    // No row has a group of value 0, so the first row differs from this start value and opens the
    // first section.
    char last = 0;
    for (const CommandEntry& e : kTable) {
        // A section starts whenever the group letter differs from that of the row before. The rows
        // of a group must therefore stand together in the table: a B row placed among the C rows
        // would split C into two sections with the same heading. The lookups would not notice.
        if (e.group != last) {
            last = e.group;
            // The leading newline, after the one that ends the previous row, makes the blank line
            // that closes the previous Markdown table. The last group gives the heading "## #:
            // comments".
            out += "\n## ";
            out += e.group;
            out += ": ";
            out += group_title(e.group);
            // The blank line ends the heading and the dashes below the column names make Markdown
            // read what follows as a table. It has three columns, so each row written below must
            // fill three cells, even when one is empty.
            out += "\n\n| Command | Table position | What it does |\n|---|---|---|\n";
        }
        // The name is display text and may spell out longer words, as "MGN Modl" does for M M.
        // Nothing compares it with the two letters that the lookup uses, so both have to be
        // changed together. That row comes out with the cells MGN Modl, 1 and "model magnification
        // (parameter 31)".
        out += "| `";
        out += e.name;
        out += "` | ";
        // Position 0 means that the command is in no letter table, so the cell is left blank
        // instead of showing a 0 that could be read as a position. The explicit empty string gives
        // both branches the same type.
        out += e.position > 0 ? std::to_string(e.position) : std::string();
        out += " | ";
        out += e.description;
        // This is the mark the introduction explains. All rows have built set to true at present,
        // so it does not appear in the output; a row added with false would show it.
        if (!e.built) out += " (not yet)";
        // Old letters are shown only for rows that carry them, and they stay inside the
        // description cell. The row G P, for example, reads "screen colours (was G C)", while G C
        // has its own row as the cup model.
        if (!e.former.empty()) {
            out += " (was `";
            out += e.former;
            out += "`)";
        }
        // Closes the third cell and ends the line. The newline is needed because a Markdown table
        // row must stand on a line of its own.
        out += " |\n";
    }
    // The keywords come from their own module, so they are kept there and not in this table. The
    // last row above ended with a single newline and no blank line is added here, so any further
    // spacing has to come from the appended text itself.
    out += selection_keywords_markdown();
    return out;
}

}  // namespace gittron
