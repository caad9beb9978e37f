# Writes OUTPUT, a source defining SimulationBuildId(): a hash over every source of the layers that decide how a
# match steps (SOURCE_ROOT/<folder> for each folder in FOLDERS). Run at build time, before the session library
# compiles; the file is rewritten only when the hash changes, so an unchanged simulation rebuilds nothing.
set(listing "")
foreach(folder IN LISTS FOLDERS)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_ROOT} ${SOURCE_ROOT}/${folder}/*.h ${SOURCE_ROOT}/${folder}/*.cpp)
    list(SORT files)
    foreach(f IN LISTS files)
        file(SHA256 ${SOURCE_ROOT}/${f} digest)
        string(APPEND listing "${f} ${digest}\n")
    endforeach()
endforeach()
string(SHA256 whole "${listing}")
string(SUBSTRING ${whole} 0 16 id)
set(text "// Generated at build time from the simulation's sources; do not edit.
#include \"session/SimulationBuild.h\"

namespace Dodgeball {

std::uint64_t SimulationBuildId() {
    return 0x${id}ull;
}

} // namespace Dodgeball
")
set(old "")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
    file(WRITE ${OUTPUT} "${text}")
endif()
