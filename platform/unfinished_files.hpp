// Unfinished files: the new content of a file is written into a hidden file beside its name
// (".NAME.part-XXXXXX" in the same folder) and takes the name only when it is complete, so
// a file of that name is never seen cut, whatever stops the writing. The hidden file is
// locked while it is written: one that nobody holds was left by a run that ended early.
#pragma once

#include <string>

namespace gittron {

// Makes and locks a new hidden file beside `target` (created with mode 0666 less the umask)
// for the content that is to take target's name. Returns 0 with its descriptor and path,
// or the system's error number.
int make_unfinished_file(const std::string& target, int& fd, std::string& path);

// Before `target` is written: removes the hidden unfinished files of it that no program
// holds (their content never took the name), and settles the copies that earlier versions
// of the program set aside while they replaced it (".NAME.old-XXXXXX", holding the file as
// it was): one is put back under the name when that is missing, and one that is the same,
// byte for byte, as the file under the name is removed. Any other copy is left as it is.
void settle_leftovers(const std::string& target);

}  // namespace gittron
