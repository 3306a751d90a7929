#pragma once
// The folders this build was configured with: the source tree's data and test folders, the
// shared structure data beside the checkout, and the build folder. They are defined in one
// generated source file, so no other file's compile line carries a path of this checkout.

namespace gittron::build_paths {

const char* source_data();
const char* test_data();
const char* shared_data();
const char* binary_dir();

}  // namespace gittron::build_paths

#define GITTRON_SOURCE_DATA (::gittron::build_paths::source_data())
#define GITTRON_TEST_DATA (::gittron::build_paths::test_data())
#define GITTRON_SHARED_DATA (::gittron::build_paths::shared_data())
#define GITTRON_BINARY_DIR (::gittron::build_paths::binary_dir())
